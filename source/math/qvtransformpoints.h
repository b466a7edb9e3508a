#ifndef QVTRANSFORMPOINTS_H
#define QVTRANSFORMPOINTS_H

#include "math/qvmatrix4f.h"
#include "math/qvvec3f.h"

#include <cstddef>

// Every point of an array through m, as qvMatrix4f::transformPoint does it,
// with the matrix read once for the whole array: the meshes move all the
// vertices of all their frames at once.
inline void qvTransformPoints(const qvMatrix4f& m, qvVec3f* points, std::size_t count)
{
    const float* a = m.getMatrix();
    qvVec3f* const end = points + count;
    // A uniform scale (what a model's load applies) multiplies every
    // coordinate alike, which vectorises. For finite coordinates this is the
    // arithmetic below exactly.
    if (a[0] == a[5] && a[0] == a[10] && a[1] == 0 && a[2] == 0 && a[4] == 0 && a[6] == 0 && a[8] == 0 &&
        a[9] == 0 && a[12] == 0 && a[13] == 0 && a[14] == 0)
    {
        const float scale = a[0];
        for (qvVec3f* v = points; v != end; ++v)
        {
            v->x *= scale;
            v->y *= scale;
            v->z *= scale;
        }
        return;
    }
    const float m0 = a[0], m1 = a[1], m2 = a[2], m4 = a[4], m5 = a[5], m6 = a[6];
    const float m8 = a[8], m9 = a[9], m10 = a[10], m12 = a[12], m13 = a[13], m14 = a[14];
    for (qvVec3f* v = points; v != end; ++v)
    {
        const float x = v->x, y = v->y, z = v->z;
        v->x = m0 * x + m4 * y + m8 * z + m12;
        v->y = m1 * x + m5 * y + m9 * z + m13;
        v->z = m2 * x + m6 * y + m10 * z + m14;
    }
}

#endif
