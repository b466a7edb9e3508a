/*
 * A hierarchy that, while enabled, renders and animates each child in list order. Rendering
 * happens inside the group's own transform.
 */
#include "scene/qvgroup.h"

#include "qvprefetch.h"

qvGroup::qvGroup()
{
    setObjectType(QV_GROUP);
}

qvGroup::~qvGroup() = default;

void qvGroup::load()
{
}

void qvGroup::doRender(qvRenderAction* action)
{
    if (!isEnabled())
        return;
    // The transform is pushed once before the loop and popped once after it, so every child is
    // drawn under the same matrix.
    pushTransform(action);
    for (const qvDCListNode<qvNode*>* p = getChildren().getHead(); p; p = p->getNext())
    {
        qvPrefetchAhead(p);
        p->m_Value->doRender(action);
    }
    popTransform(action);
}

void qvGroup::animate(float dt)
{
    if (!isEnabled())
        return;
    for (const qvDCListNode<qvNode*>* p = getChildren().getHead(); p; p = p->getNext())
    {
        qvPrefetchAhead(p);
        p->m_Value->animate(dt);
    }
}
