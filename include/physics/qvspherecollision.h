#ifndef QVSPHERECOLLISION_H
#define QVSPHERECOLLISION_H

#include "physics/qvcollisionbase.h"

// The algorithm every collision property gets, whatever its own detection
// type: the running object is a sphere, tested against the other object
// shaped by the other's detection type.
class qvSphereCollision : public qvCollisionBase
{
public:
    qvSphereCollision();
    ~qvSphereCollision() override;

    static std::string getClassType() { return "QV_SPHERE_COLLISION"; }

    void detectCollision(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states) override;
};

// Creator registered with the collision factory.
qvCollisionBase* createSphereCollision();

#endif
