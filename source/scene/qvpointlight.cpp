/*
 * Point light that claims a light slot through beginLight and, when its shape is enabled, draws a
 * small wireframe sphere at its position. The GLU quadric is made once by load and freed by the
 * destructor.
 */
#include "scene/qvpointlight.h"

#include <GL/gl.h>
#include <GL/glu.h>

qvPointLight::qvPointLight()
    : m_pQuadric(nullptr), m_fAttenuation(0.0f), m_eAttenuation(qvLight::NONE)
{
    setObjectType(QV_POINT_LIGHT);
    m_glPosition[0] = 0.0f;
    m_glPosition[1] = 0.0f;
    m_glPosition[2] = 0.0f;
    // A w of 1 makes OpenGL treat the position as a point rather than a direction.
    m_glPosition[3] = 1.0f;
    load();
}

qvPointLight::~qvPointLight()
{
    if (m_pQuadric)
        gluDeleteQuadric(m_pQuadric);
}

void qvPointLight::load()
{
    // Loaders call load() again after filling in a light; a second quadric
    // would leak the first.
    if (m_pQuadric)
        return;
    m_pQuadric = gluNewQuadric();
    if (m_pQuadric)
        gluQuadricDrawStyle(m_pQuadric, GLU_LINE);
}

void qvPointLight::doRender(qvRenderAction*)
{
    unsigned light = 0;
    // The light's parameters are sent and the light enabled only if beginLight succeeds. The
    // marker below is drawn either way.
    if (beginLight(light, m_glPosition))
    {
        sendNoSpot(light);
        sendAttenuation(light, m_fAttenuation, m_eAttenuation);
        glEnable(light);
    }

    if (getEnableShape() && m_pQuadric)
    {
        // Lighting and texturing are switched off only for the marker, and popping the enable bits
        // brings them back as they were.
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glPushMatrix();
        glTranslatef(m_glPosition[0], m_glPosition[1], m_glPosition[2]);
        glColor3f(1.0f, 1.0f, 1.0f);
        gluSphere(m_pQuadric, double(0.1f), 8, 8);
        glPopMatrix();
        glPopAttrib();
    }
}

void qvPointLight::setPosition(const qvVec3f& position)
{
    placeAt(position, m_glPosition);
}

void qvPointLight::getLightAttenuation(float& factor, qvLight::qvLightAttenuation& kind) const
{
    factor = m_fAttenuation;
    kind = m_eAttenuation;
}

void qvPointLight::setLightAttenuation(float factor, qvLight::qvLightAttenuation kind)
{
    m_fAttenuation = factor;
    m_eAttenuation = kind;
}
