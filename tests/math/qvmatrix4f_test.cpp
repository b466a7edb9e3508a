/*
 * Tests the 4x4 matrix: storage, setters that write only part of the matrix, axis-angle rotation
 * checked against OpenGL's own, products and point and vector transforms, element-wise arithmetic,
 * column normalisation, placement from rotation and translation, and inversion. filled() gives
 * every element a distinct value, so a test can see which elements an operation overwrote and
 * which it kept. Storage runs by columns, matching the OpenGL modelview matrix, so the translation
 * lives in elements 12 to 14.
 */
#include "math/qvmatrix4f.h"

#include "math/qvquaternion.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
void expectNear(const qvMatrix4f& expected, const qvMatrix4f& actual, float tolerance)
{
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

void expectNear(const qvVec3f& expected, const qvVec3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// Starting from identity matters because translate writes only elements 12 to 14 and keeps the
// rest.
qvMatrix4f translation(const qvVec3f& v)
{
    qvMatrix4f m = qvIdentityMatrix4f;
    m.translate(v);
    return m;
}

// A default-constructed matrix is enough here: the rotation test shows rotate overwriting even a
// filled matrix, zeroing the translation and the last row and setting element 15 to 1.
qvMatrix4f rotation(float angle, const qvVec3f& axis)
{
    qvMatrix4f m;
    m.rotate(angle, axis);
    return m;
}

// A matrix whose every element is set, to see which ones an operation keeps.
qvMatrix4f filled()
{
    float raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = 100.0f + i;
    return qvMatrix4f(raw);
}

TEST(qvMatrix4fTest, IdentityAndStorage)
{
    const float raw[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(raw, qvIdentityMatrix4f.getMatrix(), sizeof raw));
    qvMatrix4f m = filled();
    m.makeIdentity();
    EXPECT_EQ(qvIdentityMatrix4f, m);
    m.zero();
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, m[i]);
    m[13] = 5.0f;
    EXPECT_EQ(5.0f, m.getMatrix()[13]);
}

TEST(qvMatrix4fTest, SettersTouchOnlyTheirElements)
{
    struct Case
    {
        const char* name;
        void (*apply)(qvMatrix4f&);
        int changed[4];  // storage indices written, -1 ends the list
        float values[4];
    };
    // Unlike rotate, which rebuilds the whole matrix, the single-axis rotations write only the
    // four elements of their plane. For rotateZ at 90 degrees, storage 1 holds sin = 1 and storage
    // 4 holds -sin = -1.
    const Case cases[] = {
        {"translateX", [](qvMatrix4f& m) { m.translateX(7.0f); }, {12, -1}, {7}},
        {"translateY", [](qvMatrix4f& m) { m.translateY(8.0f); }, {13, -1}, {8}},
        {"translateZ", [](qvMatrix4f& m) { m.translateZ(9.0f); }, {14, -1}, {9}},
        {"translate", [](qvMatrix4f& m) { m.translate(qvVec3f(1, 2, 3)); }, {12, 13, 14, -1}, {1, 2, 3}},
        {"scale", [](qvMatrix4f& m) { m.scale(qvVec3f(2, 3, 4)); }, {0, 5, 10, -1}, {2, 3, 4}},
        {"uniformScale", [](qvMatrix4f& m) { m.uniformScale(6.0f); }, {0, 5, 10, -1}, {6, 6, 6}},
        {"rotateX", [](qvMatrix4f& m) { m.rotateX(90.0f); }, {5, 6, 9, 10}, {0, 1, -1, 0}},
        {"rotateY", [](qvMatrix4f& m) { m.rotateY(90.0f); }, {0, 2, 8, 10}, {0, -1, 1, 0}},
        {"rotateZ", [](qvMatrix4f& m) { m.rotateZ(90.0f); }, {0, 1, 4, 5}, {0, 1, -1, 0}},
    };
    for (const Case& c : cases)
    {
        const qvMatrix4f before = filled();
        qvMatrix4f m = before;
        c.apply(m);
        bool written[16] = {};
        // Reads up to four entries and stops at the first -1.
        for (int k = 0; k < 4 && c.changed[k] >= 0; ++k)
        {
            written[c.changed[k]] = true;
            EXPECT_NEAR(c.values[k], m[c.changed[k]], 1e-6f) << c.name << " element " << c.changed[k];
        }
        for (unsigned i = 0; i < 16; ++i)
        {
            if (!written[i])
            {
                EXPECT_EQ(before[i], m[i]) << c.name << " element " << i;
            }
        }
    }
}

TEST(qvMatrix4fTest, AxisAngleRotation)
{
    struct Case
    {
        float angle;
        qvVec3f axis;
        qvVec3f point;
        qvVec3f expected;
    };
    // The axis need not be unit length, since (0, 0, 5) turns like (0, 0, 1). 120 degrees about
    // (1, 1, 1) cycles the axes, taking x to y.
    const Case cases[] = {
        {90, qvVec3f(0, 0, 1), qvVec3f(1, 0, 0), qvVec3f(0, 1, 0)},
        {90, qvVec3f(0, 0, 5), qvVec3f(1, 0, 0), qvVec3f(0, 1, 0)},
        {90, qvVec3f(1, 0, 0), qvVec3f(0, 1, 0), qvVec3f(0, 0, 1)},
        {90, qvVec3f(0, 1, 0), qvVec3f(0, 0, 1), qvVec3f(1, 0, 0)},
        {-90, qvVec3f(0, 0, 1), qvVec3f(1, 0, 0), qvVec3f(0, -1, 0)},
        {120, qvVec3f(1, 1, 1), qvVec3f(1, 0, 0), qvVec3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        qvMatrix4f m = filled();
        m.rotate(c.angle, c.axis);
        qvVec3f p = c.point;
        m.transformPoint(p);
        expectNear(c.expected, p);
        for (int i : {3, 7, 11, 12, 13, 14})
            EXPECT_EQ(0.0f, m[i]);
        EXPECT_EQ(1.0f, m[15]);
    }
    EXPECT_EQ(rotation(90, qvVec3f(0, 0, 1)), rotation(90, qvVec3f(0, 0, 5)));

    const qvMatrix4f single[] = {rotation(90, qvVec3f(1, 0, 0)), rotation(90, qvVec3f(0, 1, 0)),
                                 rotation(90, qvVec3f(0, 0, 1))};
    // Pointers to members pick each single-axis rotation. Applied to identity, each must equal the
    // full rotate about that axis.
    void (qvMatrix4f::*axes[])(const float&) = {&qvMatrix4f::rotateX, &qvMatrix4f::rotateY,
                                                &qvMatrix4f::rotateZ};
    for (int a = 0; a < 3; ++a)
    {
        qvMatrix4f m = qvIdentityMatrix4f;
        (m.*axes[a])(90.0f);
        EXPECT_EQ(single[a], m) << "axis " << a;
    }
}

TEST(qvMatrix4fTest, RotationMatchesOpenGL)
{
    // Pushing and popping the modelview stack leaves the GL matrix as it was, and glGetError then
    // confirms that none of the calls failed.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glRotatef(37.0f, 1.0f, -2.0f, 0.5f);
    qvMatrix4f gl;
    gl.useModelViewMatrix();
    glPopMatrix();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // glTranslatef followed by glRotatef multiplies on the right, so the same order of product
    // must give the same matrix.
    const qvMatrix4f ours = translation(qvVec3f(1, 2, 3)) * rotation(37.0f, qvVec3f(1, -2, 0.5f));
    expectNear(gl, ours, 1e-6f);
}

TEST(qvMatrix4fTest, PointsAndVectors)
{
    qvMatrix4f m = rotation(90, qvVec3f(0, 0, 1));
    // translate only writes the translation, without turning the offset. The point (1, 0, 0) turns
    // to (0, 1, 0) and then moves to (10, 21, 30), while the vector ignores translation.
    m.translate(qvVec3f(10, 20, 30));
    qvVec3f p(1, 0, 0), v(1, 0, 0);
    m.transformPoint(p);
    m.transformVector(v);
    expectNear(qvVec3f(10, 21, 30), p);
    expectNear(qvVec3f(0, 1, 0), v);

    // T x R rotates first, then translates.
    const qvMatrix4f tr = translation(qvVec3f(5, 0, 0)) * rotation(90, qvVec3f(0, 0, 1));
    qvVec3f q(1, 0, 0);
    tr.transformPoint(q);
    expectNear(qvVec3f(5, 1, 0), q);
    // R x T translates first: (1, 0, 0) moves to (6, 0, 0) and then turns to (0, 6, 0).
    const qvMatrix4f rt = rotation(90, qvVec3f(0, 0, 1)) * translation(qvVec3f(5, 0, 0));
    q = qvVec3f(1, 0, 0);
    rt.transformPoint(q);
    expectNear(qvVec3f(0, 6, 0), q);
}

TEST(qvMatrix4fTest, ElementWiseArithmeticAndEquality)
{
    const qvMatrix4f a = filled();
    const qvMatrix4f twice = a * 2.0f;
    const qvMatrix4f sum = a + a;
    const qvMatrix4f none = a - a;
    for (unsigned i = 0; i < 16; ++i)
    {
        EXPECT_EQ(2.0f * a[i], twice[i]);
        EXPECT_EQ(2.0f * a[i], sum[i]);
        EXPECT_EQ(0.0f, none[i]);
    }
    qvMatrix4f b = qvIdentityMatrix4f;
    b[9] = 1e-7f;
    // Equality tolerates 1e-7 per element but not 2e-7.
    EXPECT_TRUE(b == qvIdentityMatrix4f);
    b[9] = 2e-7f;
    EXPECT_TRUE(b != qvIdentityMatrix4f);
    EXPECT_EQ(a, a * qvIdentityMatrix4f);
    EXPECT_EQ(a, qvIdentityMatrix4f * a);
}

TEST(qvMatrix4fTest, NormalizeScalesColumns)
{
    // Each column of four is divided by its length: (3, 0, 4, 0) by 5, (1, 1, 1, 1) by 2, and (0,
    // 0, 0, 5) by 5.
    const float raw[16] = {3, 0, 4, 0, 0, 2, 0, 0, 1, 1, 1, 1, 0, 0, 0, 5};
    qvMatrix4f m(raw);
    m.normalize();
    const float expected[16] = {0.6f, 0, 0.8f, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 1};
    expectNear(qvMatrix4f(expected), m, 1e-6f);
}

TEST(qvMatrix4fTest, SetMatrixFromRotationAndTranslation)
{
    float r[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    float t[3] = {10, 11, 12};
    qvMatrix4f m = filled();
    // r is copied in its own order into the first three columns, with t in elements 12 to 14.
    m.setMatrix(r, t);
    // Whatever the last row held before, a placement ends in (0, 0, 0, 1).
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(0, std::memcmp(expected, m.getMatrix(), sizeof expected));

    qvMatrix4f placed = qvIdentityMatrix4f;
    placed.setMatrix(r, t);
    const float expectedPlaced[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(0, std::memcmp(expectedPlaced, placed.getMatrix(), sizeof expectedPlaced));
}

TEST(qvMatrix4fTest, SetMatrixFromMatrix3fAndQuaternion)
{
    const float raw[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    qvMatrix4f m = filled();
    // qvMatrix3f stores by rows and this matrix stores by columns, so raw[0], raw[3] and raw[6]
    // come first. The matrix itself is unchanged, as the vector check below shows.
    m.setMatrix(qvMatrix3f(raw));
    const float expected[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(expected, m.getMatrix(), sizeof expected));

    // The same matrix acts the same way on a vector.
    const qvMatrix3f rot(qvVec3f(0, 0, 1), qvVec3f(1, 0, 0), qvVec3f(0, 1, 0));
    m.setMatrix(rot);
    qvVec3f v(1, 2, 3);
    m.transformVector(v);
    EXPECT_EQ(rot * qvVec3f(1, 2, 3), v);

    qvMatrix4f q = filled();
    // A unit quaternion for a quarter turn about z gives the same matrix as rotate by 90 degrees
    // about z.
    q.setMatrix(qvQuaternion(0, 0, 0.7071068f, 0.7071068f));
    EXPECT_EQ(rotation(90, qvVec3f(0, 0, 1)), q);
}

TEST(qvMatrix4fTest, InverseOfInvertibleMatrices)
{
    qvMatrix4f general = qvIdentityMatrix4f;
    const float raw[16] = {2, 1, 0, 0.5f, -1, 3, 1, 0, 0, 2, 4, 1, 1, 0, -2, 3};
    const qvMatrix4f cases[] = {
        qvIdentityMatrix4f,
        translation(qvVec3f(1, -2, 3)) * rotation(33, qvVec3f(1, 2, 3)),
        rotation(90, qvVec3f(0, 0, 1)),  // zero on the diagonal
        qvMatrix4f(raw),
    };
    for (const qvMatrix4f& c : cases)
    {
        qvMatrix4f inv = c;
        ASSERT_TRUE(inv.inverse());
        expectNear(qvIdentityMatrix4f, c * inv, 1e-5f);
        expectNear(qvIdentityMatrix4f, inv * c, 1e-5f);
    }
    // general is still identity, so this checks that inverting identity leaves it unchanged.
    EXPECT_TRUE(general.inverse());
    EXPECT_EQ(qvIdentityMatrix4f, general);

    // The inverse placement undoes the placement.
    qvMatrix4f place = translation(qvVec3f(4, 5, 6)) * rotation(45, qvVec3f(0, 0, 1));
    qvVec3f p(1, 2, 3);
    place.transformPoint(p);
    // Inverting in place and transforming again must bring the point back to where it started.
    ASSERT_TRUE(place.inverse());
    place.transformPoint(p);
    expectNear(qvVec3f(1, 2, 3), p);
}

TEST(qvMatrix4fTest, SingularMatrixReportsFalseAndStaysUnchanged)
{
    const float cases[][16] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // zero column
        {1, 2, 0, 0, 0, 1, 0, 0, 2, 4, 0, 0, 0, 0, 0, 1},  // columns 0 and 2 dependent
    };
    for (const float* c : cases)
    {
        qvMatrix4f m(c);
        EXPECT_FALSE(m.inverse());
        // A singular matrix reports failure and keeps all sixteen stored floats byte for byte.
        EXPECT_EQ(0, std::memcmp(c, m.getMatrix(), 16 * sizeof(float)));
    }
}
}
