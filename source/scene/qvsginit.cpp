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
#include "scene/qvhostmessage.h"
#include "scene/qvlight.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsginterface.h"
#include "scene/qvthreadingsystem.h"

#include "qvfilelocator.h"
#include "qvgl.h"
#include "qvglstatescope.h"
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

    // Without a current context (or with libGL linked ahead of OSMesa, whose
    // context libGL does not see) every GL call goes nowhere: the host
    // would see black frames and no other word. Start-up goes on all the
    // same, as the host may make a context current later.
    if (!qvGL::hasGLContext())
        qvShowHostMessage("Start-up",
            "No OpenGL context is current at start-up, so nothing will be drawn: make the host's context "
            "current before initSceneGraph (with OSMesa, link it ahead of libGL)",
            qvSGInterface::QV_MSG_ERROR);

    // The image library, started here, switches texturing on and sets the
    // pixel store; the host's context keeps none of it.
    const qvGL::StateScope glState;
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
    const qvGL::StateScope glState;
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
