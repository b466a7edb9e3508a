#include "scene/qvhierarchy.h"

#include "base/qvassert.h"
#include "physics/qvcollisionpaths.h"
#include "render/qvrenderaction.h"
#include "render/qvscenegraphstates.h"
#include "scene/qvgroup.h"
#include "scene/qvhostmessage.h"
#include "scene/qvlinkbatch.h"
#include "scene/qvprefetch.h"
#include "scene/qvsginterface.h"
#include "scene/qvswitch.h"
#include "scene/qvtransform.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
qvSceneGraphStates* statesOf(qvRenderAction* action)
{
    return action ? &action->getSceneGraphStates() : nullptr;
}

// The hierarchies that the walks step into themselves rather than through
// their virtual operations: the library's own groups and switches, whose
// operations are exactly those walks. A host's class derived from them may
// do otherwise and is called.
qvHierarchy* walkedHierarchy(qvNode* pNode)
{
    const qvObjectType type = pNode->getObjectType();
    if (type != QV_GROUP && type != QV_SWITCH)
        return nullptr;
    const std::type_info& info = typeid(*pNode);
    if (info == typeid(qvGroup) || info == typeid(qvSwitch))
        return static_cast<qvHierarchy*>(pNode);
    return nullptr;
}

const qvHierarchy* asHierarchy(const qvNode* pNode)
{
    return dynamic_cast<const qvHierarchy*>(pNode);
}

// True when pNode holds pHierarchy somewhere below it (or is it), so that
// linking pNode under pHierarchy would close a circle. The search runs up
// from the hierarchy and down from the node by turns and stops when either
// side has nothing left, so it costs about the smaller of the two: a chain
// linked from the top or from the bottom answers at once.
bool wouldCloseCircle(const qvNode* pNode, const qvNode* pHierarchy)
{
    if (pNode == pHierarchy)
        return true;
    if (!asHierarchy(pNode) || pHierarchy->getParents().empty())
        return false;
    std::vector<const qvNode*> up(1, pHierarchy);
    std::vector<const qvNode*> down(1, pNode);
    std::unordered_set<const qvNode*> seenUp(up.begin(), up.end());
    std::unordered_set<const qvNode*> seenDown(down.begin(), down.end());
    while (!up.empty() && !down.empty())
    {
        const qvNode* pUp = up.back();
        up.pop_back();
        for (const qvNode* pParent : pUp->getParents())
        {
            if (seenDown.count(pParent))
                return true;
            if (seenUp.insert(pParent).second)
                up.push_back(pParent);
        }
        const qvNode* pDown = down.back();
        down.pop_back();
        if (const qvHierarchy* pChildren = asHierarchy(pDown))
        {
            for (const qvDCListNode<qvNode*>* p = pChildren->getChildren().getHead(); p; p = p->getNext())
            {
                if (seenUp.count(p->m_Value))
                    return true;
                if (seenDown.insert(p->m_Value).second)
                    down.push_back(p->m_Value);
            }
        }
    }
    return false;
}

// Every node at or below pTop, each once, parents before their children.
std::vector<qvNode*> topDownOrder(qvNode* pTop)
{
    std::vector<qvNode*> postOrder;
    std::unordered_set<const qvNode*> seen{pTop};
    std::vector<std::pair<qvNode*, const qvDCListNode<qvNode*>*>> stack;
    auto enter = [&stack](qvNode* pNode) {
        const qvHierarchy* pHierarchy = asHierarchy(pNode);
        stack.emplace_back(pNode, pHierarchy ? pHierarchy->getChildren().getHead() : nullptr);
    };
    enter(pTop);
    while (!stack.empty())
    {
        auto& top = stack.back();
        if (!top.second)
        {
            postOrder.push_back(top.first);
            stack.pop_back();
            continue;
        }
        qvNode* pChild = top.second->m_Value;
        top.second = top.second->getNext();
        if (seen.insert(pChild).second)
            enter(pChild);
    }
    std::reverse(postOrder.begin(), postOrder.end());
    return postOrder;
}

// The release list of the thread: while a release runs, what the nodes it
// destroys let go of waits here instead of being released inside their
// destructors, so that a deep chain is freed in a loop.
thread_local std::vector<qvNode*>* t_pReleases = nullptr;

void reportRefusedLink(const qvHierarchy* pParent, const qvNode* pChild)
{
    auto describe = [](const qvNode* pNode) {
        return getStringByObjectType(pNode->getObjectType()) + " \"" + pNode->getName() + "\" (" +
               pNode->getObjectIDAsString() + ")";
    };
    qvShowHostMessage(
        "Scene graph",
        "Linking " + describe(pChild) + " under " + describe(pParent) + " would give it more than " +
            std::to_string(qvCollisionPaths::kMaxPaths) + " paths through its ancestors; the link is refused.",
        14);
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

bool qvHierarchy::setChains(qvNode* pTop, unsigned nNewChains, bool bCheck)
{
    if (nNewChains == pTop->m_nChains)
        return true;
    // Every chain the node gains or loses reaches each node below it once
    // per way down from the node.
    const std::vector<qvNode*> order = topDownOrder(pTop);
    std::unordered_map<const qvNode*, int64_t> change;
    change[pTop] = int64_t(nNewChains) - int64_t(pTop->m_nChains);
    const int64_t kMax = qvCollisionPaths::kMaxPaths;
    std::vector<std::pair<qvNode*, unsigned>> counts;
    counts.reserve(order.size());
    for (qvNode* pNode : order)
    {
        const auto it = change.find(pNode);
        if (it == change.end() || it->second == 0)
            continue;
        const int64_t chains = int64_t(pNode->m_nChains) + it->second;
        if (bCheck && chains > kMax)
            return false;
        counts.emplace_back(pNode, static_cast<unsigned>(std::max<int64_t>(chains, 1)));
        const qvHierarchy* pHierarchy = asHierarchy(pNode);
        if (!pHierarchy)
            continue;
        // A child listed twice has this node in its parent set once.
        std::unordered_set<const qvNode*> children;
        for (const qvDCListNode<qvNode*>* p = pHierarchy->getChildren().getHead(); p; p = p->getNext())
        {
            if (!children.insert(p->m_Value).second)
                continue;
            int64_t& sum = change[p->m_Value];
            sum = std::min(sum + it->second, kMax + 1);
        }
    }
    for (const auto& count : counts)
        count.first->m_nChains = count.second;
    return true;
}

bool qvHierarchy::admit(qvNode* child)
{
    if (!child || child == this)
        return false;
    if (wouldCloseCircle(child, this))
    {
        QV_ASSERT(!"A hierarchy cannot contain itself.");
        return false;
    }
    if (child->getParents().count(this) == 0)
    {
        const uint64_t chains = uint64_t(child->getParents().empty() ? 0 : child->m_nChains) + m_nChains;
        if (chains > qvCollisionPaths::kMaxPaths || !setChains(child, static_cast<unsigned>(chains), true))
        {
            reportRefusedLink(this, child);
            return false;
        }
    }
    child->addParent(this);
    return true;
}

void qvHierarchy::detach(qvNode* child)
{
    child->removeParent(this);
    unsigned chains = 1;
    if (!child->getParents().empty())
        chains = child->m_nChains > m_nChains ? child->m_nChains - m_nChains : 1;
    setChains(child, chains, false);
}

void qvHierarchy::validateLinked(qvNode* child)
{
    if (qvLinkBatch* pBatch = qvLinkBatch::current())
        pBatch->note(child);
    else
        child->validateCachedData();
}

void qvHierarchy::validateCachedData()
{
    validateTrees(std::vector<qvNode*>(1, this), this);
}

void qvHierarchy::validateTrees(const std::vector<qvNode*>& tops, qvHierarchy* pSelf)
{
    // Each node once, its children (in list order) before itself; a node
    // held in several places is validated where the walk meets it first.
    std::unordered_set<const qvNode*> seen;
    // A load notes every node it links: room for them all at once.
    seen.reserve(tops.size());
    std::vector<std::pair<qvHierarchy*, const qvDCListNode<qvNode*>*>> stack;
    for (qvNode* pTop : tops)
    {
        if (!seen.insert(pTop).second)
            continue;
        qvHierarchy* pHierarchy = pTop == pSelf ? pSelf : walkedHierarchy(pTop);
        if (!pHierarchy)
        {
            pTop->validateCachedData();
            continue;
        }
        stack.emplace_back(pHierarchy, pHierarchy->m_Children.getHead());
        while (!stack.empty())
        {
            auto& top = stack.back();
            if (!top.second)
            {
                top.first->qvNode::validateCachedData();
                stack.pop_back();
                continue;
            }
            qvNode* pChild = top.second->m_Value;
            top.second = top.second->getNext();
            if (!seen.insert(pChild).second)
                continue;
            if (qvHierarchy* pInner = walkedHierarchy(pChild))
                stack.emplace_back(pInner, pInner->m_Children.getHead());
            else
                pChild->validateCachedData();
        }
    }
}

void qvHierarchy::addChild(qvNode* child)
{
    if (!admit(child))
        return;
    m_Children.pushBack(child);
    child->ref();
    validateLinked(child);
}

void qvHierarchy::insertChild(qvNode* child, unsigned nPos)
{
    if (nPos >= getChildCount() || !admit(child))
        return;
    child->ref();
    m_Children.insert(child, nPos);
    validateLinked(child);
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
        detach(child);
    // A node whose last reference this entry holds dies below: there is
    // nothing left to validate.
    if (child->getRefCount() > 1)
        validateLinked(child);
    // The entry goes before the reference, so that a node dying here is no
    // longer listed when its destructor runs.
    m_Children.removeAt(nPos);
    std::vector<qvNode*> released(1, child);
    release(released);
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
    // Inside a release the children wait for the release loop; otherwise
    // each goes at once, as removeChild lets it go.
    const bool bReleasing = t_pReleases != nullptr;
    std::vector<qvNode*> released;
    std::unordered_map<const qvNode*, unsigned> waiting;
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
        // The node stays a child of this hierarchy while another entry holds
        // it; once its last entry goes it is validated against its other
        // parents, unless nothing else holds it and it dies here.
        if (nEntries < 2)
        {
            detach(child);
            const unsigned nHeldHere = 1 + (bReleasing ? waiting[child] : 0u);
            if (child->getRefCount() > nHeldHere)
                validateLinked(child);
        }
        --nEntries;
        m_Children.removeAt(0);
        if (bReleasing)
        {
            released.push_back(child);
            ++waiting[child];
        }
        else
        {
            std::vector<qvNode*> one(1, child);
            release(one);
        }
    }
    if (bReleasing)
        release(released);
}

void qvHierarchy::release(std::vector<qvNode*>& children)
{
    // The first child is let go of first, and everything it holds before
    // the next one, as if each were released at its place.
    if (t_pReleases)
    {
        t_pReleases->insert(t_pReleases->end(), children.rbegin(), children.rend());
        return;
    }
    std::vector<qvNode*> pending(children.rbegin(), children.rend());
    t_pReleases = &pending;
    while (!pending.empty())
    {
        qvNode* pNode = pending.back();
        pending.pop_back();
        pNode->unref();
    }
    t_pReleases = nullptr;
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

namespace
{
// One hierarchy a walk is inside and what it visits next.
struct WalkStep
{
    qvHierarchy* pHierarchy;
    const qvDCListNode<qvNode*>* pNext;
    qvNode* pOnly;
    bool all;

    // The next child to visit, null when there is none.
    qvNode* next()
    {
        if (!all)
        {
            qvNode* pChild = pOnly;
            pOnly = nullptr;
            return pChild;
        }
        if (!pNext)
            return nullptr;
        qvPrefetchAhead(pNext);
        qvNode* pChild = pNext->m_Value;
        pNext = pNext->getNext();
        return pChild;
    }
};
}

qvHierarchy::Selection qvHierarchy::selectionOf(qvHierarchy* pHierarchy)
{
    // Only the library's own groups and switches come here, each with its
    // own type code.
    if (pHierarchy->getObjectType() == QV_SWITCH)
        return static_cast<qvSwitch*>(pHierarchy)->selection();
    return Selection{true, nullptr};
}

void qvHierarchy::renderSubtree(qvRenderAction* action, Selection selection)
{
    std::vector<WalkStep> steps;
    pushTransform(action);
    steps.push_back(WalkStep{this, selection.all ? m_Children.getHead() : nullptr, selection.pOnly, selection.all});
    while (!steps.empty())
    {
        qvNode* pChild = steps.back().next();
        if (!pChild)
        {
            steps.back().pHierarchy->popTransform(action);
            steps.pop_back();
            continue;
        }
        qvHierarchy* pInner = walkedHierarchy(pChild);
        if (!pInner)
        {
            pChild->doRender(action);
            continue;
        }
        if (!pInner->isEnabled())
            continue;
        const Selection inner = selectionOf(pInner);
        pInner->pushTransform(action);
        steps.push_back(WalkStep{pInner, inner.all ? pInner->m_Children.getHead() : nullptr, inner.pOnly, inner.all});
    }
}

void qvHierarchy::animateSubtree(float dt, Selection selection)
{
    std::vector<WalkStep> steps;
    steps.push_back(WalkStep{this, selection.all ? m_Children.getHead() : nullptr, selection.pOnly, selection.all});
    while (!steps.empty())
    {
        qvNode* pChild = steps.back().next();
        if (!pChild)
        {
            steps.pop_back();
            continue;
        }
        qvHierarchy* pInner = walkedHierarchy(pChild);
        if (!pInner)
        {
            pChild->animate(dt);
            continue;
        }
        if (!pInner->isEnabled())
            continue;
        const Selection inner = selectionOf(pInner);
        steps.push_back(WalkStep{pInner, inner.all ? pInner->m_Children.getHead() : nullptr, inner.pOnly, inner.all});
    }
}
