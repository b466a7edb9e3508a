/*
 * load() runs a fixed chain: it picks the format from the name, reads the whole file with a bound,
 * has the format's header reader check it and applies fits(). It then checks the declared pixel
 * bytes against the file and runs the layout pass. Only then does ilLoadL decode, and
 * isBoundImageWhole checks its result. Each failure sets cause through refuse, undecoded or
 * unread, giving QV_IMAGE_REFUSED or QV_IMAGE_UNREADABLE. The image library's error pile is shared
 * state, so it is emptied before decoding and then read by imageLibraryError.
 */
#include "render/qvimagefile.h"

#include "base/qvfilereason.h"
#include "io/qvbytereader.h"
#include "render/qvimageheaders.h"
#include "render/qvimagelibrary.h"

#include <new>

namespace
{
const char kLoadFailure[] = "Could not load file: ";

std::string megabytes(uint64_t bytes)
{
    // Rounds up to whole megabytes: 1048577 bytes gives 1 + 1, "2 MB"; exactly 1048576 gives "1
    // MB"; 0 gives "0 MB".
    return std::to_string((bytes >> 20) + ((bytes & ((1u << 20) - 1)) != 0)) + " MB";
}

ILenum imageLibraryType(qvImageHeaders::Format format)
{
    // Decodes as the format the header was read as rather than letting the library guess; load
    // returns before this for an unknown name.
    switch (format)
    {
    case qvImageHeaders::QV_IMAGE_TGA:
        return IL_TGA;
    case qvImageHeaders::QV_IMAGE_BMP:
        return IL_BMP;
    case qvImageHeaders::QV_IMAGE_PNG:
        return IL_PNG;
    case qvImageHeaders::QV_IMAGE_JPEG:
        return IL_JPG;
    case qvImageHeaders::QV_IMAGE_PCX:
        return IL_PCX;
    default:
        return IL_TYPE_UNKNOWN;
    }
}

// The channels of an image library format; 0 for others.
unsigned channelsOf(ILint format)
{
    switch (format)
    {
    case IL_COLOUR_INDEX:
    case IL_LUMINANCE:
    case IL_ALPHA:
        return 1;
    case IL_LUMINANCE_ALPHA:
        return 2;
    case IL_RGB:
    case IL_BGR:
        return 3;
    case IL_RGBA:
    case IL_BGRA:
        return 4;
    default:
        return 0;
    }
}

unsigned bytesOfType(ILint type)
{
    // Any other type gives 0, which makes pixelBytes 0 and isBoundImageWhole reject the image.
    switch (type)
    {
    case IL_UNSIGNED_BYTE:
        return 1;
    case IL_UNSIGNED_SHORT:
        return 2;
    default:
        return 0;
    }
}

// Each helper sets cause and returns the result, so every failure in load is one return; refuse
// keeps the problem as given, the others add a prefix.
qvImageFile::Result refuse(const std::string& problem, std::string& cause)
{
    cause = problem;
    return qvImageFile::QV_IMAGE_REFUSED;
}

qvImageFile::Result undecoded(const std::string& why, std::string& cause)
{
    cause = "not decoded: " + why;
    return qvImageFile::QV_IMAGE_UNREADABLE;
}

qvImageFile::Result unread(const std::string& why, std::string& cause)
{
    cause = "cannot be read: " + why;
    return qvImageFile::QV_IMAGE_UNREADABLE;
}

// Empties the image library's pile of the errors it noted.
void clearImageLibraryErrors()
{
    // Each call takes one error off the pile, so looping until none is left empties it.
    while (ilGetError() != IL_NO_ERROR)
    {
    }
}

// The image library's words for the first error it noted, or for the
// failure in general when it noted none.
std::string imageLibraryError()
{
    const ILenum error = ilGetError();
    if (error == IL_NO_ERROR)
        return "the image library could not decode it";
    // The rest of the pile belongs to the same failure.
    clearImageLibraryErrors();
    return std::string("the image library says \"") + iluErrorString(error) + "\"";
}
}

qvImageFile::Limits qvImageFile::textureLimits()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Without a context the call sets an error and leaves the value: take
    // the error back out, no one asked for it.
    if (largest <= 0)
        glGetError();
    return Limits{largest > 0 ? static_cast<unsigned>(largest) : kMaxSideWithoutContext, kMaxDecodedBytes};
}

qvImageFile::Limits qvImageFile::heightMapLimits()
{
    return Limits{kMaxSideWithoutContext, kMaxDecodedBytes};
}

bool qvImageFile::fits(uint64_t width, uint64_t height, uint64_t decodedBytes, const Limits& limits,
    std::string& problem)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // Checks in order zero side, side limit, byte limit; problem is set only when false is
    // returned. With maxSide 8192, 10000 x 10 gives "10000 x 10 pixels, more than 8192 a side".
    if (width == 0 || height == 0)
        problem = size + ", no image";
    else if (width > limits.maxSide || height > limits.maxSide)
        problem = size + ", more than " + std::to_string(limits.maxSide) + " a side";
    else if (decodedBytes > limits.maxBytes)
        problem = size + ", " + megabytes(decodedBytes) + " decoded, more than " + megabytes(limits.maxBytes);
    else
        return true;
    return false;
}

bool qvImageFile::isBoundImageWhole(unsigned width, unsigned height)
{
    const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    const ILint type = ilGetInteger(IL_IMAGE_TYPE);
    // For example IL_RGBA with IL_UNSIGNED_BYTE gives 4.
    const uint64_t pixelBytes = uint64_t(channelsOf(format)) * bytesOfType(type);
    const ILubyte* pData = ilGetData();
    // In 64 bits, so matching IL_IMAGE_SIZE_OF_DATA proves the buffer holds every byte later
    // uploaded or read by the index loop.
    const uint64_t dataBytes = uint64_t(width) * height * pixelBytes;
    if (pixelBytes == 0 || !pData || ilGetInteger(IL_IMAGE_WIDTH) != ILint(width) ||
        ilGetInteger(IL_IMAGE_HEIGHT) != ILint(height) || ilGetInteger(IL_IMAGE_DEPTH) != 1 ||
        uint64_t(ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL)) != pixelBytes ||
        uint64_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) != dataBytes)
        return false;
    if (format != IL_COLOUR_INDEX)
        return true;
    // Indices are looked up in the palette wherever the image is turned
    // into colours: each must name a colour the palette has.
    const ILint colours = ilGetInteger(IL_PALETTE_NUM_COLS);
    const ILint paletteBytes = ilGetInteger(IL_PALETTE_BPP);
    if (type != IL_UNSIGNED_BYTE || colours <= 0 || paletteBytes < 3 || !ilGetPalette())
        return false;
    // One unsigned byte per pixel here, so dataBytes is the count of indices: a 4 x 2 image has 8,
    // each below colours.
    for (uint64_t i = 0; i < dataBytes; ++i)
        if (pData[i] >= colours)
            return false;
    return true;
}

std::string qvImageFile::failureText(const std::string& path, const std::string& cause)
{
    return kLoadFailure + path + " (" + cause + ")";
}

qvImageFile::Result qvImageFile::load(const std::string& path, const Limits& limits, std::string& cause)
{
    cause.clear();
    const qvImageHeaders::Format format = qvImageHeaders::formatOfName(path);
    if (format == qvImageHeaders::QV_IMAGE_UNKNOWN)
        return undecoded("its name ends in none of .tga, .bmp, .png, .jpg, .jpeg, .jpe and .pcx", cause);

    qvByteReader reader;
    try
    {
        // One byte more than the limit tells a file beyond it.
        if (!reader.loadFile(path, kMaxFileBytes + 1))
            return unread(qvSystemReason(reader.getLoadError()), cause);
    }
    catch (const std::bad_alloc&)
    {
        return unread("not enough memory", cause);
    }
    if (reader.size() > kMaxFileBytes)
        return refuse("a file of more than " + megabytes(kMaxFileBytes), cause);

    const std::string formatName = qvImageHeaders::formatName(format);
    qvImageHeaders::Info info;
    std::string problem;
    if (!qvImageHeaders::read(format, reader, info, problem))
    {
        // No problem means the bytes are not this format at all; a problem means they are this
        // format but declare something it or the limits forbid.
        if (problem.empty())
            return undecoded("its bytes are no " + formatName + " image", cause);
        return refuse(formatName + " with " + problem, cause);
    }
    if (!fits(info.width, info.height, info.decodedBytes, limits, problem))
        return refuse(problem, cause);
    // The header's count of bytes for uncompressed pixels must lie within what was read, so a
    // short file is refused before decoding.
    if (info.fileBytes > reader.size())
        return refuse(std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels that need " +
                          std::to_string(info.fileBytes) + " bytes in a file of " + std::to_string(reader.size()),
                      cause);

    // Runs after fits, so the checksum pass over every PNG chunk only happens for images within
    // the limits.
    if (!qvImageHeaders::readLayout(format, reader, problem))
        return refuse(formatName + " with " + problem, cause);

    // What the library noted before is no part of this file's failure.
    clearImageLibraryErrors();
    // The cast cannot truncate: size is at most kMaxFileBytes, 144 MB.
    if (ilLoadL(imageLibraryType(format), reader.data(), static_cast<ILuint>(reader.size())) != IL_TRUE)
        return undecoded(imageLibraryError(), cause);
    if (!isBoundImageWhole(info.width, info.height))
        return refuse("an image that decodes to another size or to incomplete pixels", cause);
    return QV_IMAGE_LOADED;
}
