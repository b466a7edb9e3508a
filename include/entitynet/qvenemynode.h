#ifndef QVENEMYNODE_H
#define QVENEMYNODE_H

#include "entitynet/qventitynode.h"

// An opponent of the player, with its health; usually steered by an
// automatic controller.
class qvEnemyNode : public qvEntityNode
{
public:
    explicit qvEnemyNode(qvEntityNodeState state);
    ~qvEnemyNode() override;

    static qvObjectType getClassType() { return QV_ENEMY_NODE; }

    void doRender(qvRenderAction* action) override;
    void animate(float dt) override;

    unsigned getHealth() const { return m_nHealth; }
    void setHealth(unsigned health) { m_nHealth = health; }

private:
    unsigned m_nHealth;
};

#endif
