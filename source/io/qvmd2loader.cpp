#include "io/qvmd2loader.h"

#include "base/qvassert.h"
#include "base/qvfilereason.h"
#include "components/qvmd2mesh.h"
#include "components/qvmeshskin.h"
#include "io/qvbytereader.h"
#include "io/qvscenestorage.h"
#include "scene/qvhostmessage.h"
#include "scene/qvmd2model.h"
#include "scene/qvsginterface.h"

#include "qvfilelocator.h"

#include <stdexcept>

namespace
{
const char* const kSkinTitle = "Load IDP2 skin";
}

qvMD2Loader::qvMD2Loader()
{
}

qvMD2Loader::~qvMD2Loader()
{
}

bool qvMD2Loader::isReadable(const std::string& fileName)
{
    const unsigned headerSize = qvMD2Mesh::getHeaderSize();
    qvByteReader header;
    if (!header.loadFile(fileName, headerSize) || header.size() < headerSize)
        return false;
    return qvMD2Mesh::checkHeader(header.data(), unsigned(header.size()));
}

bool qvMD2Loader::loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins)
{
    qvMD2Model* pMD2Model = dynamic_cast<qvMD2Model*>(pModel);
    if (!pMD2Model)
        return false;
    // A file the locator does not find is opened as named all the same: the
    // host learns from the open's failure why it is not there.
    std::string located = fileName;
    const bool found = qvBKSingletons::getFileLocator().locateFile(fileName, located);
    try
    {
        pMD2Model->getMesh().load(located.c_str());
    }
    catch (const std::exception& error)
    {
        qvShowHostMessage("Loader error", error.what(), qvSGInterface::QV_MSG_ERROR);
        // The model keeps the name it was given, so that a scene saved
        // again names the file it named before.
        if (!found)
            pMD2Model->addMeshFileName(0, fileName);
        return false;
    }
    pMD2Model->addMeshFileName(0, located);

    // The side files are named after the mesh file itself, whatever dots its
    // directories hold.
    const std::string base = qvSceneStorage::getFileStem(located);
    std::string warning;
    gatherWarning(warning, [&] {
        if (skins.isEmpty())
            loadSkin(base + ".pcx", pMD2Model);
        for (const qvDCListNode<std::string>* pNode = skins.getHead(); pNode; pNode = pNode->getNext())
            loadSkin(pNode->m_Value, pMD2Model);
        pMD2Model->setSkin(0);
    });
    gatherWarning(warning, [&] { loadAnimation(pMD2Model, base + ".cfg"); });
    showWarning(warning);
    return true;
}

qvModel* qvMD2Loader::loadModel(const std::string& fileName, const qvDCList<std::string>& skins)
{
    return fillNewModel(new qvMD2Model, fileName, skins);
}

void qvMD2Loader::loadSkin(const std::string& textureFile, qvMD2Model* pMD2Model)
{
    QV_ASSERT(pMD2Model != NULL);
    if (!pMD2Model)
        return;
    std::string located;
    if (!qvBKSingletons::getFileLocator().locateFile(textureFile, located))
    {
        qvShowHostMessage(kSkinTitle,
                          "Couldn't load skin " + textureFile + " (" + qvNotFoundReason(textureFile) + ")",
                          qvSGInterface::QV_MSG_ERROR);
        return;
    }
    qvMeshSkin skin;
    try
    {
        // MD2 meshes have no surfaces: the image's file names its one texture.
        skin.addTexture(located, located);
    }
    catch (const std::runtime_error& error)
    {
        qvShowHostMessage(kSkinTitle, error.what(), qvSGInterface::QV_MSG_ERROR);
        return;
    }
    skin.setName(located);
    pMD2Model->addSkin(skin);
}
