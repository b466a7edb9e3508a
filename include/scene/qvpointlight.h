#ifndef QVPOINTLIGHT_H
#define QVPOINTLIGHT_H

#include "math/qvvec3f.h"
#include "scene/qvlight.h"

struct GLUquadric;

// A light at its position that shines in every direction, optionally
// attenuated with distance. Its marker is a small wire sphere; the light
// owns the GLU quadric it draws the marker with.
class qvPointLight : public qvLight
{
public:
    qvPointLight();

    static qvObjectType getClassType() { return QV_POINT_LIGHT; }

    // Creates the marker quadric when the light has none yet.
    void load() override;
    void doRender(qvRenderAction* pAction) override;

    // Stores the position and moves the light's OpenGL position with it.
    void setPosition(const qvVec3f& position) override;

    void getLightAttenuation(float& factor, qvLight::qvLightAttenuation& kind) const;
    void setLightAttenuation(float factor, qvLight::qvLightAttenuation kind);

    // The marker quadric; null only when GLU could not create one.
    GLUquadric* getQuadric() const { return m_pQuadric; }

protected:
    ~qvPointLight() override;

private:
    GLUquadric* m_pQuadric;
    float m_glPosition[4];
    float m_fAttenuation;
    qvLight::qvLightAttenuation m_eAttenuation;
};

#endif
