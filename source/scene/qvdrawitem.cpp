/*
 * A node that can collide and may carry an animator and a bone link. It deletes both when it is
 * destroyed. It animates and processes collisions only while enabled, and it links to another item
 * as a bone only when both items have a link object.
 */
#include "scene/qvdrawitem.h"

#include "animator/qvanimator.h"
#include "scene/qvbonelinker.h"

qvDrawItem::qvDrawItem(CollisionType type, ObjectState state)
    : qvNode(), qvCollisionProperty(type, state), m_pAnimator(nullptr), m_pBoneLinker(nullptr)
{
    setObjectType(QV_DRAW_ITEM);
}

qvDrawItem::~qvDrawItem()
{
    delete m_pAnimator;
    m_pAnimator = nullptr;
    // The link unlinks itself from its parent and child as it goes.
    delete m_pBoneLinker;
    m_pBoneLinker = nullptr;
}

void qvDrawItem::animate(float dt)
{
    if (!isEnabled())
        return;
    qvNode::animate(dt);
    processCollision(dt);
}

void qvDrawItem::validateCachedData()
{
    getCollisionPaths().reCreateCollisionPaths(this);
}

void qvDrawItem::doRenderAsBone(qvRenderAction*)
{
}

void qvDrawItem::linkAsBone(qvDrawItem* other)
{
    // Null, self and items without a link object are ignored without any report.
    if (other == nullptr || other == this || m_pBoneLinker == nullptr || other->m_pBoneLinker == nullptr)
        return;
    m_pBoneLinker->setChild(other->m_pBoneLinker);
}

void qvDrawItem::removeBoneLink()
{
    if (m_pBoneLinker != nullptr && m_pBoneLinker->getChild() != nullptr)
        m_pBoneLinker->removeChild();
}

void qvDrawItem::setAnimator(qvAnimator* animator)
{
    // Passing the current animator again returns here, so that animator is not deleted while it is
    // still held. Any other value deletes the old animator before the new one is stored.
    if (animator == m_pAnimator)
        return;
    delete m_pAnimator;
    m_pAnimator = animator;
    if (m_pAnimator != nullptr)
        m_pAnimator->setDrawItem(this);
}

bool qvDrawItem::isLinkedAsBone() const
{
    return m_pBoneLinker != nullptr && m_pBoneLinker->getParent() != nullptr;
}
