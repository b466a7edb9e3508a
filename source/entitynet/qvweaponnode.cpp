/*
 * Marks an entity node as a weapon; rendering and animation do just what the base entity node
 * does.
 */
#include "entitynet/qvweaponnode.h"

qvWeaponNode::qvWeaponNode(qvEntityNodeState state)
    : qvEntityNode(state)
{
    setObjectType(QV_WEAPON_NODE);
}

qvWeaponNode::~qvWeaponNode() = default;

void qvWeaponNode::doRender(qvRenderAction* action)
{
    qvEntityNode::doRender(action);
}

void qvWeaponNode::animate(float dt)
{
    qvEntityNode::animate(dt);
}
