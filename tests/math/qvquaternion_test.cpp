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

TEST(qvQuaternionTest, SlerpEnds)
{
    const float h = 0.7071068f;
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
    a.slerp(negated, 0.5f);
    EXPECT_EQ(p, negated);
    expectNear(p, a);
}

TEST(qvQuaternionTest, NearlyParallelBlendsLinearly)
{
    qvQuaternion a(0, 0, 0, 1);
    qvQuaternion b(0, 0, 0.3122499f, 0.95f);
    a.slerp(b, 0.5f);
    expectNear(qvQuaternion(0, 0, 0.156125f, 0.975f), a);
    EXPECT_GT(std::fabs(a.dot(a) - 1.0f), 1e-3f);
}
}
