/*
 * Tests the float tuple arrays qvArray2f and qvArray3f, which keep two or three floats per element
 * in one flat buffer with a tuple count and a capacity. pushBack and insert grow the storage, init
 * reserves or counts tuples, attach adopts a raw buffer, resize changes the capacity, and clear
 * frees it. get and set outside the storage report through qvAssert and return zero or store
 * nothing. Tuples go in and out as plain floats, small structs of packed floats, or the library
 * vector types.
 */
#include "base/qvarray.h"

#include "base/qvassert.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Stand-ins with the layout of the library's vector types: packed floats
// and a constructor from the components.
struct Pair
{
    Pair(float a = 0, float b = 0) : x(a), y(b) {}
    float x, y;
};

struct Triple
{
    Triple(float a = 0, float b = 0, float c = 0) : x(a), y(b), z(c) {}
    float x, y, z;
};

std::vector<float> floats(const qvArray2f& a)
{
    // Reads two floats per counted tuple straight from the buffer, so the tests see the storage
    // layout and not only the accessors.
    return std::vector<float>(a.getArray(), a.getArray() + 2 * a.getNumberOfElements());
}
}

TEST(qvArrayTest, PushBackGrowsOneTupleAtATime)
{
    qvArray3f a;
    EXPECT_TRUE(a.isNull());
    for (unsigned i = 0; i < 5; ++i)
    {
        a.pushBack(float(i), 1.0f, 2.0f);
        EXPECT_EQ(a.getNumberOfElements(), i + 1);
        // The first tuple survives every regrowth of the buffer.
        EXPECT_EQ(a.get<Triple>(0).x, 0.0f);
    }
    EXPECT_EQ(a.get(4, 0), 4.0f);
    EXPECT_EQ(a.get<Triple>(4).z, 2.0f);
    // Capacity equals the count: the tuple at the count is outside.
    EXPECT_EQ(a.get<Triple>(5).x, 0.0f);

    qvArray3f b;
    // With false, four tuples are reserved but not counted; init(3, true) below counts them at
    // once.
    b.init(4, false);
    EXPECT_TRUE(b.isEmpty());
    for (int i = 0; i < 4; ++i)
        b.pushBack(Triple(1, 2, 3));
    b.set(Triple(7, 8, 9), 3); // inside the capacity of 4
    EXPECT_EQ(b.get<Triple>(3).y, 8.0f);
    b.set(4u, Triple(1, 1, 1)); // one past the capacity: stores nothing
    b.pushBack(Triple(4, 5, 6));
    EXPECT_EQ(b.getNumberOfElements(), 5u);
    EXPECT_EQ(b.get<Triple>(4).x, 4.0f);
    EXPECT_EQ(b.get<Triple>(3).z, 9.0f);
}

TEST(qvArrayTest, InsertGrowsAndShifts)
{
    qvArray2f a;
    a.init(2, false);
    a.pushBack(Pair(1, 2));
    a.pushBack(Pair(3, 4));
    // Inserting into a full array of two grows it and shifts every tuple from the position onward
    // one place right.
    a.insert(Pair(9, 9), 0);
    EXPECT_EQ(a.getNumberOfElements(), 3u);
    EXPECT_EQ(floats(a), (std::vector<float>{9, 9, 1, 2, 3, 4}));

    a.insert(Pair(5, 5), 2);
    EXPECT_EQ(floats(a), (std::vector<float>{9, 9, 1, 2, 5, 5, 3, 4}));
    a.insert(Pair(6, 6), 40); // past the last tuple: appends
    EXPECT_EQ(a.getNumberOfElements(), 5u);
    EXPECT_EQ(a.get(4, 1), 6.0f);

    qvArray2f empty;
    const float tuple[2] = {7, 8};
    // An empty array takes a tuple at any position as its first one.
    empty.insert(tuple, 3);
    EXPECT_EQ(floats(empty), (std::vector<float>{7, 8}));
}

TEST(qvArrayTest, InitAttachAndResize)
{
    qvArray3f a;
    a.init(3, true);
    EXPECT_EQ(a.getNumberOfElements(), 3u);

    // The count is the number of whole tuples in the float count: 7 / 3 gives 2, and the seventh
    // float lies outside.
    a.attach(new float[7]{1, 2, 3, 4, 5, 6, 7}, 7);
    EXPECT_EQ(a.getNumberOfElements(), 2u);
    EXPECT_EQ(a.get<Triple>(1).x, 4.0f);
    a.attach(a.getArray(), 6); // the held array is kept, not freed
    EXPECT_EQ(a.get(1, 2), 6.0f);

    // Growing the capacity to five keeps the two tuples and their values.
    a.resize(5);
    EXPECT_EQ(a.getNumberOfElements(), 2u);
    EXPECT_EQ(a.get(1, 2), 6.0f);
    // Shrinking below the tuples in use keeps the count within the storage.
    a.resize(1);
    EXPECT_EQ(a.getNumberOfElements(), 1u);
    EXPECT_EQ(a.get<Triple>(0).z, 3.0f);
    // clear frees the storage and leaves a null buffer behind.
    a.clear();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.getArray(), nullptr);
}

TEST(qvArrayTest, GetAndSetOutsideTheStorageAssertAndTouchNothing)
{
    qvAssert::reset();
    qvArray2f a;
    a.init(2, false);
    a.pushBack(Pair(1, 2));
    EXPECT_EQ(a.get(0, 1), 2.0f);
    EXPECT_EQ(qvAssert::failureCount(), 0u);

    a.set(1, 0, 5.0f); // a free tuple inside the storage: stored, count kept
    EXPECT_EQ(qvAssert::lastFailure(), "n*nPos+nComponent < n*m_nLastElement+n");
    EXPECT_EQ(a.getNumberOfElements(), 1u);
    EXPECT_EQ(a.getArray()[2], 5.0f);

    qvAssert::reset();
    a.set(2, 0, 8.0f);
    // Past the capacity both checks fail, giving two reports, and position 2 is not written; reads
    // far outside return 0.
    EXPECT_EQ(qvAssert::failureCount(), 2u);
    EXPECT_EQ(qvAssert::lastFailure(), "n*nPos+n-1 < n*m_nMaxNumberOfValues");
    EXPECT_EQ(a.get(1000, 1), 0.0f);

    qvArray3f none;
    // An array with no storage reads 0 and ignores writes.
    EXPECT_EQ(none.get(0, 0), 0.0f);
    none.set(0, 0, 1.0f);
    EXPECT_EQ(none.get<Triple>(0).x, 0.0f);
    qvAssert::reset();
}

TEST(qvArrayTest, CopiesAreDeep)
{
    qvArray3f a;
    a.pushBack(Triple(1, 2, 3));
    qvArray3f b(a);
    qvArray3f c;
    c = a;
    a.set(0, 0, 9.0f);
    a.clear();
    EXPECT_EQ(b.get<Triple>(0).x, 1.0f);
    EXPECT_EQ(c.get<Triple>(0).x, 1.0f);
    // Each copy has its own buffer, so a later change to the source and its clear reach neither
    // copy.
    EXPECT_NE(b.getArray(), c.getArray());
}

TEST(qvArrayTest, TakesAndGivesTheLibraryVectors)
{
    qvArray3f a;
    a.pushBack(qvVec3f(1, 2, 3));
    a.insert(qvVec3f(4, 5, 6), 0);
    a.set(qvVec3f(7, 8, 9), 1);
    qvVec3f last = a.get(1);
    EXPECT_TRUE(last == qvVec3f(7, 8, 9));
    EXPECT_TRUE(a.get(0) == qvVec3f(4, 5, 6));
    // Reading one past the last tuple gives a zero vector.
    EXPECT_TRUE(a.get(2) == qvVec3f());
    a.pushBack({1, 1, 2});
    EXPECT_TRUE(a.get(2) == qvVec3f(1, 1, 2));

    qvArray2f t;
    t.pushBack(qvVec2f(0.5f, 1));
    t.insert(qvVec2f(0, 0.25f), 0);
    EXPECT_EQ(floats(t), (std::vector<float>{0, 0.25f, 0.5f, 1}));
}
