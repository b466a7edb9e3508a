#include "scene/qvsceneroot.h"

#include "entitynet/qventitynet.h"
#include "entitynet/qvplayernode.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvlight.h"

#include "physics/qvcollisionobjectmanager.h"

qvSceneRoot::qvSceneRoot()
    : m_pActiveCamera(nullptr), m_pEntityNet(new qvEntityNet), m_pCameraPlayer(nullptr)
{
    setObjectType(QV_SCENE_ROOT);
}

qvSceneRoot::~qvSceneRoot()
{
    m_pActiveCamera = nullptr;
    // The player dies with the network below and must not call back.
    linkCameraPlayer(nullptr);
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

qvPlayerNode* qvSceneRoot::findPlayer() const
{
    return static_cast<qvPlayerNode*>(m_pEntityNet->getFirstEntityByType(typeid(qvPlayerNode)));
}

void qvSceneRoot::linkCameraPlayer(qvPlayerNode* player)
{
    if (m_pCameraPlayer == player)
        return;
    if (m_pCameraPlayer != nullptr)
        m_pCameraPlayer->m_pViewingScene = nullptr;
    m_pCameraPlayer = player;
    if (player == nullptr)
        return;
    // One viewer a player: a root that viewed through it before (the player
    // was moved between networks) turns away first.
    if (player->m_pViewingScene != nullptr && player->m_pViewingScene != this)
        player->m_pViewingScene->playerCameraGone(player);
    player->m_pViewingScene = this;
}

void qvSceneRoot::playerCameraGone(qvPlayerNode* player)
{
    if (player != m_pCameraPlayer)
        return;
    const bool active = m_pActiveCamera == player->getCamera();
    linkCameraPlayer(nullptr);
    if (!active)
        return;
    if (!m_pSceneCamera)
        m_pSceneCamera.reset(new qvCamera);
    m_pSceneCamera->setEnable(true);
    m_pActiveCamera = m_pSceneCamera.get();
}

bool qvSceneRoot::existsPlayerEntity() const
{
    return findPlayer() != nullptr;
}

bool qvSceneRoot::useSceneCamera()
{
    qvPlayerNode* pPlayer = findPlayer();
    if (pPlayer != nullptr)
    {
        pPlayer->setEnableInteractive(false);
        // Its camera, now disabled, may not stay the only one.
        if (!m_pSceneCamera)
            m_pSceneCamera.reset(new qvCamera);
    }
    linkCameraPlayer(nullptr);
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
    qvPlayerNode* pPlayer = findPlayer();
    if (pPlayer == nullptr)
    {
        useSceneCamera();
        return false;
    }
    if (m_pSceneCamera)
        m_pSceneCamera->setEnable(false);
    pPlayer->setEnableInteractive(true);
    m_pActiveCamera = pPlayer->getCamera();
    linkCameraPlayer(pPlayer);
    return true;
}

bool qvSceneRoot::isPlayerEntityUsed() const
{
    const qvPlayerNode* pPlayer = findPlayer();
    return pPlayer != nullptr && pPlayer->isInteractive();
}

bool qvSceneRoot::isSceneCameraUsed() const
{
    return m_pSceneCamera && m_pSceneCamera->isEnabled();
}

void qvSceneRoot::chooseCameraAfterLoading()
{
    const bool player = existsPlayerEntity();
    const bool camera = m_pSceneCamera != nullptr;
    if (!player && !camera)
        init();
    else if (camera && (isSceneCameraUsed() || !player))
        useSceneCamera();
    else if (player && isPlayerEntityUsed())
        usePlayerEntityCamera();
    else
        useSceneCamera();
}
