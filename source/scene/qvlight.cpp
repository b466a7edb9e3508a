/*
 * Hands out OpenGL light numbers from a pool of eight and sends a light's colours, position,
 * attenuation and spot cutoff to OpenGL. initLightPool fills the pool once. resetLightPool
 * switches all eight lights off and rewinds the cursor to the pool's head, and each later
 * beginLight takes the next number. The cursor is null after initLightPool, so no number is handed
 * out until a reset runs. Colours are kept as four-float RGBA arrays that go straight to
 * glLightfv.
 */
#include "scene/qvlight.h"

#include <GL/gl.h>

namespace
{
// OpenGL guarantees at least GL_LIGHT0 to GL_LIGHT7, and the pool never hands out more than these.
const unsigned kLightCount = 8;

qvDCList<unsigned>& lightPool()
{
    static qvDCList<unsigned> pool;
    return pool;
}

// The pool entry the next light takes; null when the pool is used up.
qvDCListNode<unsigned>* g_pNextLight = nullptr;

void setColour(float* colour, float r, float g, float b, float a)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

void getColour(const float* colour, float& r, float& g, float& b, float& a)
{
    r = colour[0];
    g = colour[1];
    b = colour[2];
    a = colour[3];
}
}

void initLightPool()
{
    qvDCList<unsigned>& pool = lightPool();
    // A restart after shut-down fills the pool again; it must not hand out
    // sixteen numbers of which the last eight do not exist.
    pool.clear();
    for (unsigned i = 0; i < kLightCount; ++i)
        pool.pushBack(GL_LIGHT0 + i);
    // Left null on purpose: takeLightNumber fails until resetLightPool points the cursor at the
    // head.
    g_pNextLight = nullptr;
}

void resetLightPool()
{
    for (unsigned i = 0; i < kLightCount; ++i)
        glDisable(GL_LIGHT0 + i);
    // After a reset the first light taken gets GL_LIGHT0, the eighth gets GL_LIGHT7, and the ninth
    // finds the cursor null and fails.
    g_pNextLight = lightPool().getHead();
}

bool takeLightNumber(unsigned& light)
{
    if (!g_pNextLight)
        return false;
    light = g_pNextLight->m_Value;
    g_pNextLight = g_pNextLight->getNext();
    return true;
}

const qvDCList<unsigned>& getLightPool()
{
    return lightPool();
}

qvLight::qvLight() : m_bEnableShape(false)
{
    setObjectType(QV_LIGHT);
    // Each alpha is 1; the RGB values are the defaults a new light keeps until a setter changes
    // them.
    setColour(m_ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    setColour(m_diffuse, 0.8f, 0.8f, 0.8f, 1.0f);
    setColour(m_specular, 0.1f, 0.1f, 0.1f, 1.0f);
}

qvLight::~qvLight() = default;

void qvLight::getAmbientIntensity(float& r, float& g, float& b, float& a) const
{
    getColour(m_ambient, r, g, b, a);
}

void qvLight::getDiffuseIntensity(float& r, float& g, float& b, float& a) const
{
    getColour(m_diffuse, r, g, b, a);
}

void qvLight::getSpecularIntensity(float& r, float& g, float& b, float& a) const
{
    getColour(m_specular, r, g, b, a);
}

void qvLight::setAmbientIntensity(float r, float g, float b, float a)
{
    setColour(m_ambient, r, g, b, a);
}

void qvLight::setDiffuseIntensity(float r, float g, float b, float a)
{
    setColour(m_diffuse, r, g, b, a);
}

void qvLight::setSpecularIntensity(float r, float g, float b, float a)
{
    setColour(m_specular, r, g, b, a);
}

bool qvLight::beginLight(unsigned& light, const float position[4]) const
{
    // A disabled light takes no number. A light that finds the pool used up sends nothing and
    // returns false.
    if (!isEnabled() || !takeLightNumber(light))
        return false;
    glLightfv(light, GL_DIFFUSE, m_diffuse);
    glLightfv(light, GL_AMBIENT, m_ambient);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPECULAR, m_specular);
    return true;
}

// Only the chosen term takes factor, and the other two stay at 1, 0 and 0. For example, LINEAR
// with factor 0.5 sends constant 1, linear 0.5 and quadratic 0. An unknown kind sends 1, 0, 0.
void qvLight::sendAttenuation(unsigned light, float factor, qvLightAttenuation kind)
{
    float constant = 1.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    switch (kind)
    {
    case CONSTANT:
        constant = factor;
        break;
    case LINEAR:
        linear = factor;
        break;
    case QUADRATIC:
        quadratic = factor;
        break;
    default:
        break;
    }
    glLightfv(light, GL_CONSTANT_ATTENUATION, &constant);
    glLightfv(light, GL_LINEAR_ATTENUATION, &linear);
    glLightfv(light, GL_QUADRATIC_ATTENUATION, &quadratic);
}

void qvLight::sendNoSpot(unsigned light)
{
    // A cutoff of 180 turns the cone off, so the light shines in all directions even if a spot
    // light used this number before.
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
}

void qvLight::placeAt(const qvVec3f& position, float glPosition[4])
{
    qvPositioningProperty::setPosition(position);
    glPosition[0] = position.x;
    glPosition[1] = position.y;
    glPosition[2] = position.z;
    // w = 1 makes OpenGL treat the light as positional rather than directional.
    glPosition[3] = 1.0f;
}
