#ifndef QVTERRAINCOLLISION_H
#define QVTERRAINCOLLISION_H

#include "physics/qvcollisionbase.h"

// An algorithm object for a property seen as a terrain grid. It tests nothing: the
// running object is always a sphere (qvSphereCollision), which shapes the
// other object itself. The collision factory does not make it; whoever
// creates one through createTerrainCollision owns it.
class qvTerrainCollision : public qvCollisionBase
{
public:
    qvTerrainCollision();
    ~qvTerrainCollision() override;

    static std::string getClassType() { return "QV_TERRAINFACESET_COLLISION"; }

    // Records nothing.
    void detectCollision(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states) override;
};

// Creator of the same form as the factory's sphere creator.
qvCollisionBase* createTerrainCollision();

#endif
