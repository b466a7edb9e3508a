#include "entitynet/qvnetworknode.h"

#include "base/qvassert.h"

qvNetworkNode::qvNetworkNode()
    : m_pParent(nullptr), m_pFirstChild(nullptr), m_pPrevSibling(this), m_pNextSibling(this)
{
}

qvNetworkNode::qvNetworkNode(qvNetworkNode* parent)
    : qvNetworkNode()
{
    attachTo(parent);
}

qvNetworkNode::~qvNetworkNode()
{
    detach();
    // Each child is deleted once it has no children of its own: before it
    // goes, its children move into this node's ring right after it, in
    // order. The deletion order is that of deleting each subtree in turn,
    // yet no destructor ever runs inside another's child loop.
    while (m_pFirstChild != nullptr)
    {
        qvNetworkNode* pChild = m_pFirstChild;
        if (qvNetworkNode* pFirst = pChild->m_pFirstChild)
        {
            qvNetworkNode* pLast = pFirst->m_pPrevSibling;
            qvNetworkNode* pNode = pFirst;
            do
            {
                pNode->m_pParent = this;
                pNode = pNode->m_pNextSibling;
            } while (pNode != pFirst);
            qvNetworkNode* pAfter = pChild->m_pNextSibling;
            pChild->m_pNextSibling = pFirst;
            pFirst->m_pPrevSibling = pChild;
            pLast->m_pNextSibling = pAfter;
            pAfter->m_pPrevSibling = pLast;
            pChild->m_pFirstChild = nullptr;
        }
        delete pChild;
    }
}

bool qvNetworkNode::isFirstChild() const
{
    return m_pParent != nullptr && m_pParent->m_pFirstChild == this;
}

bool qvNetworkNode::isLastChild() const
{
    return m_pParent != nullptr && m_pParent->m_pFirstChild != nullptr &&
        m_pParent->m_pFirstChild->m_pPrevSibling == this;
}

qvNetworkNode* qvNetworkNode::lastChild() const
{
    return m_pFirstChild != nullptr ? m_pFirstChild->m_pPrevSibling : nullptr;
}

bool qvNetworkNode::isAncestorOf(const qvNetworkNode* node) const
{
    for (const qvNetworkNode* pNode = node != nullptr ? node->m_pParent : nullptr; pNode != nullptr;
         pNode = pNode->m_pParent)
        if (pNode == this)
            return true;
    return false;
}

bool qvNetworkNode::attachTo(qvNetworkNode* parent)
{
    QV_ASSERT(parent != NULL);
    // Only a node with children can be an ancestor: a new leaf is attached
    // without a walk up the tree.
    if (parent == nullptr || parent == this || (hasChild() && isAncestorOf(parent)))
        return false;
    detach();
    m_pParent = parent;
    if (parent->m_pFirstChild == nullptr)
    {
        parent->m_pFirstChild = this;
        return true;
    }
    qvNetworkNode* pFirst = parent->m_pFirstChild;
    qvNetworkNode* pLast = pFirst->m_pPrevSibling;
    pLast->m_pNextSibling = this;
    m_pPrevSibling = pLast;
    m_pNextSibling = pFirst;
    pFirst->m_pPrevSibling = this;
    return true;
}

bool qvNetworkNode::attach(qvNetworkNode* child)
{
    QV_ASSERT(child != NULL);
    if (child == nullptr)
        return false;
    return child->attachTo(this);
}

void qvNetworkNode::detach()
{
    if (m_pParent != nullptr && m_pParent->m_pFirstChild == this)
        m_pParent->m_pFirstChild = m_pNextSibling != this ? m_pNextSibling : nullptr;
    m_pPrevSibling->m_pNextSibling = m_pNextSibling;
    m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
    m_pPrevSibling = this;
    m_pNextSibling = this;
    m_pParent = nullptr;
}

unsigned qvNetworkNode::countNodes() const
{
    unsigned count = 1;
    for (const qvNetworkNode* pNode = m_pFirstChild; pNode != nullptr; pNode = pNode->m_pFirstChild)
        ++count;
    return count;
}
