#ifndef QVMATERIALRENDERPROPERTY_H
#define QVMATERIALRENDERPROPERTY_H

#include "scene/qvrenderproperty.h"

// An OpenGL material for both faces: ambient, diffuse, specular, emission and
// shininess (of which OpenGL uses the first value). Restoring sends nothing:
// the material stays until another is applied or the render action sends its
// defaults.
class qvMaterialRenderProperty : public qvRenderProperty
{
public:
    qvMaterialRenderProperty();

    static qvObjectType getClassType() { return QV_MATERIAL_RENDER_PROPERTY; }

    void getAmbientIntensity(float& r, float& g, float& b, float& a) const;
    void setAmbientIntensity(float r, float g, float b, float a);
    void getDiffuseIntensity(float& r, float& g, float& b, float& a) const;
    void setDiffuseIntensity(float r, float g, float b, float a);
    void getSpecularIntensity(float& r, float& g, float& b, float& a) const;
    void setSpecularIntensity(float r, float g, float b, float a);
    void getEmissionIntensity(float& r, float& g, float& b, float& a) const;
    void setEmissionIntensity(float r, float g, float b, float a);
    void getShininessIntensity(float& r, float& g, float& b, float& a) const;
    void setShininessIntensity(float r, float g, float b, float a);

    void apply(qvRenderAction* action) override;
    void restore(qvRenderAction* action) override;

protected:
    ~qvMaterialRenderProperty() override;

private:
    float m_Ambient[4];
    float m_Diffuse[4];
    float m_Specular[4];
    float m_Emission[4];
    float m_Shininess[4];
};

#endif
