#include "physics/qvcollisionpaths.h"

#include "base/qvassert.h"
#include "physics/qvcollisionobjectmanager.h"
#include "scene/qvhierarchy.h"
#include "scene/qvtransform.h"

#include <set>
#include <vector>

namespace
{
// Every node in a parent set was put there by a hierarchy.
const qvTransform* transformOf(const qvNode* parent)
{
    return static_cast<const qvHierarchy*>(parent)->getTransform();
}
}

qvCollisionPaths::qvCollisionPaths()
    : m_pCursor(nullptr)
{
}

qvCollisionPaths::~qvCollisionPaths()
{
    // Its property has left the manager by now: nothing to tell.
    deletePaths();
}

void qvCollisionPaths::deletePaths()
{
    for (qvSCListNode<qvMatrix4f*>* pNode = m_Paths.getHead(); pNode != nullptr; pNode = pNode->getNext())
        delete pNode->m_Value;
    m_Paths.clear();
    m_pCursor = nullptr;
}

void qvCollisionPaths::clear()
{
    deletePaths();
    if (m_pOwner != nullptr)
        qvCollisionObjectManager::instance().noteChanged(m_pOwner);
}

void qvCollisionPaths::startPaths()
{
    m_pCursor = m_Paths.getHead();
    if (m_pOwner != nullptr)
        qvCollisionObjectManager::instance().noteCursorMoved(m_pOwner);
}

bool qvCollisionPaths::endOfPaths() const
{
    return m_pCursor == nullptr;
}

void qvCollisionPaths::nextTransform()
{
    if (m_pCursor != nullptr)
        m_pCursor = m_pCursor->getNext();
    if (m_pOwner != nullptr)
        qvCollisionObjectManager::instance().noteCursorMoved(m_pOwner);
}

const qvMatrix4f& qvCollisionPaths::getCurrentMatrix() const
{
    if (m_pCursor == nullptr || m_pCursor->m_Value == nullptr)
        return qvIdentityMatrix4f;
    return *m_pCursor->m_Value;
}

void qvCollisionPaths::transformPoint(qvVec3f& p) const
{
    if (m_pCursor == nullptr || m_pCursor->m_Value == nullptr)
        return;
    m_pCursor->m_Value->transformPoint(p);
}

void qvCollisionPaths::reCreateCollisionPaths()
{
    clear();
    m_Paths.pushFront(new qvMatrix4f(qvIdentityMatrix4f));
}

void qvCollisionPaths::reCreateCollisionPaths(qvNode* node)
{
    clear();
    if (node == nullptr)
        return;
    // One path per chain of ancestors, made in the order of a walk up the
    // parents (each set in its own order) and put at the front of the list:
    // the first parent at each step carries the path it came with on, every
    // further one starts a new path from the chain below it. Only the places
    // where the chains part are remembered, so a long chain costs no memory,
    // and the walk keeps its own stack, so the depth of a scene never
    // reaches the call stack.
    struct Fork
    {
        std::set<qvNode*>::const_iterator next;
        std::set<qvNode*>::const_iterator end;
        qvMatrix4f entry;
    };
    std::vector<Fork> forks;
    auto transformed = [](const qvMatrix4f& entry, const qvNode* pParent) {
        const qvTransform* pTransform = transformOf(pParent);
        return pTransform ? entry * pTransform->getMatrix() : entry;
    };
    for (qvNode* pParent : node->getParents())
    {
        if (m_Paths.getNumberOfElements() >= kMaxPaths)
            break;
        const qvTransform* pTransform = transformOf(pParent);
        qvMatrix4f* pPath = new qvMatrix4f(pTransform ? pTransform->getMatrix() : qvIdentityMatrix4f);
        m_Paths.pushFront(pPath);
        const qvNode* pCurrent = pParent;
        for (;;)
        {
            const std::set<qvNode*>& parents = pCurrent->getParents();
            if (!parents.empty())
            {
                auto it = parents.begin();
                const qvNode* pNext = *it++;
                if (it != parents.end())
                    forks.push_back(Fork{it, parents.end(), *pPath});
                *pPath = transformed(*pPath, pNext);
                pCurrent = pNext;
                continue;
            }
            // This chain has reached a root: the next one starts at the last
            // fork, from the path as it stood there.
            if (forks.empty() || m_Paths.getNumberOfElements() >= kMaxPaths)
                break;
            Fork& fork = forks.back();
            const qvNode* pNext = *fork.next++;
            pPath = new qvMatrix4f(transformed(fork.entry, pNext));
            if (fork.next == fork.end)
                forks.pop_back();
            m_Paths.pushFront(pPath);
            pCurrent = pNext;
        }
        forks.clear();
    }
}
