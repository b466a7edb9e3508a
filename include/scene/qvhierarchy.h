#ifndef QVHIERARCHY_H
#define QVHIERARCHY_H

#include "container/qvdclist.h"
#include "scene/qvnode.h"

#include <type_traits>

class qvTransform;

// A node with an ordered list of children and an optional placement. Each
// child entry holds one reference (a node listed twice holds two); the
// transform is held by one reference and knows this hierarchy as an owner.
class qvHierarchy : public qvNode
{
public:
    qvHierarchy();

    static qvObjectType getClassType() { return QV_HIERARCHY; }

    void validateCachedData() override;

    // Appends child; null and the hierarchy itself are refused.
    void addChild(qvNode* child);
    // Inserts child before the entry at nPos; a position not below the child
    // count (so also any position of an empty list) is refused.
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

    qvTransform* getTransform() const { return m_pTransform; }
    // Null clears the transform; the one already held changes nothing.
    void setTransform(qvTransform* transform);

protected:
    ~qvHierarchy() override;

    // Pushes the transform (if any) on the action's matrix stack and on the
    // OpenGL modelview stack; popTransform undoes it. Children are drawn in
    // between.
    void pushTransform(qvRenderAction* action);
    void popTransform(qvRenderAction* action);

private:
    qvDCList<qvNode*> m_Children;
    qvTransform* m_pTransform;
};

#endif
