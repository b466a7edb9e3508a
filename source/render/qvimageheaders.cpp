#include "render/qvimageheaders.h"

#include "io/qvbytereader.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>

namespace
{
using namespace qvImageHeaders;

// What a decoded pixel takes at most: four 8-bit channels.
const uint64_t kDecodedPixelBytes = 4;

// a x b, or the largest value where that would not fit: sizes that a
// header declares may multiply beyond 64 bits.
uint64_t product(uint64_t a, uint64_t b)
{
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

uint64_t product(uint64_t a, uint64_t b, uint64_t c)
{
    return product(product(a, b), c);
}

// Notes what a header declares that its format does not have.
bool refuse(std::string& problem, const std::string& what)
{
    problem = what;
    return false;
}

std::string text(const char* format, unsigned a, unsigned b = 0)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// TGA: an 18-byte header, the image ID, the colour map, then the pixels.
//  0 u8  ID length             8 u16 x origin
//  1 u8  colour-map type      10 u16 y origin
//  2 u8  image type           12 u16 width
//  3 u16 colour-map first     14 u16 height
//  5 u16 colour-map length    16 u8  pixel depth
//  7 u8  colour-map entry bits 17 u8 descriptor
bool readTGA(qvByteReader& reader, Info& info, std::string& problem)
{
    uint8_t idLength = 0, mapType = 0, type = 0, entryBits = 0, depth = 0;
    uint16_t mapFirst = 0, mapLength = 0, width = 0, height = 0;
    if (!reader.readUInt8(idLength) || !reader.readUInt8(mapType) || !reader.readUInt8(type) ||
        !reader.readUInt16(mapFirst) || !reader.readUInt16(mapLength) || !reader.readUInt8(entryBits) ||
        !reader.skip(4) || !reader.readUInt16(width) || !reader.readUInt16(height) || !reader.readUInt8(depth))
        return false;
    const unsigned kind = type & 7u; // 1 colour-mapped, 2 true colour, 3 grey
    if ((type & ~8u) < 1 || (type & ~8u) > 3 || mapType > 1)
        return false;
    if (kind == 1)
    {
        if (mapType != 1 || mapLength == 0)
            return refuse(problem, "a colour-mapped TGA without colour map");
        if (depth != 8)
            return refuse(problem, text("an index depth of %u bits, which colour-mapped TGA does not have", depth));
        if (unsigned(mapFirst) + mapLength > 256)
            return refuse(problem, text("a colour map of entries %u to %u, beyond what 8-bit indices reach", mapFirst,
                                  unsigned(mapFirst) + mapLength - 1));
    }
    else if (kind == 2 ? depth != 15 && depth != 16 && depth != 24 && depth != 32 : depth != 8 && depth != 16)
        return refuse(problem, text("a depth of %u bits, which TGA image type %u does not have", depth, type));
    if (mapType == 1 && entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
        return refuse(problem, text("colour-map entries of %u bits, which TGA does not have", entryBits));

    info.width = width;
    info.height = height;
    info.decodedBytes = product(width, height, kDecodedPixelBytes);
    if (type < 8)
    {
        const uint64_t mapBytes = mapType == 1 ? uint64_t(mapLength) * ((entryBits + 7u) / 8u) : 0;
        info.fileBytes = 18 + idLength + mapBytes + product(width, height, (depth + 7u) / 8u);
    }
    return true;
}

// BMP: a 14-byte file header ("BM", u32 file size, u32 reserved, u32 offset
// of the pixels), then an information header that begins with its own size:
// 12 bytes (OS/2: u16 width, u16 height, u16 planes, u16 bits) or 40 and
// more (Windows: s32 width, s32 height, u16 planes, u16 bits,
// u32 compression, u32 image size, 2 x u32 resolution, u32 colours used,
// u32 colours important), then the palette (3-byte entries after the OS/2
// header, 4-byte ones after the Windows header; 12 bytes of colour masks
// first for bit fields with the 40-byte header), then the pixels. A
// negative height stores the rows top down.
bool readBMP(qvByteReader& reader, Info& info, std::string& problem)
{
    uint8_t b = 0, m = 0;
    uint32_t dataOffset = 0, headerBytes = 0, compression = 0, coloursUsed = 0;
    if (!reader.readUInt8(b) || !reader.readUInt8(m) || b != 'B' || m != 'M' || !reader.skip(8) ||
        !reader.readUInt32(dataOffset) || !reader.readUInt32(headerBytes))
        return false;
    int64_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    bool ok = false;
    if (headerBytes == 12)
    {
        uint16_t w = 0, h = 0;
        ok = reader.readUInt16(w) && reader.readUInt16(h) && reader.readUInt16(planes) && reader.readUInt16(bits);
        width = w;
        height = h;
    }
    else if (headerBytes == 40 || headerBytes == 52 || headerBytes == 56 || headerBytes == 64 ||
             headerBytes == 108 || headerBytes == 124)
    {
        int32_t w = 0, h = 0;
        ok = reader.readInt32(w) && reader.readInt32(h) && reader.readUInt16(planes) && reader.readUInt16(bits) &&
             reader.readUInt32(compression) && reader.skip(12) && reader.readUInt32(coloursUsed);
        width = w;
        height = h;
    }
    else
        return refuse(problem, text("an information header of %u bytes, which BMP does not have", headerBytes));
    if (!ok)
        return refuse(problem, "a header cut short");
    if (planes != 1)
        return refuse(problem, text("%u planes, where BMP has 1", planes));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse(problem, text("a depth of %u bits, which BMP does not have", bits));
    if (compression > 3 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
        (compression == 3 && bits != 16 && bits != 32))
        return refuse(problem, text("compression %u with %u bits, which BMP does not have", compression, bits));
    if (width < 0)
        return refuse(problem, "a negative width");
    height = height < 0 ? -height : height;

    const uint64_t indexed = bits <= 8 ? uint64_t(1) << bits : 0;
    if (coloursUsed > (indexed ? indexed : 256))
        return refuse(problem, text("a palette of %u colours for %u-bit pixels", coloursUsed, bits));
    const uint64_t colours = coloursUsed ? coloursUsed : indexed;
    const uint64_t paletteEnd = 14 + uint64_t(headerBytes) + (compression == 3 && headerBytes == 40 ? 12 : 0) +
                                colours * (headerBytes == 12 ? 3 : 4);
    if (paletteEnd > reader.size())
        return refuse(problem, "a file that ends inside its palette");
    if (height > UINT32_MAX || width > UINT32_MAX)
        return refuse(problem, "a size beyond 32 bits");

    info.width = uint32_t(width);
    info.height = uint32_t(height);
    info.decodedBytes = product(uint64_t(width), uint64_t(height), kDecodedPixelBytes);
    if (compression == 0 || compression == 3)
    {
        const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
        info.fileBytes = std::max<uint64_t>(dataOffset, paletteEnd) + product(rowBytes, uint64_t(height));
    }
    return true;
}

// The CRC-32 of PNG chunks (polynomial 0xEDB88320) over the bytes.
uint32_t crc32(const uint8_t* bytes, size_t size)
{
    static uint32_t table[256];
    static const bool filled = [] {
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return true;
    }();
    (void)filled;
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Every chunk of a PNG file from the image header on (u32 length, 4 bytes
// of type, the data, u32 CRC of type and data): each must lie whole in the
// file with its CRC right, and the image data and the end chunk must be
// there. The image library's PNG reader keeps memory it never gives back
// when a file turns out cut short or damaged as it decodes.
bool readPNGChunks(qvByteReader& reader, std::string& problem)
{
    bool data = false;
    reader.seek(8);
    for (;;)
    {
        uint32_t length = 0, crc = 0;
        const size_t start = reader.tell();
        uint8_t type[4] = {};
        if (!reader.readUInt32BigEndian(length) || !reader.readBytes(type, 4) || !reader.skip(length) ||
            !reader.readUInt32BigEndian(crc))
            return refuse(problem, "a file that ends inside its chunks");
        if (crc32(reader.data() + start + 4, size_t(length) + 4) != crc)
            return refuse(problem, "a chunk whose check sum is wrong");
        data = data || std::equal(type, type + 4, "IDAT");
        if (std::equal(type, type + 4, "IEND"))
            return data || refuse(problem, "no image data");
    }
}

// PNG: the 8-byte signature, then the IHDR chunk (u32 length 13, "IHDR",
// u32 width, u32 height, u8 bit depth, u8 colour type, u8 compression,
// u8 filter, u8 interlace), all big-endian.
bool readPNG(qvByteReader& reader, Info& info, std::string& problem)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t signature[8] = {};
    if (!reader.readBytes(signature, 8) || !std::equal(signature, signature + 8, kSignature))
        return false;
    uint32_t length = 0, width = 0, height = 0;
    uint8_t chunk[4] = {}, depth = 0, colour = 0, compression = 0, filter = 0, interlace = 0;
    if (!reader.readUInt32BigEndian(length) || !reader.readBytes(chunk, 4) || length != 13 ||
        !std::equal(chunk, chunk + 4, "IHDR") || !reader.readUInt32BigEndian(width) ||
        !reader.readUInt32BigEndian(height) || !reader.readUInt8(depth) || !reader.readUInt8(colour) ||
        !reader.readUInt8(compression) || !reader.readUInt8(filter) || !reader.readUInt8(interlace))
        return refuse(problem, "no image header where PNG has it");
    bool valid = false;
    switch (colour)
    {
    case 0: // grey
        valid = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3: // palette
        valid = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        valid = depth == 8 || depth == 16;
        break;
    default:
        return refuse(problem, text("colour type %u, which PNG does not have", colour));
    }
    if (!valid)
        return refuse(problem, text("a bit depth of %u, which PNG colour type %u does not have", depth, colour));
    if (compression != 0 || filter != 0 || interlace > 1)
        return refuse(problem, "a compression, filter or interlace method that PNG does not have");
    info.width = width;
    info.height = height;
    info.decodedBytes = product(width, height, depth == 16 ? 2 * kDecodedPixelBytes : kDecodedPixelBytes);
    return true;
}

// JPEG: the start-of-image marker FF D8, then segments, each a marker (FF
// and a code, fill bytes FF allowed before the code) with a big-endian u16
// length that counts itself; the frame header (u8 precision, u16 height,
// u16 width, u8 components) is the first segment of a start-of-frame code.
bool readJPEG(qvByteReader& reader, Info& info, std::string& problem)
{
    uint8_t soi[3] = {};
    if (!reader.readBytes(soi, 3) || soi[0] != 0xFF || soi[1] != 0xD8 || soi[2] != 0xFF)
        return false;
    reader.seek(2);
    for (;;)
    {
        uint8_t marker = 0;
        if (!reader.readUInt8(marker))
            return refuse(problem, "no frame header before the file ends");
        if (marker != 0xFF)
            return refuse(problem, "bytes between segments where JPEG has markers");
        do
        {
            if (!reader.readUInt8(marker))
                return refuse(problem, "no frame header before the file ends");
        } while (marker == 0xFF);
        // Markers without a segment.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9 || marker == 0xDA || marker == 0x00)
            return refuse(problem, "no frame header before the image data");
        uint16_t length = 0;
        if (!reader.readUInt16BigEndian(length) || length < 2)
            return refuse(problem, "a segment cut short");
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame)
        {
            if (!reader.skip(length - 2u))
                return refuse(problem, "no frame header before the file ends");
            continue;
        }
        // Baseline, extended, progressive and their arithmetic-coded forms;
        // the lossless and hierarchical processes the decoder does not have.
        const bool progressive = marker == 0xC2 || marker == 0xCA;
        if (marker != 0xC0 && marker != 0xC1 && marker != 0xC9 && !progressive)
            return refuse(problem, text("the JPEG process of marker 0x%X, which the decoder does not have", marker));
        uint8_t precision = 0, components = 0;
        uint16_t height = 0, width = 0;
        if (length < 8 || !reader.readUInt8(precision) || !reader.readUInt16BigEndian(height) ||
            !reader.readUInt16BigEndian(width) || !reader.readUInt8(components))
            return refuse(problem, "a frame header cut short");
        if (precision != 8)
            return refuse(problem, text("a sample precision of %u bits, where the decoder has 8", precision));
        if (components != 1 && components != 3 && components != 4)
            return refuse(problem, text("%u colour components, where JPEG images have 1, 3 or 4", components));
        info.width = width;
        info.height = height;
        info.decodedBytes = product(width, height, progressive ? 3 * kDecodedPixelBytes : kDecodedPixelBytes);
        return true;
    }
}

// PCX: a 128-byte header (u8 0x0A, u8 version, u8 encoding 1, u8 bits a
// pixel and plane, u16 x min, y min, x max, y max, 2 x u16 resolution,
// 48 bytes of 16-colour palette, u8 reserved, u8 planes at 65, u16 bytes a
// plane line at 66, ...), run-length coded lines, and for 8-bit single-plane
// images a 256-colour palette in the last 769 bytes.
bool readPCX(qvByteReader& reader, Info& info, std::string& problem)
{
    uint8_t maker = 0, version = 0, encoding = 0, bits = 0, planes = 0;
    uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, lineBytes = 0;
    if (!reader.readUInt8(maker) || maker != 0x0A || !reader.readUInt8(version) || !reader.readUInt8(encoding) ||
        (version != 0 && version != 2 && version != 3 && version != 4 && version != 5) || encoding != 1)
        return false;
    if (!reader.readUInt8(bits) || !reader.readUInt16(xMin) || !reader.readUInt16(yMin) ||
        !reader.readUInt16(xMax) || !reader.readUInt16(yMax) || !reader.seek(65) || !reader.readUInt8(planes) ||
        !reader.readUInt16(lineBytes) || reader.size() < 128)
        return refuse(problem, "a header cut short");
    const bool valid = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1) ||
                       (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!valid)
        return refuse(problem, text("%u bits in %u planes, which PCX does not have", bits, planes));
    if (xMax < xMin || yMax < yMin)
        return refuse(problem, "a window whose end lies before its start");
    const uint32_t width = uint32_t(xMax) - xMin + 1;
    const uint32_t height = uint32_t(yMax) - yMin + 1;
    if (lineBytes < (uint64_t(width) * bits + 7) / 8)
        return refuse(problem, text("lines of %u bytes, too short for %u pixels", lineBytes, width));
    if (bits == 8 && planes == 1 && reader.size() < 128 + 769)
        return refuse(problem, "no room for the palette at the end of the file");
    info.width = width;
    info.height = height;
    info.decodedBytes = product(height, std::max<uint64_t>(uint64_t(width) * kDecodedPixelBytes,
                                                      uint64_t(lineBytes) * planes));
    return true;
}
}

namespace qvImageHeaders
{
Format formatOfName(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::size_t separator = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return QV_IMAGE_UNKNOWN;
    std::string ending = fileName.substr(dot + 1);
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (ending == "tga")
        return QV_IMAGE_TGA;
    if (ending == "bmp")
        return QV_IMAGE_BMP;
    if (ending == "png")
        return QV_IMAGE_PNG;
    if (ending == "jpg" || ending == "jpeg" || ending == "jpe")
        return QV_IMAGE_JPEG;
    if (ending == "pcx")
        return QV_IMAGE_PCX;
    return QV_IMAGE_UNKNOWN;
}

const char* formatName(Format format)
{
    switch (format)
    {
    case QV_IMAGE_TGA:
        return "TGA";
    case QV_IMAGE_BMP:
        return "BMP";
    case QV_IMAGE_PNG:
        return "PNG";
    case QV_IMAGE_JPEG:
        return "JPEG";
    case QV_IMAGE_PCX:
        return "PCX";
    default:
        return "unknown";
    }
}

bool readLayout(Format format, qvByteReader& reader, std::string& problem)
{
    problem.clear();
    return format != QV_IMAGE_PNG || readPNGChunks(reader, problem);
}

bool read(Format format, qvByteReader& reader, Info& info, std::string& problem)
{
    info = Info();
    problem.clear();
    reader.seek(0);
    bool ok = false;
    switch (format)
    {
    case QV_IMAGE_TGA:
        ok = readTGA(reader, info, problem);
        break;
    case QV_IMAGE_BMP:
        ok = readBMP(reader, info, problem);
        break;
    case QV_IMAGE_PNG:
        ok = readPNG(reader, info, problem);
        break;
    case QV_IMAGE_JPEG:
        ok = readJPEG(reader, info, problem);
        break;
    case QV_IMAGE_PCX:
        ok = readPCX(reader, info, problem);
        break;
    default:
        break;
    }
    if (ok)
        info.format = format;
    return ok;
}
}
