#ifndef QVIMAGEFILE_H
#define QVIMAGEFILE_H

#include <cstdint>
#include <string>

// The one way an image file reaches the image library: texture images,
// skins (through their texture images) and height maps all load through
// load(). The file is read whole through the bounded byte reader, its
// header is read by its format's reader (qvimageheaders.h, which lists the
// accepted formats) and the size it declares is held against the limits
// before anything is decoded: no side of 0 or beyond the limit, the decoded
// image within the byte limit, a file that holds the uncompressed pixels it
// declares, a PNG file whose chunks are whole and sound (the image
// library's PNG reader keeps memory when one is not). Only then does the
// image library decode those same bytes, as
// the format the header was read as, and the image it delivers must be of
// the declared size with its pixel data whole. The image library's own
// readers of other formats are never reached: many of them fault or take
// gigabytes on files of a few bytes.
class qvImageFile
{
public:
    // The most a decoded image may take, whatever it is for: 128 MB, an
    // 8192 x 4096 image of four bytes a pixel.
    static const uint64_t kMaxDecodedBytes = uint64_t(128) << 20;
    // The most of a file that is read: the decoded limit and room for what
    // a format may carry beside its pixels.
    static const uint64_t kMaxFileBytes = kMaxDecodedBytes + (uint64_t(16) << 20);
    // The largest side where no OpenGL context says how large a texture may
    // be: height maps, and textures made without a context.
    static const unsigned kMaxSideWithoutContext = 8192;

    // What an image may be.
    struct Limits
    {
        unsigned maxSide;
        uint64_t maxBytes;
    };
    // For textures: the current context's largest texture side
    // (GL_MAX_TEXTURE_SIZE), kMaxSideWithoutContext without a context.
    static Limits textureLimits();
    // For height maps, which no context limits.
    static Limits heightMapLimits();

    enum Result
    {
        QV_IMAGE_LOADED,
        // The file declares what the limits or its format do not allow (or
        // decodes to something else than it declares): a hostile file.
        QV_IMAGE_REFUSED,
        // The file is no image of an accepted format (by its ending or its
        // content), cannot be read, or the image library cannot decode it.
        QV_IMAGE_UNREADABLE
    };

    // Loads the file at path into the image library's bound image. Unless
    // the result is QV_IMAGE_LOADED, cause says why: what a refused file
    // declares; "cannot be read: " and the system's reason; or "not
    // decoded: " and why the library's own header reader or the image
    // library could not make an image of it.
    static Result load(const std::string& path, const Limits& limits, std::string& cause);
    // The one line that tells the host a file did not load, and why:
    // "Could not load file: " and the path, then the cause in parentheses.
    static std::string failureText(const std::string& path, const std::string& cause);

    // Whether an image of width x height pixels that takes decodedBytes
    // keeps the limits; when not, what it breaks.
    static bool fits(uint64_t width, uint64_t height, uint64_t decodedBytes, const Limits& limits,
        std::string& problem);
    // Whether the image library's bound image is width x height pixels, one
    // layer of a format and type that OpenGL takes (or of palette indices
    // that each name a colour of the palette), with every byte of its pixel
    // data there: what is uploaded or scaled is what was checked.
    static bool isBoundImageWhole(unsigned width, unsigned height);
};

#endif
