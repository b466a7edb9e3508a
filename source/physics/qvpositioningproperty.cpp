/*
 * Stores an object's position, last position, pivot, direction, velocity and acceleration. Setters
 * keep values as given, except that each velocity component is clamped to the range -5 to 5 and
 * updateDirection stores the normalised vector from one point to another.
 */
#include "physics/qvpositioningproperty.h"

namespace
{
const float kMaxVelocity = 5.0f;

// E.g. 7.2 becomes 5, -6 becomes -5, and 3 stays 3.
float clampVelocity(float v)
{
    if (v > kMaxVelocity)
        return kMaxVelocity;
    if (v < -kMaxVelocity)
        return -kMaxVelocity;
    return v;
}
}

qvPositioningProperty::qvPositioningProperty() = default;

qvPositioningProperty::~qvPositioningProperty() = default;

void qvPositioningProperty::setVelocity(const qvVec3f& v)
{
    m_vVelocity = qvVec3f(clampVelocity(v.x), clampVelocity(v.y), clampVelocity(v.z));
}

void qvPositioningProperty::setAcceleration(const qvVec3f& v)
{
    m_vAcceleration = v;
}

void qvPositioningProperty::setPosition(const qvVec3f& v)
{
    m_vPosition = v;
}

void qvPositioningProperty::setLastPosition(const qvVec3f& v)
{
    m_vLastPosition = v;
}

void qvPositioningProperty::setPivot(const qvVec3f& v)
{
    m_vPivot = v;
}

void qvPositioningProperty::setDirection(const qvVec3f& v)
{
    m_vDirection = v;
}

void qvPositioningProperty::updateDirection(const qvVec3f& from, const qvVec3f& to)
{
    m_vDirection = to - from;
    m_vDirection.normalize();
}
