#ifndef QVBOXCOLLISION_H
#define QVBOXCOLLISION_H

#include "physics/qvcollisionbase.h"

// An algorithm object for a property seen as a box. It tests nothing: the
// running object is always a sphere (qvSphereCollision), which shapes the
// other object itself. The collision factory does not make it; whoever
// creates one through createBoxCollision owns it.
class qvBoxCollision : public qvCollisionBase
{
public:
    qvBoxCollision();
    ~qvBoxCollision() override;

    static std::string getClassType() { return "QV_BOX_COLLISION"; }

    // Records nothing.
    void detectCollision(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states) override;
};

// Creator of the same form as the factory's sphere creator.
qvCollisionBase* createBoxCollision();

#endif
