/*
 * A two-component float vector with value semantics. It offers arithmetic operators, a dot product
 * (%), length (!), scaling to a given length (|), the angle between two vectors and reflection.
 * Equality allows the difference to have a length up to a small absolute tolerance.
 */
#include "math/qvvec2f.h"

#include <cmath>

qvVec2f::qvVec2f(float x_, float y_) : x(x_), y(y_)
{
}

qvVec2f::qvVec2f(float* p) : x(p[0]), y(p[1])
{
}

bool qvVec2f::operator==(const qvVec2f& v) const
{
    return (*this - v).length() <= 1.1920929e-7f;
}

bool qvVec2f::operator!=(const qvVec2f& v) const
{
    return !(*this == v);
}

qvVec2f qvVec2f::operator+(const qvVec2f& v) const
{
    return qvVec2f(x + v.x, y + v.y);
}

qvVec2f qvVec2f::operator-(const qvVec2f& v) const
{
    return qvVec2f(x - v.x, y - v.y);
}

qvVec2f qvVec2f::operator+() const
{
    return *this;
}

qvVec2f qvVec2f::operator-() const
{
    return qvVec2f(-x, -y);
}

qvVec2f& qvVec2f::operator+=(const qvVec2f& v)
{
    x += v.x;
    y += v.y;
    return *this;
}

qvVec2f& qvVec2f::operator-=(const qvVec2f& v)
{
    x -= v.x;
    y -= v.y;
    return *this;
}

qvVec2f qvVec2f::operator*(const float& s) const
{
    return qvVec2f(x * s, y * s);
}

qvVec2f& qvVec2f::operator*=(const float& s)
{
    x *= s;
    y *= s;
    return *this;
}

// Multiplies by the reciprocal, so a zero divisor gives infinite or NaN components.
qvVec2f qvVec2f::operator/(float s) const
{
    const float r = 1.0f / s;
    return qvVec2f(x * r, y * r);
}

qvVec2f& qvVec2f::operator/=(const float& s)
{
    const float r = 1.0f / s;
    x *= r;
    y *= r;
    return *this;
}

float qvVec2f::operator%(const qvVec2f& v) const
{
    return x * v.x + y * v.y;
}

float qvVec2f::dotProduct(const qvVec2f& v) const
{
    return *this % v;
}

float qvVec2f::length() const
{
    return std::sqrt(x * x + y * y);
}

float qvVec2f::operator!() const
{
    return length();
}

qvVec2f qvVec2f::unitVector() const
{
    return *this / length();
}

void qvVec2f::normalize()
{
    *this /= length();
}

float qvVec2f::angle(const qvVec2f& v) const
{
    // Rounding can put the cosine of two unit vectors just beyond +-1; clamp
    // so that gives 0 or pi rather than a NaN (a NaN input still passes).
    const float d = *this % v;
    // The acos of the raw dot product gives the angle only for unit vectors: (1, 0) and (0, 1)
    // give pi / 2.
    return std::acos(d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d));
}

// n must be unit: with this = (2, -2) and n = (0, 1), u is (0.707, -0.707), which reflects to
// (0.707, 0.707) and is scaled back by the length 2.83 to (2, 2).
qvVec2f qvVec2f::reflection(const qvVec2f& n) const
{
    const qvVec2f u = *this | 1.0f;
    return (u - n * (2.0f * (u % n))) * length();
}

// Keeps the direction and sets the length to s: (3, 4) | 10 gives (6, 8).
qvVec2f qvVec2f::operator|(float s) const
{
    return *this * (s / length());
}

qvVec2f& qvVec2f::operator|=(float s)
{
    *this = *this | s;
    return *this;
}
