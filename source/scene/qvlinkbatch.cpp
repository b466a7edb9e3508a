/*
 * Tracks the running batch per thread through a thread_local pointer. Only a batch made while none
 * runs becomes the outer one; nested batches leave the pointer alone and do nothing when they end.
 */
#include "scene/qvlinkbatch.h"

#include "scene/qvhierarchy.h"

namespace
{
thread_local qvLinkBatch* t_pBatch = nullptr;
}

qvLinkBatch::qvLinkBatch() : m_bOuter(t_pBatch == nullptr)
{
    if (m_bOuter)
        t_pBatch = this;
}

qvLinkBatch::~qvLinkBatch()
{
    if (!m_bOuter)
        return;
    t_pBatch = nullptr;
    std::vector<qvNode*> noted;
    noted.reserve(m_Noted.size());
    // The raw pointers stay valid through validateTrees, since m_Noted keeps its references until
    // the destructor returns.
    for (const qvRCPtr<qvNode>& node : m_Noted)
        noted.push_back(node.get());
    qvHierarchy::validateTrees(noted, nullptr);
}

qvLinkBatch* qvLinkBatch::current()
{
    return t_pBatch;
}

void qvLinkBatch::note(qvNode* node)
{
    // A node linked many times in a row is noted once.
    if (!m_Noted.empty() && m_Noted.back().get() == node)
        return;
    m_Noted.emplace_back(node);
}
