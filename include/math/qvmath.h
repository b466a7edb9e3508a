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

float deg2Rad(float x);
float rad2Deg(float x);

// out = unit vector of (p1 - p2) x (p1 - p3); each argument is three floats.
// Collinear points give non-finite components.
void calculateNormal(float* p1, float* p2, float* p3, float* out);

// (a + b) * 0.5.
qvVec3f middle(const qvVec3f& a, const qvVec3f& b);
// out = a + (b - a) * t; t is not clamped.
void interpolate(const qvVec3f& a, const qvVec3f& b, qvVec3f& out, float t);
}

#endif
