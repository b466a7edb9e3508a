#include "base/qvutilities.h"

#include "base/qvfilereason.h"
#include "base/qvgreylevel.h"
#include "render/qvimagefile.h"
#include "render/qvimagelibrary.h"
#include "scene/qvhostmessage.h"
#include "scene/qvsginterface.h"

#include "qvfilelocator.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace
{
const char kTitle[] = "Height map";
}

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
    {
        // "none" is a terrain's own word for no height map.
        if (fileName != "none")
            qvShowHostMessage(kTitle, qvImageFile::failureText(fileName, qvNotFoundReason(fileName)),
                              qvSGInterface::QV_MSG_WARNING);
        return;
    }
    // The grid the image is scaled to is an image too, which the image
    // library makes: it keeps the same limits. An empty grid reads nothing.
    const qvImageFile::Limits limits = qvImageFile::heightMapLimits();
    std::string cause;
    if (width == 0 || height == 0)
        return;
    if (!qvImageFile::fits(width, height, uint64_t(width) * height * 3, limits, cause))
    {
        qvShowHostMessage(kTitle, "Could not scale " + path + " to " + cause, qvSGInterface::QV_MSG_ERROR);
        return;
    }
    // A file refused for what it is or declares is an error; one that cannot
    // be read or decoded leaves the terrain flat, which the host is warned of.
    const qvImageFile::Result result = qvImageFile::load(path, limits, cause);
    if (result != qvImageFile::QV_IMAGE_LOADED)
    {
        qvShowHostMessage(kTitle, qvImageFile::failureText(path, cause),
                          result == qvImageFile::QV_IMAGE_REFUSED ? qvSGInterface::QV_MSG_ERROR
                                                                   : qvSGInterface::QV_MSG_WARNING);
        return;
    }
    // The library delivers 24-bit files as B, G, R and grey or palette images
    // with fewer bytes a pixel: weigh R, G and B bytes only.
    if (ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) != IL_TRUE)
        return;
    iluImageParameter(ILU_FILTER, ILU_SCALE_BSPLINE);
    if (iluScale(width, height, 1) != IL_TRUE)
        return;

    ILinfo info;
    iluGetImageInfo(&info);
    if (!qvImageFile::isBoundImageWhole(width, height) || info.Bpp != 3 || info.Format != IL_RGB ||
        info.Type != IL_UNSIGNED_BYTE)
        return;
    const size_t pixels = static_cast<size_t>(width) * height;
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
