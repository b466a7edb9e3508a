#ifndef QVCOLLISIONBASE_H
#define QVCOLLISIONBASE_H

#include "physics/qvcollisionstates.h"

#include <string>

class qvCollisionProperty;

// Base of the collision algorithms. Each collision property owns one
// algorithm object, made by the collision factory for its detection type;
// during a run the object of the running property tests it against each other
// property and records the result in the run's states.
class qvCollisionBase
{
public:
    virtual ~qvCollisionBase();

    // Tests self against other (shaped by other's detection type) and adds
    // what it finds to states.
    virtual void detectCollision(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states) = 0;

    static std::string getClassType() { return "QV_ABSTRACT_COLLISION"; }
    std::string getType() const { return m_strType; }

    // Whether sphere-against-box tests against the owner of this object
    // blocked an axis; shared by every object tested against the owner and
    // kept from one frame to the next.
    bool blockedX;
    bool blockedY;
    bool blockedZ;

protected:
    explicit qvCollisionBase(const std::string& type = getClassType());

    std::string m_strType;
};

#endif
