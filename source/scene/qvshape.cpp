/*
 * A drawable shape that owns a render state and can share a render-property set with other shapes,
 * registering itself as one of that set's owners.
 */
#include "scene/qvshape.h"

#include "render/qvrenderaction.h"
#include "render/qvrenderstate.h"
#include "render/qvscenegraphstates.h"
#include "scene/qvrenderpropertyset.h"

qvShape::qvShape(CollisionType type, ObjectState state)
    : qvDrawItem(type, state), m_pRenderState(new qvRenderState(this))
{
    setObjectType(QV_SHAPE);
}

qvShape::~qvShape()
{
    // Unregistering here keeps the set from holding a pointer to a destroyed shape.
    if (m_pRenderPropertySet)
        m_pRenderPropertySet->removeOwner(this);
}

void qvShape::setRenderPropertySet(qvRenderPropertySet* set)
{
    // Null is ignored, so a set can be swapped here but never removed.
    if (!set)
        return;
    if (m_pRenderPropertySet)
        m_pRenderPropertySet->removeOwner(this);
    m_pRenderPropertySet.reset(set);
    set->addOwner(this);
}

void qvShape::doRender(qvRenderAction* action)
{
    if (!isEnabled())
        return;
    qvSceneGraphStates& states = action->getSceneGraphStates();
    qvRenderPropertySet* pCurrent = states.getCurrentRenderPropertySet();
    qvRenderPropertySet* pOwn = m_pRenderPropertySet.get();
    // Properties are switched only when this shape's set differs from the last one applied, so
    // consecutive shapes sharing a set apply it once. The previous set is restored before the new
    // one is applied.
    if (pCurrent != pOwn && action->getEnableRenderProperties())
    {
        if (pCurrent)
            pCurrent->restoreProperties(action);
        if (pOwn)
            pOwn->applyProperties(action);
        // The set is recorded even when it is null, so the next shape compares against it.
        states.setCurrentRenderPropertySet(pOwn);
    }
    m_pRenderState->render(action);
}
