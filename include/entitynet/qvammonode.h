#ifndef QVAMMONODE_H
#define QVAMMONODE_H

#include "entitynet/qventitynode.h"

// Ammunition lying in the world or carried by an entity.
class qvAmmoNode : public qvEntityNode
{
public:
    explicit qvAmmoNode(qvEntityNodeState state);
    ~qvAmmoNode() override;

    static qvObjectType getClassType() { return QV_AMMO_NODE; }

    void doRender(qvRenderAction* action) override;
    void animate(float dt) override;
};

#endif
