/*
 * Filters the nodes a traversal visits, remembering shared ones, and switches light nodes on or
 * off.
 */
#include "render/qvtraversehierarchy.h"

#include "scene/qvlight.h"

bool qvTraverseGuard::shouldVisit(qvNode* node)
{
    if (!node)
        return false;
    // Only nodes with more than one reference are recorded; insert reports false when one is met
    // again.
    if (node->getRefCount() <= 1)
        return true;
    return m_Visited.insert(node).second;
}

bool qvEnableLights::apply(qvNode* node, qvHierarchy*)
{
    if (node && node->isKindOf<qvLight>())
        node->setEnable(m_bEnable);
    return false;
}
