#ifndef QVBLENDINGRENDERPROPERTY_H
#define QVBLENDINGRENDERPROPERTY_H

#include "scene/qvrenderproperty.h"

// Blending with one pair of OpenGL blend factors: applying enables
// GL_BLEND with the factors, restoring disables it.
class qvBlendingRenderProperty : public qvRenderProperty
{
public:
    qvBlendingRenderProperty();

    static qvObjectType getClassType() { return QV_BLENDING_RENDER_PROPERTY; }

    unsigned getSourceFactor() const { return m_nSourceFactor; }
    unsigned getDestinationFactor() const { return m_nDestinationFactor; }
    void setSourceFactor(unsigned factor) { m_nSourceFactor = factor; }
    void setDestinationFactor(unsigned factor) { m_nDestinationFactor = factor; }

    void apply(qvRenderAction* action) override;
    void restore(qvRenderAction* action) override;

protected:
    ~qvBlendingRenderProperty() override;

private:
    unsigned m_nSourceFactor;
    unsigned m_nDestinationFactor;
};

#endif
