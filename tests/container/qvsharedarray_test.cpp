#include "container/qvsharedarray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
typedef qvSharedArray<std::string> Names;

Names namesOf(std::vector<std::string> names)
{
    return Names(std::move(names));
}
}

// Copies hold the one set of elements, which stays while any copy does;
// a moved or replaced array lets go of its own without touching the
// others'.
TEST(qvSharedArrayTest, CopiesShareTheElementsUntilTheLastLetsGo)
{
    std::unique_ptr<Names> first(new Names(namesOf({"legs", "torso", "head"})));
    const std::string* elements = first->data();
    Names copy(*first);
    Names assigned;
    assigned = copy;
    for (const Names* names : {&copy, &assigned})
    {
        EXPECT_EQ(elements, names->data());
        EXPECT_EQ(3u, names->size());
    }
    first.reset();
    EXPECT_EQ("torso", copy[1]);
    EXPECT_EQ((std::vector<std::string>{"legs", "torso", "head"}), std::vector<std::string>(copy.begin(), copy.end()));

    // Moved, the array is left empty rather than pointing at what it gave.
    Names moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(nullptr, copy.data());
    EXPECT_EQ(copy.begin(), copy.end());
    EXPECT_EQ(elements, moved.data());
    assigned = std::move(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(elements, assigned.data());

    // A change goes to a copy of the elements; the held ones stay.
    std::vector<std::string> changed = assigned.toVector();
    changed[0] = "tail";
    const Names other(std::move(changed));
    EXPECT_EQ("legs", assigned[0]);
    EXPECT_EQ("tail", other[0]);
    EXPECT_NE(assigned.data(), other.data());
    assigned = Names();
    EXPECT_EQ("torso", other[1]);
}

TEST(qvSharedArrayTest, AnEmptyArrayHoldsNothing)
{
    for (const Names& names : {Names(), namesOf({})})
    {
        EXPECT_TRUE(names.empty());
        EXPECT_EQ(0u, names.size());
        EXPECT_EQ(nullptr, names.data());
        EXPECT_EQ(names.begin(), names.end());
        EXPECT_TRUE(names.toVector().empty());
    }
}
