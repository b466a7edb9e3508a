#ifndef QVIMAGEHEADERS_H
#define QVIMAGEHEADERS_H

#include <cstdint>
#include <string>

class qvByteReader;

// The headers of the image formats the library hands to the image library,
// read through the bounded byte reader before a file is decoded. The
// accepted formats, by the file's ending (any letter case):
//   TGA  ".tga"                  types 1, 2, 3 and their run-length forms 9, 10, 11
//   BMP  ".bmp"                  Windows and OS/2 bitmaps, 1 to 32 bits, run-length and bit fields
//   PNG  ".png"                  every colour type and bit depth of the format
//   JPEG ".jpg", ".jpeg", ".jpe" 8-bit baseline, extended and progressive, 1, 3 or 4 components
//   PCX  ".pcx"                  run-length, 1, 2, 4 or 8 bits in 1 to 4 planes
// Anything else is refused. Each reader tells the size an image declares,
// how many bytes it takes decoded and, for uncompressed pixels, how many
// bytes the file must hold; it checks what the header itself can say
// (signature, depth, compression) and leaves the limits to qvImageFile.
namespace qvImageHeaders
{
enum Format
{
    QV_IMAGE_UNKNOWN,
    QV_IMAGE_TGA,
    QV_IMAGE_BMP,
    QV_IMAGE_PNG,
    QV_IMAGE_JPEG,
    QV_IMAGE_PCX
};

// What a header declares.
struct Info
{
    Format format = QV_IMAGE_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    // The bytes the decoded image takes: width x height x 4 (8 for PNG with
    // 16-bit channels, 12 for progressive JPEG, whose decoder keeps every
    // coefficient beside the pixels; PCX lines count with their padding).
    uint64_t decodedBytes = 0;
    // For uncompressed pixels, the bytes the file must hold from its start
    // to the end of its pixels; 0 for compressed ones.
    uint64_t fileBytes = 0;
};

// The format a file name's ending names; QV_IMAGE_UNKNOWN for others.
Format formatOfName(const std::string& fileName);
// The format's name as the messages give it ("TGA", ...).
const char* formatName(Format format);

// Reads the header of format from the start of reader into info. False
// when the bytes are no header of that format (problem empty) or when the
// header declares what the format does not have (problem says what).
bool read(Format format, qvByteReader& reader, Info& info, std::string& problem);
// Checks the layout of the whole file where its format lets that be done
// without decoding: every chunk of a PNG file lies whole in the file with
// its check sum right, and the image data and the end chunk are there.
// Other formats pass. False with problem saying what is wrong.
bool readLayout(Format format, qvByteReader& reader, std::string& problem);
}

#endif
