#ifndef QVSPHERECOLLISION_H
#define QVSPHERECOLLISION_H

#include "physics/qvcollisionbase.h"

// The algorithm every collision property gets, whatever its own detection
// type: the running object is a sphere (the half-diagonal of its accumulated
// box around position plus pivot), tested against the other object shaped by
// the other's detection type: a sphere, a box swept by the running sphere, a
// face set (never tested) or a terrain grid. The tests allocate nothing and
// read the other object's data in place.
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

private:
    // Touching zeroes self's environment forces; heading for other's centre
    // blocks all three axes.
    static void testSphere(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states);
    // Sweeps self's sphere from its last position one step ahead against
    // other's box: may slide self off a corner, records the faces crossed.
    static void testBox(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states);
    // Records the height of other's terrain grid under self.
    static void testTerrain(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states);
};

// Creator registered with the collision factory.
qvCollisionBase* createSphereCollision();

#endif
