/*
 * A 4x4 float matrix in the column-major order OpenGL uses, with the translation in elements 12 to
 * 14, as transformPoint reads it. Most setters write only some elements: translate, scale and the
 * rotateX/Y/Z family each overwrite a few and leave the rest. Start from makeIdentity, and expect
 * later setters to replace elements rather than compose with them. rotate and setMatrix write the
 * whole rotation part. Products, inversion and point transforms work on the same layout.
 */
#include "math/qvmatrix4f.h"

#include "math/qvmath.h"
#include "math/qvquaternion.h"
#include "qvmatrixinversion.h"

#include <GL/gl.h>

#include <cmath>

namespace
{
const float kEpsilon = 1.1920929e-7f;

// Writes only the four elements of a rotation about one axis: the cosine at
// cos1 and cos2, the sine at sinPos and its negative at sinNeg.
void setAxisRotation(float* m, float degrees, int cos1, int sinPos, int sinNeg, int cos2)
{
    const float rad = qvMath::deg2Rad(degrees);
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    m[cos1] = c;
    m[sinPos] = s;
    m[sinNeg] = -s;
    m[cos2] = c;
}
}

void qvMatrix4f::makeIdentity()
{
    *this = qvIdentityMatrix4f;
}

void qvMatrix4f::zero()
{
    for (float& f : m_fMatrix)
        f = 0.0f;
}

// The same template as the 3x3 with N = 4; on a singular matrix it returns false and leaves the
// elements unchanged.
bool qvMatrix4f::inverse()
{
    return qvInvertMatrix<4>(m_fMatrix);
}

// Writes only the translation column; the upper 3x3 and the last row stay as they were.
void qvMatrix4f::translate(const qvVec3f& v)
{
    m_fMatrix[12] = v.x;
    m_fMatrix[13] = v.y;
    m_fMatrix[14] = v.z;
}

void qvMatrix4f::translateX(const float& x)
{
    m_fMatrix[12] = x;
}

void qvMatrix4f::translateY(const float& y)
{
    m_fMatrix[13] = y;
}

void qvMatrix4f::translateZ(const float& z)
{
    m_fMatrix[14] = z;
}

// Angle in degrees; all sixteen elements are overwritten, so any translation or scale set before
// is lost.
void qvMatrix4f::rotate(const float& angle, const qvVec3f& axis)
{
    qvVec3f a(axis);
    a.normalize();
    const float x = a.x, y = a.y, z = a.z;
    const float rad = qvMath::deg2Rad(angle);
    const float s = std::sin(rad);
    const float c = std::cos(rad);
    const float t = 1.0f - c;
    float* m = m_fMatrix;
    // For axis (0, 0, 1) and 90 degrees: m[0] is about 0, m[1] = 1 and m[4] = -1, so
    // transformPoint turns (1, 0, 0) onto (0, 1, 0).
    m[0] = x * x * t + c;
    m[1] = x * y * t + z * s;
    m[2] = x * z * t - y * s;
    m[3] = 0.0f;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[7] = 0.0f;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void qvMatrix4f::rotateX(const float& a)
{
    // Only elements 5, 6, 9 and 10 change, so call it on an identity matrix or part of an earlier
    // rotation remains; 90 degrees maps y onto z.
    setAxisRotation(m_fMatrix, a, 5, 6, 9, 10);
}

void qvMatrix4f::rotateY(const float& a)
{
    setAxisRotation(m_fMatrix, a, 0, 8, 2, 10);
}

void qvMatrix4f::rotateZ(const float& a)
{
    setAxisRotation(m_fMatrix, a, 0, 1, 4, 5);
}

// Writes only the diagonal, which the rotations also write, so scaling after a rotation replaces
// part of it instead of composing.
void qvMatrix4f::scale(const qvVec3f& v)
{
    m_fMatrix[0] = v.x;
    m_fMatrix[5] = v.y;
    m_fMatrix[10] = v.z;
}

void qvMatrix4f::uniformScale(const float& s)
{
    m_fMatrix[0] = s;
    m_fMatrix[5] = s;
    m_fMatrix[10] = s;
}

// v is taken as a point with w = 1, so the translation applies; the last row is ignored, so there
// is no perspective divide.
void qvMatrix4f::transformPoint(qvVec3f& v) const
{
    const float* m = m_fMatrix;
    const float x = v.x, y = v.y, z = v.z;
    v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void qvMatrix4f::transformVector(qvVec3f& v) const
{
    const float* m = m_fMatrix;
    const float x = v.x, y = v.y, z = v.z;
    v.x = m[0] * x + m[4] * y + m[8] * z;
    v.y = m[1] * x + m[5] * y + m[9] * z;
    v.z = m[2] * x + m[6] * y + m[10] * z;
}

// r is read column by column, r[c * 3 + i] being row i of column c, and t becomes the translation.
void qvMatrix4f::setMatrix(float* r, float* t)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int i = 0; i < 3; ++i)
            m_fMatrix[c * 4 + i] = r[c * 3 + i];
        m_fMatrix[12 + c] = t[c];
    }
    // A placement needs the homogeneous last row; leaving the old one (from
    // an unset or projective matrix) would skew every transformed point.
    m_fMatrix[3] = 0.0f;
    m_fMatrix[7] = 0.0f;
    m_fMatrix[11] = 0.0f;
    m_fMatrix[15] = 1.0f;
}

// m[r * 3 + c] is row r, column c of the row-major 3x3; it goes to column c, row r, which converts
// the storage order, and the translation is cleared.
void qvMatrix4f::setMatrix(const qvMatrix3f& m)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m_fMatrix[c * 4 + r] = m[r * 3 + c];
    }
    m_fMatrix[3] = 0.0f;
    m_fMatrix[7] = 0.0f;
    m_fMatrix[11] = 0.0f;
    m_fMatrix[12] = 0.0f;
    m_fMatrix[13] = 0.0f;
    m_fMatrix[14] = 0.0f;
    m_fMatrix[15] = 1.0f;
}

void qvMatrix4f::setMatrix(const qvQuaternion& q)
{
    setMatrix(qvMatrix3f(q));
}

qvMatrix4f qvMatrix4f::operator+(const qvMatrix4f& b) const
{
    qvMatrix4f result;
    for (int i = 0; i < 16; ++i)
        result.m_fMatrix[i] = m_fMatrix[i] + b.m_fMatrix[i];
    return result;
}

qvMatrix4f qvMatrix4f::operator-(const qvMatrix4f& b) const
{
    qvMatrix4f result;
    for (int i = 0; i < 16; ++i)
        result.m_fMatrix[i] = m_fMatrix[i] - b.m_fMatrix[i];
    return result;
}

qvMatrix4f qvMatrix4f::operator*(float s) const
{
    qvMatrix4f result;
    for (int i = 0; i < 16; ++i)
        result.m_fMatrix[i] = m_fMatrix[i] * s;
    return result;
}

// (A * B) applied to a point applies B first: with A a translation by (1, 0, 0) and B a scale by
// 2, the point (1, 1, 1) goes to (3, 2, 2).
qvMatrix4f qvMatrix4f::operator*(const qvMatrix4f& b) const
{
    // Column by column, so that the four rows of a column are summed side by
    // side (the compiler keeps them in one vector register); every element is
    // still summed from 0 in the order k = 0 to 3. Groups multiply once per
    // frame each.
    qvMatrix4f result;
    for (int c = 0; c < 4; ++c)
    {
        float column[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k)
        {
            const float f = b.m_fMatrix[c * 4 + k];
            for (int r = 0; r < 4; ++r)
                column[r] += m_fMatrix[k * 4 + r] * f;
        }
        for (int r = 0; r < 4; ++r)
            result.m_fMatrix[c * 4 + r] = column[r];
    }
    return result;
}

bool qvMatrix4f::operator==(const qvMatrix4f& m) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(m_fMatrix[i] - m.m_fMatrix[i]) <= kEpsilon))
            return false;
    }
    return true;
}

bool qvMatrix4f::operator!=(const qvMatrix4f& m) const
{
    return !(*this == m);
}

// Needs a current OpenGL context; glGetFloatv fills all sixteen floats in column-major order,
// which matches this layout.
void qvMatrix4f::useModelViewMatrix()
{
    glGetFloatv(GL_MODELVIEW_MATRIX, m_fMatrix);
}

// Each column, w included, is scaled to unit length: a translation column (3, 4, 0, 1) is divided
// by sqrt(26).
void qvMatrix4f::normalize()
{
    for (int c = 0; c < 4; ++c)
    {
        float* col = m_fMatrix + c * 4;
        const float len =
            std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2] + col[3] * col[3]);
        for (int r = 0; r < 4; ++r)
            col[r] /= len;
    }
}
