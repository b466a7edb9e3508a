/*
 * Tests the 3x3 matrix: raw storage and element access, building from column vectors, tolerant
 * equality, products with matrices and vectors, row normalisation, inversion and its failure case,
 * and conversion from a quaternion. The local expectNear compares all nine stored floats within a
 * tolerance wherever results carry rounding.
 */
#include "math/qvmatrix3f.h"

#include "math/qvquaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Equals the float machine epsilon. get and getDiag are expected to answer it for an index of 3.
const float kEpsilon = 1.1920929e-7f;

void expectNear(const qvMatrix3f& expected, const qvMatrix3f& actual, float tolerance)
{
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

TEST(qvMatrix3fTest, ConstructionAndAccess)
{
    const float raw[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const qvMatrix3f m(raw);
    // get(1, 2) reads raw[5], so get takes row then column over storage kept by rows.
    EXPECT_EQ(0, std::memcmp(raw, m.getMatrix(), sizeof raw));
    EXPECT_EQ(6.0f, m.get(1, 2));
    EXPECT_EQ(8.0f, m.get(2, 1));
    EXPECT_EQ(5.0f, m.getDiag(1));
    EXPECT_EQ(9.0f, m.getDiag(2));
    EXPECT_EQ(kEpsilon, m.get(3, 0));
    EXPECT_EQ(kEpsilon, m.get(0, 3));
    EXPECT_EQ(kEpsilon, m.getDiag(3));

    qvMatrix3f z(raw);
    z.zero();
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(0.0f, z[i]);
    z.makeIdentity();
    EXPECT_EQ(qvIdentityMatrix3f, z);
    EXPECT_EQ(1.0f, qvIdentityMatrix3f.getDiag(0));
    EXPECT_EQ(0.0f, qvIdentityMatrix3f.get(0, 1));
}

TEST(qvMatrix3fTest, VectorsBecomeColumns)
{
    // Each vector becomes a column. m times (1, 2, 3) is 1*(0,0,1) + 2*(1,0,0) + 3*(0,1,0) = (2,
    // 3, 1).
    const qvMatrix3f m(qvVec3f(0, 0, 1), qvVec3f(1, 0, 0), qvVec3f(0, 1, 0));
    EXPECT_EQ(qvVec3f(2, 3, 1), m * qvVec3f(1, 2, 3));

    qvMatrix3f s;
    s.set(qvVec3f(1, 2, 3), qvVec3f(4, 5, 6), qvVec3f(7, 8, 9));
    // set also writes its vectors as columns, so storage by rows lists their x components first.
    const float expected[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    EXPECT_EQ(qvMatrix3f(expected), s);
}

TEST(qvMatrix3fTest, EqualityPerElement)
{
    const float a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float b[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    b[7] = 1e-7f;
    EXPECT_EQ(qvMatrix3f(a), qvMatrix3f(b));
    b[7] = 2e-7f;
    EXPECT_NE(qvMatrix3f(a), qvMatrix3f(b));
}

TEST(qvMatrix3fTest, Products)
{
    const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const float b[9] = {0, 1, 0, -1, 0, 0, 0, 0, 2};
    // The first entry takes row 0 of a, (1, 2, 3), against column 0 of b, (0, -1, 0), giving -2.
    const float ab[9] = {-2, 1, 6, -5, 4, 12, -8, 7, 20};
    EXPECT_EQ(qvMatrix3f(ab), qvMatrix3f(a) * qvMatrix3f(b));
    EXPECT_EQ(qvMatrix3f(a), qvMatrix3f(a) * qvIdentityMatrix3f);
    EXPECT_EQ(qvVec3f(14, 32, 53), qvMatrix3f(a) * qvVec3f(1, 2, 3));
}

TEST(qvMatrix3fTest, NormalizeScalesRows)
{
    // Each row is divided by its length: (3, 4, 0) by 5 and (1, 2, 2) by 3.
    const float raw[9] = {3, 4, 0, 0, 0, 2, 1, 2, 2};
    qvMatrix3f m(raw);
    m.normalize();
    const float expected[9] = {0.6f, 0.8f, 0, 0, 0, 1, 1.0f / 3, 2.0f / 3, 2.0f / 3};
    expectNear(qvMatrix3f(expected), m, 1e-6f);
}

TEST(qvMatrix3fTest, InverseOfInvertibleMatrices)
{
    const float cases[][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {2, 0, 0, 0, 4, 0, 0, 0, 0.5f},
        // Zero on the diagonal: needs a row swap.
        {0, 1, 0, 0, 0, 1, 1, 0, 0},
        {0, 2, 1, 3, 0, 0, 1, 1, 0},
        {4, 7, 2, 3, 6, 1, 2, 5, 3},
    };
    for (const float* c : cases)
    {
        const qvMatrix3f original(c);
        qvMatrix3f inv(c);
        // inverse works in place and reports success. The product in both orders must come back to
        // the identity.
        ASSERT_TRUE(inv.inverse());
        expectNear(qvIdentityMatrix3f, original * inv, 1e-5f);
        expectNear(qvIdentityMatrix3f, inv * original, 1e-5f);
    }
    qvMatrix3f id = qvIdentityMatrix3f;
    EXPECT_TRUE(id.inverse());
    EXPECT_EQ(qvIdentityMatrix3f, id);
}

TEST(qvMatrix3fTest, SingularMatrixReportsFalseAndStaysUnchanged)
{
    const float cases[][9] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 2, 3, 0, 4, 5, 0, 6},  // zero column
        {1, 2, 3, 2, 4, 6, 0, 1, 1},  // dependent rows, found after a step
    };
    for (const float* c : cases)
    {
        qvMatrix3f m(c);
        EXPECT_FALSE(m.inverse());
        // A failed inversion leaves all nine stored floats as they were, checked byte for byte.
        EXPECT_EQ(0, std::memcmp(c, m.getMatrix(), 9 * sizeof(float)));
    }
}

TEST(qvMatrix3fTest, RotationFromQuaternion)
{
    const qvQuaternion quarterZ(0, 0, 0.7071068f, 0.7071068f);
    const qvMatrix3f m(quarterZ);
    // A quarter turn about z sends x to y, so the first column is (0, 1, 0).
    expectNear(qvMatrix3f(qvVec3f(0, 1, 0), qvVec3f(-1, 0, 0), qvVec3f(0, 0, 1)), m, 1e-6f);
    const qvVec3f turned = m * qvVec3f(1, 0, 0);
    EXPECT_NEAR(0.0f, turned.x, 1e-6f);
    EXPECT_NEAR(1.0f, turned.y, 1e-6f);

    qvMatrix3f s;
    s.set(qvQuaternion(0, 0, 0, 1));
    EXPECT_EQ(qvIdentityMatrix3f, s);
    // Not normalised first.
    s.set(qvQuaternion(0, 0, 2, 0));
    EXPECT_NE(qvIdentityMatrix3f, s);
    // With x = y = 0 and z = 2, the first entry is 1 - 2(y² + z²) = 1 - 8 = -7.
    EXPECT_EQ(-7.0f, s[0]);
}
}
