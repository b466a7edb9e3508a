#ifndef QVSPOTLIGHT_H
#define QVSPOTLIGHT_H

#include "math/qvvec3f.h"
#include "scene/qvlight.h"

// A light at its position that shines into a cone around its direction,
// optionally attenuated with distance. Its marker is a red direction line
// and a white cone of ten edges whose width follows the cut-off angle.
class qvSpotLight : public qvLight
{
public:
    qvSpotLight();

    static qvObjectType getClassType() { return QV_SPOT_LIGHT; }

    void load() override;
    void doRender(qvRenderAction* pAction) override;

    // Stores the position and moves the light's OpenGL position with it.
    void setPosition(const qvVec3f& position) override;

    qvVec3f getDirection() const;
    void getDirection(float& x, float& y, float& z) const;
    void setDirection(float x, float y, float z);
    void setDirection(const qvVec3f& direction);

    // Half the opening of the cone, in degrees (OpenGL takes 0 to 90, or 180).
    float getCutOffAngle() const { return m_fCutOff; }
    void setCutOffAngle(float angle) { m_fCutOff = angle; }
    float getExponent() const { return m_fExponent; }
    void setExponent(float exponent) { m_fExponent = exponent; }

    void getLightAttenuation(float& factor, qvLight::qvLightAttenuation& kind) const;
    void setLightAttenuation(float factor, qvLight::qvLightAttenuation kind);

protected:
    ~qvSpotLight() override;

private:
    void drawMarker() const;

    float m_direction[3];
    float m_glPosition[4];
    float m_fCutOff;
    float m_fExponent;
    float m_fAttenuation;
    qvLight::qvLightAttenuation m_eAttenuation;
};

#endif
