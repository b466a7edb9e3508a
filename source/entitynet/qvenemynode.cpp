/*
 * Enemy entity: starts with 100 health and the enemy object type, and renders and animates through
 * the base entity node.
 */
#include "entitynet/qvenemynode.h"

qvEnemyNode::qvEnemyNode(qvEntityNodeState state)
    : qvEntityNode(state), m_nHealth(100)
{
    setObjectType(QV_ENEMY_NODE);
}

qvEnemyNode::~qvEnemyNode() = default;

void qvEnemyNode::doRender(qvRenderAction* action)
{
    qvEntityNode::doRender(action);
}

void qvEnemyNode::animate(float dt)
{
    qvEntityNode::animate(dt);
}
