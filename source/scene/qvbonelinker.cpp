/*
 * Chains draw items as bones: each link has at most one parent and one child, and both ends of a
 * link always point at each other.
 */
#include "scene/qvbonelinker.h"

#include "scene/qvdrawitem.h"

qvBoneLinker::qvBoneLinker(qvDrawItem* owner)
    : m_pParent(nullptr), m_pChild(nullptr), m_pOwner(owner)
{
}

qvBoneLinker::~qvBoneLinker()
{
    if (m_pParent != nullptr && m_pParent->m_pChild == this)
        m_pParent->m_pChild = nullptr;
    m_pParent = nullptr;
    removeChild();
}

void qvBoneLinker::setChild(qvBoneLinker* child)
{
    if (child == nullptr)
    {
        removeChild();
        return;
    }
    // Finding the child among this link and its parents means linking would close a loop, so
    // nothing changes.
    for (const qvBoneLinker* pLink = this; pLink != nullptr; pLink = pLink->m_pParent)
        if (pLink == child)
            return;
    if (child == m_pChild)
        return;
    removeChild();
    // The child leaves its old parent first, so no other parent still points at it.
    if (child->m_pParent != nullptr)
        child->m_pParent->removeChild();
    m_pChild = child;
    child->m_pParent = this;
}

void qvBoneLinker::removeChild()
{
    if (m_pChild != nullptr)
        m_pChild->m_pParent = nullptr;
    m_pChild = nullptr;
}

void qvBoneLinker::renderLinkedItem(qvRenderAction* action)
{
    if (m_pChild != nullptr && m_pChild->m_pOwner != nullptr)
        m_pChild->m_pOwner->doRenderAsBone(action);
}
