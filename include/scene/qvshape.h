#ifndef QVSHAPE_H
#define QVSHAPE_H

#include "render/qvrenderstate.h"
#include "scene/qvdrawitem.h"
#include "scene/qvrenderpropertyset.h"

#include "qvrcptr.h"

class qvRenderAction;

// Base of every drawable except the models: a draw item with a shared
// render-property set and a render state of its own, through which it draws
// itself (directly or through a display list). The shape holds the set by
// reference and is registered among its owners; it holds its render state by
// reference for its whole life.
class qvShape : public qvDrawItem
{
public:
    explicit qvShape(CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_SHAPE; }

    // Switches the action's current render-property set when this shape's
    // differs, then draws through the render state.
    void doRender(qvRenderAction* action) override;

    qvRenderPropertySet* getRenderPropertySet() const { return m_pRenderPropertySet.get(); }
    // Null is ignored: the set held stays.
    void setRenderPropertySet(qvRenderPropertySet* set);

    qvRenderState& getRenderState() const { return *m_pRenderState; }

    // Draws the shape's geometry with OpenGL; called by the render state.
    virtual void drawShape(qvRenderAction* action) = 0;

protected:
    ~qvShape() override;

private:
    qvShape(const qvShape&) = delete;
    qvShape& operator=(const qvShape&) = delete;

    qvRCPtr<qvRenderPropertySet> m_pRenderPropertySet;
    qvRCPtr<qvRenderState> m_pRenderState;
};

#endif
