#include "scene/qvsginit.h"

#include "base/qvclassidgenerator.h"
#include "io/qv3dsloader.h"
#include "io/qvmd2loader.h"
#include "io/qvmd3loader.h"
#include "io/qvqsaloader.h"
#include "io/qvqsasaver.h"
#include "io/qvqsbloader.h"
#include "io/qvqsbsaver.h"
#include "io/qvscenestorage.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvtexturestorage.h"
#include "scene/qvcamera.h"
#include "scene/qvlight.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsginterface.h"
#include "scene/qvthreadingsystem.h"

#include "qvfilelocator.h"
#include "qvgloutlinefont.h"
#include "qvxmldocument.h"

void initSceneGraph(qvSGInterface* pInterface)
{
    if (!pInterface)
        pInterface = new qvNullSGInterface;
    // A second start-up without shut-down must not leak the interface it replaces.
    if (qvSGInterface::hasInterface() && qvSGInterface::getInterfacePtr() != pInterface)
        qvSGInterface::deleteInterface();
    qvSGInterface::setInterface(pInterface);

    qvClassIDGenerator::instance();
    qvSgSingletons::getSceneManager();
    qvCollisionObjectManager::instance();
    // Initialises the image library, with the host's context current.
    qvTextureStorage::instance();
    qvBKSingletons::getFileLocator();
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();

    // Registering again after a shut-down replaces the earlier entries.
    storage.addModelLoader("MD2", new qvMD2Loader);
    storage.addModelLoader("MD3", new qvMD3Loader);
    storage.addSceneLoader("QSA", new qvQSALoader);
    storage.addSceneLoader("QSB", new qvQSBLoader);
    storage.addSceneLoader("3ds", new qv3DSLoader);
    storage.addSceneSaver("QSA", new qvQSASaver);
    storage.addSceneSaver("QSB", new qvQSBSaver);

    initLightPool();

    qvThreadingSystem::startup();
}

void finishSceneGraph()
{
    releaseCameraFont();
    // The glyph lists kept for the next scene's texts go while the host's
    // context is still there.
    qvGL::releaseRecentGlyphs();
    qvSgSingletons::getSceneManager().clearScenes();
    qvSGInterface::deleteInterface();
    qvThreadingSystem::shutdown();
    // The memory the scene files were read into, kept for further reads.
    qvXMLDocument::releaseSpareMemory();
}
