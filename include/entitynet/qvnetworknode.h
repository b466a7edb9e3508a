#ifndef QVNETWORKNODE_H
#define QVNETWORKNODE_H

// A node of the entity network's tree: it knows its parent, its first child
// and its two neighbours in the ring of its parent's children (the first
// child's previous sibling is the last child). A node without siblings, and
// every node that is not attached, is its own neighbour on both sides. The
// tree owns its nodes: deleting a node deletes its whole subtree. Not
// reference counted, not copyable.
class qvNetworkNode
{
public:
    qvNetworkNode();
    // Attached as the parent's last child.
    explicit qvNetworkNode(qvNetworkNode* parent);
    // Leaves its parent, then deletes its subtree, children in order. The
    // deletion is a loop, so neither long sibling rings nor deep chains
    // grow the stack.
    virtual ~qvNetworkNode();

    qvNetworkNode(const qvNetworkNode&) = delete;
    qvNetworkNode& operator=(const qvNetworkNode&) = delete;

    bool hasParent() const { return m_pParent != nullptr; }
    bool hasChild() const { return m_pFirstChild != nullptr; }
    bool isFirstChild() const;
    bool isLastChild() const;

    qvNetworkNode* getParent() const { return m_pParent; }
    qvNetworkNode* firstChild() const { return m_pFirstChild; }
    qvNetworkNode* lastChild() const;
    qvNetworkNode* getNextSibling() const { return m_pNextSibling; }
    qvNetworkNode* getPrevSibling() const { return m_pPrevSibling; }

    // Moves this node, with its subtree, to the end of parent's children.
    // Null, this node itself and its own descendants are refused (a cycle
    // would cut the subtree off the tree): false, and nothing changes.
    bool attachTo(qvNetworkNode* parent);
    // The same seen from the parent: child moves to the end of this node's
    // children.
    bool attach(qvNetworkNode* child);
    // Leaves the parent; the node keeps its subtree.
    void detach();

    // True when node lies in this node's subtree below this node.
    bool isAncestorOf(const qvNetworkNode* node) const;

    // The length of the chain of first children that starts here (1 for a
    // node without children): below 2 when the node has no child.
    unsigned countNodes() const;

private:
    qvNetworkNode* m_pParent;
    qvNetworkNode* m_pFirstChild;
    qvNetworkNode* m_pPrevSibling;
    qvNetworkNode* m_pNextSibling;
};

#endif
