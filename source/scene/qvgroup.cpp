#include "scene/qvgroup.h"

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
    renderSubtree(action, Selection{true, nullptr});
}

void qvGroup::animate(float dt)
{
    if (!isEnabled())
        return;
    animateSubtree(dt, Selection{true, nullptr});
}
