#ifndef QVENTITYNETUTILS_H
#define QVENTITYNETUTILS_H

#include "base/qvassert.h"
#include "container/qvdclist.h"
#include "entitynet/qventitynode.h"
#include "entitynet/qvnetworknode.h"

#include <typeinfo>
#include <vector>

// Walks an entity tree in pre-order from pCurrentNode over its following
// siblings: each node is handed to functor(node); when that answers true,
// the rest of the node's sibling level is skipped (its later siblings and
// its own children), but the levels above go on; otherwise the node's
// children are walked before its next sibling. The walk is a loop with a
// stack of levels: neither long sibling rings nor deep trees grow the call
// stack.
template <class Functor>
void traverseEntityNet(qvNetworkNode* pCurrentNode, Functor& functor)
{
    QV_ASSERT(pCurrentNode != NULL);
    if (pCurrentNode == nullptr)
        return;
    // For each level above the current one: where that level goes on.
    std::vector<qvNetworkNode*> resumeAt;
    qvNetworkNode* pNode = pCurrentNode;
    for (;;)
    {
        qvNetworkNode* pNext = pNode->hasParent() && !pNode->isLastChild() ? pNode->getNextSibling() : nullptr;
        if (functor(pNode))
        {
            pNext = nullptr;
        }
        else if (pNode->hasChild())
        {
            resumeAt.push_back(pNext);
            pNode = pNode->firstChild();
            continue;
        }
        while (pNext == nullptr)
        {
            if (resumeAt.empty())
                return;
            pNext = resumeAt.back();
            resumeAt.pop_back();
        }
        pNode = pNext;
    }
}

// Collects every entity whose dynamic type is exactly the given one; visits
// the whole tree.
class qvCollectEntitiesByType
{
public:
    qvCollectEntitiesByType(const std::type_info& type, qvDCList<qvEntityNode*>& found)
        : m_Type(type), m_Found(found)
    {
    }

    bool operator()(qvNetworkNode* pNode)
    {
        if (typeid(*pNode) == m_Type)
            if (qvEntityNode* pEntity = dynamic_cast<qvEntityNode*>(pNode))
                m_Found.pushBack(pEntity);
        return false;
    }

private:
    const std::type_info& m_Type;
    qvDCList<qvEntityNode*>& m_Found;
};

// Keeps an entity whose dynamic type is exactly the given one. A match ends
// its own sibling level only, so a match on a later level above replaces it.
class qvFindFirstEntityByType
{
public:
    explicit qvFindFirstEntityByType(const std::type_info& type) : m_Type(type), m_pFound(nullptr) {}

    bool operator()(qvNetworkNode* pNode)
    {
        if (typeid(*pNode) != m_Type)
            return false;
        qvEntityNode* pEntity = dynamic_cast<qvEntityNode*>(pNode);
        if (pEntity == nullptr)
            return false;
        m_pFound = pEntity;
        return true;
    }

    qvEntityNode* getFound() const { return m_pFound; }

private:
    const std::type_info& m_Type;
    qvEntityNode* m_pFound;
};

#endif
