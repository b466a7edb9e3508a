#ifndef QVQUATERNION_H
#define QVQUATERNION_H

#include <type_traits>

class qvMatrix3f;

// Rotation quaternion (x, y, z, w), vector part first: model tags blend their
// frames with it. A plain value. Conversions to matrices are on the matrix
// classes.
class qvQuaternion
{
public:
    constexpr qvQuaternion() : x(0), y(0), z(0), w(0) {}
    constexpr qvQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    qvQuaternion(const qvQuaternion& q) = default;
    qvQuaternion& operator=(const qvQuaternion& q) = default;
    qvQuaternion(const qvMatrix3f& m);

    void set(float x_, float y_, float z_, float w_);
    // From a rotation matrix read transposed: the result is the rotation whose
    // columns are m's rows, as model tags store their frames row by row.
    void set(const qvMatrix3f& m);

    bool operator==(const qvQuaternion& q) const;
    bool operator!=(const qvQuaternion& q) const;

    // Negates all four components (the same rotation).
    void negate();
    float dot(const qvQuaternion& q) const;
    // Replaces this by the spherical blend of this and q at t; q is negated in
    // place when that takes the shorter way. Not renormalised, t not clamped.
    void slerp(qvQuaternion& q, float t);

    float x;
    float y;
    float z;
    float w;
};

static_assert(sizeof(qvQuaternion) == 16, "qvQuaternion must be four packed floats");
static_assert(std::is_standard_layout<qvQuaternion>::value, "qvQuaternion must have standard layout");
static_assert(!std::is_polymorphic<qvQuaternion>::value, "qvQuaternion must have no vtable");

#endif
