#include "scene/qvhierarchy.h"

#include "render/qvrenderaction.h"
#include "render/qvscenegraphstates.h"
#include "scene/qvtransform.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
qvSceneGraphStates* statesOf(qvRenderAction* action)
{
    return action ? &action->getSceneGraphStates() : nullptr;
}
}

qvHierarchy::qvHierarchy()
{
    setObjectType(QV_HIERARCHY);
}

qvHierarchy::~qvHierarchy()
{
    removeAllChildren();
    if (m_pTransform)
        m_pTransform->removeOwner(this);
    m_pTransform.reset();
}

void qvHierarchy::validateCachedData()
{
    for (qvDCListNode<qvNode*>* p = m_Children.getHead(); p; p = p->getNext())
        p->m_Value->validateCachedData();
    qvNode::validateCachedData();
}

void qvHierarchy::addChild(qvNode* child)
{
    if (!child || child == this)
        return;
    child->addParent(this);
    m_Children.pushBack(child);
    child->ref();
    child->validateCachedData();
}

void qvHierarchy::insertChild(qvNode* child, unsigned nPos)
{
    if (nPos >= getChildCount() || child == this || !child)
        return;
    child->addParent(this);
    child->ref();
    m_Children.insert(child, nPos);
    child->validateCachedData();
}

qvNode* qvHierarchy::getChild(unsigned nPos) const
{
    if (nPos >= getChildCount())
        return nullptr;
    return m_Children[nPos];
}

void qvHierarchy::removeChild(unsigned nPos)
{
    if (nPos >= getChildCount())
        return;
    qvNode* child = m_Children[nPos];
    // The node stays a child of this hierarchy while another entry holds it.
    unsigned nEntries = 0;
    for (const qvDCListNode<qvNode*>* p = m_Children.getHead(); p; p = p->getNext())
        if (p->m_Value == child)
            ++nEntries;
    if (nEntries < 2)
        child->removeParent(this);
    child->validateCachedData();
    // The entry goes before the reference, so that a node dying here is no
    // longer listed when its destructor runs.
    m_Children.removeAt(nPos);
    child->unref();
}

void qvHierarchy::removeChild(qvNode* child)
{
    if (!child)
        return;
    unsigned nPos = 0;
    while (nPos < getChildCount())
    {
        if (m_Children[nPos] == child)
            removeChild(nPos);
        else
            ++nPos;
    }
}

void qvHierarchy::removeAllChildren()
{
    // Does what removeChild(0) does until the list is empty, with the
    // entries per node counted once instead of once per entry, so that
    // emptying a large hierarchy stays linear. Should a child's callback
    // change the list, the count is taken again.
    typedef std::pair<qvNode*, unsigned> Entries;
    std::vector<Entries> entries;
    unsigned expectedCount = 0;
    const qvDCListNode<qvNode*>* pExpectedHead = nullptr;
    while (!m_Children.isEmpty())
    {
        if (entries.empty() || getChildCount() != expectedCount || m_Children.getHead() != pExpectedHead)
        {
            entries.clear();
            entries.reserve(getChildCount());
            for (const qvDCListNode<qvNode*>* p = m_Children.getHead(); p; p = p->getNext())
                entries.emplace_back(p->m_Value, 0u);
            std::sort(entries.begin(), entries.end());
            entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
            for (const qvDCListNode<qvNode*>* p = m_Children.getHead(); p; p = p->getNext())
                ++std::lower_bound(entries.begin(), entries.end(), Entries(p->m_Value, 0u))->second;
        }
        const qvDCListNode<qvNode*>* pHead = m_Children.getHead();
        pExpectedHead = pHead->getNext();
        expectedCount = getChildCount() - 1;
        qvNode* child = pHead->m_Value;
        unsigned& nEntries = std::lower_bound(entries.begin(), entries.end(), Entries(child, 0u))->second;
        // The node stays a child of this hierarchy while another entry holds it.
        if (nEntries < 2)
            child->removeParent(this);
        --nEntries;
        child->validateCachedData();
        m_Children.removeAt(0);
        child->unref();
    }
}

void qvHierarchy::setTransform(qvTransform* transform)
{
    if (transform == m_pTransform)
        return;
    if (transform)
        transform->addOwner(this);
    if (m_pTransform)
        m_pTransform->removeOwner(this);
    m_pTransform.reset(transform);
}

void qvHierarchy::pushTransform(qvRenderAction* action)
{
    if (!m_pTransform)
        return;
    if (qvSceneGraphStates* states = statesOf(action))
    {
        qvDCList<qvMatrix4f>& stack = states->getMatrixStack();
        stack.pushFront(stack.getFirst() * m_pTransform->getMatrix());
    }
    m_pTransform->handleTransformPre();
}

void qvHierarchy::popTransform(qvRenderAction* action)
{
    if (!m_pTransform)
        return;
    if (qvSceneGraphStates* states = statesOf(action))
        states->getMatrixStack().popFront();
    m_pTransform->handleTransformPost();
}
