/*
 * Holds the five material colours as RGBA float arrays and sends each of them to OpenGL for both
 * front and back faces when applied. The getters and setters copy four components in or out
 * through get4 and set4. apply uploads the current values and restore leaves them in place, so the
 * material applied last stays in effect for whatever is drawn after it.
 */
#include "scene/qvmaterialrenderproperty.h"

#include <GL/gl.h>

namespace
{
// Reads the first four entries of values, so the array must hold at least four floats.
void get4(const float* values, float& r, float& g, float& b, float& a)
{
    r = values[0];
    g = values[1];
    b = values[2];
    a = values[3];
}

// Writes four entries in r, g, b, a order, the layout glMaterialfv reads.
void set4(float* values, float r, float g, float b, float a)
{
    values[0] = r;
    values[1] = g;
    values[2] = b;
    values[3] = a;
}
}

// Every colour starts opaque (alpha 1): ambient grey at 0.2, diffuse grey at 0.8, a faint specular
// of 0.1 and no emission.
qvMaterialRenderProperty::qvMaterialRenderProperty()
    : m_Ambient{0.2f, 0.2f, 0.2f, 1.0f}, m_Diffuse{0.8f, 0.8f, 0.8f, 1.0f}, m_Specular{0.1f, 0.1f, 0.1f, 1.0f},
      m_Emission{0.0f, 0.0f, 0.0f, 1.0f}, m_Shininess{0.1f, 0.1f, 0.1f, 1.0f}
{
    setObjectType(QV_MATERIAL_RENDER_PROPERTY);
}

qvMaterialRenderProperty::~qvMaterialRenderProperty()
{
}

void qvMaterialRenderProperty::getAmbientIntensity(float& r, float& g, float& b, float& a) const
{
    get4(m_Ambient, r, g, b, a);
}

void qvMaterialRenderProperty::setAmbientIntensity(float r, float g, float b, float a)
{
    set4(m_Ambient, r, g, b, a);
}

void qvMaterialRenderProperty::getDiffuseIntensity(float& r, float& g, float& b, float& a) const
{
    get4(m_Diffuse, r, g, b, a);
}

void qvMaterialRenderProperty::setDiffuseIntensity(float r, float g, float b, float a)
{
    set4(m_Diffuse, r, g, b, a);
}

void qvMaterialRenderProperty::getSpecularIntensity(float& r, float& g, float& b, float& a) const
{
    get4(m_Specular, r, g, b, a);
}

void qvMaterialRenderProperty::setSpecularIntensity(float r, float g, float b, float a)
{
    set4(m_Specular, r, g, b, a);
}

void qvMaterialRenderProperty::getEmissionIntensity(float& r, float& g, float& b, float& a) const
{
    get4(m_Emission, r, g, b, a);
}

void qvMaterialRenderProperty::setEmissionIntensity(float r, float g, float b, float a)
{
    set4(m_Emission, r, g, b, a);
}

void qvMaterialRenderProperty::getShininessIntensity(float& r, float& g, float& b, float& a) const
{
    get4(m_Shininess, r, g, b, a);
}

void qvMaterialRenderProperty::setShininessIntensity(float r, float g, float b, float a)
{
    set4(m_Shininess, r, g, b, a);
}

// Uploads all five arrays in turn and ignores the action, so the material is the same in every
// pass. For GL_SHININESS, OpenGL reads only the first component of m_Shininess.
void qvMaterialRenderProperty::apply(qvRenderAction* /*action*/)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m_Ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m_Diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_Specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m_Emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, m_Shininess);
}

void qvMaterialRenderProperty::restore(qvRenderAction* /*action*/)
{
    // The material stays: there is no earlier one to return to.
}
