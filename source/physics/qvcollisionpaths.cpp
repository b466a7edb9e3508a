#include "physics/qvcollisionpaths.h"

#include "base/qvassert.h"
#include "scene/qvhierarchy.h"
#include "scene/qvtransform.h"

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
    for (qvNode* pParent : node->getParents())
    {
        const qvTransform* pTransform = transformOf(pParent);
        qvMatrix4f* pMatrix = new qvMatrix4f(pTransform ? pTransform->getMatrix() : qvIdentityMatrix4f);
        m_Paths.pushFront(pMatrix);
        addParentPaths(pParent, pMatrix);
    }
}

void qvCollisionPaths::addParentPaths(qvNode* pCurrParent, qvMatrix4f* pMatrix)
{
    QV_ASSERT(pCurrParent != NULL);
    if (pCurrParent == nullptr || pCurrParent->getParents().empty())
        return;
    QV_ASSERT(pMatrix != NULL);
    if (pMatrix == nullptr)
        return;

    // The entry value is kept: the first parent overwrites the path in place
    // while every further parent starts from the same chain below it.
    const qvMatrix4f entry = *pMatrix;
    bool bFirst = true;
    for (qvNode* pGrandParent : pCurrParent->getParents())
    {
        const qvTransform* pTransform = transformOf(pGrandParent);
        const qvMatrix4f extended = pTransform ? entry * pTransform->getMatrix() : entry;
        qvMatrix4f* pPath = pMatrix;
        if (bFirst)
        {
            *pMatrix = extended;
            bFirst = false;
        }
        else
        {
            pPath = new qvMatrix4f(extended);
            m_Paths.pushFront(pPath);
        }
        addParentPaths(pGrandParent, pPath);
    }
}
