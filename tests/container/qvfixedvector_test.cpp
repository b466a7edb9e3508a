/*
 * Tests for qvFixedVector, whose capacity is set only by init and never grows. pushBack and insert
 * fail once the vector is full. Insert positions past the count append, and removeAt shifts the
 * later elements down. Indexing past the last element yields that element, and copies keep the
 * capacity. The helper make calls init before pushing; values reads the elements in use.
 */
#include "container/qvfixedvector.h"

#include "base/qvassert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef qvFixedVector<std::string, qvClassTypeHandlingPolicy> Strings;

Strings make(unsigned capacity, const std::vector<std::string>& in)
{
    Strings v;
    v.init(capacity);
    for (const std::string& s : in)
        v.pushBack(s);
    return v;
}

std::vector<std::string> values(const Strings& v)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < v.getNumberOfElements(); ++i)
        out.push_back(v[i]);
    return out;
}
}

TEST(qvFixedVectorTest, PushBackStopsAtTheCapacity)
{
    qvFixedVector<unsigned> v;
    // Before init there is no storage, so the push fails.
    EXPECT_FALSE(v.pushBack(1)); // no storage
    v.init(4);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(v.pushBack(i));
    EXPECT_FALSE(v.pushBack(4));
    EXPECT_EQ(v.getNumberOfElements(), 4u);
    EXPECT_TRUE(v.contains(3));
    EXPECT_FALSE(v.contains(4));
    // init with true sets the capacity to 2 and counts both slots as in use.
    v.init(2, true);
    EXPECT_EQ(v.getNumberOfElements(), 2u);
    EXPECT_FALSE(qvFixedVector<unsigned>().contains(0));
}

TEST(qvFixedVectorTest, Insert)
{
    struct Case
    {
        unsigned capacity;
        std::vector<std::string> start;
        unsigned index;
        bool result;
        std::vector<std::string> expected;
    };
    // An index past the count but below the capacity appends: {a, b} at index 3 gives {a, b, v}.
    // An index equal to the capacity fails, as does any insert into a full vector.
    const Case cases[] = {
        {4, {"a", "b", "c"}, 1, true, {"a", "v", "b", "c"}},
        {4, {"a", "b", "c"}, 0, true, {"v", "a", "b", "c"}},
        {4, {"a", "b"}, 3, true, {"a", "b", "v"}},
        {4, {}, 2, true, {"v"}},
        {4, {"a", "b"}, 4, false, {"a", "b"}},
        {3, {"a", "b", "c"}, 1, false, {"a", "b", "c"}}, // full
        {3, {"a", "b", "c"}, 2, false, {"a", "b", "c"}}, // full
    };
    for (const Case& c : cases)
    {
        Strings v = make(c.capacity, c.start);
        EXPECT_EQ(v.insert("v", c.index), c.result) << "index " << c.index;
        EXPECT_EQ(values(v), c.expected) << "index " << c.index;
    }

    qvAssert::reset();
    Strings v = make(4, {"a"});
    // The rejected index also records this assertion message through qvAssert.
    EXPECT_FALSE(v.insert("v", 4));
    EXPECT_EQ(qvAssert::lastFailure(), "!\"Index out of range\"");
    qvAssert::reset();
}

TEST(qvFixedVectorTest, RemoveAt)
{
    struct Case
    {
        unsigned capacity;
        unsigned pos;
        std::vector<std::string> expected;
    };
    // A position past the end removes the last element: {a, b, c} at position 7 gives {a, b}.
    const Case cases[] = {
        {4, 0, {"b", "c"}},
        {4, 1, {"a", "c"}},
        {4, 2, {"a", "b"}},
        {4, 7, {"a", "b"}},
        {3, 0, {"b", "c"}}, // full: nothing is read past the storage
        {3, 2, {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        Strings v = make(c.capacity, {"a", "b", "c"});
        v.removeAt(c.pos);
        EXPECT_EQ(values(v), c.expected) << "position " << c.pos;
    }
    Strings empty = make(2, {});
    empty.removeAt(0);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(qvFixedVectorTest, IndexPastTheLastYieldsTheLast)
{
    Strings v = make(4, {"a", "b", "c"});
    // Indexes 9 and 3 both lie past the last element in use, index 2, so both yield "c".
    EXPECT_EQ(v[9], "c");
    EXPECT_EQ(v[3], "c");
    EXPECT_EQ(v[1], "b");

    // Without an element to yield, nothing outside the storage is touched.
    Strings none;
    // With no storage, the write lands in a value held outside the array, and a later read still
    // gives an empty string.
    none[5] = "x";
    EXPECT_EQ(none[0], "");
    Strings empty = make(2, {});
    // With storage but no elements, the write neither counts as an element nor is visible on the
    // next read.
    empty[7] = "x";
    EXPECT_EQ(empty[7], "");
    EXPECT_TRUE(empty.isEmpty());
}

TEST(qvFixedVectorTest, CopiesAreDeep)
{
    Strings v = make(4, {"a", "b"});
    Strings w(v);
    Strings x;
    x = v;
    v[0] = "changed";
    v.clear();
    EXPECT_EQ(values(w), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(values(x), (std::vector<std::string>{"a", "b"}));
    // The copy keeps capacity 4, so it still has room for the insert.
    EXPECT_EQ(x.getVectorSize(), 4u);
    EXPECT_TRUE(x.insert("c", 1));

    // Pointer elements are compared by address, so only &a is found.
    qvFixedVector<int*, qvClassTypeHandlingPolicy> pointers;
    int a = 1, b = 2;
    pointers.init(4);
    pointers.pushBack(&a);
    EXPECT_TRUE(pointers.contains(&a));
    EXPECT_FALSE(pointers.contains(&b));
    EXPECT_EQ(pointers.find(&a), 0);
}
