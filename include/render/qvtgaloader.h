#ifndef QVTGALOADER_H
#define QVTGALOADER_H

#include <cstddef>

class qvByteReader;

// Uncompressed Truevision TGA files for the host: reads true-colour (24/32
// bits) and grey (8 bits) images into malloc'ed buffers, converts them to
// grey, writes images, numbered series of images and screen grabs. Results
// are status codes, never messages. A loaded record belongs to the caller,
// who releases it with tgaDestroy; tgaSave and tgaSaveSeries take over the
// caller's buffer (malloc'ed) when they succeed.
class qvTGALoader
{
public:
    // A loaded image. data holds width * height * (pixelDepth / 8) bytes,
    // rows as stored in the file, pixels in R, G, B (, A) order; it is null
    // whenever status is not TGA_OK.
    // imageType and imageData are other names of type and data.
    struct tgaInfo
    {
        int status;
        union
        {
            unsigned char type;
            unsigned char imageType;
        };
        unsigned char pixelDepth;
        short width;
        short height;
        union
        {
            unsigned char* data;
            unsigned char* imageData;
        };
    };

    enum Status
    {
        TGA_OK = 0,
        // Image type neither 2 (true colour) nor 3 (grey), or a side longer
        // than a short holds.
        TGA_ERROR_FILE_TYPE = -1,
        TGA_ERROR_MEMORY = -2,
        // Image type 1 (colour-mapped).
        TGA_ERROR_INDEXED_COLOR = -3,
        // The file ends inside the header, the ID or colour-map field or the pixel data.
        TGA_ERROR_READING_FILE = -4,
        // The file cannot be opened (load), created or written (save).
        TGA_ERROR_FILE_OPEN = -5
    };

    qvTGALoader& operator=(const qvTGALoader&) { return *this; }

    // Null only when the record itself cannot be allocated.
    static tgaInfo* tgaLoad(const char* file);
    // Frees the data and the record; null does nothing.
    static void tgaDestroy(tgaInfo* info);
    // Turns a loaded 24- or 32-bit image into 8-bit grey (type 3):
    // grey = 0.3 R + 0.59 G + 0.11 B, truncated, computed exactly so that grey
    // pixels stay as they are. Nothing for other images (an image of fewer
    // than three bytes a pixel has no R, G and B to weigh).
    static void tgaRGBtoGreyscale(tgaInfo* info);
    // Writes an image (type 2 for 24 and 32 bits, else 3; B, G, R order on
    // disk). TGA_OK: the file is written and data freed. TGA_ERROR_FILE_OPEN:
    // the file cannot be created or fully written, or the arguments (null
    // data, a negative side) cannot make one; data stays with the caller,
    // unchanged.
    static int tgaSave(const char* file, short width, short height, unsigned char pixelDepth, unsigned char* data);
    // Saves under prefix followed by the running series number and ".tga",
    // then counts the number up (also after a failure). Takes over data as
    // tgaSave does: a failed save leaves it with the caller.
    static int tgaSaveSeries(const char* prefix, short width, short height, unsigned char pixelDepth,
                             unsigned char* data);
    // Saves the frame-buffer rectangle as the next 32-bit image of the series
    // (rows bottom-up as OpenGL gives them); the pixel buffer is freed whether
    // or not the save succeeds. TGA_ERROR_MEMORY when the pixel
    // buffer cannot be allocated and TGA_ERROR_FILE_OPEN for a rectangle no
    // TGA can hold (negative or longer than a short); neither uses a number.
    static int tgaGrabScreenSeries(const char* prefix, int x, int y, int width, int height);

    // The number the next image of a series gets.
    static int getSavedImages();

private:
    // Reads the 18 bytes of the header into info; pixelOffset is where the
    // pixels begin, after the image ID and the colour map.
    static bool tgaLoadHeader(qvByteReader& reader, tgaInfo* info, size_t& pixelOffset);
    static bool tgaLoadImageData(qvByteReader& reader, tgaInfo* info);

    static int m_savedImages;
};

#endif
