#ifndef QVTESTIMAGE_H
#define QVTESTIMAGE_H

#include <filesystem>
#include <string>
#include <vector>

// Writes an image through the image library, in the format of the file's
// ending. pixels holds width * height pixels of channels bytes (1 grey,
// 3 R G B, 4 R G B A), the bottom row first. False when it cannot be written.
bool qvWriteImage(const std::string& file, unsigned width, unsigned height, unsigned channels,
    const std::vector<unsigned char>& pixels);

// Writes an 8-bit palette BMP file: indices (width * height, the bottom row
// first) into palette (R G B triples).
bool qvWritePaletteBMP(const std::string& file, unsigned width, unsigned height,
    const std::vector<unsigned char>& indices, const std::vector<unsigned char>& palette);

#endif
