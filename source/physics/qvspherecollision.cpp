#include "physics/qvspherecollision.h"

#include "base/qvboundingboxset.h"
#include "physics/qvcollisionproperty.h"

#include <cmath>

namespace
{
bool hasFiniteBox(qvBoundingBoxSet* pSet)
{
    const qvBoundingBox* pBox = pSet->getAccumulatedBox();
    return pBox != nullptr && !pBox->isEmpty() && std::isfinite(pBox->getRadius());
}
}

qvSphereCollision::qvSphereCollision()
    : qvCollisionBase(getClassType())
{
}

qvSphereCollision::~qvSphereCollision()
{
}

bool qvSphereCollision::canTest(qvCollisionProperty* self, qvCollisionProperty* other)
{
    if (self == nullptr || other == nullptr)
        return false;
    qvBoundingBoxSet* pThisSet = self->getBoundingBoxSet();
    qvBoundingBoxSet* pOtherSet = other->getBoundingBoxSet();
    if (pThisSet == nullptr || pOtherSet == nullptr)
        return false;
    const CollisionType otherType = other->getDetectionType();
    if (otherType == BOUNDINGSPHERE || otherType == BOUNDINGBOX)
        return hasFiniteBox(pThisSet) && hasFiniteBox(pOtherSet);
    return true;
}

void qvSphereCollision::detectCollision(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates&)
{
    if (!canTest(self, other))
        return;
    // The pair tests (sphere, box, face set, terrain) are not in yet: every
    // pair reports no collision.
}

qvCollisionBase* createSphereCollision()
{
    return new qvSphereCollision;
}
