#include "base/qvutilities.h"

#include "base/qvgreylevel.h"
#include "render/qvimagelibrary.h"

#include "qvfilelocator.h"

#include <cctype>
#include <cstdlib>

namespace qvUtilities
{
void readHighMapData(const std::string& fileName, unsigned int width, unsigned int height, unsigned char*& data)
{
    data = nullptr;
    if (fileName.empty())
        return;

    qvILImage image;
    std::string path;
    if (!qvBKSingletons::getFileLocator().locateFile(fileName, path))
        return;
    if (ilLoadImage(path.c_str()) != IL_TRUE)
        return;
    // The library delivers 24-bit files as B, G, R and grey or palette images
    // with fewer bytes a pixel: weigh R, G and B bytes only.
    if (ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) != IL_TRUE)
        return;
    iluImageParameter(ILU_FILTER, ILU_SCALE_BSPLINE);
    if (iluScale(width, height, 1) != IL_TRUE)
        return;

    ILinfo info;
    iluGetImageInfo(&info);
    if (info.Width != width || info.Height != height || info.Bpp != 3 || info.Format != IL_RGB ||
        info.Type != IL_UNSIGNED_BYTE || !info.Data)
        return;
    const size_t pixels = static_cast<size_t>(width) * height;
    if (info.SizeOfData < pixels * 3)
        return;
    unsigned char* grey = static_cast<unsigned char*>(std::malloc(pixels));
    if (!grey)
        return;
    for (size_t i = 0; i < pixels; ++i)
    {
        const unsigned char* p = info.Data + i * 3;
        grey[i] = qvGreyLevel(p[0], p[1], p[2]);
    }
    data = grey;
}

std::istream& eatwhite(std::istream& in)
{
    char c;
    while (in.get(c))
    {
        if (!std::isspace(static_cast<unsigned char>(c)))
        {
            in.putback(c);
            break;
        }
    }
    return in;
}
}
