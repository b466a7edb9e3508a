/*
 * Checks qvVec2f by value: equality measured by the length of the difference, construction from
 * two floats or a float array, the arithmetic and compound operators, length, scaling to a length,
 * normalising, reflection and the angle between two vectors. Most tests are tables of rows run
 * through one loop, so a new case is one more row.
 */
#include "math/qvvec2f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct EqualityCase
{
    qvVec2f a;
    qvVec2f b;
    bool equal;
};

TEST(qvVec2fTest, EqualityUsesLengthOfDifferenceWithinEpsilon)
{
    // Read together, the rows place the bound. A difference of 1e-7 is equal and 2e-7 is not, and
    // exactly 1.1920929e-7 still counts as equal. (1e-7, 1e-7) has length about 1.414e-7, which is
    // over the bound although each part is under it.
    const EqualityCase cases[] = {
        {qvVec2f(1, 0), qvVec2f(1, 1e-7f), true},
        {qvVec2f(1, 0), qvVec2f(1, 2e-7f), false},
        {qvVec2f(0, 0), qvVec2f(1.1920929e-7f, 0), true},
        // Each component within epsilon, but the difference is longer.
        {qvVec2f(0, 0), qvVec2f(1e-7f, 1e-7f), false},
        {qvVec2f(-3, 4), qvVec2f(-3, 4), true},
    };
    for (const EqualityCase& c : cases)
    {
        EXPECT_EQ(c.equal, c.a == c.b) << c.b.x << ", " << c.b.y;
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

TEST(qvVec2fTest, ConstructionAndArithmetic)
{
    EXPECT_EQ(0.0f, qvVec2f().x);
    EXPECT_EQ(0.0f, qvVec2f().y);
    // Only the first two floats are read; the 99 in the third place must not reach the vector.
    float raw[] = {2.5f, -1.5f, 99.0f};
    const qvVec2f p(raw);
    EXPECT_EQ(2.5f, p.x);
    EXPECT_EQ(-1.5f, p.y);

    const qvVec2f a(1, 2), b(4, -3);
    EXPECT_EQ(qvVec2f(5, -1), a + b);
    EXPECT_EQ(qvVec2f(-3, 5), a - b);
    EXPECT_EQ(qvVec2f(-1, -2), -a);
    EXPECT_EQ(a, +a);
    EXPECT_EQ(qvVec2f(3, 6), a * 3.0f);
    EXPECT_EQ(qvVec2f(2, -1.5f), b / 2.0f);
    EXPECT_FLOAT_EQ(-2.0f, a % b);
    EXPECT_FLOAT_EQ(a % b, a.dotProduct(b));

    qvVec2f c = a;
    c += b;
    EXPECT_EQ(qvVec2f(5, -1), c);
    c -= b;
    EXPECT_EQ(a, c);
    c *= 2.0f;
    EXPECT_EQ(qvVec2f(2, 4), c);
    c /= 4.0f;
    EXPECT_EQ(qvVec2f(0.5f, 1), c);
}

TEST(qvVec2fTest, LengthScalingAndNormalising)
{
    const qvVec2f v(3, 4);
    EXPECT_FLOAT_EQ(5.0f, v.length());
    EXPECT_FLOAT_EQ(5.0f, !v);
    // Scales to the given length: (3,4) has length 5, so each part is multiplied by 10/5, giving
    // (6,8).
    EXPECT_EQ(qvVec2f(6, 8), v | 10.0f);
    EXPECT_EQ(qvVec2f(0.6f, 0.8f), v.unitVector());

    qvVec2f w = v;
    w |= 10.0f;
    EXPECT_EQ(qvVec2f(6, 8), w);
    w.normalize();
    EXPECT_EQ(qvVec2f(0.6f, 0.8f), w);

    qvVec2f zero;
    // Normalising a zero vector divides by a zero length; the test expects non-finite components
    // rather than a fallback value.
    zero.normalize();
    EXPECT_FALSE(std::isfinite(zero.x));
}

TEST(qvVec2fTest, Reflection)
{
    struct Case
    {
        qvVec2f v;
        qvVec2f n;
        qvVec2f expected;
    };
    const Case cases[] = {
        {qvVec2f(1, -1), qvVec2f(0, 1), qvVec2f(1, 1)},
        {qvVec2f(3, 0), qvVec2f(1, 0), qvVec2f(-3, 0)},
        {qvVec2f(0, 2), qvVec2f(1, 0), qvVec2f(0, 2)},
    };
    for (const Case& c : cases)
    {
        // Each expected value is v - 2(v·n)n: for (1,-1) with n (0,1), v·n is -1, giving (1,1); a
        // v at right angles to n comes back unchanged.
        const qvVec2f r = c.v.reflection(c.n);
        EXPECT_NEAR(c.expected.x, r.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, r.y, 1e-6f);
    }
}

TEST(qvVec2fTest, AngleBetweenUnitVectors)
{
    struct Case
    {
        qvVec2f a;
        qvVec2f b;
        float radians;
    };
    const float pi = 3.14159274f;
    const Case cases[] = {
        {qvVec2f(1, 0), qvVec2f(0, 1), pi / 2},
        {qvVec2f(1, 0), qvVec2f(1, 0), 0.0f},
        {qvVec2f(1, 0), qvVec2f(-1, 0), pi},
        // Rounding puts the cosine just beyond 1 and -1: still 0 and pi.
        {qvVec2f(1.0000001f, 0), qvVec2f(1.0000001f, 0), 0.0f},
        {qvVec2f(1.0000001f, 0), qvVec2f(-1.0000001f, 0), pi},
    };
    for (const Case& c : cases)
    {
        // The rows with 1.0000001 parts have dot products of about 1.0000002 or -1.0000002,
        // outside a cosine's range, yet the angle must be finite and within 1e-6 of 0 or pi.
        const float angle = c.a.angle(c.b);
        EXPECT_TRUE(std::isfinite(angle));
        EXPECT_NEAR(c.radians, angle, 1e-6f);
    }
}
}
