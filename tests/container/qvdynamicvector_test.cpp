/*
 * Tests for qvDynamicVector with the two element-handling policies. They cover growth of capacity
 * by four, resize and init, taking over an array with attach, deep copies, find and comparison
 * limited to the elements in use, and out-of-range indexing. The indexing tests run through the
 * counters in qvAssert, which records failed checks so that tests can read them. The last test
 * covers qvDynamicVector2D, a set of row vectors with row-wise init, find, resize and copy.
 * UIntVector uses the base-type policy, so unsigned elements are copied and compared in bulk.
 */
#include "container/qvdynamicvector.h"

#include "base/qvassert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef qvDynamicVector<unsigned, qvBaseTypeHandlingPolicy> UIntVector;

UIntVector makeVector(const std::vector<unsigned>& in)
{
    UIntVector v;
    for (unsigned x : in)
        v.pushBack(x);
    return v;
}
}

TEST(qvDynamicVectorTest, PushBackGrowsByFour)
{
    UIntVector v;
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(v.isEmpty());
    // Capacity moves in steps of four: the fifth push grows 4 to 8 and the ninth grows 8 to 12.
    const unsigned expectedCapacity[] = {4, 4, 4, 4, 8, 8, 8, 8, 12};
    for (unsigned i = 0; i < 9; ++i)
    {
        v.pushBack(i * 10);
        EXPECT_EQ(v.getVectorSize(), expectedCapacity[i]) << "after push " << i + 1;
        EXPECT_EQ(v.getNumberOfElements(), i + 1);
    }
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(v[i], i * 10);

    // An empty vector grows even when it has free slots.
    UIntVector w;
    w.resize(6);
    w.pushBack(1);
    // resize(6) gives capacity 6 with nothing in use; the push still grows it by four, to 10.
    EXPECT_EQ(w.getVectorSize(), 10u);
    EXPECT_EQ(w.getNumberOfElements(), 1u);
}

TEST(qvDynamicVectorTest, ResizeAndInit)
{
    UIntVector v;
    // The second argument counts all ten slots as in use.
    v.resize(10, true);
    EXPECT_EQ(v.getNumberOfElements(), 10u);
    EXPECT_EQ(v.getVectorSize(), 10u);

    UIntVector w = makeVector({1, 2, 3});
    // Growing the capacity alone leaves the count at three.
    w.resize(4);
    EXPECT_EQ(w.getVectorSize(), 4u);
    EXPECT_EQ(w.getNumberOfElements(), 3u);
    w.resize(6);
    EXPECT_EQ(w.getNumberOfElements(), 3u);
    EXPECT_EQ(w[2], 3u);
    // Shrinking below the elements in use keeps the count within the storage.
    w.resize(2);
    EXPECT_EQ(w.getNumberOfElements(), 2u);
    EXPECT_EQ(w[1], 2u);

    UIntVector x;
    x.init(3, 7);
    EXPECT_EQ(x.getNumberOfElements(), 3u);
    EXPECT_EQ(x.getVectorSize(), 3u);
    x.resize(3); // same capacity: nothing changes
    EXPECT_EQ(x.getNumberOfElements(), 3u);

    // init at the current capacity keeps the number in use.
    UIntVector y = makeVector({1}); // capacity 4, one element
    // The capacity is unchanged at 4, so every slot, including the leftover at index 3, is set to
    // 9 while the count stays 1. A different capacity, as in init(2, 5), counts all slots as in
    // use.
    y.init(4, 9);
    EXPECT_EQ(y.getNumberOfElements(), 1u);
    EXPECT_EQ(y.getArray()[3], 9u);
    y.init(2, 5);
    EXPECT_EQ(y.getNumberOfElements(), 2u);
    EXPECT_EQ(y[1], 5u);
}

TEST(qvDynamicVectorTest, AttachTakesTheArrayOver)
{
    UIntVector v = makeVector({1, 2});
    unsigned* array = new unsigned[3]{4, 5, 6};
    // The vector takes over the array, and the test never deletes it. The count becomes the given
    // size.
    v.attach(array, 3);
    EXPECT_EQ(v.getArray(), array);
    EXPECT_EQ(v.getNumberOfElements(), 3u);
    v.attach(array, 3); // the held array: nothing happens
    EXPECT_EQ(v[2], 6u);
}

TEST(qvDynamicVectorTest, CopiesAreDeep)
{
    UIntVector v = makeVector({1, 2, 3, 4, 5}); // capacity 8
    v.resize(8);
    UIntVector w;
    // Assignment copies both the capacity (8) and the count (5) into a fresh array.
    w = v;
    EXPECT_EQ(w.getVectorSize(), 8u);
    EXPECT_EQ(w.getNumberOfElements(), 5u);
    EXPECT_NE(w.getArray(), v.getArray());
    // Equality compares only the elements in use.
    EXPECT_TRUE(w == v);
    w[0] = 99;
    EXPECT_TRUE(w != v);
    UIntVector copy(v);
    EXPECT_NE(copy.getArray(), v.getArray());
    EXPECT_TRUE(copy == v);
    // Self-assignment must keep the five elements.
    v = v;
    EXPECT_EQ(v.getNumberOfElements(), 5u);

    // With the class policy, string elements are copied by assignment, so the copy survives clear
    // on the source.
    qvDynamicVector<std::string, qvClassTypeHandlingPolicy> s;
    s.pushBack("a");
    s.pushBack("b");
    qvDynamicVector<std::string, qvClassTypeHandlingPolicy> t(s);
    s.clear();
    EXPECT_EQ(t[1], "b");
    EXPECT_EQ(t.find("b"), 1);
}

TEST(qvDynamicVectorTest, FindAndCompareUseElementsInUse)
{
    UIntVector v = makeVector({4, 5, 4});
    EXPECT_EQ(v.find(4), 0);
    EXPECT_EQ(v.find(5), 1);
    EXPECT_EQ(v.find(0), -1); // leftovers above the last element do not count
    UIntVector empty;
    EXPECT_EQ(empty.find(4), -1);
    UIntVector shorter = makeVector({4, 5});
    // Vectors with different numbers of elements compare unequal even where their shared prefix
    // matches.
    EXPECT_TRUE(v != shorter);
    EXPECT_TRUE(empty == UIntVector());
}

TEST(qvDynamicVectorTest, OutOfRangeIndexAssertsAndStaysInsideTheStorage)
{
    // Clears the recorded failures so that each step counts only its own checks.
    qvAssert::reset();
    UIntVector v = makeVector({1, 2}); // capacity 4
    (void)v[3]; // a leftover slot: only the first check fails
    EXPECT_EQ(qvAssert::failureCount(), 1u);
    EXPECT_EQ(qvAssert::lastFailure(), "nPos <= m_nLastElement");

    qvAssert::reset();
    // The write lands inside the storage instead of at index 100, so element 1 keeps its value.
    v[100] = 7; // outside the storage: both checks fail, nothing is written there
    EXPECT_EQ(qvAssert::failureCount(), 2u);
    EXPECT_EQ(qvAssert::lastFailure(), "nPos < m_nVectorSize");
    EXPECT_EQ(v[1], 2u);

    qvAssert::reset();
    UIntVector empty;
    EXPECT_EQ(empty[0], 0u);
    EXPECT_EQ(qvAssert::failureCount(), 1u); // the unsigned first check holds
    EXPECT_EQ(empty.getArray(), nullptr);
    EXPECT_EQ(qvAssert::lastFailure(), "m_pVectorArray != NULL");
    qvAssert::reset();
}

TEST(qvDynamicVector2DTest, RowsResizeInitAndFind)
{
    qvDynamicVector2D<unsigned> rows;
    EXPECT_EQ(rows.getNumberOfVectors(), 0u);
    // Builds three rows, each holding two elements set to 1.
    rows.init(3, 2, 1);
    EXPECT_EQ(rows.getNumberOfVectors(), 3u);
    EXPECT_EQ(rows[2].getNumberOfElements(), 2u);
    EXPECT_EQ(rows[2][1], 1u);

    rows[0][0] = 1;
    rows[0][1] = 5;
    // initVector rebuilds row 1 with one element and returns that row, so it can be written at
    // once.
    rows.initVector(1, 1)[0] = 7;
    rows[2][0] = 5;
    rows[2][1] = 2;
    int row = 0, pos = 0;
    rows.find(5, row, pos);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(pos, 0);
    // A miss sets both outputs to -1.
    rows.find(42, row, pos);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(pos, -1);

    // Growing keeps the rows; new rows are empty.
    rows.resize(5);
    EXPECT_EQ(rows.getNumberOfVectors(), 5u);
    EXPECT_EQ(rows[1][0], 7u);
    EXPECT_TRUE(rows[4].isEmpty());

    // Asking for row 7 grows the set from 5 to 8 rows and leaves the existing rows as they were.
    qvDynamicVector<unsigned>& added = rows.initVector(7, 3);
    EXPECT_EQ(rows.getNumberOfVectors(), 8u);
    EXPECT_EQ(added.getNumberOfElements(), 3u);
    EXPECT_EQ(rows[0][1], 5u);

    // The copy owns its rows, so clearing the source leaves it intact.
    qvDynamicVector2D<unsigned> copy(rows);
    rows.clear();
    EXPECT_EQ(rows.getNumberOfVectors(), 0u);
    EXPECT_EQ(copy.getNumberOfVectors(), 8u);
    EXPECT_EQ(copy[2][0], 5u);
}
