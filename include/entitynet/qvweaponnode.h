#ifndef QVWEAPONNODE_H
#define QVWEAPONNODE_H

#include "entitynet/qventitynode.h"

// A weapon: usually a slave of the entity that carries it, sharing that
// entity's controller, its item drawn at the carrier model's tag.
class qvWeaponNode : public qvEntityNode
{
public:
    explicit qvWeaponNode(qvEntityNodeState state);
    ~qvWeaponNode() override;

    static qvObjectType getClassType() { return QV_WEAPON_NODE; }

    void doRender(qvRenderAction* action) override;
    void animate(float dt) override;
};

#endif
