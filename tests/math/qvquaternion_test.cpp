/*
 * Tests the quaternion: construction, tolerant equality, dot product and negation, conversion from
 * a rotation matrix, and spherical interpolation. Conversion is checked through qvMatrix3f's
 * quaternion constructor, which gives back the transpose of the input, so a quarter turn becomes
 * the opposite turn. slerp writes its result into the quaternion it is called on, and when the two
 * quaternions point apart it also negates its argument.
 */
#include "math/qvquaternion.h"

#include "math/qvmatrix3f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void expectNear(const qvQuaternion& expected, const qvQuaternion& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// A diagonal with two -1 entries is a half turn. Its trace is -1, so the w part vanishes.
qvMatrix3f diagonal(float a, float b, float c)
{
    return qvMatrix3f(qvVec3f(a, 0, 0), qvVec3f(0, b, 0), qvVec3f(0, 0, c));
}

TEST(qvQuaternionTest, ConstructionEqualityAndDot)
{
    const qvQuaternion zero;
    EXPECT_EQ(qvQuaternion(0, 0, 0, 0), zero);
    qvQuaternion q;
    q.set(1, 2, 3, 4);
    EXPECT_EQ(1.0f, q.x);
    EXPECT_EQ(4.0f, q.w);
    // Equality tolerates 1e-7 in a component but not 5e-7.
    EXPECT_EQ(qvQuaternion(1, 2, 3, 4 + 1e-7f), q);
    EXPECT_NE(qvQuaternion(1, 2, 3 + 5e-7f, 4), q);
    EXPECT_FLOAT_EQ(30.0f, q.dot(q));
    q.negate();
    EXPECT_EQ(qvQuaternion(-1, -2, -3, -4), q);
}

TEST(qvQuaternionTest, FromMatrixReadsItTransposed)
{
    const float h = 0.7071068f;
    struct Case
    {
        const char* name;
        qvMatrix3f m;
        qvQuaternion expected;
    };
    const Case cases[] = {
        {"identity", qvIdentityMatrix3f, qvQuaternion(0, 0, 0, 1)},
        {"quarter turn about z", qvMatrix3f(qvQuaternion(0, 0, h, h)), qvQuaternion(0, 0, -h, h)},
        {"quarter turn about x", qvMatrix3f(qvQuaternion(h, 0, 0, h)), qvQuaternion(-h, 0, 0, h)},
        {"half turn about x", diagonal(1, -1, -1), qvQuaternion(1, 0, 0, 0)},
        {"half turn about y", diagonal(-1, 1, -1), qvQuaternion(0, 1, 0, 0)},
        {"half turn about z", diagonal(-1, -1, 1), qvQuaternion(0, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectNear(c.expected, qvQuaternion(c.m));
        // Starting from (9, 9, 9, 9) shows that set overwrites all four components.
        qvQuaternion q(9, 9, 9, 9);
        q.set(c.m);
        expectNear(c.expected, q);
    }

    // A general rotation: the matrix of the result is the transpose.
    const float raw[9] = {0.36f, 0.48f, -0.8f, -0.8f, 0.6f, 0.0f, 0.48f, 0.64f, 0.6f};
    const qvMatrix3f rot(raw);
    const qvMatrix3f back(qvQuaternion{rot});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rot.get(c, r), back.get(r, c), 1e-5f);
}

// Model tags hold frames within 1e-7 of a half turn. The quaternion must
// still be the rotation the matrix holds (read transposed), of unit length:
// the trace's square root is then rounding noise, and quotients of it are too.
TEST(qvQuaternionTest, TurnsNextToAHalfTurnKeepTheirAxis)
{
    struct Case
    {
        const char* name;
        qvVec3f axis;
        double away; // radians short of a half turn
    };
    const Case cases[] = {
        {"about x, 3e-4 short", qvVec3f(1, 0, 0), 3e-4},
        {"about y, 3e-4 short", qvVec3f(0, 1, 0), 3e-4},
        {"about z, a half turn", qvVec3f(0, 0, 1), 0},
        {"about a slanted axis, 4e-4 short", qvVec3f(0, 0.6f, 0.8f), 4e-4},
        {"about another slanted axis, 3e-4 short", qvVec3f(0.48f, -0.6f, 0.64f), 3e-4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rotation's matrix, worked out in double precision and rounded
        // once, as a modelling tool writes it.
        const double angle = 3.14159265358979 - c.away;
        const double cosine = std::cos(angle), sine = std::sin(angle);
        const double a[3] = {c.axis.x, c.axis.y, c.axis.z};
        qvMatrix3f m;
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
            {
                // k is the axis index used by neither r nor col. The off-diagonal term is the axis
                // component times sine, negative when col follows r cyclically: for r = 0 and col
                // = 1 it is -z·sine.
                const int k = 3 - r - col;
                const double cross = r == col ? 0 : ((col - r + 3) % 3 == 1 ? -1 : 1) * a[k] * sine;
                m[unsigned(r * 3 + col)] = float((r == col ? cosine : 0) + (1 - cosine) * a[r] * a[col] + cross);
            }
        const qvQuaternion q(m);
        // q.dot(q) is the squared length, so this requires a unit quaternion.
        EXPECT_NEAR(1.0f, q.dot(q), 1e-5f);
        const qvMatrix3f back(q);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(m.get(col, r), back.get(r, col), 1e-5f);
    }
}

TEST(qvQuaternionTest, SlerpEnds)
{
    const float h = 0.7071068f;
    // q is a quarter turn about z, so halfway is an eighth turn: (0, 0, sin 22.5°, cos 22.5°).
    const qvQuaternion p(0, 0, 0, 1), q(0, 0, h, h);

    qvQuaternion a = p, b = q;
    a.slerp(b, 0.0f);
    expectNear(p, a);
    a = p;
    a.slerp(b, 1.0f);
    expectNear(q, a);
    a = p;
    a.slerp(b, 0.5f);
    expectNear(qvQuaternion(0, 0, 0.3826834f, 0.9238795f), a);
    EXPECT_EQ(q, b);
}

TEST(qvQuaternionTest, SlerpTakesTheShorterWay)
{
    const qvQuaternion p(0.5f, 0.5f, 0.5f, 0.5f);
    qvQuaternion a = p;
    qvQuaternion negated = p;
    negated.negate();
    // p and its negation are the same rotation. slerp flips the argument back to p, so the blend
    // stays at p.
    a.slerp(negated, 0.5f);
    EXPECT_EQ(p, negated);
    expectNear(p, a);
}

TEST(qvQuaternionTest, NearlyParallelBlendsLinearly)
{
    qvQuaternion a(0, 0, 0, 1);
    // The dot of a and b is 0.95, and the blend is expected to be linear. Halfway is the plain
    // component average (0, 0, 0.156125, 0.975), not renormalised, so its squared length is about
    // 0.975.
    qvQuaternion b(0, 0, 0.3122499f, 0.95f);
    a.slerp(b, 0.5f);
    expectNear(qvQuaternion(0, 0, 0.156125f, 0.975f), a);
    EXPECT_GT(std::fabs(a.dot(a) - 1.0f), 1e-3f);
}
}
