/*
 * Free helpers on angles and three-component points: degree and radian conversion, a unit normal
 * from three points, and the midpoint and linear blend of two vectors.
 */
#include "math/qvmath.h"

namespace qvMath
{
float deg2Rad(float x)
{
    return (PI / 180.0f) * x;
}

float rad2Deg(float x)
{
    return (180.0f / PI) * x;
}

void calculateNormal(float* p1, float* p2, float* p3, float* out)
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

qvVec3f middle(const qvVec3f& a, const qvVec3f& b)
{
    return qvVec3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

void interpolate(const qvVec3f& a, const qvVec3f& b, qvVec3f& out, float t)
{
    // t is not clamped: t = 0.5 gives middle(a, b), and t = 2 goes past b by the length of b - a.
    out = qvVec3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
}
