/*
 * Tests of the entity factory and the new entities it makes. Each registered object type yields
 * its own class in either master or slave state, and types without a creator raise `UnknownType`.
 * Register refuses to replace an existing creator, and Unregister removes one. The player gets its
 * own first-person camera, which follows the player's interaction and position. View modes scale
 * the camera pivot by the draw item's box radius, but only for a usable box.
 */
#include "entitynet/qventityfactory.h"

#include "entitynet/qvammonode.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "entitynet/qventitytestobjects.h"
#include "scene/qvcamera.h"
#include "support/qvtestsupport.h"

#include <memory>
#include <string>
#include <typeinfo>

using namespace qvEntityTest;

namespace
{
// A creator whose product is told apart by its name, used to show which registration the factory
// actually called.
qvEntityNode* createSentinel(const qvEntityNode::qvEntityNodeState& state)
{
    qvEnemyNode* enemy = new qvEnemyNode(state);
    enemy->setName("sentinel");
    return enemy;
}

class qvEntityFactoryTest : public qvSceneGraphTest
{
};
}

TEST_F(qvEntityFactoryTest, CreatesEachKindByTypeAndState)
{
    struct Case
    {
        qvObjectType type;
        const std::type_info& kind;
        const char* name;
    };
    const Case cases[] = {
        {QV_PLAYER_NODE, typeid(qvPlayerNode), "qvPlayerNode"},
        {QV_ENEMY_NODE, typeid(qvEnemyNode), "qvEnemyNode"},
        {QV_WEAPON_NODE, typeid(qvWeaponNode), "qvWeaponNode"},
        {QV_AMMO_NODE, typeid(qvAmmoNode), "qvAmmoNode"},
    };
    qvEntityFactory factory;
    for (const Case& c : cases)
        for (qvEntityNode::qvEntityNodeState state : {qvEntityNode::QV_MASTER_NODE, qvEntityNode::QV_SLAVE_NODE})
        {
            // The trace treats a nonzero state as slave.
            SCOPED_TRACE(std::string(c.name) + (state ? " slave" : " master"));
            std::unique_ptr<qvEntityNode> entity(factory.CreateObject(c.type, state));
            ASSERT_NE(nullptr, entity);
            EXPECT_TRUE(typeid(*entity) == c.kind);
            EXPECT_EQ(c.type, entity->getObjectType());
            EXPECT_EQ(c.name, getStringByObjectType(entity->getObjectType()));
            EXPECT_EQ(state, entity->getNodeState());
            // Detection is on only for master entities.
            EXPECT_EQ(state == qvEntityNode::QV_MASTER_NODE, entity->isDetectionEnable());
            EXPECT_TRUE(entity->isKindOf<qvEntityNode>());
        }
}

TEST_F(qvEntityFactoryTest, UnknownTypesRaiseAndFirstCreatorsStay)
{
    qvEntityFactory factory;
    // None of these three types has a creator in a new factory.
    for (qvObjectType type : {QV_ENTITY_NODE, QV_GROUP, static_cast<qvObjectType>(0xA005)})
    {
        SCOPED_TRACE(int(type));
        try
        {
            // Any object returned is deleted, so a missing throw does not leak before the failure
            // is reported.
            delete factory.CreateObject(type, qvEntityNode::QV_MASTER_NODE);
            ADD_FAILURE() << "no exception";
        }
        catch (const qvEntityFactory::UnknownType& error)
        {
            EXPECT_STREQ("Unknown Type", error.what());
        }
    }

    // Registering a type that already has a creator returns false and keeps the first creator, as
    // the next lines confirm.
    EXPECT_FALSE(factory.Register(QV_PLAYER_NODE, &createSentinel));
    std::unique_ptr<qvEntityNode> player(factory.CreateObject(QV_PLAYER_NODE, qvEntityNode::QV_MASTER_NODE));
    EXPECT_TRUE(typeid(*player) == typeid(qvPlayerNode));

    EXPECT_TRUE(factory.Register(static_cast<qvObjectType>(0xA005), &createSentinel));
    std::unique_ptr<qvEntityNode> made(factory.CreateObject(static_cast<qvObjectType>(0xA005), qvEntityNode::QV_SLAVE_NODE));
    EXPECT_EQ("sentinel", made->getName());
    EXPECT_TRUE(factory.Unregister(QV_AMMO_NODE));
    EXPECT_FALSE(factory.IsRegistered(QV_AMMO_NODE));
    // Once the type is unregistered, creating it throws like a type that was never known.
    EXPECT_THROW(factory.CreateObject(QV_AMMO_NODE, qvEntityNode::QV_MASTER_NODE), qvEntityFactory::UnknownType);
}

TEST_F(qvEntityFactoryTest, NewPlayerLooksThroughItsOwnFirstPersonCamera)
{
    qvPlayerNode player(qvEntityNode::QV_MASTER_NODE);
    EXPECT_EQ(100u, player.getHealth());
    EXPECT_FALSE(player.isInteractive());
    ASSERT_NE(nullptr, player.getCamera());
    // The player holds the only reference to its camera.
    EXPECT_EQ(1u, player.getCamera()->getRefCount());
    EXPECT_TRUE(player.is1stPersonMode());
    EXPECT_FALSE(player.is3rdPersonMode());
    expectVec(qvVec3f(-0.15f, -0.15f, 1.0f), player.getCamera()->getPivot());
    player.setHealth(7);
    EXPECT_EQ(7u, player.getHealth());

    qvEnemyNode enemy(qvEntityNode::QV_MASTER_NODE);
    EXPECT_EQ(100u, enemy.getHealth());
    enemy.setHealth(0);
    EXPECT_EQ(0u, enemy.getHealth());

    // Interaction takes the camera with it.
    player.setEnableInteractive(true);
    EXPECT_TRUE(player.isInteractive());
    // Switching the camera off makes the player non-interactive, so interaction is read through
    // the camera.
    player.getCamera()->setEnable(false);
    EXPECT_FALSE(player.isInteractive());
    player.setEnableInteractive(false);
    EXPECT_FALSE(player.getCamera()->isEnabled());

    // Placing the player places its camera.
    player.setPosition(qvVec3f(4, 5, 6));
    expectVec(qvVec3f(4, 5, 6), player.getCamera()->getPosition());
}

TEST_F(qvEntityFactoryTest, ViewModesScaleThePivotOnlyByAUsableBox)
{
    struct Case
    {
        const char* name;
        qvBoxItem::BoxKind kind;
        // With min (-3, -4, 0) and max (3, 4, 0), the half-diagonal is √(9 + 16) = 5.
        qvVec3f min, max; // radius 5 when usable
        bool scaled;
    };
    const Case cases[] = {
        {"box of radius 5", qvBoxItem::BOX, qvVec3f(-3, -4, 0), qvVec3f(3, 4, 0), true},
        {"empty set", qvBoxItem::EMPTY_BOX, qvVec3f(), qvVec3f(), false},
        {"no set", qvBoxItem::NO_SET, qvVec3f(), qvVec3f(), false},
        {"infinite box", qvBoxItem::BOX, qvVec3f(-3e38f, 0, 0), qvVec3f(3e38f, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvPlayerNode player(qvEntityNode::QV_MASTER_NODE);
        qvBoxItem* item = new qvBoxItem(c.kind, c.min, c.max);
        player.setDrawItem(item);
        player.set3rdPersonMode();
        EXPECT_TRUE(player.is3rdPersonMode());
        // With radius 5, the third-person pivot is 8.5 times the unscaled (1, 1, 1). The
        // first-person pivot is 10 times the unscaled (-0.15, -0.15, 1). Empty, unset and
        // 3e38-wide boxes keep the unscaled pivots.
        expectVec(c.scaled ? qvVec3f(8.5f, 8.5f, 8.5f) : qvVec3f(1, 1, 1), player.getCamera()->getPivot());
        player.set1stPersonMode();
        EXPECT_TRUE(player.is1stPersonMode());
        expectVec(c.scaled ? qvVec3f(-1.5f, -1.5f, 10.0f) : qvVec3f(-0.15f, -0.15f, 1.0f),
            player.getCamera()->getPivot());
        item->unref();
    }
}
