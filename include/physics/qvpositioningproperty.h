#ifndef QVPOSITIONINGPROPERTY_H
#define QVPOSITIONINGPROPERTY_H

#include "math/qvvec3f.h"

// Placement record of a placed object: position, the position at the last
// collision step, the offset of the collision centre (pivot), velocity,
// acceleration and direction of motion. Cameras and lights inherit it
// directly, draw items and entity nodes through the collision property. The
// setters are virtual so that objects whose geometry or OpenGL state follows
// the position can rebuild it; every writer that moves an object goes through
// them. It owns nothing.
class qvPositioningProperty
{
public:
    qvPositioningProperty();
    virtual ~qvPositioningProperty();

    // Stores v with each component clamped to [-5, 5].
    virtual void setVelocity(const qvVec3f& v);
    virtual void setAcceleration(const qvVec3f& v);
    virtual void setPosition(const qvVec3f& v);
    virtual void setLastPosition(const qvVec3f& v);
    virtual void setPivot(const qvVec3f& v);

    // Stored as given, not normalised.
    void setDirection(const qvVec3f& v);
    // Direction = unit vector of to - from (non-finite when they are equal).
    void updateDirection(const qvVec3f& from, const qvVec3f& to);

    const qvVec3f& getPosition() const { return m_vPosition; }
    qvVec3f getLastPosition() const { return m_vLastPosition; }
    const qvVec3f& getPivot() const { return m_vPivot; }
    const qvVec3f& getVelocity() const { return m_vVelocity; }
    const qvVec3f& getAcceleration() const { return m_vAcceleration; }
    const qvVec3f& getDirection() const { return m_vDirection; }

protected:
    qvVec3f m_vPosition;
    qvVec3f m_vLastPosition;
    qvVec3f m_vPivot;
    qvVec3f m_vVelocity;
    qvVec3f m_vAcceleration;
    qvVec3f m_vDirection;
};

#endif
