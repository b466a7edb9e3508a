/*
 * A box collision type: detectCollision leaves the properties and the states unchanged, and
 * createBoxCollision allocates one.
 */
#include "physics/qvboxcollision.h"

qvBoxCollision::qvBoxCollision()
    : qvCollisionBase(getClassType())
{
}

qvBoxCollision::~qvBoxCollision()
{
}

void qvBoxCollision::detectCollision(qvCollisionProperty*, qvCollisionProperty*, qvCollisionStates&)
{
}

qvCollisionBase* createBoxCollision()
{
    return new qvBoxCollision;
}
