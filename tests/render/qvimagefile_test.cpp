// Image files on their way to the image library: the accepted formats load,
// and hostile headers of each are refused before anything is decoded, with a
// message of kind 14, whichever user names them (scene textures, skins,
// height maps), within a small memory bound.
#include "render/qvimagefile.h"

#include "base/qvutilities.h"
#include "components/qvmeshskin.h"
#include "io/qvbytereader.h"
#include "render/qvimageheaders.h"
#include "render/qvimagelibrary.h"
#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"
#include "support/qvresidentmemory.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
typedef std::vector<unsigned char> Bytes;

void put16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put16BE(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void put32BE(Bytes& out, uint32_t v)
{
    put16BE(out, v >> 16);
    put16BE(out, v & 0xFFFF);
}

// An uncompressed true-colour TGA header and then pixelBytes zero bytes.
Bytes tga(unsigned width, unsigned height, unsigned depth, size_t pixelBytes, unsigned type = 2)
{
    Bytes out = {0, 0, static_cast<unsigned char>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, width);
    put16(out, height);
    out.push_back(static_cast<unsigned char>(depth));
    out.push_back(0);
    out.resize(out.size() + pixelBytes, 0);
    return out;
}

// A Windows BMP of uncompressed rows (or the given compression), then
// pixelBytes zero bytes.
Bytes bmp(int32_t width, int32_t height, unsigned bits, size_t pixelBytes, unsigned compression = 0)
{
    Bytes out = {'B', 'M'};
    put32(out, uint32_t(54 + pixelBytes));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, bits);
    put32(out, compression);
    for (int i = 0; i < 5; ++i)
        put32(out, 0);
    out.resize(out.size() + pixelBytes, 0);
    return out;
}

// A PNG signature and image header (the checks stop before any CRC).
Bytes png(uint32_t width, uint32_t height, unsigned depth, unsigned colour)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put32BE(out, 13);
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    put32BE(out, width);
    put32BE(out, height);
    out.insert(out.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(colour), 0, 0, 0});
    put32BE(out, 0);
    return out;
}

// A JPEG start, a comment segment and a baseline frame header.
Bytes jpeg(unsigned width, unsigned height, unsigned precision, unsigned components)
{
    Bytes out = {0xFF, 0xD8, 0xFF, 0xFE};
    put16BE(out, 5);
    out.insert(out.end(), {'h', 'i', '!', 0xFF, 0xC0});
    put16BE(out, 8 + 3 * components);
    out.push_back(static_cast<unsigned char>(precision));
    put16BE(out, height);
    put16BE(out, width);
    out.push_back(static_cast<unsigned char>(components));
    for (unsigned i = 0; i < components; ++i)
        out.insert(out.end(), {static_cast<unsigned char>(i + 1), 0x11, 0});
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A PCX header of the window (0, 0) to (xMax, yMax), and size bytes in all.
Bytes pcx(unsigned xMax, unsigned yMax, unsigned bits, unsigned planes, unsigned lineBytes, size_t size = 128)
{
    Bytes out = {0x0A, 5, 1, static_cast<unsigned char>(bits)};
    put16(out, 0);
    put16(out, 0);
    put16(out, xMax);
    put16(out, yMax);
    out.resize(65, 0);
    out.push_back(static_cast<unsigned char>(planes));
    put16(out, lineBytes);
    out.resize(size < 128 ? 128 : size, 0);
    return out;
}

struct Hostile
{
    const char* what;
    const char* ending;
    Bytes bytes;
    // What the message says in its parentheses.
    const char* says;
};

// Hostile headers of every accepted format: sizes far beyond any limit,
// pixels the file does not hold, no pixels, depths the format lacks.
std::vector<Hostile> hostileHeaders()
{
    return {
        {"TGA of 65535 x 65535 in 82 bytes", "tga", tga(65535, 65535, 24, 64), "65535 x 65535 pixels, more than"},
        {"TGA cut off after 19 bytes", "tga", tga(2, 2, 24, 1), "2 x 2 pixels that need 30 bytes in a file of 19"},
        {"TGA without width", "tga", tga(0, 4, 24, 0), "0 x 4 pixels, no image"},
        {"TGA of 7-bit pixels", "tga", tga(1, 1, 7, 1), "TGA with a depth of 7 bits"},
        {"BMP of 65535 x 65535 in 118 bytes", "bmp", bmp(65535, 65535, 24, 64), "65535 x 65535 pixels, more than"},
        {"BMP of 4096 x 4096 in 128 bytes", "bmp", bmp(4096, 4096, 24, 74), "4096 x 4096 pixels that need"},
        // The palette of 256 colours, then a few bytes of run-length code.
        {"BMP of 8192 x 8192 run-length coded, 256 MB decoded", "bmp", bmp(8192, 8192, 8, 1024 + 16, 1),
         "256 MB decoded, more than 128 MB"},
        {"BMP without height", "bmp", bmp(4, 0, 24, 0), "4 x 0 pixels, no image"},
        {"BMP of 7-bit pixels", "bmp", bmp(1, 1, 7, 4), "BMP with a depth of 7 bits"},
        {"BMP of negative width", "bmp", bmp(-4, 4, 24, 64), "a negative width"},
        {"PNG of 4 billion pixels a side", "png", png(0xFFFFFFFFu, 0xFFFFFFFFu, 8, 6), "4294967295 x 4294967295"},
        {"PNG without width", "png", png(0, 1, 8, 2), "0 x 1 pixels, no image"},
        {"PNG of 3-bit RGB", "png", png(1, 1, 3, 2), "a bit depth of 3"},
        {"PNG of colour type 5", "png", png(1, 1, 8, 5), "colour type 5"},
        {"JPEG of 65535 x 65535", "jpg", jpeg(65535, 65535, 8, 3), "65535 x 65535 pixels, more than"},
        {"JPEG without height", "jpg", jpeg(16, 0, 8, 3), "16 x 0 pixels, no image"},
        {"JPEG of 12-bit samples", "jpg", jpeg(1, 1, 12, 3), "a sample precision of 12 bits"},
        {"JPEG of 2 components", "jpeg", jpeg(1, 1, 8, 2), "2 colour components"},
        {"PCX of 65535 x 65535", "pcx", pcx(65534, 65534, 8, 3, 65535), "65535 x 65535 pixels, more than"},
        {"PCX whose window ends before it starts", "pcx", [] {
             Bytes b = pcx(4, 4, 8, 3, 4);
             b[4] = 9; // x min beyond x max
             return b;
         }(),
         "a window whose end lies before its start"},
        {"PCX of 3-bit pixels", "pcx", pcx(1, 1, 3, 1, 2), "3 bits in 1 planes"},
        {"PCX without room for its palette", "pcx", pcx(1, 1, 8, 1, 2, 200), "no room for the palette"},
    };
}

class qvImageFileTest : public qvSceneGraphTest
{
protected:
    qvTempDir dir{"qvimagefile"};
};
}

TEST(qvImageHeadersTest, FormatsGoByTheEndingInAnyCase)
{
    using namespace qvImageHeaders;
    const struct
    {
        const char* name;
        Format format;
    } kCases[] = {{"a.tga", QV_IMAGE_TGA}, {"A.TGA", QV_IMAGE_TGA}, {"dir/b.Bmp", QV_IMAGE_BMP},
                  {"c.png", QV_IMAGE_PNG}, {"d.jpg", QV_IMAGE_JPEG}, {"e.JPEG", QV_IMAGE_JPEG},
                  {"f.jpe", QV_IMAGE_JPEG}, {"g.pcx", QV_IMAGE_PCX}, {"h.wal", QV_IMAGE_UNKNOWN},
                  {"i.xpm", QV_IMAGE_UNKNOWN}, {"j.ico", QV_IMAGE_UNKNOWN}, {"k.dds", QV_IMAGE_UNKNOWN},
                  {"tga", QV_IMAGE_UNKNOWN}, {"dir.tga/file", QV_IMAGE_UNKNOWN}, {"", QV_IMAGE_UNKNOWN}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatOfName(c.name), c.format);
    }
}

TEST(qvImageHeadersTest, HeadersTellSizeDecodedBytesAndFileBytes)
{
    using namespace qvImageHeaders;
    const struct
    {
        const char* what;
        Format format;
        Bytes bytes;
        uint32_t width, height;
        uint64_t decoded, file;
    } kCases[] = {
        {"TGA", QV_IMAGE_TGA, tga(3, 2, 24, 18), 3, 2, 24, 36},
        {"TGA run-length", QV_IMAGE_TGA, tga(3, 2, 32, 0, 10), 3, 2, 24, 0},
        {"BMP rows padded to 4 bytes", QV_IMAGE_BMP, bmp(3, -2, 24, 24), 3, 2, 24, 54 + 24},
        {"PNG of 16-bit channels", QV_IMAGE_PNG, png(3, 2, 16, 6), 3, 2, 48, 0},
        {"JPEG", QV_IMAGE_JPEG, jpeg(3, 2, 8, 3), 3, 2, 24, 0},
        {"PCX with padded lines", QV_IMAGE_PCX, pcx(2, 1, 8, 3, 4, 200), 3, 2, 24, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        qvByteReader reader(c.bytes.data(), c.bytes.size());
        Info info;
        std::string problem;
        ASSERT_TRUE(read(c.format, reader, info, problem)) << problem;
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.decodedBytes, c.decoded);
        EXPECT_EQ(info.fileBytes, c.file);
    }

    // Bytes of another format, or too few, are no header: nothing to say.
    const Bytes pngBytes = png(1, 1, 8, 2);
    for (Format format : {QV_IMAGE_TGA, QV_IMAGE_BMP, QV_IMAGE_JPEG, QV_IMAGE_PCX})
    {
        SCOPED_TRACE(formatName(format));
        for (size_t size : {size_t(0), size_t(3), pngBytes.size()})
        {
            qvByteReader reader(pngBytes.data(), size);
            Info info;
            std::string problem;
            EXPECT_FALSE(read(format, reader, info, problem));
            EXPECT_EQ(problem, "");
        }
    }
}

// Every accepted format, written by the image library, loads as a texture
// at its own size; the real files of other tools do too.
TEST_F(qvImageFileTest, AcceptedFormatsLoad)
{
    std::vector<std::string> files;
    for (const char* name : {"image.tga", "image.bmp", "image.png", "image.jpg", "image.pcx", "IMAGE.PNG"})
    {
        files.push_back(dir.file(name));
        ASSERT_TRUE(qvWriteImage(files.back(), 3, 2, 3, Bytes(18, 200))) << name;
    }
    files.push_back(dir.file("palette.bmp"));
    ASSERT_TRUE(qvWritePaletteBMP(files.back(), 3, 2, {0, 1, 0, 1, 0, 1}, {0, 0, 0, 255, 255, 255}));
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        ASSERT_TRUE(texture->createImage(file, file, QV_TEXTURE_2D));
        EXPECT_EQ(texture->getWidth(), 3u);
        EXPECT_EQ(texture->getHeight(), 2u);
    }

    const struct
    {
        const char* file;
        unsigned width, height;
    } kReal[] = {{"3ds/test.png", 512, 512},          {"3ds/IMAGE1.jpg", 400, 300},
                 {"3ds/CWALL02.jpg", 800, 446},       {"md2/sydney.bmp", 308, 193},
                 {"md3/penguin/skinred.tga", 512, 512}};
    for (const auto& c : kReal)
    {
        SCOPED_TRACE(c.file);
        const std::string file = qvTestDataPath(c.file);
        if (!fs::exists(file))
            GTEST_SKIP() << "no test data at " << file;
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        ASSERT_TRUE(texture->createImage(file, file, QV_TEXTURE_MIPMAPPED));
        EXPECT_EQ(texture->getWidth(), c.width);
        EXPECT_EQ(texture->getHeight(), c.height);
    }
    EXPECT_TRUE(messages().empty());
}

// Each hostile header is refused before it is decoded, as a scene texture,
// as a skin's image and as a height map: a message of kind 14 that names the
// file and what it declares, nothing made, and no more memory than a few
// megabytes (the image library would take gigabytes, or fault).
TEST_F(qvImageFileTest, HostileHeadersAreRefusedByEveryUser)
{
    for (const Hostile& c : hostileHeaders())
    {
        SCOPED_TRACE(c.what);
        const std::string file =
            dir.write(std::string("hostile.") + c.ending, c.bytes.data(), c.bytes.size());
        const long long base = qvResidentMemory::resetPeak();

        m_messages.clear();
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        EXPECT_FALSE(texture->createImage(file, "hostile", GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT,
                                          GL_MODULATE));
        EXPECT_EQ(texture->getTexture(), 0u);
        EXPECT_EQ(qvTextureStorage::instance().find("hostile"), nullptr);

        qvMeshSkin skin;
        EXPECT_THROW(skin.load(dir.write("hostile.skin", std::string("h_head,hostile.") + c.ending + "\n")),
                     std::runtime_error);
        EXPECT_EQ(skin.getNumberOfTextures(), 0u);

        unsigned char* data = nullptr;
        qvUtilities::readHighMapData(file, 16, 16, data);
        EXPECT_EQ(data, nullptr);

        const char* kTitles[] = {"qvTextureImage", "qvTextureImage", "Height map"};
        ASSERT_EQ(messages().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(messages()[i].title, kTitles[i]);
            EXPECT_EQ(messages()[i].kind, 14);
            EXPECT_EQ(messages()[i].text.rfind("Could not load file: " + file + " (", 0), 0u) << messages()[i].text;
            EXPECT_NE(messages()[i].text.find(c.says), std::string::npos) << messages()[i].text;
        }
        const long long grown = qvResidentMemory::growth(base);
        if (grown >= 0)
        {
            EXPECT_LT(grown, 16ll << 20);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Other endings and contents never reach the image library: a scene texture
// or a skin reports them as files it cannot load (an error), a height map
// as one that leaves its terrain flat (a warning); both say why.
TEST_F(qvImageFileTest, OtherEndingsAndContentsAreNotHandedOver)
{
    const std::string tgaBytes(reinterpret_cast<const char*>(tga(1, 1, 24, 3).data()), 21);
    const std::string otherEnding =
        "not decoded: its name ends in none of .tga, .bmp, .png, .jpg, .jpeg, .jpe and .pcx";
    const struct
    {
        const char* what;
        const char* name;
        std::string bytes;
        std::string cause;
    } kCases[] = {
        {"a WAL file", "wall.wal", std::string(100, '\x01'), otherEnding},
        {"an XPM file", "icon.xpm", "/* XPM */\nstatic char* x[] = {\"99999 99999 1 1\"};\n", otherEnding},
        {"an ICO file", "icon.ico", std::string("\0\0\1\0\1\0\xFF\xFF", 8), otherEnding},
        {"a TGA named PNG", "image.png", tgaBytes, "not decoded: its bytes are no PNG image"},
        {"a PNG named JPEG", "image.jpg", std::string(reinterpret_cast<const char*>(png(1, 1, 8, 2).data()), 33),
         "not decoded: its bytes are no JPEG image"},
        {"no ending", "image", tgaBytes, otherEnding},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = dir.write(c.name, c.bytes);
        m_messages.clear();
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        EXPECT_FALSE(texture->createImage(file, "other", QV_TEXTURE_2D));
        EXPECT_EQ(texture->getFailure(), c.cause);
        unsigned char* data = nullptr;
        qvUtilities::readHighMapData(file, 4, 4, data);
        EXPECT_EQ(data, nullptr);
        const std::string text = "Could not load file: " + file + " (" + c.cause + ")";
        expectMessages({{"qvTextureImage", text, 14}, {"Height map", text, 9}});
    }
}

// A PNG file must hold its chunks whole and sound before it is decoded: the
// image library's reader keeps memory for good when it meets a damaged one.
TEST_F(qvImageFileTest, APNGCutShortOrDamagedIsRefused)
{
    const std::string file = dir.file("image.png");
    ASSERT_TRUE(qvWriteImage(file, 4, 4, 3, Bytes(48, 77)));
    const std::string whole = dir.read("image.png");
    std::string damaged = whole;
    damaged[damaged.find("IDAT") + 5] ^= 0x40;
    const struct
    {
        const char* what;
        std::string bytes;
        const char* says;
    } kCases[] = {
        {"cut inside its image data", whole.substr(0, whole.find("IDAT") + 8), "a file that ends inside its chunks"},
        {"cut before its end chunk", whole.substr(0, whole.find("IEND") - 4), "a file that ends inside its chunks"},
        {"damaged image data", damaged, "a chunk whose check sum is wrong"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        dir.write("image.png", c.bytes);
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        EXPECT_FALSE(texture->createImage(file, "damaged", QV_TEXTURE_2D));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, "Could not load file: " + file + " (PNG with " + c.says + ")");
    }
}

// A height map's grid is an image the image library makes: one beyond the
// limits is refused before the file is read.
TEST_F(qvImageFileTest, AHeightMapGridBeyondTheLimitsIsRefused)
{
    const std::string file = dir.file("hills.tga");
    ASSERT_TRUE(qvWriteImage(file, 2, 2, 3, Bytes(12, 9)));
    unsigned char* data = nullptr;
    qvUtilities::readHighMapData(file, 100000, 100000, data);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Height map");
    EXPECT_EQ(messages()[0].kind, 14);
    EXPECT_EQ(messages()[0].text, "Could not scale " + file + " to 100000 x 100000 pixels, more than 8192 a side");

    qvUtilities::readHighMapData(file, 8192, 2, data);
    ASSERT_NE(data, nullptr);
    std::free(data);
}

// What the image library delivers is held against the header: an image
// that decodes to another size, or to indices beyond its palette, is
// refused.
TEST_F(qvImageFileTest, TheDecodedImageMustBeWhole)
{
    qvILImage image;
    Bytes pixels(4 * 3 * 3, 7);
    ASSERT_EQ(ilTexImage(4, 3, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data()), IL_TRUE);
    EXPECT_TRUE(qvImageFile::isBoundImageWhole(4, 3));
    EXPECT_FALSE(qvImageFile::isBoundImageWhole(3, 4));
    EXPECT_FALSE(qvImageFile::isBoundImageWhole(4, 4));

    Bytes indices = {0, 1, 1, 0};
    ASSERT_EQ(ilTexImage(2, 2, 1, 1, IL_COLOUR_INDEX, IL_UNSIGNED_BYTE, indices.data()), IL_TRUE);
    EXPECT_FALSE(qvImageFile::isBoundImageWhole(2, 2)); // no palette
    ILubyte palette[6] = {0, 0, 0, 255, 255, 255};
    ilRegisterPal(palette, sizeof palette, IL_PAL_RGB24);
    EXPECT_TRUE(qvImageFile::isBoundImageWhole(2, 2));
    ilGetData()[3] = 2; // a third colour the palette lacks
    EXPECT_FALSE(qvImageFile::isBoundImageWhole(2, 2));
}
