#ifndef QVRENDERPROPERTY_H
#define QVRENDERPROPERTY_H

#include "base/qvobject.h"

class qvRenderAction;

// A bundle of OpenGL state that shapes need while they are drawn (blending,
// fog, material, textures). Properties are reference counted and held by the
// render-property sets that contain them; apply sets the state and restore
// undoes it without reading back what was there before.
class qvRenderProperty : public qvObject
{
public:
    qvRenderProperty();

    static qvObjectType getClassType() { return QV_RENDER_PROPERTY; }

    virtual void apply(qvRenderAction* action) = 0;
    virtual void restore(qvRenderAction* action) = 0;

protected:
    ~qvRenderProperty() override;

private:
    qvRenderProperty(const qvRenderProperty&) = delete;
    qvRenderProperty& operator=(const qvRenderProperty&) = delete;
};

#endif
