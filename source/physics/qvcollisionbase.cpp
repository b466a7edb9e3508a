/*
 * Base of the collision types; it keeps the type string and starts with no axis blocked.
 */
#include "physics/qvcollisionbase.h"

qvCollisionBase::qvCollisionBase(const std::string& type)
    : blockedX(false), blockedY(false), blockedZ(false), m_strType(type)
{
}

qvCollisionBase::~qvCollisionBase()
{
}
