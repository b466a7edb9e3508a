#include "scene/qvsceneroot.h"

#include "entitynet/qventitynet.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvlight.h"

#include "physics/qvcollisionobjectmanager.h"

// The entity network holds no entity kinds yet, so a scene has no player
// entity: the player-camera operations fall back to the scene camera.

qvSceneRoot::qvSceneRoot()
    : m_pActiveCamera(nullptr), m_pEntityNet(new qvEntityNet)
{
    setObjectType(QV_SCENE_ROOT);
}

qvSceneRoot::~qvSceneRoot()
{
    m_pActiveCamera = nullptr;
    m_pSceneCamera.reset();
    m_pWorldRoot.reset();
    delete m_pEntityNet;
}

void qvSceneRoot::animate(float dt)
{
    if (m_pSceneCamera)
        m_pSceneCamera->animate(dt);
    m_pEntityNet->animate(dt);
    if (m_pWorldRoot)
        m_pWorldRoot->animate(dt);
}

void qvSceneRoot::doRender(qvRenderAction* action)
{
    resetLightPool();
    if (m_pActiveCamera)
        m_pActiveCamera->doRender(action);
    if (m_pWorldRoot)
        m_pWorldRoot->doRender(action);
    m_pEntityNet->doRender(action);
}

void qvSceneRoot::init()
{
    // Meant for a root without a scene camera; one held before is let go,
    // and the active camera moves to the new one below.
    m_pSceneCamera.reset(new qvCamera);
    useSceneCamera();
}

void qvSceneRoot::setSceneCamera(qvCamera* camera)
{
    if (camera == m_pSceneCamera.get())
        return;
    // The active camera holds no reference: it must not outlive the release
    // below. The new scene camera takes over the view it was used for.
    if (m_pSceneCamera && m_pActiveCamera == m_pSceneCamera.get())
        m_pActiveCamera = camera;
    m_pSceneCamera.reset(camera);
}

void qvSceneRoot::setWorldRoot(qvGroup* group)
{
    if (group != m_pWorldRoot.get())
        m_pWorldRoot.reset(group);
    if (m_pWorldRoot)
        m_pWorldRoot->setName("WorldRoot");
}

void qvSceneRoot::setEnableCollision(bool enable)
{
    qvCollisionObjectManager::instance().setEnable(enable);
}

bool qvSceneRoot::existsPlayerEntity() const
{
    return false;
}

bool qvSceneRoot::useSceneCamera()
{
    m_pActiveCamera = nullptr;
    if (m_pSceneCamera)
    {
        m_pSceneCamera->setEnable(true);
        m_pActiveCamera = m_pSceneCamera.get();
    }
    return true;
}

bool qvSceneRoot::usePlayerEntityCamera()
{
    useSceneCamera();
    return false;
}

bool qvSceneRoot::isPlayerEntityUsed() const
{
    return false;
}

bool qvSceneRoot::isSceneCameraUsed() const
{
    return m_pSceneCamera && m_pSceneCamera->isEnabled();
}
