/*
 * Unit tests for the doubly linked list qvDCList. They cover pushing and popping at both ends,
 * insertion and removal by position, removal by value and by node, indexing, copying, and whether
 * values are destroyed with their nodes. They also check how spare nodes are kept and reused. The
 * helpers read a list only through getHead and getNext. After most mutations, expectConsistent
 * checks that the prev links, the element count and the tail agree with a forward walk. makeList
 * builds a list with pushBack in the given order, so the vectors in the cases read head to tail.
 */
#include "container/qvdclist.h"
#include "container/qvtuple.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Turns the list into a plain vector, head to tail, so whole lists can be compared with EXPECT_EQ
// and printed on failure.
std::vector<int> values(const qvDCList<int>& list)
{
    std::vector<int> out;
    for (const qvDCListNode<int>* p = list.getHead(); p != nullptr; p = p->getNext())
        out.push_back(p->m_Value);
    return out;
}

// Walks the list both ways and checks the links agree with the count.
void expectConsistent(const qvDCList<int>& list)
{
    unsigned forward = 0;
    const qvDCListNode<int>* last = nullptr;
    for (const qvDCListNode<int>* p = list.getHead(); p != nullptr; p = p->getNext())
    {
        // The head's prev must be null, and each later node's prev must be the node visited just
        // before it.
        EXPECT_EQ(p->getPrev(), last);
        last = p;
        ++forward;
    }
    EXPECT_EQ(forward, list.getNumberOfElements());
    // The forward walk must end on the node the list reports as its tail; on an empty list both
    // are null.
    EXPECT_EQ(last, list.getTail());
    // Head and tail are null together or set together; one null end alone would mean a broken
    // list.
    EXPECT_EQ(list.getHead() == nullptr, list.getTail() == nullptr);
}

// Returned by value, so every test that uses it also exercises the list's copy or move on return.
qvDCList<int> makeList(const std::vector<int>& in)
{
    qvDCList<int> list;
    for (int v : in)
        list.pushBack(v);
    return list;
}
}

TEST(qvDCListTest, PushAndPopKeepHeadAndTail)
{
    qvDCList<int> list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.pushBack(1));
    EXPECT_EQ(list.getHead(), list.getTail());
    EXPECT_EQ(list.getNumberOfElements(), 1u);
    // Popping the only node must reset both ends to null, not just the head.
    list.popFront();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.getHead(), nullptr);
    EXPECT_EQ(list.getTail(), nullptr);

    EXPECT_TRUE(list.pushFront(2));
    EXPECT_TRUE(list.pushFront(1));
    list.pushBack(3);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.getFirst(), 1);
    EXPECT_EQ(list.getLast(), 3);
    list.popBack();
    list.popFront();
    EXPECT_EQ(values(list), (std::vector<int>{2}));
    expectConsistent(list);
    list.popBack();
    // The list is already empty here; these two pops must do nothing and leave it consistent.
    list.popBack();
    list.popFront();
    EXPECT_TRUE(list.isEmpty());
    expectConsistent(list);
}

TEST(qvDCListTest, InsertAtPositions)
{
    struct Case
    {
        std::vector<int> start;
        unsigned pos;
        std::vector<int> expected;
    };
    // Insertion clamps the position: a position past the end appends. For example, {1, 2, 3} at
    // position 8 gives {1, 2, 3, 9}, and an empty list at position 3 gets the single element 9.
    const Case cases[] = {
        {{}, 3, {9}},
        {{1, 2, 3}, 0, {9, 1, 2, 3}},
        {{1, 2, 3}, 1, {1, 9, 2, 3}},
        {{1, 2, 3}, 2, {1, 2, 9, 3}},
        {{1, 2, 3}, 3, {1, 2, 3, 9}},
        {{1, 2, 3}, 8, {1, 2, 3, 9}},
        {{1, 2, 3, 4, 5}, 4, {1, 2, 3, 4, 9, 5}},
    };
    for (const Case& c : cases)
    {
        qvDCList<int> list = makeList(c.start);
        list.insert(9, c.pos);
        EXPECT_EQ(values(list), c.expected) << "position " << c.pos;
        expectConsistent(list);
    }
}

TEST(qvDCListTest, RemoveNodeReturnsTheNodeThatTakesItsPlace)
{
    qvDCList<int> list = makeList({1, 2, 3});
    // When the tail is removed, no node follows it, so the node returned is the new tail: the 2
    // before it.
    qvDCListNode<int>* next = list.removeNode(list.getTail());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_Value, 2);

    list = makeList({1, 2, 3});
    // Removing the middle node 2 returns its successor 3.
    next = list.removeNode(list.getHead()->getNext());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_Value, 3);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3}));

    next = list.removeNode(list.getHead());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_Value, 3);
    // Removing the last remaining node returns null, because no node takes its place; a null
    // argument also yields null.
    EXPECT_EQ(list.removeNode(list.getHead()), nullptr);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.removeNode(nullptr), nullptr);
    expectConsistent(list);
}

TEST(qvDCListTest, RemoveAtPositions)
{
    struct Case
    {
        unsigned pos;
        std::vector<int> expected;
        int result; // value of the returned node, 0 for null
    };
    // Unlike insert, removeAt does not clamp. For {1, 2, 3, 4}, position 3 removes the tail and
    // returns the new tail 3, while positions 4 and 100 remove nothing and return null.
    const Case cases[] = {
        {0, {2, 3, 4}, 2},
        {1, {1, 3, 4}, 3},
        {2, {1, 2, 4}, 4},
        {3, {1, 2, 3}, 3},
        {4, {1, 2, 3, 4}, 0},
        {100, {1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases)
    {
        qvDCList<int> list = makeList({1, 2, 3, 4});
        qvDCListNode<int>* node = list.removeAt(c.pos);
        EXPECT_EQ(node ? node->m_Value : 0, c.result) << "position " << c.pos;
        EXPECT_EQ(values(list), c.expected) << "position " << c.pos;
        expectConsistent(list);
    }
    qvDCList<int> empty;
    EXPECT_EQ(empty.removeAt(0), nullptr);
}

TEST(qvDCListTest, RemoveByValue)
{
    struct Case
    {
        std::vector<int> start;
        std::vector<int> expected;
        bool found;
    };
    // 7 is the value removed.
    const Case cases[] = {
        {{}, {}, false},
        {{1, 2}, {1, 2}, false},
        {{7, 1, 7}, {1, 7}, true},
        {{1, 7, 7}, {1, 7}, true},
        {{1, 7, 2, 7, 3}, {1, 2, 7, 3}, true},
        {{7}, {}, false}, // the only node: removed, nothing takes its place
    };
    for (const Case& c : cases)
    {
        qvDCList<int> list = makeList(c.start);
        qvDCListNode<int>* node = list.remove(7);
        EXPECT_EQ(node != nullptr, c.found);
        EXPECT_EQ(values(list), c.expected);
        expectConsistent(list);
    }
}

TEST(qvDCListTest, IndexWalksFromTheNearerEndAndClampsToTheTail)
{
    qvDCList<int> list = makeList({10, 20, 30, 40, 50});
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(list[i], static_cast<int>(10 * (i + 1)));
    // An index past the end yields the tail's value; on five elements, index 5 gives 50.
    EXPECT_EQ(list[5], 50);
    EXPECT_EQ(makeList({1, 2, 3})[5], 3);
    // operator[] returns a reference into the node, so this write changes the stored value.
    list[2] = 33;
    const qvDCList<int>& constList = list;
    EXPECT_EQ(constList[2], 33);
}

TEST(qvDCListTest, EmptyListAccessStaysInsideTheList)
{
    qvDCList<std::string> list;
    // Reads on an empty list return a value held by the list rather than a node, so no element is
    // created.
    EXPECT_EQ(list[0], "");
    EXPECT_EQ(list.getFirst(), "");
    // This write neither adds an element nor shows up through getFirst afterwards.
    list.getLast() = "written";
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.getFirst(), "");
}

TEST(qvDCListTest, CopiesOwnTheirNodes)
{
    qvDCList<std::string> a;
    a.pushBack("x");
    a.pushBack("y");
    qvDCList<std::string> b(a);
    qvDCList<std::string> c;
    c.pushBack("old");
    c = a;
    // Self-assignment must keep c's two nodes; c is checked below.
    c = c;
    // Changing and then clearing the source must not reach b or c, since each copy built its own
    // nodes.
    a.getFirst() = "changed";
    a.clear();
    EXPECT_EQ(b.getNumberOfElements(), 2u);
    EXPECT_EQ(b.getFirst(), "x");
    EXPECT_EQ(c.getNumberOfElements(), 2u);
    EXPECT_EQ(c.getLast(), "y");
}

TEST(qvDCListTest, ClearingPointersLeavesTheObjectsAlive)
{
    auto shared = std::make_shared<int>(5);
    {
        // The list stores raw pointers, so clearing it removes only the nodes and never deletes
        // what they point to.
        qvDCList<std::shared_ptr<int>*> list;
        list.pushBack(&shared);
        list.pushBack(&shared);
        list.clear();
    }
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(*shared, 5);

    // Values themselves are destroyed with their nodes.
    std::weak_ptr<int> weak;
    {
        qvDCList<std::shared_ptr<int>> owning;
        auto value = std::make_shared<int>(1);
        weak = value;
        owning.pushBack(value);
        // From here on, the node's copy is the only owner, so weak expires exactly when the node's
        // value is destroyed.
        value.reset();
        EXPECT_FALSE(weak.expired());
        // Removal by value compares with operator==; here it matches the first node's shared_ptr.
        owning.remove(owning.getFirst());
        EXPECT_TRUE(weak.expired());
    }
}

TEST(qvDCListTest, HoldsTuples)
{
    qvDCList<qvTuple<unsigned, std::string>> list;
    list.pushBack(qvTuple<unsigned, std::string>(2, "upper.md3"));
    list.pushBack(qvTuple<unsigned, std::string>(0, "lower.md3"));
    EXPECT_EQ(list[1].m_First, 0u);
    EXPECT_EQ(list.getFirst().m_Second, "upper.md3");
    // Removal by value needs qvTuple equality, which compares both members.
    EXPECT_NE(list.remove(qvTuple<unsigned, std::string>(0, "lower.md3")), nullptr);
    EXPECT_EQ(list.getNumberOfElements(), 1u);
}

TEST(qvDCListTest, SpareNodesAreReusedWithinTheLimit)
{
    qvDCList<int> list;
    // Up to two freed nodes are kept for reuse instead of being freed.
    list.setSpareNodeLimit(2);
    list.pushFront(1);
    list.pushFront(2);
    list.pushFront(3);
    const qvDCListNode<int>* head = list.getHead();
    const qvDCListNode<int>* second = head->getNext();
    // The first pop frees the old head and the second frees the node after it, so the latter sits
    // on top of the spare stack.
    list.popFront();
    list.popFront();
    // Used as a stack: the popped nodes come back, holding the new values.
    list.pushFront(4);
    EXPECT_EQ(list.getHead(), second);
    list.pushFront(5);
    EXPECT_EQ(list.getHead(), head);
    EXPECT_EQ(values(list), (std::vector<int>{5, 4, 1}));
    expectConsistent(list);

    // Every way of taking nodes out and putting them in keeps the links.
    list.insert(6, 1);
    list.removeAt(2);
    list.pushBack(7);
    list.remove(5);
    list.popBack();
    list.insert(8, 1);
    EXPECT_EQ(values(list), (std::vector<int>{6, 8, 1}));
    expectConsistent(list);

    // A limit of 0 frees what is kept; the list goes on working.
    list.clear();
    // Lowering the limit to 0 after clear releases the nodes kept so far; a new node must then be
    // allocated.
    list.setSpareNodeLimit(0);
    list.pushBack(9);
    EXPECT_EQ(values(list), (std::vector<int>{9}));
    expectConsistent(list);
}

TEST(qvDCListTest, ValuesThatOwnSomethingAreNeverKept)
{
    // A kept node would hold on to its old value: lists of such values free
    // their nodes whatever the limit, so the value dies with the removal.
    qvDCList<std::shared_ptr<int>> list;
    list.setSpareNodeLimit(4);
    std::shared_ptr<int> value = std::make_shared<int>(1);
    list.pushFront(value);
    list.popFront();
    // The freed node no longer holds a copy, so only the local shared_ptr owns the int.
    EXPECT_EQ(value.use_count(), 1);
}
