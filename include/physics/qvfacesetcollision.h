#ifndef QVFACESETCOLLISION_H
#define QVFACESETCOLLISION_H

#include "physics/qvcollisionbase.h"

// An algorithm object for a property seen as a face set. It tests nothing: the
// running object is always a sphere (qvSphereCollision), which shapes the
// other object itself. The collision factory does not make it; whoever
// creates one through createFaceSetCollision owns it.
class qvFaceSetCollision : public qvCollisionBase
{
public:
    qvFaceSetCollision();
    ~qvFaceSetCollision() override;

    static std::string getClassType() { return "QV_FACESET_COLLISION"; }

    // Records nothing.
    void detectCollision(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states) override;
};

// Creator of the same form as the factory's sphere creator.
qvCollisionBase* createFaceSetCollision();

#endif
