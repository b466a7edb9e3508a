#include "math/qvquaternion.h"

#include "math/qvmatrix3f.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kEpsilon = 1.1920929e-7f;
}

qvQuaternion::qvQuaternion(const qvMatrix3f& m) : x(0), y(0), z(0), w(0)
{
    set(m);
}

void qvQuaternion::set(float x_, float y_, float z_, float w_)
{
    x = x_;
    y = y_;
    z = z_;
    w = w_;
}

void qvQuaternion::set(const qvMatrix3f& m)
{
    // The branch is the one whose divisor is largest: the trace's unless a
    // diagonal element exceeds it. Near a half turn the trace's square root
    // tends to 0 and its quotients return rounding noise; real model tags
    // lie within 1e-7 of such turns. Where the two are equal but for
    // rounding (a quarter turn), both are exact and the trace is kept.
    const float d0 = m.get(0, 0), d1 = m.get(1, 1), d2 = m.get(2, 2);
    const float trace = d0 + d1 + d2;
    const float kRounding = 1e-6f;
    if (trace + kRounding >= std::max(d0, std::max(d1, d2)))
    {
        w = std::sqrt(trace + 1.0f) * 0.5f;
        const float f = 0.25f / w;
        x = (m.get(1, 2) - m.get(2, 1)) * f;
        y = (m.get(2, 0) - m.get(0, 2)) * f;
        z = (m.get(0, 1) - m.get(1, 0)) * f;
        return;
    }

    // Built from the largest diagonal element.
    int i;
    if (d0 > d1)
        i = d0 > d2 ? 0 : 2;
    else
        i = d1 > d2 ? 1 : 2;
    static const int kNext[3] = {1, 2, 0};
    const int j = kNext[i];
    const int k = kNext[j];
    const float s = std::sqrt(m.get(i, i) - m.get(j, j) - m.get(k, k) + 1.0f);
    const float f = 0.5f / s;
    float q[3];
    q[i] = s * 0.5f;
    q[j] = (m.get(i, j) + m.get(j, i)) * f;
    q[k] = (m.get(i, k) + m.get(k, i)) * f;
    x = q[0];
    y = q[1];
    z = q[2];
    w = (m.get(j, k) - m.get(k, j)) * f;
}

bool qvQuaternion::operator==(const qvQuaternion& q) const
{
    return std::fabs(x - q.x) <= kEpsilon && std::fabs(y - q.y) <= kEpsilon &&
           std::fabs(z - q.z) <= kEpsilon && std::fabs(w - q.w) <= kEpsilon;
}

bool qvQuaternion::operator!=(const qvQuaternion& q) const
{
    return !(*this == q);
}

void qvQuaternion::negate()
{
    x = -x;
    y = -y;
    z = -z;
    w = -w;
}

float qvQuaternion::dot(const qvQuaternion& q) const
{
    return x * q.x + y * q.y + z * q.z + w * q.w;
}

void qvQuaternion::slerp(qvQuaternion& q, float t)
{
    float d = dot(q);
    if (d < 0.0f)
    {
        q.negate();
        d = -d;
    }
    float a, b;
    if (d < 0.9f)
    {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        a = std::sin((1.0f - t) * theta) / sinTheta;
        b = std::sin(t * theta) / sinTheta;
    }
    else
    {
        // Nearly parallel: the sine ratio loses precision, blend linearly.
        a = 1.0f - t;
        b = t;
    }
    x = a * x + b * q.x;
    y = a * y + b * q.y;
    z = a * z + b * q.z;
    w = a * w + b * q.w;
}
