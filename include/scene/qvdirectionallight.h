#ifndef QVDIRECTIONALLIGHT_H
#define QVDIRECTIONALLIGHT_H

#include "math/qvvec3f.h"
#include "scene/qvlight.h"

// A light at infinity: it shines along the negated direction from every
// point, like the sun; its direction also serves as its position.
class qvDirectionalLight : public qvLight
{
public:
    qvDirectionalLight();

    static qvObjectType getClassType() { return QV_DIRECTIONAL_LIGHT; }

    void load() override;
    void doRender(qvRenderAction* pAction) override;

    qvVec3f getDirection() const;
    // Stores the vector as the position and as the direction (w = 0).
    virtual void setDirection(const qvVec3f& direction);

protected:
    ~qvDirectionalLight() override;

private:
    float m_direction[4];
};

#endif
