/*
 * Switches blending on with the stored source and destination factors for rendering, and off in
 * restore.
 */
#include "scene/qvblendingrenderproperty.h"

#include <GL/gl.h>

qvBlendingRenderProperty::qvBlendingRenderProperty()
    : m_nSourceFactor(GL_ZERO), m_nDestinationFactor(GL_ZERO)
{
    setObjectType(QV_BLENDING_RENDER_PROPERTY);
}

qvBlendingRenderProperty::~qvBlendingRenderProperty()
{
}

void qvBlendingRenderProperty::apply(qvRenderAction* /*action*/)
{
    glEnable(GL_BLEND);
    // With both factors at their initial GL_ZERO, every blended colour comes out zero.
    glBlendFunc(m_nSourceFactor, m_nDestinationFactor);
}

void qvBlendingRenderProperty::restore(qvRenderAction* /*action*/)
{
    glDisable(GL_BLEND);
}
