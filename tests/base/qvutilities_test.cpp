#include "base/qvutilities.h"

#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvfilelocator.h"

#include <IL/il.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

// Red, green, blue and white, the bottom row first.
const Bytes kFourColours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
// Their grey levels: 0.3 R + 0.59 G + 0.11 B, truncated.
const Bytes kFourGreys = {76, 150, 28, 255};

class qvHeightMapTest : public qvSceneGraphTest
{
protected:
    // The bytes readHighMapData leaves; empty for null.
    Bytes read(const std::string& file, unsigned width, unsigned height)
    {
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        qvUtilities::readHighMapData(file, width, height, data);
        if (!data)
            return Bytes();
        Bytes bytes(data, data + size_t(width) * height);
        std::free(data);
        return bytes;
    }

    qvTempDir dir{"qvtex"};
};
}

TEST_F(qvHeightMapTest, EveryKindOfImageGivesItsGreyLevels)
{
    // Rows come as the image library delivers them: bottom first from BMP
    // and TGA files, top first from PNG files.
    const Bytes flipped = {kFourGreys[2], kFourGreys[3], kFourGreys[0], kFourGreys[1]};
    const Bytes greys = {100, 200, 0, 255};
    const Bytes rgba = {255, 0, 0, 7, 0, 255, 0, 99, 0, 0, 255, 0, 255, 255, 255, 255};
    const struct
    {
        const char* file;
        unsigned channels;
        Bytes pixels;
        Bytes expected;
    } kCases[] = {
        // B, G, R in the library: red must not read as blue's 28.
        {"rgb.bmp", 3, kFourColours, kFourGreys},
        {"rgb.tga", 3, kFourColours, kFourGreys},
        {"rgb.png", 3, kFourColours, flipped},
        {"rgba.png", 4, rgba, flipped},
        // One byte a pixel: grey stays exactly the grey it was.
        {"grey.png", 1, greys, {0, 255, 100, 200}},
        {"grey.tga", 1, greys, greys},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        const std::string file = dir.file(c.file);
        ASSERT_TRUE(qvWriteImage(file, 2, 2, c.channels, c.pixels));
        EXPECT_EQ(read(file, 2, 2), c.expected);
    }
}

TEST_F(qvHeightMapTest, PaletteImagesAreReadThroughTheirColours)
{
    const std::string file = dir.file("palette.bmp");
    ASSERT_TRUE(qvWritePaletteBMP(file, 2, 2, {3, 2, 1, 0}, {255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0}));
    EXPECT_EQ(read(file, 2, 2), kFourGreys);

    // Also when the image library hands the indices over as they are.
    ilDisable(IL_CONV_PAL);
    const Bytes unconverted = read(file, 2, 2);
    ilEnable(IL_CONV_PAL);
    EXPECT_EQ(unconverted, kFourGreys);
}

TEST_F(qvHeightMapTest, ScalingKeepsAnEvenColour)
{
    const struct
    {
        const char* file;
        Bytes pixel;
        unsigned char grey;
    } kCases[] = {
        {"red.bmp", {255, 0, 0}, 76},
        {"green.bmp", {0, 255, 0}, 150},
        {"blue.bmp", {0, 0, 255}, 28},
        {"black.bmp", {0, 0, 0}, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        const std::string file = dir.file(c.file);
        Bytes pixels;
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        ASSERT_TRUE(qvWriteImage(file, 2, 2, 3, pixels));
        EXPECT_EQ(read(file, 4, 4), Bytes(16, c.grey));
    }
}

TEST_F(qvHeightMapTest, NothingReadableGivesNull)
{
    const std::string image = dir.file("image.bmp");
    ASSERT_TRUE(qvWriteImage(image, 2, 2, 3, kFourColours));
    const std::string garbage = dir.file("garbage.png");
    std::ofstream(garbage) << "not an image";
    const struct
    {
        const char* what;
        std::string file;
        unsigned width;
        unsigned height;
    } kCases[] = {
        {"empty name", "", 2, 2},
        {"missing file", dir.file("missing.bmp"), 2, 2},
        {"no image", garbage, 2, 2},
        // The image library scales to 1 where 0 is asked for.
        {"zero width", image, 0, 4},
        {"zero height", image, 4, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        qvUtilities::readHighMapData(c.file, c.width, c.height, data);
        EXPECT_EQ(data, nullptr);
    }
    // A file found nowhere and one that is there but no image are told of: a
    // terrain stays flat, which the host is warned of.
    const std::string missing = dir.file("missing.bmp");
    expectMessages(
        {{"Height map", "Could not load file: " + missing + " (not found: No such file or directory)", 9},
         {"Height map", "Could not load file: " + garbage + " (not decoded: its bytes are no PNG image)", 9}});
}

TEST_F(qvHeightMapTest, FilesAreFoundThroughTheFileLocator)
{
    ASSERT_TRUE(qvWriteImage(dir.file("maps/hills.tga"), 2, 2, 3, kFourColours));
    qvBKSingletons::getFileLocator().addFilePath(dir.file("maps/"));
    EXPECT_EQ(read("hills.tga", 2, 2), kFourGreys);
}

TEST(qvEatWhiteTest, SkipsWhiteSpaceUpToTheNextCharacter)
{
    std::istringstream letters("   abc");
    qvUtilities::eatwhite(letters);
    EXPECT_EQ(letters.peek(), 'a');
    std::string rest;
    letters >> rest;
    EXPECT_EQ(rest, "abc");

    std::istringstream mixed(" \t\n\r\fx");
    EXPECT_EQ(qvUtilities::eatwhite(mixed).get(), 'x');

    std::istringstream blanks("   ");
    qvUtilities::eatwhite(blanks);
    EXPECT_TRUE(blanks.eof());

    std::istringstream none("x");
    qvUtilities::eatwhite(none);
    EXPECT_EQ(none.get(), 'x');
}
