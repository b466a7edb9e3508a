#ifndef QVLIGHT_H
#define QVLIGHT_H

#include "container/qvdclist.h"
#include "physics/qvpositioningproperty.h"
#include "scene/qvnode.h"

// Base of the light nodes. While the world is drawn each enabled light takes
// the next free OpenGL light number from the process-wide pool, in drawing
// order, and switches it on; so it lights only what is drawn after it. The
// numbers move between lights from frame to frame, so a light sends every
// parameter of its number each time it takes one. Point and spot lights can
// also draw a white marker of themselves. Lights are reference-counted nodes.
class qvLight : public qvNode, public qvPositioningProperty
{
public:
    // Which OpenGL attenuation term receives a light's attenuation factor.
    // Scene files may carry any number; one outside the table attenuates nothing.
    enum qvLightAttenuation : int
    {
        NONE = 0, // "NONE"
        CONSTANT = 1, // "CONSTANT"
        LINEAR = 2, // "LINEAR"
        QUADRATIC = 3 // "QUADRATIC"
    };

    qvLight();

    static qvObjectType getClassType() { return QV_LIGHT; }

    // The marker switch: point and spot lights draw a marker while it is set.
    bool getEnableShape() const { return m_bEnableShape; }
    void setEnableShape(bool enable) { m_bEnableShape = enable; }

    void getAmbientIntensity(float& r, float& g, float& b, float& a) const;
    void getDiffuseIntensity(float& r, float& g, float& b, float& a) const;
    void getSpecularIntensity(float& r, float& g, float& b, float& a) const;
    void setAmbientIntensity(float r, float g, float b, float a);
    void setDiffuseIntensity(float r, float g, float b, float a);
    void setSpecularIntensity(float r, float g, float b, float a);

protected:
    ~qvLight() override;

    // Takes a light number when the light is enabled and one is left, and sends
    // the colours and the given OpenGL position to it. False: nothing sent.
    bool beginLight(unsigned& light, const float position[4]) const;
    // Sends all three attenuation terms: the one the kind selects gets the
    // factor, the others their OpenGL defaults (constant 1, linear 0, quadratic 0).
    static void sendAttenuation(unsigned light, float factor, qvLightAttenuation kind);
    // Makes the light number radiate in every direction (no spot cone).
    static void sendNoSpot(unsigned light);
    // Stores the position and writes it as the OpenGL position (x, y, z, 1)
    // of a light placed in the scene.
    void placeAt(const qvVec3f& position, float glPosition[4]);

private:
    bool m_bEnableShape;
    float m_ambient[4];
    float m_diffuse[4];
    float m_specular[4];
};

// The pool of free OpenGL light numbers.
// Fills the pool with GL_LIGHT0 to GL_LIGHT7 in this order; filling it again
// (a restart after shut-down) leaves it holding the eight numbers once.
void initLightPool();
// Switches GL_LIGHT0 to GL_LIGHT7 off and hands the pool out from its first
// number again; the scene root calls it before it draws a frame.
void resetLightPool();
// Takes the next free light number; false when none is left.
bool takeLightNumber(unsigned& light);
// The numbers in the pool, in the order they are handed out.
const qvDCList<unsigned>& getLightPool();

#endif
