#ifndef QVMATRIX4F_H
#define QVMATRIX4F_H

#include "math/qvmatrix3f.h"
#include "math/qvvec3f.h"

#include <type_traits>

class qvQuaternion;

// 4x4 float matrix in OpenGL order: column-major (row r, column c at index
// c * 4 + r), translation at 12 to 14, acting on column vectors. Every
// transform of the scene is one; its floats go to OpenGL unchanged. A product
// A * B applied to a point applies B first. Angles are in degrees. A plain
// value; the default constructor leaves the elements unset.
class qvMatrix4f
{
public:
    qvMatrix4f() = default;
    constexpr qvMatrix4f(const float* p) : m_fMatrix{}
    {
        for (int i = 0; i < 16; ++i)
            m_fMatrix[i] = p[i];
    }
    qvMatrix4f(const qvMatrix4f& m) = default;
    qvMatrix4f& operator=(const qvMatrix4f& m) = default;

    // Element by storage index 0 to 15, unchecked.
    float& operator[](unsigned i) { return m_fMatrix[i]; }
    const float& operator[](unsigned i) const { return m_fMatrix[i]; }
    const float* getMatrix() const { return m_fMatrix; }

    void makeIdentity();
    void zero();
    // Inverts in place; false when the matrix is singular, which leaves it
    // unchanged.
    bool inverse();

    // Set the translation elements; nothing else changes.
    void translate(const qvVec3f& v);
    void translateX(const float& x);
    void translateY(const float& y);
    void translateZ(const float& z);

    // Overwrites the whole matrix with the rotation by angle about axis.
    void rotate(const float& angle, const qvVec3f& axis);
    // Set only the four elements of the rotation about one axis.
    void rotateX(const float& a);
    void rotateY(const float& a);
    void rotateZ(const float& a);
    // Set only the diagonal elements 0, 5 and 10.
    void scale(const qvVec3f& v);
    void uniformScale(const float& s);

    // v = M * (v, 1), without division by the fourth component.
    void transformPoint(qvVec3f& v) const;
    // v = M * (v, 0).
    void transformVector(qvVec3f& v) const;

    // r is three columns of three floats, t the translation; the last row
    // (elements 3, 7, 11, 15) stays as it was.
    void setMatrix(float* r, float* t);
    // The rotation part becomes m; no translation, last row (0, 0, 0, 1).
    void setMatrix(const qvMatrix3f& m);
    void setMatrix(const qvQuaternion& q);

    qvMatrix4f operator+(const qvMatrix4f& b) const;
    qvMatrix4f operator-(const qvMatrix4f& b) const;
    qvMatrix4f operator*(float s) const;
    qvMatrix4f operator*(const qvMatrix4f& b) const;

    bool operator==(const qvMatrix4f& m) const;
    bool operator!=(const qvMatrix4f& m) const;

    // Reads the current OpenGL modelview matrix.
    void useModelViewMatrix();
    // Scales each column (as a 4-vector) to length 1.
    void normalize();

private:
    float m_fMatrix[16];
};

// Files hold these as sixteen packed floats; OpenGL reads them the same way.
static_assert(sizeof(qvMatrix4f) == 64, "qvMatrix4f must be sixteen packed floats");
static_assert(std::is_standard_layout<qvMatrix4f>::value, "qvMatrix4f must have standard layout");
static_assert(!std::is_polymorphic<qvMatrix4f>::value, "qvMatrix4f must have no vtable");
static_assert(std::is_trivially_copyable<qvMatrix4f>::value, "qvMatrix4f must be trivially copyable");

namespace qvMatrixDetail
{
inline constexpr float kIdentity4f[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The matrix that changes nothing.
inline constexpr qvMatrix4f qvIdentityMatrix4f(qvMatrixDetail::kIdentity4f);

#endif
