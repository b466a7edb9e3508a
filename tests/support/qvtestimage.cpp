/*
 * Writes test images to disk. qvWriteImage hands a pixel buffer to DevIL, which picks the file
 * format. qvWritePaletteBMP assembles an 8-bit indexed BMP byte by byte with the little-endian
 * helpers put16 and put32.
 */
#include "support/qvtestimage.h"

#include <IL/il.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
void put16(std::vector<unsigned char>& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, unsigned v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
}

bool qvWriteImage(const std::string& file, unsigned width, unsigned height, unsigned channels,
    const std::vector<unsigned char>& pixels)
{
    // Indexed by channel count, so entry 0 is never used once channels lies in 1 to 4.
    const ILenum formats[] = {0, IL_LUMINANCE, IL_LUMINANCE_ALPHA, IL_RGB, IL_RGBA};
    if (channels < 1 || channels > 4 || pixels.size() != size_t(width) * height * channels)
        return false;
    std::error_code error;
    // Any earlier file of that name is removed first; with the error_code form, a missing file is
    // not an error.
    fs::remove(file, error);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // ilTexImage takes a non-const pointer, hence the mutable copy.
    std::vector<unsigned char> copy(pixels);
    const bool ok = ilTexImage(width, height, 1, static_cast<ILubyte>(channels), formats[channels],
                        IL_UNSIGNED_BYTE, copy.data()) == IL_TRUE &&
                    ilSaveImage(file.c_str()) == IL_TRUE;
    // The image is deleted whether or not the upload and the save succeeded.
    ilDeleteImages(1, &image);
    return ok;
}

bool qvWritePaletteBMP(const std::string& file, unsigned width, unsigned height,
    const std::vector<unsigned char>& indices, const std::vector<unsigned char>& palette)
{
    const unsigned colours = unsigned(palette.size() / 3);
    // Each row is padded to a multiple of 4 bytes: width 5 gives 8 bytes per row, 3 of them zero.
    const unsigned rowBytes = (width + 3) / 4 * 4;
    // A 14-byte file header, a 40-byte info header, then 4 bytes per palette entry.
    const unsigned dataOffset = 14 + 40 + colours * 4;
    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, dataOffset + rowBytes * height);
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, 40);
    put32(out, width);
    put32(out, height); // positive: the bottom row first
    put16(out, 1);
    put16(out, 8);
    put32(out, 0); // no compression
    put32(out, rowBytes * height);
    // Horizontal and vertical resolution, in pixels per metre.
    put32(out, 2835);
    put32(out, 2835);
    put32(out, colours);
    put32(out, colours);
    for (unsigned i = 0; i < colours; ++i)
    {
        // Palette entries are stored blue, green, red, then a zero byte.
        out.push_back(palette[i * 3 + 2]);
        out.push_back(palette[i * 3 + 1]);
        out.push_back(palette[i * 3]);
        out.push_back(0);
    }
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
            out.push_back(indices[y * width + x]);
        for (unsigned x = width; x < rowBytes; ++x)
            out.push_back(0);
    }
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(stream);
}
