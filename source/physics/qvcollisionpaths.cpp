#include "physics/qvcollisionpaths.h"

#include "base/qvassert.h"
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
    clear();
}

void qvCollisionPaths::clear()
{
    for (qvSCListNode<qvMatrix4f*>* pNode = m_Paths.getHead(); pNode != nullptr; pNode = pNode->getNext())
        delete pNode->m_Value;
    m_Paths.clear();
    m_pCursor = nullptr;
}

void qvCollisionPaths::startPaths()
{
    m_pCursor = m_Paths.getHead();
}

bool qvCollisionPaths::endOfPaths() const
{
    return m_pCursor == nullptr;
}

void qvCollisionPaths::nextTransform()
{
    if (m_pCursor != nullptr)
        m_pCursor = m_pCursor->getNext();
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
    // further one starts a new path from the chain below it. The walk keeps
    // its own stack, so that the depth of a scene never reaches the call
    // stack.
    struct Step
    {
        const qvNode* pNode;
        std::set<qvNode*>::const_iterator next;
        qvMatrix4f entry;
        qvMatrix4f* pPath;
        bool first;
    };
    std::vector<Step> steps;
    auto climb = [&steps](const qvNode* pNode, qvMatrix4f* pPath) {
        if (!pNode->getParents().empty())
            steps.push_back(Step{pNode, pNode->getParents().begin(), *pPath, pPath, true});
    };
    for (qvNode* pParent : node->getParents())
    {
        if (m_Paths.getNumberOfElements() >= kMaxPaths)
            break;
        const qvTransform* pTransform = transformOf(pParent);
        qvMatrix4f* pMatrix = new qvMatrix4f(pTransform ? pTransform->getMatrix() : qvIdentityMatrix4f);
        m_Paths.pushFront(pMatrix);
        climb(pParent, pMatrix);
        while (!steps.empty())
        {
            Step& step = steps.back();
            if (step.next == step.pNode->getParents().end())
            {
                steps.pop_back();
                continue;
            }
            qvNode* pGrandParent = *step.next++;
            const qvTransform* pTransform = transformOf(pGrandParent);
            const qvMatrix4f extended = pTransform ? step.entry * pTransform->getMatrix() : step.entry;
            qvMatrix4f* pPath = step.pPath;
            if (step.first)
            {
                *pPath = extended;
                step.first = false;
            }
            else if (m_Paths.getNumberOfElements() < kMaxPaths)
            {
                pPath = new qvMatrix4f(extended);
                m_Paths.pushFront(pPath);
            }
            else
                continue;
            climb(pGrandParent, pPath);
        }
    }
}
