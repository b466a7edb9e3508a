#ifndef QVCOLLISIONNAMES_H
#define QVCOLLISIONNAMES_H

#include "io/qvnametable.h"
#include "physics/qvcollisiontypes.h"

// The names under which the scene files carry a collision object's detection
// type and role. The element readers and writers share these tables, so a
// value always reads back as the name it was written with.
namespace qvCollisionNames
{
using qvNameTable::Entry;
using qvNameTable::toName;
using qvNameTable::toValue;

const Entry<CollisionType> kTypes[] = {
    {"BOUNDINGSPHERE", BOUNDINGSPHERE},
    {"BOUNDINGBOX", BOUNDINGBOX},
    {"BOUNDINGFACESET", BOUNDINGFACESET},
    {"TERRAINCOLLISIONSET", TERRAINCOLLISIONSET},
};

const Entry<ObjectState> kStates[] = {
    {"ACTIVE", ACTIVE},
    {"PASSIVE", PASSIVE},
};
}

#endif
