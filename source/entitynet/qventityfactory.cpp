/*
 * Registers one creator per entity object type when the factory is built, each building its node
 * class from a node state. The loader asks it for an entity by the type its file names.
 */
#include "entitynet/qventityfactory.h"

#include "entitynet/qvammonode.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"

namespace
{
template <class Entity>
qvEntityNode* createEntity(const qvEntityNode::qvEntityNodeState& state)
{
    return new Entity(state);
}
}

qvEntityFactory::qvEntityFactory()
{
    Register(QV_PLAYER_NODE, &createEntity<qvPlayerNode>);
    Register(QV_ENEMY_NODE, &createEntity<qvEnemyNode>);
    Register(QV_WEAPON_NODE, &createEntity<qvWeaponNode>);
    Register(QV_AMMO_NODE, &createEntity<qvAmmoNode>);
}

qvEntityFactory::~qvEntityFactory() = default;
