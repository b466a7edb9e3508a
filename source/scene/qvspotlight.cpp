/*
 * A spot light that sends its position, direction, cutoff, exponent and attenuation to GL on each
 * render, through the base light's beginLight and sendAttenuation, and can draw a wire cone as a
 * marker. Position is kept as a homogeneous array with w 1, which GL treats as a positional light.
 * Direction is kept as three floats that go straight to GL_SPOT_DIRECTION and, as a normalised
 * copy, to the marker.
 */
#include "scene/qvspotlight.h"

#include "math/qvmath.h"

#include <GL/gl.h>

#include <cmath>

// With cutoff 45 and exponent 0, GL lights the cone evenly; the direction defaults to +z.
qvSpotLight::qvSpotLight()
    : m_fCutOff(45.0f), m_fExponent(0.0f), m_fAttenuation(0.0f), m_eAttenuation(qvLight::NONE)
{
    setObjectType(QV_SPOT_LIGHT);
    m_direction[0] = 0.0f;
    m_direction[1] = 0.0f;
    m_direction[2] = 1.0f;
    m_glPosition[0] = 0.0f;
    m_glPosition[1] = 0.0f;
    m_glPosition[2] = 0.0f;
    m_glPosition[3] = 1.0f;
}

qvSpotLight::~qvSpotLight() = default;

void qvSpotLight::load()
{
}

void qvSpotLight::doRender(qvRenderAction*)
{
    unsigned light = 0;
    // When beginLight returns false, no light parameters are sent, but the marker can still be
    // drawn.
    if (beginLight(light, m_glPosition))
    {
        glLightfv(light, GL_SPOT_DIRECTION, m_direction);
        glLightf(light, GL_SPOT_CUTOFF, m_fCutOff);
        glLightf(light, GL_SPOT_EXPONENT, m_fExponent);
        sendAttenuation(light, m_fAttenuation, m_eAttenuation);
        // The light is enabled only after all its parameters are set.
        glEnable(light);
    }

    if (getEnableShape())
        drawMarker();
}

void qvSpotLight::drawMarker() const
{
    const qvVec3f p(m_glPosition[0], m_glPosition[1], m_glPosition[2]);
    qvVec3f d = getDirection();

    // The reference point spans the cone's rim with the direction; it must
    // not lie on the direction's line through the origin.
    qvVec3f r = p + qvVec3f(1.0f, 1.0f, 1.0f);
    qvVec3f unitD = d;
    unitD.normalize();
    qvVec3f unitDiagonal(1.0f, 1.0f, 1.0f);
    unitDiagonal.normalize();
    if (unitD == unitDiagonal)
        r = p + qvVec3f(1.0f, 0.0f, 1.0f);

    // Two cross products give u and v at right angles to d and to each other, spanning the plane
    // of the rim.
    qvVec3f u = r ^ d;
    qvVec3f v = d ^ u;
    u.normalize();
    v.normalize();
    d.normalize();
    // The marker's axis is half a unit long, whatever the length of the stored direction.
    d *= 0.5f;

    const qvVec3f tip = p + d;
    // The rim sits back from the tip by cutoff/90 of that half unit: 45 degrees puts it a quarter
    // unit from p, and 90 puts it at p.
    const qvVec3f rimCentre = tip - d * (m_fCutOff / 90.0f);

    // Saving the enable bits lets the marker switch off lighting and texturing without leaving
    // them off for later drawing.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(tip.x, tip.y, tip.z);
    glColor3f(1.0f, 1.0f, 1.0f);
    auto rim = [&](float degrees) {
        const float t = qvMath::deg2Rad(degrees);
        // The rim radius is a fixed 0.7, whatever the cutoff.
        return rimCentre + (u * std::cos(t) + v * std::sin(t)) * 0.7f;
    };
    // Ten steps of 36 degrees: each step draws a spoke from p to the rim and one rim edge to the
    // next point, and the last step closes back at 360.
    for (int t = 0; t < 360; t += 36)
    {
        const qvVec3f e = rim(float(t));
        const qvVec3f next = rim(float(t + 36));
        glVertex3f(p.x, p.y, p.z);
        glVertex3f(e.x, e.y, e.z);
        glVertex3f(e.x, e.y, e.z);
        glVertex3f(next.x, next.y, next.z);
    }
    glEnd();
    glPopAttrib();
}

void qvSpotLight::setPosition(const qvVec3f& position)
{
    // placeAt writes into m_glPosition, the array that both GL and the marker read.
    placeAt(position, m_glPosition);
}

qvVec3f qvSpotLight::getDirection() const
{
    return qvVec3f(m_direction[0], m_direction[1], m_direction[2]);
}

void qvSpotLight::getDirection(float& x, float& y, float& z) const
{
    x = m_direction[0];
    y = m_direction[1];
    z = m_direction[2];
}

void qvSpotLight::setDirection(float x, float y, float z)
{
    // The direction is stored unnormalised; only the marker normalises a copy.
    m_direction[0] = x;
    m_direction[1] = y;
    m_direction[2] = z;
}

void qvSpotLight::setDirection(const qvVec3f& direction)
{
    setDirection(direction.x, direction.y, direction.z);
}

void qvSpotLight::getLightAttenuation(float& factor, qvLight::qvLightAttenuation& kind) const
{
    factor = m_fAttenuation;
    kind = m_eAttenuation;
}

void qvSpotLight::setLightAttenuation(float factor, qvLight::qvLightAttenuation kind)
{
    m_fAttenuation = factor;
    m_eAttenuation = kind;
}
