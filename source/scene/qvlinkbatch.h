#ifndef QVLINKBATCH_H
#define QVLINKBATCH_H

#include "qvrcptr.h"

#include <vector>

class qvNode;

// Links many children at once, as a loader does: while a batch lives on the
// thread, linking and unlinking only note the nodes whose subtrees need
// validating, and the batch validates each noted subtree when it ends, every
// node once, against the finished graph. What the links themselves check
// (cycles, the bound on paths) still happens at each link. A batch begun
// while another runs joins it. The batch holds a reference on each noted
// node until it ends.
class qvLinkBatch
{
public:
    qvLinkBatch();
    ~qvLinkBatch();

    qvLinkBatch(const qvLinkBatch&) = delete;
    qvLinkBatch& operator=(const qvLinkBatch&) = delete;

private:
    friend class qvHierarchy;

    // The batch running on this thread, null when none.
    static qvLinkBatch* current();
    void note(qvNode* node);

    std::vector<qvRCPtr<qvNode>> m_Noted;
    bool m_bOuter;
};

#endif
