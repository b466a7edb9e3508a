#ifndef QVCOLLISIONNAMES_H
#define QVCOLLISIONNAMES_H

#include "physics/qvcollisiontypes.h"

#include <string>

// The names under which the scene files carry a collision object's detection
// type and role. The element readers and writers share these tables, so a
// value always reads back as the name it was written with.
namespace qvCollisionNames
{
template <class T> struct Entry
{
    const char* name;
    T value;
};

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

// The value of an exactly matching name, fallback for any other text.
template <class T, size_t N> T toValue(const Entry<T> (&table)[N], const std::string& name, T fallback)
{
    for (const Entry<T>& entry : table)
        if (name == entry.name)
            return entry.value;
    return fallback;
}

// The name of a value; false, name untouched, for a value not in the table.
template <class T, size_t N> bool toName(const Entry<T> (&table)[N], T value, std::string& name)
{
    for (const Entry<T>& entry : table)
        if (value == entry.value)
        {
            name = entry.name;
            return true;
        }
    return false;
}
}

#endif
