#ifndef QVFOGRENDERPROPERTY_H
#define QVFOGRENDERPROPERTY_H

#include "scene/qvrenderproperty.h"

// OpenGL fog: applying enables GL_FOG and sends mode, colour, density and
// range; restoring disables GL_FOG. The setters store any value: a bad mode
// only shows as an OpenGL error when the fog is applied.
class qvFogRenderProperty : public qvRenderProperty
{
public:
    qvFogRenderProperty();

    static qvObjectType getClassType() { return QV_FOG_RENDER_PROPERTY; }

    void getFogColor(float& r, float& g, float& b, float& a) const;
    void setFogColor(float r, float g, float b, float a);
    void getFogRange(float& start, float& end) const;
    void setFogRange(float start, float end);
    float getFogDensity() const { return m_fDensity; }
    void setFogDensity(float density) { m_fDensity = density; }
    unsigned getFogMode() const { return m_nMode; }
    void setFogMode(unsigned mode) { m_nMode = mode; }

    void apply(qvRenderAction* action) override;
    void restore(qvRenderAction* action) override;

protected:
    ~qvFogRenderProperty() override;

private:
    float m_fStart;
    float m_fEnd;
    unsigned m_nMode;
    float m_fDensity;
    float m_Color[4];
};

#endif
