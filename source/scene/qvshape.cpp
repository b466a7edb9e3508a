#include "scene/qvshape.h"

#include "render/qvrenderaction.h"
#include "render/qvrenderstate.h"
#include "render/qvscenegraphstates.h"
#include "scene/qvrenderpropertyset.h"

qvShape::qvShape(CollisionType type, ObjectState state)
    : qvDrawItem(type, state), m_pRenderPropertySet(nullptr), m_pRenderState(new qvRenderState(this))
{
    setObjectType(QV_SHAPE);
    m_pRenderState->ref();
}

qvShape::~qvShape()
{
    if (m_pRenderPropertySet)
    {
        m_pRenderPropertySet->removeOwner(this);
        m_pRenderPropertySet->unref();
        m_pRenderPropertySet = nullptr;
    }
    m_pRenderState->unref();
}

void qvShape::setRenderPropertySet(qvRenderPropertySet* set)
{
    if (!set)
        return;
    set->ref();
    if (m_pRenderPropertySet)
    {
        m_pRenderPropertySet->removeOwner(this);
        m_pRenderPropertySet->unref();
    }
    m_pRenderPropertySet = set;
    set->addOwner(this);
}

void qvShape::doRender(qvRenderAction* action)
{
    if (!isEnabled())
        return;
    qvSceneGraphStates& states = action->getSceneGraphStates();
    qvRenderPropertySet* pCurrent = states.getCurrentRenderPropertySet();
    if (pCurrent != m_pRenderPropertySet && action->getEnableRenderProperties())
    {
        if (pCurrent)
            pCurrent->restoreProperties(action);
        if (m_pRenderPropertySet)
            m_pRenderPropertySet->applyProperties(action);
        states.setCurrentRenderPropertySet(m_pRenderPropertySet);
    }
    m_pRenderState->render(action);
}
