#include "physics/qvspherecollision.h"

qvSphereCollision::qvSphereCollision()
    : qvCollisionBase(getClassType())
{
}

qvSphereCollision::~qvSphereCollision()
{
}

void qvSphereCollision::detectCollision(qvCollisionProperty*, qvCollisionProperty*, qvCollisionStates&)
{
    // The pair tests (sphere, box, face set, terrain) are not in yet: every
    // pair reports no collision.
}

qvCollisionBase* createSphereCollision()
{
    return new qvSphereCollision;
}
