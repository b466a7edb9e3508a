#ifndef QVCOLLISIONFACTORY_H
#define QVCOLLISIONFACTORY_H

#include "physics/qvcollisionbase.h"
#include "physics/qvcollisiontypes.h"

#include <loki/Factory.h>

// Makes the collision algorithm object of a property from its detection type.
// Every type gets the sphere algorithm. A type that is not registered raises
// the factory's exception, whose text is "Unknown Type". The collision object
// manager owns the one factory.
class qvCollisionFactory : public Loki::Factory<qvCollisionBase, CollisionType>
{
public:
    qvCollisionFactory();
    virtual ~qvCollisionFactory();

    // The exception raised for an unregistered type.
    typedef Loki::DefaultFactoryError<CollisionType, qvCollisionBase>::Exception UnknownType;
};

#endif
