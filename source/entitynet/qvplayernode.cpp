/*
 * Makes an entity node of the player type that owns a camera and keeps it following the node:
 * position and interactivity at once, and rotation each animation step while interactive. The
 * camera starts in first-person mode. The mode setters size its pivot by the node's box radius and
 * leave the pivot unchanged when no radius is given.
 */
#include "entitynet/qvplayernode.h"

#include "scene/qvcamera.h"
#include "scene/qvsceneroot.h"

qvPlayerNode::qvPlayerNode(qvEntityNodeState state)
    : qvEntityNode(state), m_pCamera(new qvCamera), m_nHealth(100), m_pViewingScene(nullptr)
{
    setObjectType(QV_PLAYER_NODE);
    m_pCamera->setRotationMode(qvCamera::QV_FIRST_PERSON_MODE);
}

qvPlayerNode::~qvPlayerNode()
{
    // The scene viewing through the camera turns away before it goes.
    if (m_pViewingScene != nullptr)
        m_pViewingScene->playerCameraGone(this);
    // The scene has been told before the camera is released, so it never views through a destroyed
    // camera.
    m_pCamera.reset();
}

void qvPlayerNode::doRender(qvRenderAction* action)
{
    qvEntityNode::doRender(action);
}

void qvPlayerNode::animate(float dt)
{
    qvEntityNode::animate(dt);
    if (getInteractiveFlag())
    {
        m_pCamera->setRotation(getCosYaw(), getSinYaw(), getSinPitch());
        m_pCamera->setPosition(getPosition());
    }
}

bool qvPlayerNode::isInteractive() const
{
    return getInteractiveFlag() && m_pCamera->isEnabled();
}

void qvPlayerNode::setEnableInteractive(bool enable)
{
    qvEntityNode::setEnableInteractive(enable);
    m_pCamera->setEnable(enable);
}

void qvPlayerNode::setPosition(const qvVec3f& v)
{
    qvEntityNode::setPosition(v);
    m_pCamera->setPosition(v);
}

bool qvPlayerNode::is1stPersonMode() const
{
    return m_pCamera->is1stPersonMode();
}

bool qvPlayerNode::is3rdPersonMode() const
{
    return m_pCamera->is3rdPersonMode();
}

void qvPlayerNode::set1stPersonMode()
{
    m_pCamera->setRotationMode(qvCamera::QV_FIRST_PERSON_MODE);
    float r = 0.0f;
    // A box radius of 1 gives a pivot of (-0.3, -0.3, 2.0).
    if (getBoxRadius(r))
        m_pCamera->setPivot(qvVec3f(-0.15f, -0.15f, 1.0f) * (2.0f * r));
}

void qvPlayerNode::set3rdPersonMode()
{
    m_pCamera->setRotationMode(qvCamera::QV_THIRD_PERSON_MODE);
    float r = 0.0f;
    // A box radius of 1 gives a pivot of (1.7, 1.7, 1.7).
    if (getBoxRadius(r))
        m_pCamera->setPivot(qvVec3f(1.0f, 1.0f, 1.0f) * (1.7f * r));
}
