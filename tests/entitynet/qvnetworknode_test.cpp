/*
 * Tests qvNetworkNode, a tree in which each parent's children form a circular, doubly linked ring.
 * Named records its name in a journal when destroyed, so tests can check deletion order.
 * checkedChildren walks a ring while checking its links, and expectAlone checks that a node with
 * no parent links only to itself. Children made with new and left attached to a parent are never
 * deleted by the tests themselves, so the parent's destruction is expected to take its whole
 * subtree.
 */
#include "entitynet/qvnetworknode.h"

#include "base/qvassert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A node that logs its deletion.
class Named : public qvNetworkNode
{
public:
    // Attaches only when a parent is given. A null journal leaves the deletion unrecorded.
    Named(const std::string& name, std::vector<std::string>* journal = nullptr, qvNetworkNode* parent = nullptr)
        : m_strName(name), m_pJournal(journal)
    {
        if (parent)
            attachTo(parent);
    }
    ~Named() override
    {
        // Each destructor appends one name, so the journal's order is the order of the destructor
        // calls.
        if (m_pJournal)
            m_pJournal->push_back(m_strName);
    }
    const std::string& name() const { return m_strName; }

private:
    std::string m_strName;
    // Not owned. The vector must outlive every node that logs into it.
    std::vector<std::string>* m_pJournal;
};

// The children of parent in ring order, checked against every invariant of
// the ring on the way: each child names parent, the links agree both ways,
// the first child's previous sibling is the last child.
std::vector<const qvNetworkNode*> checkedChildren(const qvNetworkNode& parent)
{
    std::vector<const qvNetworkNode*> children;
    const qvNetworkNode* pFirst = parent.firstChild();
    // A parent with no first child must also report no last child and no child at all.
    if (!pFirst)
    {
        EXPECT_EQ(nullptr, parent.lastChild());
        EXPECT_FALSE(parent.hasChild());
        return children;
    }
    EXPECT_TRUE(parent.hasChild());
    // The ring closes through the first child: its previous sibling is the parent's last child.
    EXPECT_EQ(pFirst->getPrevSibling(), parent.lastChild());
    const qvNetworkNode* pNode = pFirst;
    do
    {
        children.push_back(pNode);
        EXPECT_EQ(&parent, pNode->getParent());
        EXPECT_EQ(pNode, pNode->getNextSibling()->getPrevSibling());
        EXPECT_EQ(pNode, pNode->getPrevSibling()->getNextSibling());
        EXPECT_EQ(pNode == pFirst, pNode->isFirstChild());
        EXPECT_EQ(pNode == parent.lastChild(), pNode->isLastChild());
        pNode = pNode->getNextSibling();
        // Guards against a broken ring that never returns to the first child. 1000 is far above
        // any child count these tests build.
        if (children.size() > 1000)
        {
            ADD_FAILURE() << "the ring does not close";
            break;
        }
    } while (pNode != pFirst);
    return children;
}

// A node without a parent is a ring of one, its own next and previous sibling, and counts as
// neither a first nor a last child.
void expectAlone(const qvNetworkNode& node)
{
    EXPECT_FALSE(node.hasParent());
    EXPECT_EQ(&node, node.getNextSibling());
    EXPECT_EQ(&node, node.getPrevSibling());
    EXPECT_FALSE(node.isFirstChild());
    EXPECT_FALSE(node.isLastChild());
}
}

TEST(qvNetworkNodeTest, NewNodeIsAloneAndCountsOne)
{
    qvNetworkNode node;
    expectAlone(node);
    EXPECT_FALSE(node.hasChild());
    EXPECT_EQ(nullptr, node.firstChild());
    EXPECT_EQ(nullptr, node.lastChild());
    // countNodes follows the chain of first children. A lone node gives 1.
    EXPECT_EQ(1u, node.countNodes());
}

TEST(qvNetworkNodeTest, ChildrenAreAppendedToTheRing)
{
    qvNetworkNode parent;
    // Three ways of attaching: through the constructor, through attach on the parent, and through
    // attachTo on the child. Each appends at the end of the ring.
    Named* a = new Named("A", nullptr, &parent);
    Named* b = new Named("B");
    parent.attach(b);
    Named* c = new Named("C");
    c->attachTo(&parent);
    EXPECT_EQ((std::vector<const qvNetworkNode*>{a, b, c}), checkedChildren(parent));
    EXPECT_EQ(a, parent.firstChild());
    EXPECT_EQ(c, a->getPrevSibling());
    EXPECT_EQ(a, c->getNextSibling());
    EXPECT_TRUE(c->isLastChild());
    EXPECT_EQ(c, parent.lastChild());
    // No child has children: the chain of first children is parent, A.
    EXPECT_EQ(2u, parent.countNodes());
}

TEST(qvNetworkNodeTest, DetachKeepsTheRingWhole)
{
    struct Case
    {
        const char* name;
        int detached; // index among A, B, C
        std::vector<std::string> left;
    };
    // Covers the three positions in a ring of three. Detaching the first child, for example, makes
    // B the parent's firstChild.
    const Case cases[] = {
        {"first", 0, {"B", "C"}},
        {"middle", 1, {"A", "C"}},
        {"last", 2, {"A", "B"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvNetworkNode parent;
        Named* nodes[3] = {new Named("A", nullptr, &parent), new Named("B", nullptr, &parent),
            new Named("C", nullptr, &parent)};
        Named* gone = nodes[c.detached];
        gone->detach();
        expectAlone(*gone);
        std::vector<std::string> left;
        for (const qvNetworkNode* pNode : checkedChildren(parent))
            left.push_back(static_cast<const Named*>(pNode)->name());
        EXPECT_EQ(c.left, left);
        // Once detached, the node no longer belongs to the parent, so the test deletes it itself.
        delete gone;
    }

    qvNetworkNode parent;
    Named* only = new Named("only", nullptr, &parent);
    only->detach();
    // Detaching the only child leaves the parent empty.
    EXPECT_FALSE(parent.hasChild());
    expectAlone(*only);
    // A second detach must leave the lone node unchanged.
    only->detach(); // not attached: nothing
    expectAlone(*only);
    delete only;
}

TEST(qvNetworkNodeTest, AttachMovesTheSubtreeToTheEnd)
{
    qvNetworkNode first, second;
    Named* a = new Named("A", nullptr, &first);
    Named* b = new Named("B", nullptr, &first);
    Named* a1 = new Named("A1", nullptr, a);
    // X stays under second for the rest of the test and is never deleted by hand.
    new Named("X", nullptr, &second);

    // Attaching A under second takes it out of first's ring, so first keeps only B.
    EXPECT_TRUE(second.attach(a));
    EXPECT_EQ((std::vector<const qvNetworkNode*>{b}), checkedChildren(first));
    ASSERT_EQ(2u, checkedChildren(second).size());
    EXPECT_EQ(a, second.lastChild());
    // A moves with its whole subtree, still holding A1.
    EXPECT_EQ((std::vector<const qvNetworkNode*>{a1}), checkedChildren(*a));

    // Attaching again under the same parent moves the node to the end.
    EXPECT_TRUE(b->attachTo(&first));
    // second's ring is X, A. Reattaching X moves it behind A, which leaves A as the first child.
    EXPECT_TRUE(second.firstChild()->attachTo(&second));
    EXPECT_EQ(a, second.firstChild());
}

TEST(qvNetworkNodeTest, NoNodeGoesUnderItselfOrItsDescendants)
{
    qvNetworkNode root;
    Named* a = new Named("A", nullptr, &root);
    Named* a1 = new Named("A1", nullptr, a);
    Named* a11 = new Named("A11", nullptr, a1);
    // A snapshot of the global failure count, so only the reports raised from here on are counted.
    const unsigned failures = qvAssert::failureCount();

    struct Case
    {
        const char* name;
        qvNetworkNode* node;
        qvNetworkNode* under;
    };
    const Case cases[] = {
        {"itself", a, a},
        {"its child", a, a1},
        {"its grandchild", a, a11},
        {"null parent", a1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // attachTo refuses a null parent and any node in the node's own subtree, returning false.
        // attach is tried from the other side as well.
        EXPECT_FALSE(c.node->attachTo(c.under));
        if (c.under)
        {
            EXPECT_FALSE(c.under->attach(c.node));
        }
        // The tree is as it was.
        EXPECT_EQ((std::vector<const qvNetworkNode*>{a}), checkedChildren(root));
        EXPECT_EQ((std::vector<const qvNetworkNode*>{a1}), checkedChildren(*a));
        EXPECT_EQ((std::vector<const qvNetworkNode*>{a11}), checkedChildren(*a1));
    }
    // Only the null parent is a precondition report.
    EXPECT_EQ(failures + 1, qvAssert::failureCount());
    // The last report is the null-parent precondition.
    EXPECT_EQ("parent != NULL", qvAssert::lastFailure());
}

TEST(qvNetworkNodeTest, DeletingANodeDeletesItsSubtreeInOrder)
{
    std::vector<std::string> journal;
    qvNetworkNode root;
    Named* a = new Named("A", &journal, &root);
    Named* b = new Named("B", &journal, &root);
    Named* a1 = new Named("A1", &journal, a);
    new Named("A11", &journal, a1);
    new Named("A12", &journal, a1);
    new Named("A2", &journal, a);
    EXPECT_EQ(4u, root.countNodes()); // root, A, A1, A11

    // A is deleted while still attached. Afterwards root's ring holds only B.
    delete a;
    // The node itself, then each child's subtree in turn.
    EXPECT_EQ((std::vector<std::string>{"A", "A1", "A11", "A12", "A2"}), journal);
    EXPECT_EQ((std::vector<const qvNetworkNode*>{b}), checkedChildren(root));
}

TEST(qvNetworkNodeTest, HugeRingsAndChainsAreDeletedWithoutRecursion)
{
    // A chain this deep would overflow the stack if each destructor deleted
    // its children from inside its own call.
    const int kCount = 200000;
    // Each new node becomes the only child of the previous deepest one. This builds a chain kCount
    // levels deep, whose first-child chain counts kCount + 1.
    qvNetworkNode* chain = new qvNetworkNode;
    qvNetworkNode* deepest = chain;
    for (int i = 0; i < kCount; ++i)
        deepest = new qvNetworkNode(deepest);
    EXPECT_EQ(unsigned(kCount + 1), chain->countNodes());
    delete chain;

    qvNetworkNode* wide = new qvNetworkNode;
    for (int i = 0; i < kCount; ++i)
        new qvNetworkNode(wide);
    EXPECT_EQ(2u, wide->countNodes());
    delete wide;
}
