/*
 * Tests for the static helpers of the base-type and class-type element policies and for qvTuple.
 * copy and isEqual work over the first count elements. find returns the first matching index or
 * -1, and contains agrees with find. Tuples hold their own copies of both values.
 */
#include "container/qvelementpolicies.h"
#include "container/qvtuple.h"

#include <gtest/gtest.h>

#include <string>

TEST(qvElementPoliciesTest, BaseTypePolicy)
{
    const unsigned a[] = {1, 2, 3, 2};
    unsigned b[4] = {};
    qvBaseTypeHandlingPolicy::copy(a, b, 4);
    EXPECT_TRUE(qvBaseTypeHandlingPolicy::isEqual(a, b, 4));
    b[3] = 9;
    // Only the first three elements are compared, so the difference at index 3 is not seen.
    EXPECT_TRUE(qvBaseTypeHandlingPolicy::isEqual(a, b, 3));
    EXPECT_FALSE(qvBaseTypeHandlingPolicy::isEqual(a, b, 4));

    struct Case
    {
        unsigned value;
        const unsigned* array;
        unsigned count;
        int index;
    };
    // The count limits the search: 3 lies at index 2, outside the first two. A zero count or a
    // null array yields -1.
    const Case cases[] = {
        {2, a, 4, 1},
        {3, a, 4, 2},
        {3, a, 2, -1},
        {7, a, 4, -1},
        {1, a, 0, -1},
        {1, nullptr, 4, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qvBaseTypeHandlingPolicy::find(c.value, c.array, c.count), c.index);
        EXPECT_EQ(qvBaseTypeHandlingPolicy::contains(c.value, c.array, c.count), c.index >= 0);
    }
}

TEST(qvElementPoliciesTest, ClassTypePolicyAssignsElements)
{
    const std::string a[] = {"one", "two"};
    std::string b[2];
    qvClassTypeHandlingPolicy::copy(a, b, 2);
    EXPECT_EQ(b[1], "two");
    EXPECT_TRUE(qvClassTypeHandlingPolicy::isEqual(a, b, 2));
    EXPECT_EQ(qvClassTypeHandlingPolicy::find(std::string("two"), a, 2), 1);
    EXPECT_FALSE(qvClassTypeHandlingPolicy::contains(std::string("six"), a, 2));
}

TEST(qvTupleTest, HoldsCopiesOfBothValues)
{
    std::string name = "skin";
    // The tuple stores a copy of name, so the later reassignment of name does not reach it.
    qvTuple<unsigned, std::string> t(3, name);
    name = "other";
    qvTuple<unsigned, std::string> u(t);
    t.m_Second = "changed";
    EXPECT_EQ(u.m_First, 3u);
    EXPECT_EQ(u.m_Second, "skin");
    EXPECT_TRUE((u == qvTuple<unsigned, std::string>(3, "skin")));
    EXPECT_TRUE(u != t);
}
