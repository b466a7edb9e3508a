/*
 * A light that shines along a direction rather than from a point. The direction is kept as a
 * four-component vector whose last component is always 0, which is how OpenGL writes a direction
 * as opposed to a position.
 */
#include "scene/qvdirectionallight.h"

#include <GL/gl.h>

qvDirectionalLight::qvDirectionalLight()
{
    setObjectType(QV_DIRECTIONAL_LIGHT);
    m_direction[0] = 0.0f;
    m_direction[1] = 0.0f;
    // The default direction is +z, with w = 0 as setDirection also leaves it.
    m_direction[2] = 1.0f;
    m_direction[3] = 0.0f;
}

qvDirectionalLight::~qvDirectionalLight() = default;

void qvDirectionalLight::load()
{
}

void qvDirectionalLight::doRender(qvRenderAction*)
{
    unsigned light = 0;
    // When beginLight returns false, the method returns before any state is sent, so the light
    // stays off.
    if (!beginLight(light, m_direction))
        return;
    // The number may have lit a spot or an attenuated point last frame.
    sendNoSpot(light);
    sendAttenuation(light, 0.0f, NONE);
    glEnable(light);
}

qvVec3f qvDirectionalLight::getDirection() const
{
    return qvVec3f(m_direction[0], m_direction[1], m_direction[2]);
}

void qvDirectionalLight::setDirection(const qvVec3f& direction)
{
    qvPositioningProperty::setPosition(direction);
    m_direction[0] = direction.x;
    m_direction[1] = direction.y;
    m_direction[2] = direction.z;
    m_direction[3] = 0.0f;
}
