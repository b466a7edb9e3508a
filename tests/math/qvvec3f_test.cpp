/*
 * Checks qvVec3f: equality by the length of the difference, arithmetic with the scalar on either
 * side, the cross product under both spellings, length and in-place normalising, the angle between
 * vectors, and that an array of vectors lies in memory as plain float triples.
 */
#include "math/qvvec3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
TEST(qvVec3fTest, EqualityUsesLengthOfDifferenceWithinEpsilon)
{
    struct Case
    {
        qvVec3f a;
        qvVec3f b;
        bool equal;
    };
    // (7e-8, 7e-8, 7e-8) fails though each part is small: its length is 7e-8 times the square root
    // of 3, about 1.21e-7, just past the bound that 1e-7 passes and 2e-7 fails.
    const Case cases[] = {
        {qvVec3f(1, 0, 0), qvVec3f(1, 0, 1e-7f), true},
        {qvVec3f(1, 0, 0), qvVec3f(1, 0, 2e-7f), false},
        {qvVec3f(0, 0, 0), qvVec3f(7e-8f, 7e-8f, 7e-8f), false},
        {qvVec3f(2, -3, 4), qvVec3f(2, -3, 4), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.equal, c.a == c.b);
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

TEST(qvVec3fTest, Arithmetic)
{
    const qvVec3f a(1, 2, 3), b(-4, 5, 0.5f);
    EXPECT_EQ(qvVec3f(), qvVec3f(0, 0, 0));
    EXPECT_EQ(qvVec3f(-3, 7, 3.5f), a + b);
    EXPECT_EQ(qvVec3f(5, -3, 2.5f), a - b);
    EXPECT_EQ(qvVec3f(2, 4, 6), a * 2.0f);
    EXPECT_EQ(a * 2.0f, 2.0f * a);
    EXPECT_EQ(qvVec3f(0.5f, 1, 1.5f), a / 2.0f);
    // 7.5 = 1*(-4) + 2*5 + 3*0.5.
    EXPECT_FLOAT_EQ(7.5f, a % b);
    EXPECT_FLOAT_EQ(a % b, a.dotProduct(b));

    qvVec3f c = a;
    c += b;
    EXPECT_EQ(a + b, c);
    c *= 0.0f;
    EXPECT_EQ(qvVec3f(), c);
    c = b;
    c /= 0.5f;
    EXPECT_EQ(b * 2.0f, c);
}

TEST(qvVec3fTest, CrossProduct)
{
    struct Case
    {
        qvVec3f a;
        qvVec3f b;
        qvVec3f expected;
    };
    // (1,2,3)×(4,5,6) = (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3,6,-3); swapping the operands, as in the
    // third row, flips the sign.
    const Case cases[] = {
        {qvVec3f(1, 0, 0), qvVec3f(0, 1, 0), qvVec3f(0, 0, 1)},
        {qvVec3f(0, 1, 0), qvVec3f(0, 0, 1), qvVec3f(1, 0, 0)},
        {qvVec3f(0, 1, 0), qvVec3f(1, 0, 0), qvVec3f(0, 0, -1)},
        {qvVec3f(1, 2, 3), qvVec3f(4, 5, 6), qvVec3f(-3, 6, -3)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, c.a ^ c.b);
        EXPECT_EQ(c.expected, c.a.crossProduct(c.b));
    }
}

TEST(qvVec3fTest, LengthAndNormalize)
{
    qvVec3f v(2, 3, 6);
    // sqrt(4 + 9 + 36) = 7, so the unit vector is (2/7, 3/7, 6/7).
    EXPECT_FLOAT_EQ(7.0f, v.length());
    qvVec3f& same = v.normalize();
    // normalize works in place and returns the same object, so calls can be chained.
    EXPECT_EQ(&v, &same);
    EXPECT_EQ(qvVec3f(2.0f / 7, 3.0f / 7, 6.0f / 7), v);

    qvVec3f zero;
    zero.normalize();
    EXPECT_FALSE(std::isfinite(zero.x));
}

TEST(qvVec3fTest, AngleBetweenUnitVectors)
{
    struct Case
    {
        qvVec3f a;
        qvVec3f b;
        float radians;
    };
    const float pi = 3.14159274f;
    const Case cases[] = {
        {qvVec3f(1, 0, 0), qvVec3f(0, 0, 1), pi / 2},
        {qvVec3f(0, 1, 0), qvVec3f(0, 1, 0), 0.0f},
        {qvVec3f(0, 0, 1), qvVec3f(0, 0, -1), pi},
        // Cosines just beyond 1 and -1 from rounding still give 0 and pi.
        {qvVec3f(0, 1.0000001f, 0), qvVec3f(0, 1.0000001f, 0), 0.0f},
        {qvVec3f(0, 0, 1.0000001f), qvVec3f(0, 0, -1.0000001f), pi},
    };
    for (const Case& c : cases)
    {
        const float angle = c.a.angle(c.b);
        EXPECT_TRUE(std::isfinite(angle));
        EXPECT_NEAR(c.radians, angle, 1e-6f);
    }
}

TEST(qvVec3fTest, ArraysArePackedFloatTriples)
{
    const float raw[6] = {1, 2, 3, 4, 5, 6};
    qvVec3f v[2];
    // Six floats copied over two vectors must land as (1,2,3) and (4,5,6): no padding inside or
    // between elements, so an array of qvVec3f reads as a flat float buffer.
    std::memcpy(v, raw, sizeof raw);
    EXPECT_EQ(qvVec3f(4, 5, 6), v[1]);
    EXPECT_EQ(static_cast<const void*>(&v[1].x), static_cast<const void*>(&v[0].x + 3));
}
}
