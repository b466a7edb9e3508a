/*
 * Tests for the singly linked list qvSCList. They cover pushing and popping at both ends,
 * removeNode on head, middle and tail nodes, and the rejection of null or foreign nodes. They also
 * check deep copies, getFirst on an empty list, and that clear destroys values from the tail back
 * to the head. The values helper walks head to tail with getNext.
 */
#include "container/qvsclist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
template <class T>
std::vector<T> values(const qvSCList<T>& list)
{
    std::vector<T> out;
    for (const qvSCListNode<T>* p = list.getHead(); p != nullptr; p = p->getNext())
        out.push_back(p->m_Value);
    return out;
}
}

TEST(qvSCListTest, PushAndPopAtBothEnds)
{
    qvSCList<int> list;
    EXPECT_TRUE(list.isEmpty());
    // Pops on an empty list must do nothing.
    list.popBack();
    list.popFront();
    EXPECT_TRUE(list.pushBack(2));
    EXPECT_TRUE(list.pushBack(3));
    EXPECT_TRUE(list.pushFront(1));
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.getFirst(), 1);
    // With only next links, popBack has to find the node before the tail, which then becomes the
    // last node.
    list.popBack();
    EXPECT_EQ(values(list), (std::vector<int>{1, 2}));
    list.popFront();
    EXPECT_EQ(values(list), (std::vector<int>{2}));
    list.popBack();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.getHead(), nullptr);
    EXPECT_EQ(list.getNumberOfElements(), 0u);
}

TEST(qvSCListTest, RemoveNode)
{
    struct Case
    {
        unsigned index; // node to remove, counted from the head
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, {2, 3}},
        {1, {1, 3}},
        {2, {1, 2}},
    };
    for (const Case& c : cases)
    {
        qvSCList<int> list;
        for (int v : {1, 2, 3})
            list.pushBack(v);
        qvSCListNode<int>* node = list.getHead();
        // Walks from the head to the node at the case's index.
        for (unsigned i = 0; i < c.index; ++i)
            node = node->getNext();
        list.removeNode(node);
        EXPECT_EQ(values(list), c.expected);
        EXPECT_EQ(list.getNumberOfElements(), 2u);
    }

    qvSCList<int> list;
    list.pushBack(1);
    // Neither null nor a node of another list changes anything; both lists keep one element.
    list.removeNode(nullptr);
    qvSCList<int> other;
    other.pushBack(1);
    list.removeNode(other.getHead()); // not a node of this list
    EXPECT_EQ(list.getNumberOfElements(), 1u);
    EXPECT_EQ(other.getNumberOfElements(), 1u);
}

TEST(qvSCListTest, CopiesOwnTheirNodes)
{
    qvSCList<std::string> a;
    a.pushBack("skin.skin");
    a.pushBack("head.skin");
    qvSCList<std::string> b(a);
    qvSCList<std::string> c;
    c.pushBack("old");
    c = a;
    // Self-assignment must keep c's copied nodes.
    c = c;
    a.clear();
    EXPECT_EQ(values(b), (std::vector<std::string>{"skin.skin", "head.skin"}));
    EXPECT_EQ(values(c), (std::vector<std::string>{"skin.skin", "head.skin"}));
}

TEST(qvSCListTest, EmptyListHeadValueStaysInsideTheList)
{
    qvSCList<std::string> list;
    // The write goes to a value outside the list, so getFirst still gives an empty string and the
    // list stays empty.
    list.getFirst() = "written";
    EXPECT_EQ(list.getFirst(), "");
    EXPECT_TRUE(list.isEmpty());
}

TEST(qvSCListTest, ClearDestroysFromTheLastToTheHead)
{
    struct Logged
    {
        // The temporaries passed to pushBack are destroyed with a null log, so only values
        // numbered in the list are recorded.
        int n = 0;
        std::vector<int>* log = nullptr;
        ~Logged()
        {
            if (log)
                log->push_back(n);
        }
    };
    std::vector<int> log;
    {
        qvSCList<Logged> list;
        for (int i = 0; i < 4; ++i)
            list.pushBack(Logged());
        int n = 0;
        for (qvSCListNode<Logged>* p = list.getHead(); p; p = p->getNext())
        {
            p->m_Value.n = n++;
            p->m_Value.log = &log;
        }
        list.clear();
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(list.getHead(), nullptr);
    }
    // Nodes are numbered 0 to 3 from the head, so this order shows clear destroying the tail
    // first.
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1, 0}));
}
