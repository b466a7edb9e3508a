#include "entitynet/qventitynode.h"

#include "animator/qvanimator.h"
#include "animator/qvtransformmanipulation.h"
#include "base/qvboundingboxset.h"
#include "entitynet/qvcontroller.h"
#include "math/qvmath.h"
#include "scene/qvbonelinker.h"
#include "scene/qvdrawitem.h"

#include <algorithm>
#include <cmath>

namespace
{
// The radius of the set's accumulated box when there is one that holds
// points and is finite.
bool usableRadius(const qvBoundingBoxSet* pSet, float& r)
{
    const qvBoundingBox* pBox = pSet != nullptr ? pSet->getAccumulatedBox() : nullptr;
    if (pBox == nullptr || pBox->isEmpty())
        return false;
    const float radius = pBox->getRadius();
    if (!std::isfinite(radius))
        return false;
    r = radius;
    return true;
}

float clampUnit(float value)
{
    return std::min(1.0f, std::max(-1.0f, value));
}

// The node after pNode in an entity walk: its first child, else the next
// sibling of the nearest node on the way up that has one, never climbing
// above the level of the walk's first node (whose parent is pLevelParent).
qvNetworkNode* nextInWalk(qvNetworkNode* pNode, const qvNetworkNode* pLevelParent)
{
    if (pNode->hasChild())
        return pNode->firstChild();
    for (;;)
    {
        if (pNode->getParent() == pLevelParent)
            return pNode->hasParent() && !pNode->isLastChild() ? pNode->getNextSibling() : nullptr;
        if (!pNode->isLastChild())
            return pNode->getNextSibling();
        pNode = pNode->getParent();
    }
}
}

qvEntityNode::qvEntityNode(qvEntityNodeState state)
    : qvNetworkNode(),
      qvCollisionProperty(BOUNDINGSPHERE, ACTIVE),
      qvClassID(),
      m_bInteractive(false),
      m_eState(state),
      m_fCosYaw(0.0f),
      m_fSinYaw(0.0f),
      m_fSinPitch(0.0f),
      m_pManipulation(new qvTransformManipulation),
      m_bVisitedByWalk(false)
{
    setObjectType(QV_ENTITY_NODE);
    qvCollisionProperty::setEnableDetection(state == QV_MASTER_NODE);
    getCollisionPaths().reCreateCollisionPaths();
    m_pBoundingBoxSet = new qvBoundingBoxSet;
}

qvEntityNode::~qvEntityNode()
{
    setController(nullptr);
    releaseDrawItem();
    m_pManipulation.reset();
}

bool qvEntityNode::isInteractive() const
{
    return m_bInteractive;
}

void qvEntityNode::setEnableInteractive(bool enable)
{
    m_bInteractive = enable;
}

void qvEntityNode::setEnableDetection(bool enable)
{
    qvCollisionProperty::setEnableDetection(enable && m_eState == QV_MASTER_NODE);
}

void qvEntityNode::setNodeState(qvEntityNodeState state)
{
    m_eState = state;
    setEnableDetection(isDetectionEnable());
}

qvEntityNode* qvEntityNode::getParentEntity() const
{
    return dynamic_cast<qvEntityNode*>(getParent());
}

bool qvEntityNode::getBoxRadius(float& r) const
{
    return usableRadius(m_pBoundingBoxSet, r);
}

void qvEntityNode::setController(qvController* controller)
{
    if (controller == m_pController)
        return;
    // The old controller is held until it has let this entity go.
    qvRCPtr<qvController> old(std::move(m_pController));
    m_pController.reset(controller);
    if (old)
        old->unRegisterEntity(this);
    if (controller != nullptr)
        controller->registerEntity(this);
}

void qvEntityNode::releaseDrawItem()
{
    if (!m_pDrawItem)
        return;
    qvDrawItem* pItem = m_pDrawItem.get();
    // Only the link made for this item is undone: a parent model carries
    // one item at its tag, which may be another entity's.
    if (qvEntityNode* pParent = getParentEntity())
    {
        qvDrawItem* pParentItem = pParent->getDrawItem();
        if (pParentItem != nullptr && pParentItem->getBoneLinker() != nullptr && pItem->getBoneLinker() != nullptr &&
            pParentItem->getBoneLinker()->getChild() == pItem->getBoneLinker())
            pParentItem->removeBoneLink();
    }
    // An item that lives on elsewhere must no longer be placed by this entity.
    if (qvAnimator* pAnimator = pItem->getAnimator())
        if (pAnimator->getManipulationObject() == m_pManipulation.get())
            pAnimator->setManipulationObject(nullptr);
    // The copy points at the item's geometry, which may go with the item.
    *m_pBoundingBoxSet = qvBoundingBoxSet();
    m_pDrawItem.reset();
}

void qvEntityNode::setDrawItem(qvDrawItem* item)
{
    if (item == m_pDrawItem.get())
        return;
    // Held while the old item goes, in case the old one was its last holder.
    qvRCPtr<qvDrawItem> pNew(item);
    releaseDrawItem();
    if (item == nullptr)
        return;
    m_pDrawItem = pNew;
    if (qvAnimator* pAnimator = item->getAnimator())
        pAnimator->setManipulationObject(m_pManipulation.get());
    const qvBoundingBoxSet* pItemSet = item->getBoundingBoxSet();
    *m_pBoundingBoxSet = pItemSet != nullptr ? *pItemSet : qvBoundingBoxSet();
    float r = 0.0f;
    if (usableRadius(pItemSet, r))
    {
        qvVec3f pivot = getPivot();
        pivot.z = r - r / 5.0f;
        setPivot(pivot);
    }
    if (m_eState == QV_SLAVE_NODE)
        if (qvEntityNode* pParent = getParentEntity())
            if (qvDrawItem* pParentItem = pParent->getDrawItem())
                if (pParentItem->isBoneBased())
                    pParentItem->linkAsBone(item);
}

template <class Visit>
void qvEntityNode::walkFollowing(Visit visit)
{
    const qvNetworkNode* pLevelParent = getParent();
    for (qvNetworkNode* pNode = nextInWalk(this, pLevelParent); pNode != nullptr;
         pNode = nextInWalk(pNode, pLevelParent))
    {
        qvEntityNode* pEntity = dynamic_cast<qvEntityNode*>(pNode);
        if (pEntity == nullptr)
            continue;
        pEntity->m_bVisitedByWalk = true;
        visit(pEntity);
        pEntity->m_bVisitedByWalk = false;
    }
}

void qvEntityNode::doRender(qvRenderAction* action)
{
    drawOwnItem(action);
    if (m_bVisitedByWalk)
        return;
    walkFollowing([action](qvEntityNode* pEntity) { pEntity->doRender(action); });
}

void qvEntityNode::animate(float dt)
{
    stepFrame(dt);
    if (m_bVisitedByWalk)
        return;
    walkFollowing([dt](qvEntityNode* pEntity) { pEntity->animate(dt); });
}

void qvEntityNode::drawOwnItem(qvRenderAction* action)
{
    // An item linked as a bone is drawn by its parent model at the tag.
    if (m_pDrawItem && !m_pDrawItem->isLinkedAsBone())
        m_pDrawItem->doRender(action);
}

void qvEntityNode::stepFrame(float dt)
{
    if (m_bInteractive)
    {
        if (m_eState == QV_MASTER_NODE)
            stepMaster(dt);
        else
            stepSlave();
    }
    if (m_pDrawItem)
    {
        if (qvAnimator* pAnimator = m_pDrawItem->getAnimator())
            if (m_pController != nullptr)
                pAnimator->switchControllerAction(m_pController->getControlAction());
        m_pDrawItem->animate(dt);
    }
}

void qvEntityNode::stepMaster(float dt)
{
    // Without a controller the entity keeps heading along +Y.
    float yaw = 0.0f, pitch = 0.0f;
    if (m_pController != nullptr)
        m_pController->getOrientation(yaw, pitch);
    const float yawRad = qvMath::deg2Rad(yaw);
    m_fCosYaw = std::cos(yawRad);
    m_fSinYaw = std::sin(yawRad);
    m_fSinPitch = std::sin(qvMath::deg2Rad(pitch));

    const qvVec3f step(clampUnit(dt * m_vVelocity.x), clampUnit(dt * m_vVelocity.y), clampUnit(dt * m_vVelocity.z));
    const qvVec3f start = m_vPosition;
    const float strafeRad = qvMath::deg2Rad(yaw + 90.0f);
    m_vPosition.x += std::sin(strafeRad) * step.x;
    m_vPosition.y += std::cos(strafeRad) * step.x;
    m_vPosition.x += step.y * m_fSinYaw;
    m_vPosition.y += step.y * m_fCosYaw;
    if (step.z > 0.01f)
    {
        m_vPosition.z += step.z;
        m_vPosition.z += 9.81f * dt;
    }
    // A step that went nowhere has no direction: the last one stays.
    const qvVec3f moved = m_vPosition - start;
    const float distance = moved.length();
    if (distance > 0.0f)
        setDirection(moved / distance);

    processCollision(dt);

    // Damping brakes the velocity towards zero and never past it: applying
    // -10 v for dt would reverse it once dt reaches 0.1 s, and a velocity at
    // rest keeps no braking from its last move.
    const qvVec3f velocity = m_vVelocity;
    m_vAcceleration = velocity * -10.0f;
    m_vVelocity = velocity * std::max(0.0f, 1.0f - 10.0f * dt);

    qvMatrix4f& matrix = m_pManipulation->getMatrix();
    matrix.translate(m_vPosition + m_vPivot);
    matrix.rotateZ(-yaw);
}

void qvEntityNode::stepSlave()
{
    qvEntityNode* pParent = getParentEntity();
    if (pParent == nullptr)
        return;
    if (m_pDrawItem && m_pDrawItem->isLinkedAsBone())
        return;
    m_pManipulation->getMatrix() = pParent->m_pManipulation->getMatrix();
    m_vPosition = pParent->m_vPosition;
}
