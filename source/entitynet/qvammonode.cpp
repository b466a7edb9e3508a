/*
 * Ammo entity: sets the ammo object type, then renders and animates through the base entity node
 * unchanged.
 */
#include "entitynet/qvammonode.h"

qvAmmoNode::qvAmmoNode(qvEntityNodeState state)
    : qvEntityNode(state)
{
    setObjectType(QV_AMMO_NODE);
}

qvAmmoNode::~qvAmmoNode() = default;

void qvAmmoNode::doRender(qvRenderAction* action)
{
    qvEntityNode::doRender(action);
}

void qvAmmoNode::animate(float dt)
{
    qvEntityNode::animate(dt);
}
