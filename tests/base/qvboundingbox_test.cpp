/*
 * Tests qvBoundingBox, an axis-aligned box kept as a minimum and a maximum corner. A new or
 * cleared box has its corners at FLT_MAX and -FLT_MAX, so the first point or union sets both.
 * Emptiness, centre, radius and point containment all come from the two corners. The update
 * overloads grow the box from single points, point lists, arrays and index lists, and some of them
 * start again from an empty box.
 */
#include "base/qvboundingbox.h"

#include "base/qvarray.h"
#include "base/qvassert.h"
#include "math/qvmatrix4f.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
void expectVec(const qvVec3f& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// Builds the index list taken by the indexed overloads of update.
qvDynamicVector<unsigned> indexList(const std::vector<unsigned>& values)
{
    qvDynamicVector<unsigned> v;
    for (unsigned i : values)
        v.pushBack(i);
    return v;
}
}

TEST(qvBoundingBox, NewAndClearedBoxIsEmptyWithInfiniteRadius)
{
    qvBoundingBox box;
    // The inverted corners make any first point both the minimum and the maximum.
    expectVec(box.getMinPoint(), FLT_MAX, FLT_MAX, FLT_MAX);
    expectVec(box.getMaxPoint(), -FLT_MAX, -FLT_MAX, -FLT_MAX);
    EXPECT_TRUE(box.isEmpty());
    EXPECT_TRUE(std::isinf(box.getRadius()));
    EXPECT_FALSE(box.isPointInBox(qvVec3f(0, 0, 0)));

    box.update(qvVec3f(1, 2, 3));
    EXPECT_FALSE(box.isEmpty());
    expectVec(box.getMinPoint(), 1, 2, 3);
    expectVec(box.getMaxPoint(), 1, 2, 3);
    EXPECT_FLOAT_EQ(box.getRadius(), 0.0f);

    box.clear();
    EXPECT_TRUE(box.isEmpty());
    EXPECT_TRUE(std::isinf(box.getRadius()));
}

TEST(qvBoundingBox, EmptinessFollowsTheCornerOrderOnEveryAxis)
{
    struct Case
    {
        qvVec3f min, max;
        bool empty;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false}, // a single point occupies space
        {{-1, -1, -1}, {1, 1, 1}, false},
        {{1, 0, 0}, {0, 1, 1}, true},
        {{0, 1, 0}, {1, 0, 1}, true},
        {{0, 0, 1}, {1, 1, 0}, true},
        {{0, 0, NAN}, {1, 1, 1}, true},
    };
    for (const Case& c : cases)
    {
        qvBoundingBox box;
        box.setBoundingBox(c.min, c.max);
        EXPECT_EQ(box.isEmpty(), c.empty) << c.min.x << "," << c.min.y << "," << c.min.z;
    }
}

TEST(qvBoundingBox, CentreAndExtentsGiveCornersCentreAndRadius)
{
    struct Case
    {
        qvVec3f centre;
        float dx, dy, dz;
        qvVec3f min, max;
        float radius;
    } cases[] = {
        {{0, 0, 0}, 2, -4, 6, {-1, -2, -3}, {1, 2, 3}, std::sqrt(14.0f)},
        {{10, 0, -5}, -2, 2, 0, {9, -1, -5}, {11, 1, -5}, std::sqrt(2.0f)},
        {{1, 1, 1}, 0, 0, 0, {1, 1, 1}, {1, 1, 1}, 0.0f},
    };
    for (const Case& c : cases)
    {
        qvBoundingBox box;
        box.setBoundingBox(c.centre, c.dx, c.dy, c.dz);
        expectVec(box.getMinPoint(), c.min.x, c.min.y, c.min.z);
        expectVec(box.getMaxPoint(), c.max.x, c.max.y, c.max.z);
        expectVec(box.getCenter(), c.centre.x, c.centre.y, c.centre.z);
        EXPECT_NEAR(box.getRadius(), c.radius, 1e-5f);
    }
}

TEST(qvBoundingBox, PointTestIncludesTheFaces)
{
    qvBoundingBox box;
    box.setBoundingBox(qvVec3f(-1, -2, -3), qvVec3f(1, 2, 3));
    struct Case
    {
        qvVec3f p;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, true},    {{1, 2, 3}, true},    {{-1, -2, -3}, true}, {{1, 0, 0}, true},
        {{1.01f, 0, 0}, false}, {{0, -2.01f, 0}, false}, {{0, 0, 3.5f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.isPointInBox(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(qvBoundingBox, TransformedPointTestKeepsTheCornersAsTheyComeOut)
{
    qvBoundingBox box;
    box.setBoundingBox(qvVec3f(-1, -1, -1), qvVec3f(1, 1, 1));

    qvMatrix4f shift;
    shift.makeIdentity();
    shift.translate(qvVec3f(10, 0, 0));
    // The point is tested against the transformed corners: shifted by 10 in x, the box spans 9 to
    // 11.
    EXPECT_TRUE(box.isPointInBox(qvVec3f(10.5f, 0, 0), shift));
    EXPECT_FALSE(box.isPointInBox(qvVec3f(0, 0, 0), shift));

    // Upside down: the transformed minimum lies above the maximum in y and
    // z, and the corners are not re-ordered, so nothing lies between them.
    qvMatrix4f flip;
    flip.makeIdentity();
    flip.rotate(180.0f, qvVec3f(1, 0, 0));
    EXPECT_FALSE(box.isPointInBox(qvVec3f(0, 0, 0), flip));
    EXPECT_TRUE(box.isPointInBox(qvVec3f(0, 0, 0)));
}

TEST(qvBoundingBox, UnionTakesSmallerMinimumAndLargerMaximum)
{
    struct Case
    {
        qvVec3f aMin, aMax, bMin, bMax, min, max;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 0, 0}, {3, 3, 3}},
        {{-1, 5, 0}, {0, 6, 1}, {0, -5, -1}, {2, 0, 0}, {-1, -5, -1}, {2, 6, 1}},
        {{0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, {4, 4, 4}},
    };
    for (const Case& c : cases)
    {
        qvBoundingBox a, b;
        a.setBoundingBox(c.aMin, c.aMax);
        b.setBoundingBox(c.bMin, c.bMax);
        // The union takes the smaller minimum and the larger maximum on each axis, whether the
        // boxes lie apart, overlap or nest.
        a += b;
        expectVec(a.getMinPoint(), c.min.x, c.min.y, c.min.z);
        expectVec(a.getMaxPoint(), c.max.x, c.max.y, c.max.z);
    }

    // The empty box is the neutral element of the union.
    qvBoundingBox empty, unit;
    unit.setBoundingBox(qvVec3f(0, 0, 0), qvVec3f(1, 1, 1));
    // Against FLT_MAX and -FLT_MAX any corner wins, so the empty box changes nothing in either
    // order.
    empty += unit;
    expectVec(empty.getMinPoint(), 0, 0, 0);
    expectVec(empty.getMaxPoint(), 1, 1, 1);
    qvBoundingBox stillEmpty;
    unit += stillEmpty;
    expectVec(unit.getMinPoint(), 0, 0, 0);
    expectVec(unit.getMaxPoint(), 1, 1, 1);
}

TEST(qvBoundingBox, OnlyThePointCountFormAccumulates)
{
    const qvVec3f points[] = {{0, 0, 0}, {1, 1, 1}, {-4, 2, 0}};
    qvArray3f array;
    for (const qvVec3f& p : points)
        array.pushBack(p);

    qvBoundingBox box;
    box.update(qvVec3f(5, 5, 5));
    // The pointer-with-count form adds to what the box already holds, so (5, 5, 5) stays inside.
    box.update(points, 2);
    EXPECT_TRUE(box.isPointInBox(qvVec3f(5, 5, 5)));
    expectVec(box.getMinPoint(), 0, 0, 0);

    // The array form starts from an empty box, so (5, 5, 5) falls out.
    box.update(&array);
    EXPECT_FALSE(box.isPointInBox(qvVec3f(5, 5, 5)));
    expectVec(box.getMinPoint(), -4, 0, 0);
    expectVec(box.getMaxPoint(), 1, 2, 1);

    const qvDynamicVector<unsigned> indices = indexList({1, 2});
    box.update(qvVec3f(-9, -9, -9));
    // The pointer-with-indices form also starts again: (-9, -9, -9) is dropped, leaving points 1
    // and 2, (1, 1, 1) and (-4, 2, 0).
    box.update(points, indices);
    expectVec(box.getMinPoint(), -4, 1, 0);
    expectVec(box.getMaxPoint(), 1, 2, 1);

    box.update(qvVec3f(-9, -9, -9));
    // The array-with-indices form starts again as well and takes only point 1.
    box.update(&array, indexList({1}));
    expectVec(box.getMinPoint(), 1, 1, 1);
    expectVec(box.getMaxPoint(), 1, 1, 1);
}

TEST(qvBoundingBox, IndicesPastTheArrayAreLeftOutOfTheBox)
{
    qvArray3f array;
    array.init(2, false);
    array.pushBack(qvVec3f(1, 1, 1));
    array.pushBack(qvVec3f(2, 2, 2));

    qvAssert::reset();
    qvBoundingBox box;
    // Index 7 lies past the two tuples: it is skipped with one assertion, and indices 0 and 1
    // still count.
    box.update(&array, indexList({0, 7, 1}));
    expectVec(box.getMinPoint(), 1, 1, 1);
    expectVec(box.getMaxPoint(), 2, 2, 2);
    EXPECT_EQ(qvAssert::failureCount(), 1u);

    qvArray3f none;
    // An empty array starts the box again and adds nothing, so the box ends empty.
    box.update(&none, indexList({0}));
    EXPECT_TRUE(box.isEmpty());
    box.update(&none);
    EXPECT_TRUE(box.isEmpty());
}

TEST(qvBoundingBox, CopyAndAssignmentCopyBothCorners)
{
    qvBoundingBox a;
    a.setBoundingBox(qvVec3f(-1, -2, -3), qvVec3f(4, 5, 6));
    qvBoundingBox b(a);
    expectVec(b.getMinPoint(), -1, -2, -3);
    expectVec(b.getMaxPoint(), 4, 5, 6);
    qvBoundingBox c;
    c = a;
    qvBoundingBox& same = c;
    // Self-assignment leaves both corners as they were.
    c = same;
    expectVec(c.getMinPoint(), -1, -2, -3);
    expectVec(c.getMaxPoint(), 4, 5, 6);
}
