// Feeds arbitrary bytes to the TGA reader as a file: it must neither crash,
// nor read out of bounds, nor leak, nor take memory beyond what the header
// says the image holds. An image that loads is saved and loaded again and
// must come back the same, and turns grey without a fault.
#include "render/qvtgaloader.h"

#include "qvfuzzfiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string g_input;
std::string g_output;

size_t imageBytes(const qvTGALoader::tgaInfo* info)
{
    return size_t(info->width) * size_t(info->height) * (info->pixelDepth / 8u);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_input = qvFuzzFiles::path("in.tga");
    g_output = qvFuzzFiles::path("out.tga");
    return g_input.empty() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!qvFuzzFiles::write(g_input, data, size))
        return 0;

    qvTGALoader::tgaInfo* info = qvTGALoader::tgaLoad(g_input.c_str());
    if (!info)
        return 0;
    if (info->status != qvTGALoader::TGA_OK)
    {
        if (info->data)
            __builtin_trap();
        qvTGALoader::tgaDestroy(info);
        return 0;
    }

    // Save a copy (the save takes over its buffer) and read it back.
    const size_t bytes = imageBytes(info);
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
    std::memcpy(copy, info->data, bytes);
    if (qvTGALoader::tgaSave(g_output.c_str(), info->width, info->height, info->pixelDepth, copy) !=
        qvTGALoader::TGA_OK)
        std::free(copy);
    else
    {
        qvTGALoader::tgaInfo* again = qvTGALoader::tgaLoad(g_output.c_str());
        const bool same = again && again->status == qvTGALoader::TGA_OK && again->width == info->width &&
                          again->height == info->height && again->pixelDepth == info->pixelDepth &&
                          std::memcmp(again->data, info->data, bytes) == 0;
        qvTGALoader::tgaDestroy(again);
        if (!same)
            __builtin_trap();
    }

    qvTGALoader::tgaRGBtoGreyscale(info);
    qvTGALoader::tgaDestroy(info);
    return 0;
}
