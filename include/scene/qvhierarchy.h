#ifndef QVHIERARCHY_H
#define QVHIERARCHY_H

#include "container/qvdclist.h"
#include "scene/qvnode.h"

#include "qvrcptr.h"

#include <type_traits>
#include <vector>

class qvTransform;

// A node with an ordered list of children and an optional placement. Each
// child entry holds one reference (a node listed twice holds two); the
// transform is held by one reference and knows this hierarchy as an owner.
// The graph stays acyclic and shallow enough for its paths: a link that
// would put a hierarchy under itself, or give a node more chains of
// ancestors than its collision paths may hold, is refused. Walks through
// nested groups and switches (drawing, animation, validation, release) keep
// their own stack, so the depth of a scene never reaches the call stack.
class qvHierarchy : public qvNode
{
    friend class qvLinkBatch;

public:
    qvHierarchy();

    static qvObjectType getClassType() { return QV_HIERARCHY; }

    // Validates every node below (a node held in several places once), each
    // before its hierarchy, then this one.
    void validateCachedData() override;

    // Appends child; null and the hierarchy itself are refused, and so is a
    // node that holds this hierarchy somewhere below it, or one that the
    // link would give too many paths (reported to the host).
    void addChild(qvNode* child);
    // Inserts child before the entry at nPos; a position not below the child
    // count (so also any position of an empty list) is refused, and so is
    // what addChild refuses.
    void insertChild(qvNode* child, unsigned nPos);
    qvNode* getChild(unsigned nPos) const;
    unsigned getChildCount() const { return m_Children.getNumberOfElements(); }
    const qvDCList<qvNode*>& getChildren() const { return m_Children; }
    // Removes the entry at nPos and releases its reference.
    void removeChild(unsigned nPos);
    // Any other integer is a position too: removeChild(0) or a size_t index
    // must neither pick the node overload nor be ambiguous.
    template <typename T, typename = std::enable_if_t<std::is_integral<T>::value>>
    void removeChild(T nPos)
    {
        removeChild(static_cast<unsigned>(nPos));
    }
    // Removes every entry that holds child.
    void removeChild(qvNode* child);
    void removeAllChildren();

    qvTransform* getTransform() const { return m_pTransform.get(); }
    // Null clears the transform; the one already held changes nothing.
    void setTransform(qvTransform* transform);

protected:
    ~qvHierarchy() override;

    // Pushes the transform (if any) on the action's matrix stack and on the
    // OpenGL modelview stack; popTransform undoes it. Children are drawn in
    // between.
    void pushTransform(qvRenderAction* action);
    void popTransform(qvRenderAction* action);

    // The children a walk visits below a hierarchy: every child in list
    // order, or only pOnly (none when it is null).
    struct Selection
    {
        bool all;
        qvNode* pOnly;
    };
    // Draws (under this hierarchy's transform) or animates the selected
    // children and, through the groups and switches among them, the whole
    // subtree as their own operations would.
    void renderSubtree(qvRenderAction* action, Selection selection);
    void animateSubtree(float dt, Selection selection);

private:
    // Everything addChild and insertChild check, and the record of the new
    // parent; false when the link is refused.
    bool admit(qvNode* child);
    // Takes this hierarchy out of the child's parents.
    void detach(qvNode* child);
    // Gives pTop nNewChains chains of ancestors and every node below it
    // what follows from that; with bCheck, changes nothing and answers
    // false when a node would get more than a node's paths may hold.
    static bool setChains(qvNode* pTop, unsigned nNewChains, bool bCheck);
    // Validation, or its note while a link batch runs.
    static void validateLinked(qvNode* child);
    // Validates the nodes and everything below them, each node once;
    // pSelf is stepped into whatever its class.
    static void validateTrees(const std::vector<qvNode*>& tops, qvHierarchy* pSelf);
    // Lets go of one reference on each child, in order, without recursion.
    static void release(std::vector<qvNode*>& children);
    // What the walks visit below a group or switch of the library's own.
    static Selection selectionOf(qvHierarchy* pHierarchy);

    qvDCList<qvNode*> m_Children;
    qvRCPtr<qvTransform> m_pTransform;
};

#endif
