#include "render/qvtgaloader.h"

#include "base/qvgreylevel.h"
#include "io/qvbytereader.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

int qvTGALoader::m_savedImages = 0;

namespace
{
const size_t kHeaderSize = 18;
const int kMaxSide = std::numeric_limits<short>::max();

size_t imageBytes(long width, long height, unsigned depth)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height) * (depth / 8);
}
}

bool qvTGALoader::tgaLoadHeader(qvByteReader& reader, tgaInfo* info, size_t& pixelOffset)
{
    uint8_t idLength = 0, colourMapType = 0, type = 0, mapEntrySize = 0, depth = 0, descriptor = 0;
    uint16_t mapFirst = 0, mapLength = 0, xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    reader.readUInt8(idLength);
    reader.readUInt8(colourMapType);
    reader.readUInt8(type);
    reader.readUInt16(mapFirst);
    reader.readUInt16(mapLength);
    reader.readUInt8(mapEntrySize);
    reader.readUInt16(xOrigin);
    reader.readUInt16(yOrigin);
    reader.readUInt16(width);
    reader.readUInt16(height);
    reader.readUInt8(depth);
    reader.readUInt8(descriptor);
    if (reader.failed())
        return false;
    info->type = type;
    info->pixelDepth = depth;
    // Sides beyond a short's range are refused by the caller; keep them visible
    // as negative values rather than wrapping silently into small ones.
    info->width = width > kMaxSide ? -1 : static_cast<short>(width);
    info->height = height > kMaxSide ? -1 : static_cast<short>(height);
    // The pixels follow the image ID and, when present, the colour map.
    pixelOffset = kHeaderSize + idLength;
    if (colourMapType == 1)
        pixelOffset += static_cast<size_t>(mapLength) * ((mapEntrySize + 7u) / 8u);
    return true;
}

bool qvTGALoader::tgaLoadImageData(qvByteReader& reader, tgaInfo* info)
{
    const unsigned bytesPerPixel = info->pixelDepth / 8u;
    const size_t size = imageBytes(info->width, info->height, info->pixelDepth);
    if (!reader.readBytes(info->data, size))
        return false;
    if (bytesPerPixel >= 3)
    {
        for (size_t i = 0; i + bytesPerPixel <= size; i += bytesPerPixel)
        {
            unsigned char blue = info->data[i];
            info->data[i] = info->data[i + 2];
            info->data[i + 2] = blue;
        }
    }
    return true;
}

qvTGALoader::tgaInfo* qvTGALoader::tgaLoad(const char* file)
{
    tgaInfo* info = static_cast<tgaInfo*>(std::malloc(sizeof(tgaInfo)));
    if (!info)
        return nullptr;
    std::memset(info, 0, sizeof(tgaInfo));
    info->data = nullptr;

    qvByteReader reader;
    size_t pixelOffset = 0;
    if (!file || !reader.loadFile(file, kHeaderSize))
    {
        info->status = TGA_ERROR_FILE_OPEN;
        return info;
    }
    if (!tgaLoadHeader(reader, info, pixelOffset))
    {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    if (info->type == 1)
    {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    // The depth must suit the type: true colour has 16, 24 or 32 bits a
    // pixel, grey 8 or 16 (what tgaSave writes for those depths). Any other
    // pairing would make the pixel size and the channel swap disagree with
    // what the file holds.
    const bool depthFits = info->type == 2
        ? (info->pixelDepth == 16 || info->pixelDepth == 24 || info->pixelDepth == 32)
        : (info->pixelDepth == 8 || info->pixelDepth == 16);
    if ((info->type != 2 && info->type != 3) || !depthFits || info->width < 0 || info->height < 0)
    {
        info->status = TGA_ERROR_FILE_TYPE;
        return info;
    }
    const size_t size = imageBytes(info->width, info->height, info->pixelDepth);
    // Only what the header says the image holds is read, whatever follows;
    // a file too short for it needs no buffer to be found out.
    try
    {
        if (!reader.loadFile(file, pixelOffset + size) || !reader.seek(pixelOffset) || !reader.hasRemaining(size))
        {
            info->status = TGA_ERROR_READING_FILE;
            return info;
        }
    }
    catch (const std::bad_alloc&)
    {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // An image without pixels still gets a buffer, so that a loaded image
    // always has data.
    info->data = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (!info->data)
    {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (!tgaLoadImageData(reader, info))
    {
        std::free(info->data);
        info->data = nullptr;
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    return info;
}

void qvTGALoader::tgaDestroy(tgaInfo* info)
{
    if (!info)
        return;
    std::free(info->data);
    std::free(info);
}

void qvTGALoader::tgaRGBtoGreyscale(tgaInfo* info)
{
    if (!info || !info->data || info->status != TGA_OK || info->pixelDepth == 8)
        return;
    const unsigned bytesPerPixel = info->pixelDepth / 8u;
    if (bytesPerPixel < 3 || info->width < 0 || info->height < 0)
        return;
    const size_t pixels = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    unsigned char* grey = static_cast<unsigned char*>(std::malloc(pixels > 0 ? pixels : 1));
    if (!grey)
        return;
    for (size_t i = 0; i < pixels; ++i)
    {
        const unsigned char* p = info->data + i * bytesPerPixel;
        grey[i] = qvGreyLevel(p[0], p[1], p[2]);
    }
    std::free(info->data);
    info->data = grey;
    info->pixelDepth = 8;
    info->type = 3;
}

int qvTGALoader::tgaSave(const char* file, short width, short height, unsigned char pixelDepth, unsigned char* data)
{
    if (!file || !data || width < 0 || height < 0)
        return TGA_ERROR_FILE_OPEN;
    std::FILE* pFile = std::fopen(file, "wb");
    if (!pFile)
        return TGA_ERROR_FILE_OPEN;

    unsigned char header[kHeaderSize] = {};
    header[2] = (pixelDepth == 24 || pixelDepth == 32) ? 2 : 3;
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>((width >> 8) & 0xFF);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>((height >> 8) & 0xFF);
    header[16] = pixelDepth;
    bool ok = std::fwrite(header, 1, kHeaderSize, pFile) == kHeaderSize;

    const unsigned bytesPerPixel = pixelDepth / 8u;
    const size_t size = imageBytes(width, height, pixelDepth);
    if (bytesPerPixel > 2)
    {
        // Swapped into a scratch block, so that a failed write leaves the
        // caller's buffer as it was.
        const size_t pixelsPerBlock = 16384;
        std::string block;
        for (size_t offset = 0; ok && offset < size; offset += pixelsPerBlock * bytesPerPixel)
        {
            const size_t count = std::min(size - offset, pixelsPerBlock * bytesPerPixel);
            block.assign(reinterpret_cast<const char*>(data + offset), count);
            for (size_t i = 0; i + bytesPerPixel <= count; i += bytesPerPixel)
                std::swap(block[i], block[i + 2]);
            ok = std::fwrite(block.data(), 1, count, pFile) == count;
        }
    }
    else if (ok && size > 0)
        ok = std::fwrite(data, 1, size, pFile) == size;
    ok = std::fflush(pFile) == 0 && ok;
    ok = std::fclose(pFile) == 0 && ok;
    if (!ok)
        return TGA_ERROR_FILE_OPEN;
    std::free(data);
    return TGA_OK;
}

int qvTGALoader::tgaSaveSeries(const char* prefix, short width, short height, unsigned char pixelDepth,
                               unsigned char* data)
{
    const std::string file = std::string(prefix ? prefix : "") + std::to_string(m_savedImages) + ".tga";
    ++m_savedImages;
    return tgaSave(file.c_str(), width, height, pixelDepth, data);
}

int qvTGALoader::tgaGrabScreenSeries(const char* prefix, int x, int y, int width, int height)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return TGA_ERROR_FILE_OPEN;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (!buffer)
        return TGA_ERROR_MEMORY;
    // The host's pixel-store settings could pad or offset the rows past the
    // buffer: read tightly packed and give the settings back.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    glPopClientAttrib();
    const int result = tgaSaveSeries(prefix, static_cast<short>(width), static_cast<short>(height), 32, buffer);
    // The buffer is ours: a failed save leaves it here, and nobody else has it.
    if (result != TGA_OK)
        std::free(buffer);
    return result;
}

int qvTGALoader::getSavedImages()
{
    return m_savedImages;
}
