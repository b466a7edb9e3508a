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

    // Whether self can be tested against other at all: both need a box set,
    // and when other is shaped as a sphere or a box both accumulated boxes
    // must be finite (an empty box has an infinite radius and would reach
    // every object). Objects that fail take part in no test.
    static bool canTest(qvCollisionProperty* self, qvCollisionProperty* other);
};

// Creator registered with the collision factory.
qvCollisionBase* createSphereCollision();

#endif
