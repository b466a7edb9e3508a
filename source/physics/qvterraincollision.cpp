/*
 * Defines a terrain collision whose detectCollision leaves its properties and states untouched;
 * createTerrainCollision returns a new heap instance.
 */
#include "physics/qvterraincollision.h"

qvTerrainCollision::qvTerrainCollision()
    : qvCollisionBase(getClassType())
{
}

qvTerrainCollision::~qvTerrainCollision()
{
}

void qvTerrainCollision::detectCollision(qvCollisionProperty*, qvCollisionProperty*, qvCollisionStates&)
{
}

qvCollisionBase* createTerrainCollision()
{
    return new qvTerrainCollision;
}
