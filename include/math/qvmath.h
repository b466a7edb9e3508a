#ifndef QVMATH_H
#define QVMATH_H

#include "math/qvvec3f.h"

// Angle constants and small geometric helpers. Angles at the system's
// interfaces are in degrees and are converted with deg2Rad where used.
namespace qvMath
{
inline constexpr float PI = 3.14159274f;
inline constexpr float TwoPI = 6.28318548f;
inline constexpr float HalfPI = 1.57079637f;
inline constexpr float nPI = -PI;
inline constexpr float nTwoPI = -TwoPI;
inline constexpr float nHalfPI = -HalfPI;

// The helpers below are defined here so that the loops of animated meshes,
// which call them for every vertex and triangle of every frame, inline them.
inline float deg2Rad(float x)
{
    return (PI / 180.0f) * x;
}

inline float rad2Deg(float x)
{
    return (180.0f / PI) * x;
}

// out = unit vector of (p1 - p2) x (p1 - p3); each argument is three floats.
// Collinear points give non-finite components.
inline void calculateNormal(float* p1, float* p2, float* p3, float* out)
{
    const qvVec3f a(p1[0], p1[1], p1[2]);
    const qvVec3f u = a - qvVec3f(p2[0], p2[1], p2[2]);
    const qvVec3f v = a - qvVec3f(p3[0], p3[1], p3[2]);
    qvVec3f n = u ^ v;
    n.normalize();
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
}

// (a + b) * 0.5.
inline qvVec3f middle(const qvVec3f& a, const qvVec3f& b)
{
    return qvVec3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

// out = a + (b - a) * t; t is not clamped.
inline void interpolate(const qvVec3f& a, const qvVec3f& b, qvVec3f& out, float t)
{
    out = qvVec3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
}

#endif
