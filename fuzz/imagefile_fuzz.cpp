// Feeds arbitrary bytes as an image file to the three users of the image
// check: a texture image made as a skin makes it (mipmapped), one made as a
// scene texture makes it (one level, the file's filters) and a height map.
// The file's ending follows its content (PNG, JPEG, BMP and PCX signatures,
// TGA else), so that every header reader and the image library's decoders
// behind them are reached. Nothing may crash, read or write out of bounds,
// or leak; a texture that loads is listed under its name and goes with its
// last reference; a height map that reads holds its whole grid.
#include "base/qvutilities.h"
#include "io/qvbytereader.h"
#include "render/qvimagefile.h"
#include "render/qvimageheaders.h"
#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"

#include "qvfuzzcontext.h"
#include "qvfuzzfiles.h"
#include "qvrcptr.h"

#include <GL/gl.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::string g_files[5];

// Images the check lets through are decoded; those that would take more
// than this are left out of the run, as they only make it slow.
const uint64_t kMaxDecodedBytes = 4u << 20;
const unsigned kGrid = 16;

void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

// The file the bytes are written to: its ending by the bytes' signature.
const std::string& fileFor(const uint8_t* data, size_t size)
{
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return g_files[0];
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return g_files[1];
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return g_files[2];
    if (size >= 1 && data[0] == 0x0A)
        return g_files[3];
    return g_files[4];
}

void loadTexture(const std::string& file, bool asSkin)
{
    qvRCPtr<qvTextureImage> image(new qvTextureImage);
    const bool loaded = asSkin ? image->createImage(file, "fuzz", QV_TEXTURE_MIPMAPPED)
                               : image->createImage(file, "fuzz", GL_NEAREST, GL_LINEAR, GL_CLAMP, GL_DECAL);
    check(loaded == (image->getTexture() != 0), "a texture exactly when the image loads");
    check(qvTextureStorage::instance().find("fuzz") == (loaded ? image.get() : nullptr),
          "a loaded image is listed under its name");
    image.reset();
    check(qvTextureStorage::instance().find("fuzz") == nullptr, "an image goes with its last reference");
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(16);
    // Starts the image library.
    qvTextureStorage::instance();
    const char* kNames[5] = {"in.png", "in.jpg", "in.bmp", "in.pcx", "in.tga"};
    for (int i = 0; i < 5; ++i)
        g_files[i] = qvFuzzFiles::path(kNames[i]);
    return g_files[0].empty() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = fileFor(data, size);
    qvByteReader reader(data, size);
    qvImageHeaders::Info info;
    std::string problem;
    const qvImageFile::Limits limits = qvImageFile::textureLimits();
    if (qvImageHeaders::read(qvImageHeaders::formatOfName(file), reader, info, problem) &&
        qvImageFile::fits(info.width, info.height, info.decodedBytes, limits, problem) &&
        info.decodedBytes > kMaxDecodedBytes)
        return 0;
    if (!qvFuzzFiles::write(file, data, size))
        return 0;

    loadTexture(file, true);
    loadTexture(file, false);

    unsigned char* grid = nullptr;
    qvUtilities::readHighMapData(file, kGrid, kGrid, grid);
    if (grid)
    {
        unsigned sum = 0;
        for (unsigned i = 0; i < kGrid * kGrid; ++i)
            sum += grid[i];
        check(sum <= 255u * kGrid * kGrid, "a height map of the whole grid");
        std::free(grid);
    }
    check(glGetError() != GL_OUT_OF_MEMORY, "no texture beyond what the context has room for");
    return 0;
}
