#include "scene/qvswitch.h"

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
    return getChild(m_nVisibleChild);
}

qvHierarchy::Selection qvSwitch::selection() const
{
    if (m_eVisibleType == QV_SWITCH_ALL)
        return Selection{true, nullptr};
    if (m_eVisibleType == QV_SWITCH_ACTIVE)
        return Selection{false, getVisibleChild()};
    return Selection{false, nullptr};
}

void qvSwitch::doRender(qvRenderAction* action)
{
    if (!isEnabled())
        return;
    renderSubtree(action, selection());
}

void qvSwitch::animate(float dt)
{
    if (!isEnabled())
        return;
    animateSubtree(dt, selection());
}
