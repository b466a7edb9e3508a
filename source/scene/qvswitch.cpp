/*
 * Renders and animates its children selectively. In the all mode every child gets the call, in
 * list order. In the active mode only the child at m_nVisibleChild gets it, and any other mode
 * passes nothing down. A disabled switch stops both walks.
 */
#include "scene/qvswitch.h"

#include "qvprefetch.h"

qvSwitch::qvSwitch()
    : m_eVisibleType(QV_SWITCH_ACTIVE), m_nVisibleChild(0)
{
    setObjectType(QV_SWITCH);
}

qvSwitch::~qvSwitch() = default;

void qvSwitch::load()
{
}

qvNode* qvSwitch::getVisibleChild() const
{
    // doRender and animate both skip the child when this returns null.
    return getChild(m_nVisibleChild);
}

void qvSwitch::doRender(qvRenderAction* action)
{
    if (!isEnabled())
        return;
    // The transform is pushed even when no child is drawn, and popped at the end, so the matrix
    // stack stays balanced.
    pushTransform(action);
    if (m_eVisibleType == QV_SWITCH_ALL)
    {
        for (const qvDCListNode<qvNode*>* p = getChildren().getHead(); p; p = p->getNext())
        {
            qvPrefetchAhead(p);
            p->m_Value->doRender(action);
        }
    }
    else if (m_eVisibleType == QV_SWITCH_ACTIVE)
    {
        if (qvNode* child = getVisibleChild())
            child->doRender(action);
    }
    popTransform(action);
}

void qvSwitch::animate(float dt)
{
    if (!isEnabled())
        return;
    if (m_eVisibleType == QV_SWITCH_ALL)
    {
        for (const qvDCListNode<qvNode*>* p = getChildren().getHead(); p; p = p->getNext())
        {
            // Fetches the next list entry early while the current child animates.
            qvPrefetchAhead(p);
            p->m_Value->animate(dt);
        }
    }
    else if (m_eVisibleType == QV_SWITCH_ACTIVE)
    {
        if (qvNode* child = getVisibleChild())
            child->animate(dt);
    }
}
