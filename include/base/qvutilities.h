#ifndef QVUTILITIES_H
#define QVUTILITIES_H

#include <istream>
#include <string>

namespace qvUtilities
{
// Reads the image file (found through the file locator) as a height map:
// scaled to width x height and turned to one grey byte a pixel
// (0.3 R + 0.59 G + 0.11 B, truncated), rows in the order the image library
// delivers them. TGA, BMP, PNG, JPEG and PCX files serve, true colour in any
// channel order, grey, palette, with alpha or 16 bits a channel, of at most
// 8192 pixels a side and 128 MB decoded; width and height keep the same
// limits. A file that declares more, or what its format does not have, is
// refused before it is decoded and reported to the host (title "Height
// map", kind 14); a file of another kind is not read, without a message,
// as one the image library cannot read. data is null when nothing could be
// read (an empty name or grid, a file not found, refused or not readable, a
// scale that does not give width x height, no memory); else it
// holds width * height bytes that the caller releases with free. The
// B-spline scaling filter stays selected in the image library. Call it
// after the library's start-up, which initialises the image library.
void readHighMapData(const std::string& fileName, unsigned int width, unsigned int height, unsigned char*& data);

// Skips white space: reads characters while isspace says they are white,
// puts the first other one back and returns the stream. At the end of the
// stream nothing is put back.
std::istream& eatwhite(std::istream& in);
}

#endif
