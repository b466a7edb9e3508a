#ifndef QVVEC3F_H
#define QVVEC3F_H

#include <cmath>
#include <type_traits>

// Three-component float vector: positions, normals, colours and directions
// throughout the system. A plain value defined wholly here: three packed
// floats without a vtable, so that arrays of it are consecutive float triples
// for files and OpenGL. Nothing is reported: division by zero or normalising
// a zero vector gives non-finite components.
class qvVec3f
{
public:
    constexpr qvVec3f(float x_ = 0, float y_ = 0, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr qvVec3f(const qvVec3f& v) = default;
    qvVec3f& operator=(const qvVec3f& v) = default;

    qvVec3f operator+(const qvVec3f& v) const { return qvVec3f(x + v.x, y + v.y, z + v.z); }
    qvVec3f operator-(const qvVec3f& v) const { return qvVec3f(x - v.x, y - v.y, z - v.z); }
    qvVec3f operator-() const { return qvVec3f(-x, -y, -z); }
    qvVec3f& operator+=(const qvVec3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    qvVec3f& operator-=(const qvVec3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    qvVec3f operator*(const float& s) const { return qvVec3f(x * s, y * s, z * s); }
    qvVec3f& operator*=(const float& s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Multiplies by the float reciprocal of s; no zero test.
    qvVec3f operator/(float s) const
    {
        const float r = 1.0f / s;
        return qvVec3f(x * r, y * r, z * r);
    }
    qvVec3f& operator/=(const float& s)
    {
        const float r = 1.0f / s;
        x *= r;
        y *= r;
        z *= r;
        return *this;
    }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    qvVec3f& normalize() { return *this /= length(); }

    float operator%(const qvVec3f& v) const { return x * v.x + y * v.y + z * v.z; }
    float dotProduct(const qvVec3f& v) const { return *this % v; }

    qvVec3f operator^(const qvVec3f& v) const
    {
        return qvVec3f(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    qvVec3f crossProduct(const qvVec3f& v) const { return *this ^ v; }

    // Angle in radians between two unit vectors. The cosine is clamped so
    // that rounding just beyond +-1 still gives 0 or pi, not a NaN (a NaN
    // from non-finite input still passes through).
    float angle(const qvVec3f& v) const
    {
        const float d = *this % v;
        return std::acos(d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d));
    }

    // Equal when the length of the difference is at most the float epsilon.
    bool operator==(const qvVec3f& v) const { return (*this - v).length() <= 1.1920929e-7f; }
    bool operator!=(const qvVec3f& v) const { return !(*this == v); }

    float x;
    float y;
    float z;
};

inline qvVec3f operator*(const float& s, const qvVec3f& v)
{
    return v * s;
}

// Files and OpenGL read arrays of these as packed float triples.
static_assert(sizeof(qvVec3f) == 12, "qvVec3f must be three packed floats");
static_assert(std::is_standard_layout<qvVec3f>::value, "qvVec3f must have standard layout");
static_assert(!std::is_polymorphic<qvVec3f>::value, "qvVec3f must have no vtable");
static_assert(std::is_trivially_copyable<qvVec3f>::value, "qvVec3f must be trivially copyable");

#endif
