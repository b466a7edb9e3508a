/*
 * Gives a scene loader the texture image for a name: the one already listed in the texture
 * storage, or else a new image made from the file as located for the scene file, with a host
 * warning when that file is not found.
 */
#include "io/qvscenetextures.h"

#include "io/qvqsaloader.h"
#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"
#include "scene/qvhostmessage.h"
#include "scene/qvsginterface.h"

namespace qvSceneTextures
{
qvTextureImage* imageOf(const std::string& sceneFile, const std::string& file, const std::string& name,
                        unsigned magFilter, unsigned minFilter, unsigned wrap, unsigned environment)
{
    // A listed image is returned as it is, so the filters, wrap and environment passed here do not
    // change it.
    if (qvTextureImage* pImage = qvTextureStorage::instance().find(name))
        return pImage;
    qvTextureImage* pImage = new qvTextureImage;
    pImage->createImage(qvQSALoader::locateSceneFile(sceneFile, file), name, magFilter, minFilter, wrap, environment);
    // An image that is there but does not load is reported by the image.
    if (!pImage->isFileFound())
        qvShowHostMessage("Scene loader",
                          "The texture image " + (file.empty() ? name : file) + " of " + sceneFile +
                              " could not be loaded (" + pImage->getFailure() + "); its shapes draw untextured",
                          qvSGInterface::QV_MSG_WARNING);
    return pImage;
}
}
