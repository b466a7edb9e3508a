/*
 * Holds fog settings and hands them to OpenGL's fixed-function fog. apply switches fog on and
 * sends every parameter each time it is called. restore only switches fog off and leaves the last
 * parameters in place.
 */
#include "scene/qvfogrenderproperty.h"

#include <GL/gl.h>

qvFogRenderProperty::qvFogRenderProperty()
    : m_fStart(0.0f), m_fEnd(100.0f), m_nMode(GL_EXP), m_fDensity(0.1f), m_Color{0.5f, 0.5f, 0.5f, 1.0f}
{
    setObjectType(QV_FOG_RENDER_PROPERTY);
}

qvFogRenderProperty::~qvFogRenderProperty()
{
}

void qvFogRenderProperty::getFogColor(float& r, float& g, float& b, float& a) const
{
    r = m_Color[0];
    g = m_Color[1];
    b = m_Color[2];
    a = m_Color[3];
}

void qvFogRenderProperty::setFogColor(float r, float g, float b, float a)
{
    m_Color[0] = r;
    m_Color[1] = g;
    m_Color[2] = b;
    m_Color[3] = a;
}

void qvFogRenderProperty::getFogRange(float& start, float& end) const
{
    start = m_fStart;
    end = m_fEnd;
}

void qvFogRenderProperty::setFogRange(float start, float end)
{
    m_fStart = start;
    m_fEnd = end;
}

void qvFogRenderProperty::apply(qvRenderAction* /*action*/)
{
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, static_cast<GLint>(m_nMode));
    glFogfv(GL_FOG_COLOR, m_Color);
    glFogf(GL_FOG_DENSITY, m_fDensity);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, m_fStart);
    glFogf(GL_FOG_END, m_fEnd);
}

void qvFogRenderProperty::restore(qvRenderAction* /*action*/)
{
    glDisable(GL_FOG);
}
