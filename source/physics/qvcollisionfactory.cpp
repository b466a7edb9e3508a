/*
 * Registers a creation function for each of the four collision types; every one of them builds a
 * sphere collision.
 */
#include "physics/qvcollisionfactory.h"

#include "physics/qvspherecollision.h"

qvCollisionFactory::qvCollisionFactory()
{
    Register(BOUNDINGSPHERE, createSphereCollision);
    Register(BOUNDINGBOX, createSphereCollision);
    Register(BOUNDINGFACESET, createSphereCollision);
    Register(TERRAINCOLLISIONSET, createSphereCollision);
}

qvCollisionFactory::~qvCollisionFactory()
{
}
