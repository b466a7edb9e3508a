#ifndef QVVEC2F_H
#define QVVEC2F_H

#include <type_traits>

// Two-component float vector (texture coordinates, planar directions). A
// plain value: two packed floats without a vtable, so that arrays of it can be
// read from files and handed to OpenGL as float pairs. Nothing is reported:
// division by zero or normalising a zero vector gives non-finite components.
class qvVec2f
{
public:
    qvVec2f(float x = 0, float y = 0);
    // x and y from the first two floats at the pointer.
    qvVec2f(float* p);
    qvVec2f(const qvVec2f& v) = default;
    qvVec2f& operator=(const qvVec2f& v) = default;

    // Equal when the length of the difference is at most the float epsilon.
    bool operator==(const qvVec2f& v) const;
    bool operator!=(const qvVec2f& v) const;

    qvVec2f operator+(const qvVec2f& v) const;
    qvVec2f operator-(const qvVec2f& v) const;
    qvVec2f operator+() const;
    qvVec2f operator-() const;
    qvVec2f& operator+=(const qvVec2f& v);
    qvVec2f& operator-=(const qvVec2f& v);
    qvVec2f operator*(const float& s) const;
    qvVec2f& operator*=(const float& s);
    // Multiplies by the float reciprocal of s; no zero test.
    qvVec2f operator/(float s) const;
    qvVec2f& operator/=(const float& s);

    // Dot product.
    float operator%(const qvVec2f& v) const;
    float dotProduct(const qvVec2f& v) const;

    // Euclidean length.
    float length() const;
    float operator!() const;

    qvVec2f unitVector() const;
    void normalize();

    // Angle in radians between two unit vectors.
    float angle(const qvVec2f& v) const;
    // This vector mirrored at the line with unit normal n, its length kept.
    qvVec2f reflection(const qvVec2f& n) const;

    // A copy scaled to length s; the assigning form scales this vector.
    qvVec2f operator|(float s) const;
    qvVec2f& operator|=(float s);

    float x;
    float y;
};

// Files and OpenGL read these as packed float pairs.
static_assert(sizeof(qvVec2f) == 8, "qvVec2f must be two packed floats");
static_assert(std::is_standard_layout<qvVec2f>::value, "qvVec2f must have standard layout");
static_assert(!std::is_polymorphic<qvVec2f>::value, "qvVec2f must have no vtable");
static_assert(std::is_trivially_copyable<qvVec2f>::value, "qvVec2f must be trivially copyable");

#endif
