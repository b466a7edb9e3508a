#ifndef QVMATRIX3F_H
#define QVMATRIX3F_H

#include "math/qvvec3f.h"

#include <type_traits>

class qvQuaternion;

// 3x3 float matrix in row-major order (row r, column c at index r * 3 + c),
// acting on column vectors: rotations, conversions to and from quaternions
// and the axis frames of model tags. A plain value; the default constructor
// leaves the elements unset.
class qvMatrix3f
{
public:
    qvMatrix3f() = default;
    constexpr qvMatrix3f(const float* p) : m_fMatrix{}
    {
        for (int i = 0; i < 9; ++i)
            m_fMatrix[i] = p[i];
    }
    qvMatrix3f(const qvMatrix3f& m) = default;
    qvMatrix3f& operator=(const qvMatrix3f& m) = default;
    // The three vectors become the three columns.
    qvMatrix3f(const qvVec3f& a, const qvVec3f& b, const qvVec3f& c);
    // Rotation matrix of q (q is not normalised first).
    qvMatrix3f(const qvQuaternion& q);

    void set(const qvVec3f& a, const qvVec3f& b, const qvVec3f& c);
    void set(const qvQuaternion& q);

    // Element by storage index 0 to 8, unchecked.
    float& operator[](unsigned i) { return m_fMatrix[i]; }
    const float& operator[](unsigned i) const { return m_fMatrix[i]; }
    const float* getMatrix() const { return m_fMatrix; }
    // Element at (row, col); the float epsilon for a row or column of 3 or more.
    float get(int row, int col) const;
    // Diagonal element i; the float epsilon for i of 3 or more.
    float getDiag(int i) const;

    void makeIdentity();
    void zero();
    // Inverts in place; false when the matrix is singular, which leaves it
    // unchanged.
    bool inverse();

    bool operator==(const qvMatrix3f& m) const;
    bool operator!=(const qvMatrix3f& m) const;

    // Scales each row to length 1 (no zero test).
    void normalize();

    qvVec3f operator*(const qvVec3f& v) const;
    qvMatrix3f operator*(const qvMatrix3f& b) const;

private:
    float m_fMatrix[9];
};

static_assert(sizeof(qvMatrix3f) == 36, "qvMatrix3f must be nine packed floats");
static_assert(std::is_standard_layout<qvMatrix3f>::value, "qvMatrix3f must have standard layout");
static_assert(!std::is_polymorphic<qvMatrix3f>::value, "qvMatrix3f must have no vtable");
static_assert(std::is_trivially_copyable<qvMatrix3f>::value, "qvMatrix3f must be trivially copyable");

namespace qvMatrixDetail
{
inline constexpr float kIdentity3f[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

// The matrix that changes nothing.
inline constexpr qvMatrix3f qvIdentityMatrix3f(qvMatrixDetail::kIdentity3f);

#endif
