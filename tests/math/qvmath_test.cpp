/*
 * Tests the free math helpers: the float pi constants and their negatives, degree and radian
 * conversion, the normal of a triangle, and linear interpolation with its midpoint.
 */
#include "math/qvmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
TEST(qvMathTest, Constants)
{
    uint32_t bits;
    // Copying the bytes compares PI's exact bit pattern rather than a value within rounding.
    std::memcpy(&bits, &qvMath::PI, sizeof bits);
    EXPECT_EQ(0x40490FDBu, bits);
    EXPECT_EQ(6.28318548f, qvMath::TwoPI);
    EXPECT_EQ(1.57079637f, qvMath::HalfPI);
    EXPECT_EQ(-qvMath::PI, qvMath::nPI);
    EXPECT_EQ(-qvMath::TwoPI, qvMath::nTwoPI);
    EXPECT_EQ(-qvMath::HalfPI, qvMath::nHalfPI);
}

TEST(qvMathTest, AngleConversion)
{
    EXPECT_FLOAT_EQ(qvMath::PI, qvMath::deg2Rad(180));
    EXPECT_FLOAT_EQ(qvMath::HalfPI, qvMath::deg2Rad(90));
    EXPECT_FLOAT_EQ(180.0f, qvMath::rad2Deg(qvMath::PI));
    EXPECT_FLOAT_EQ(-90.0f, qvMath::rad2Deg(qvMath::nHalfPI));
    EXPECT_EQ(0.0f, qvMath::deg2Rad(0));
}

TEST(qvMathTest, CalculateNormal)
{
    struct Case
    {
        float p1[3], p2[3], p3[3];
        qvVec3f expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, qvVec3f(0, 0, 1)},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, qvVec3f(0, 0, -1)},
        {{5, 5, 5}, {5, 7, 5}, {5, 5, 9}, qvVec3f(1, 0, 0)},
    };
    // The normal follows the winding of the three points: swapping p2 and p3 flips it from +z to
    // -z.
    for (Case c : cases)
    {
        float out[3];
        qvMath::calculateNormal(c.p1, c.p2, c.p3, out);
        EXPECT_EQ(c.expected, qvVec3f(out[0], out[1], out[2]));
    }

    // Collinear points give no direction, and the result is expected not to be finite.
    float a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, d[3] = {2, 2, 2}, out[3];
    qvMath::calculateNormal(a, b, d, out);
    EXPECT_FALSE(std::isfinite(out[0]));
}

TEST(qvMathTest, MiddleAndInterpolate)
{
    const qvVec3f a(1, -2, 4), b(3, 6, -4);
    qvVec3f out;
    const float ts[] = {0.0f, 0.5f, 1.0f, 2.0f, -1.0f};
    for (float t : ts)
    {
        // Values of t outside 0..1 extrapolate. At t = 2 the result is 2b - a = (5, 14, -12).
        qvMath::interpolate(a, b, out, t);
        EXPECT_EQ(a + (b - a) * t, out) << t;
    }
    qvMath::interpolate(a, b, out, 2.0f);
    EXPECT_EQ(b * 2.0f - a, out);
    qvMath::interpolate(a, b, out, 0.5f);
    EXPECT_EQ(qvVec3f(2, 2, 0), qvMath::middle(a, b));
    EXPECT_EQ(out, qvMath::middle(a, b));
}
}
