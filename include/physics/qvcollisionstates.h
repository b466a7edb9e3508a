#ifndef QVCOLLISIONSTATES_H
#define QVCOLLISIONSTATES_H

#include "math/qvvec3f.h"

// The result of one object's collision run: where it touched, per axis, and
// which axes of its motion are blocked. All zero before every run.
struct qvCollisionStates
{
    qvVec3f contact = qvVec3f(0.0f, 0.0f, 0.0f);
    float dt = 0.0f;
    bool collidedX = false;
    bool collidedY = false;
    bool collidedZ = false;
};

#endif
