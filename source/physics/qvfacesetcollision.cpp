/*
 * A collision algorithm whose detectCollision leaves the states untouched, and a function that
 * builds one.
 */
#include "physics/qvfacesetcollision.h"

qvFaceSetCollision::qvFaceSetCollision()
    : qvCollisionBase(getClassType())
{
}

qvFaceSetCollision::~qvFaceSetCollision()
{
}

void qvFaceSetCollision::detectCollision(qvCollisionProperty*, qvCollisionProperty*, qvCollisionStates&)
{
}

qvCollisionBase* createFaceSetCollision()
{
    return new qvFaceSetCollision;
}
