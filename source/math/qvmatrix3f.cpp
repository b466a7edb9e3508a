/*
 * A 3x3 float matrix stored row-major in nine floats, so element (row, col) sits at row * 3 + col.
 * It is built from three column vectors or from a quaternion, compared element by element with an
 * absolute tolerance, and inverted in place by the shared Gauss-Jordan template. It is also
 * multiplied with vectors and other matrices.
 */
#include "math/qvmatrix3f.h"

#include "math/qvquaternion.h"
#include "qvmatrixinversion.h"

#include <cmath>

namespace
{
const float kEpsilon = 1.1920929e-7f;
}

qvMatrix3f::qvMatrix3f(const qvVec3f& a, const qvVec3f& b, const qvVec3f& c)
{
    set(a, b, c);
}

qvMatrix3f::qvMatrix3f(const qvQuaternion& q)
{
    set(q);
}

// a, b and c become the columns: row 0 holds their x components, so get(0, 1) is b.x.
void qvMatrix3f::set(const qvVec3f& a, const qvVec3f& b, const qvVec3f& c)
{
    m_fMatrix[0] = a.x;
    m_fMatrix[1] = b.x;
    m_fMatrix[2] = c.x;
    m_fMatrix[3] = a.y;
    m_fMatrix[4] = b.y;
    m_fMatrix[5] = c.y;
    m_fMatrix[6] = a.z;
    m_fMatrix[7] = b.z;
    m_fMatrix[8] = c.z;
}

// q is used as given, with no normalisation; the identity quaternion (0, 0, 0, 1) gives the
// identity matrix.
void qvMatrix3f::set(const qvQuaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m_fMatrix[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m_fMatrix[1] = 2.0f * x * y - 2.0f * z * w;
    m_fMatrix[2] = 2.0f * x * z + 2.0f * y * w;
    m_fMatrix[3] = 2.0f * x * y + 2.0f * z * w;
    m_fMatrix[4] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m_fMatrix[5] = 2.0f * y * z - 2.0f * x * w;
    m_fMatrix[6] = 2.0f * x * z - 2.0f * y * w;
    m_fMatrix[7] = 2.0f * y * z + 2.0f * x * w;
    m_fMatrix[8] = 1.0f - 2.0f * x * x - 2.0f * y * y;
}

float qvMatrix3f::get(int row, int col) const
{
    if (row >= 3 || col >= 3)
        return kEpsilon;
    return m_fMatrix[row * 3 + col];
}

float qvMatrix3f::getDiag(int i) const
{
    if (i >= 3)
        return kEpsilon;
    return m_fMatrix[i * 4];
}

void qvMatrix3f::makeIdentity()
{
    *this = qvIdentityMatrix3f;
}

void qvMatrix3f::zero()
{
    for (float& f : m_fMatrix)
        f = 0.0f;
}

// False when the template finds no usable pivot; the elements are then left as they were.
bool qvMatrix3f::inverse()
{
    return qvInvertMatrix<3>(m_fMatrix);
}

bool qvMatrix3f::operator==(const qvMatrix3f& m) const
{
    for (int i = 0; i < 9; ++i)
    {
        // Written as a negated <= so that a NaN in either element makes the matrices unequal; the
        // tolerance is absolute, not scaled by magnitude.
        if (!(std::fabs(m_fMatrix[i] - m.m_fMatrix[i]) <= kEpsilon))
            return false;
    }
    return true;
}

bool qvMatrix3f::operator!=(const qvMatrix3f& m) const
{
    return !(*this == m);
}

// Scales each row, not each column, to unit length.
void qvMatrix3f::normalize()
{
    for (int r = 0; r < 3; ++r)
    {
        float* row = m_fMatrix + r * 3;
        const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        for (int c = 0; c < 3; ++c)
            row[c] /= len;
    }
}

qvVec3f qvMatrix3f::operator*(const qvVec3f& v) const
{
    const float* m = m_fMatrix;
    return qvVec3f(m[0] * v.x + m[1] * v.y + m[2] * v.z,
                   m[3] * v.x + m[4] * v.y + m[5] * v.z,
                   m[6] * v.x + m[7] * v.y + m[8] * v.z);
}

// result(r, c) sums this(r, k) * b(k, c), so (A * B) * v equals A * (B * v).
qvMatrix3f qvMatrix3f::operator*(const qvMatrix3f& b) const
{
    qvMatrix3f result;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += m_fMatrix[r * 3 + k] * b.m_fMatrix[k * 3 + c];
            result.m_fMatrix[r * 3 + c] = sum;
        }
    }
    return result;
}
