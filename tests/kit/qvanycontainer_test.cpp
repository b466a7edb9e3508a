/*
 * Tests qvAnyContainer, which holds one typed pointer shared among copies and releases it when the
 * last holder lets go. RecordA counts its destructions through an int the test owns, and
 * countingDeleter counts custom deletions. This lets each test check exactly when and how often a
 * value is released. The cases cover empty containers, casts to the wrong type yielding null,
 * sharing through copy and assignment, replacement, a custom deleter, and the report when deleting
 * null.
 */
#include "container/qvanycontainer.h"
#include "qvanycontainer.h"

#include "base/qvassert.h"

#include <gtest/gtest.h>

namespace
{
// Records of two kinds that count their destructions.
struct RecordA
{
    // The counter is owned by the test and must outlive every record that points at it.
    explicit RecordA(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    ~RecordA() { ++*m_pDestroyed; }
    int* m_pDestroyed;
};
struct RecordB
{
    int value = 7;
};

int g_customDeletions = 0;
void countingDeleter(const void* pValue)
{
    ++g_customDeletions;
    // This deleter casts to RecordB, so it may only be given RecordB values.
    delete static_cast<const RecordB*>(pValue);
}
}

TEST(qvAnyContainerTest, EmptyContainerCastsToNull)
{
    qvAnyContainer empty;
    // The output starts at a non-null dummy address, so the test sees the cast write null rather
    // than leave the pointer unchanged.
    RecordB* pB = reinterpret_cast<RecordB*>(0x1);
    qvAnyCast(empty, pB);
    EXPECT_EQ(nullptr, pB);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty == qvAnyContainer());
}

TEST(qvAnyContainerTest, CastGivesTheValueOnlyAsItsOwnType)
{
    int destroyed = 0;
    RecordA* pA = new RecordA(&destroyed);
    {
        qvAnyContainer container;
        qvAnyAssign(container, pA);
        RecordA* pOutA = nullptr;
        qvAnyCast(container, pOutA);
        EXPECT_EQ(pA, pOutA);
        RecordB* pOutB = reinterpret_cast<RecordB*>(0x1);
        qvAnyCast(container, pOutB);
        EXPECT_EQ(nullptr, pOutB);
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);
}

TEST(qvAnyContainerTest, CopiesShareTheValueUntilTheLastLetsGo)
{
    int destroyed = 0;
    RecordA* pA = new RecordA(&destroyed);
    qvAnyContainer* pFirst = new qvAnyContainer;
    qvAnyAssign(*pFirst, pA);
    qvAnyContainer copy(*pFirst);
    qvAnyContainer assigned;
    assigned = copy;
    EXPECT_TRUE(copy == *pFirst);
    EXPECT_TRUE(assigned == *pFirst);

    RecordA* pOut = nullptr;
    qvAnyCast(assigned, pOut);
    EXPECT_EQ(pA, pOut);

    delete pFirst;
    copy.clear();
    EXPECT_EQ(0, destroyed);
    // Self-assignment must not release the value, even though this container is its only remaining
    // holder.
    assigned = assigned; // self-assignment keeps the value
    qvAnyCast(assigned, pOut);
    EXPECT_EQ(pA, pOut);
    // Assigning an empty container drops the last holder, destroying the record exactly once.
    assigned = qvAnyContainer();
    EXPECT_EQ(1, destroyed);
    EXPECT_TRUE(assigned.isEmpty());
}

TEST(qvAnyContainerTest, StoringIntoTheOnlyHolderReleasesTheOldValue)
{
    int destroyedFirst = 0;
    int destroyedSecond = 0;
    qvAnyContainer container;
    qvAnyAssign(container, new RecordA(&destroyedFirst));
    RecordA* pSecond = new RecordA(&destroyedSecond);
    qvAnyAssign(container, pSecond);
    EXPECT_EQ(1, destroyedFirst);
    RecordA* pOut = nullptr;
    qvAnyCast(container, pOut);
    EXPECT_EQ(pSecond, pOut);

    // A shared old value survives in its other holder.
    qvAnyContainer other(container);
    qvAnyAssign(container, new RecordB);
    EXPECT_EQ(0, destroyedSecond);
    EXPECT_FALSE(other == container);
    other.clear();
    EXPECT_EQ(1, destroyedSecond);
}

TEST(qvAnyContainerTest, GivenDeleterRunsOnceOnRelease)
{
    g_customDeletions = 0;
    {
        qvAnyContainer container;
        container.set<RecordB>(new RecordB, &countingDeleter);
        qvAnyContainer copy(container);
        RecordB* pOut = nullptr;
        // The copy returns the same RecordB, still holding its default value of 7.
        copy.get(pOut);
        ASSERT_NE(nullptr, pOut);
        EXPECT_EQ(7, pOut->value);
    }
    EXPECT_EQ(1, g_customDeletions);
}

TEST(qvAnyContainerTest, DeleterOfNullReportsAndGoesOn)
{
    // Resetting before and after ties the count and message to this call alone, so no failure
    // leaks into other tests.
    qvAssert::reset();
    qvAnyContainer::deleteValue<RecordB>(nullptr);
    EXPECT_EQ(1u, qvAssert::failureCount());
    EXPECT_EQ("pCastedValue != NULL", qvAssert::lastFailure());
    qvAssert::reset();
}
