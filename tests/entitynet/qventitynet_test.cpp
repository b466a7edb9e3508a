/*
 * Tests qvEntityNet: its empty state and file names, the order in which its walks visit entities,
 * when automatic controllers run, its type queries, the traverseEntityNet walker, and networks of
 * tens of thousands of entities on a small stack. The fixture builds a fixed tree of journal
 * entities. Each one appends a "verb name" string to the fixture's shared journal, which the tests
 * compare and then clear, so the journal order is the visit order. Entities are made with new and
 * handed to the network or to a parent; removeAllEntities destroys them, as the journal's "delete"
 * entries show.
 */
#include "entitynet/qventitynet.h"

#include "entitynet/qvammonode.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynetutils.h"
#include "entitynet/qventitytestobjects.h"
#include "entitynet/qviacontroller.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "render/qvrenderaction.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "support/qvsmallstack.h"
#include "support/qvtestsupport.h"

#include <string>
#include <typeinfo>
#include <vector>

using namespace qvEntityTest;

namespace
{
// Follows getNext from the list head, so the names keep list order; an empty list gives an empty
// vector.
std::vector<std::string> namesOf(const qvDCList<qvEntityNode*>& list)
{
    std::vector<std::string> names;
    for (const qvDCListNode<qvEntityNode*>* pNode = list.getHead(); pNode; pNode = pNode->getNext())
        names.push_back(pNode->m_Value->getName());
    return names;
}

// Builds a master-state entity of type T on the heap. The caller hands it to a network or a parent
// through addEntity or attach.
template <class T>
T* named(const std::string& name)
{
    T* entity = new T(qvEntityNode::QV_MASTER_NODE);
    entity->setName(name);
    return entity;
}

// An automatic controller that notes the enemy's velocity when it runs.
class NotingAI : public qvIAController
{
public:
    // Keeps the journal pointer without owning it, so the journal must outlive the controller.
    NotingAI(qvEntityNet& net, std::vector<std::string>* journal) : qvIAController(net), m_pJournal(journal) {}
    void processAI(float dt) override
    {
        // Recorded before the base processAI runs, so the journal shows where the controller ran
        // relative to the entity animations.
        m_pJournal->push_back("ai");
        qvIAController::processAI(dt);
    }

private:
    std::vector<std::string>* m_pJournal;
};

// The journal is a fixture member, so every entity built through entity() writes into the same
// vector for the length of one test.
class qvEntityNetTest : public qvEntityFixture
{
protected:
    // A{A1{A11}, A2}, B, C{C1} as journal entities.
    void buildTree(qvEntityNet& net)
    {
        qvJournalEntity* a = entity("A");
        net.addEntity(a);
        qvJournalEntity* a1 = entity("A1");
        a->attach(a1);
        a1->attach(entity("A11"));
        a->attach(entity("A2"));
        net.addEntity(entity("B"));
        qvJournalEntity* c = entity("C");
        net.addEntity(c);
        c->attach(entity("C1"));
    }
    // Each journal entity holds a pointer to the fixture's journal.
    qvJournalEntity* entity(const std::string& name) { return new qvJournalEntity(name, &journal); }

    // Tests clear this after each check, so the next comparison starts from an empty journal.
    std::vector<std::string> journal;
};
}

TEST_F(qvEntityNetTest, NewNetworkIsEmptyAndNamesItsFiles)
{
    qvEntityNet net;
    EXPECT_TRUE(net.empty());
    EXPECT_FALSE(net.getRoot().hasChild());
    EXPECT_TRUE(net.getNetFileName().empty());
    EXPECT_TRUE(net.getShapeFileName().empty());
    EXPECT_TRUE(net.getAIControllers().isEmpty());
    net.setNetFileName("level.xml");
    net.setShapeFileName("level_shapes.qsa");
    EXPECT_EQ("level.xml", net.getNetFileName());
    EXPECT_EQ("level_shapes.qsa", net.getShapeFileName());

    // A null entity is refused (returns false) and leaves the network empty, as the last two
    // checks show.
    EXPECT_TRUE(net.addEntity(named<qvEnemyNode>("e")));
    EXPECT_FALSE(net.empty());
    net.removeAllEntities();
    EXPECT_TRUE(net.empty());
    EXPECT_FALSE(net.addEntity(nullptr));
    EXPECT_TRUE(net.empty());
}

TEST_F(qvEntityNetTest, WalksVisitAnEntityItsSubtreeThenItsFollowingSiblings)
{
    qvEntityNet net;
    buildTree(net);
    const std::vector<std::string> all = {"A", "A1", "A11", "A2", "B", "C", "C1"};
    // Prefixes each expected name with the verb, compares the result with the journal, then clears
    // the journal so each walk is checked on its own.
    auto expectWalk = [&](const std::vector<std::string>& names, const std::string& verb) {
        std::vector<std::string> expected;
        for (const std::string& name : names)
            expected.push_back(verb + " " + name);
        EXPECT_EQ(expected, journal);
        journal.clear();
    };

    // A walk over the whole network is a depth-first preorder: A, then A's subtree A1, A11, A2,
    // then B, then C and C1.
    net.animate(0.1f);
    expectWalk(all, "animate");
    net.doRender(nullptr);
    expectWalk(all, "draw");

    // Started inside the tree, a walk never climbs above its level.
    qvNetworkNode* a1 = net.getRoot().firstChild()->firstChild();
    // Starting at A1 covers A1's subtree (A11) and its following sibling A2, but not B or C, which
    // sit at A's level.
    static_cast<qvEntityNode*>(a1)->animate(0.1f);
    expectWalk({"A1", "A11", "A2"}, "animate");
    qvNetworkNode* b = net.getRoot().firstChild()->getNextSibling();
    // Starting at B reaches B's following siblings C and C1, but not A, which comes before it.
    static_cast<qvEntityNode*>(b)->doRender(nullptr);
    expectWalk({"B", "C", "C1"}, "draw");
    qvNetworkNode* c1 = net.getRoot().lastChild()->firstChild();
    static_cast<qvEntityNode*>(c1)->animate(0.1f);
    expectWalk({"C1"}, "animate");

    // An entity outside any tree walks only itself.
    qvJournalEntity alone("alone", &journal);
    alone.animate(0.1f);
    expectWalk({"alone"}, "animate");

    // Destruction follows the same preorder as the walks.
    net.removeAllEntities();
    EXPECT_EQ((std::vector<std::string>{"delete A", "delete A1", "delete A11", "delete A2", "delete B", "delete C",
                  "delete C1"}),
        journal);
    journal.clear();
}

TEST_F(qvEntityNetTest, AutomaticControllersRunBeforeAnyEntityMoves)
{
    qvEntityNet net;
    NotingAI* ai = new NotingAI(net, &journal);
    qvJournalEntity* first = entity("first");
    first->setController(ai);
    net.addEntity(first);
    net.addEntity(entity("second"));
    // One animate call runs the controller first ("ai"), then animates each entity in order.
    net.animate(0.1f);
    EXPECT_EQ((std::vector<std::string>{"ai", "animate first", "animate second"}), journal);
    journal.clear();
    // processAI on its own runs only the controller and animates no entity.
    net.processAI(0.1f);
    EXPECT_EQ(std::vector<std::string>{"ai"}, journal);
    journal.clear();
}

TEST_F(qvEntityNetTest, QueriesFindEntitiesByTheirExactType)
{
    struct Case
    {
        const char* name;
        // Builds the network; returns nothing.
        void (*build)(qvEntityNet& net);
        const char* firstPlayer; // null: none
        std::vector<std::string> players;
    };
    // In the case E{A}, B the first-match query returns B while the full list puts A first, so the
    // two queries do not share one order. In the case A{A1}, the list holds both players, but the
    // first-match query stops at A.
    const Case cases[] = {
        {"no entity", [](qvEntityNet&) {}, nullptr, {}},
        {"only an enemy", [](qvEntityNet& net) { net.addEntity(named<qvEnemyNode>("E")); }, nullptr, {}},
        {"player second at the top",
            [](qvEntityNet& net) {
                net.addEntity(named<qvEnemyNode>("E"));
                net.addEntity(named<qvPlayerNode>("P"));
            },
            "P", {"P"}},
        {"player as an enemy's child",
            [](qvEntityNet& net) {
                qvEnemyNode* enemy = named<qvEnemyNode>("E");
                net.addEntity(enemy);
                enemy->attach(named<qvPlayerNode>("P"));
            },
            "P", {"P"}},
        {"two top-level players: the first",
            [](qvEntityNet& net) {
                net.addEntity(named<qvPlayerNode>("A"));
                net.addEntity(named<qvPlayerNode>("B"));
            },
            "A", {"A", "B"}},
        {"a player below the first entity, one at the top: the top one",
            [](qvEntityNet& net) {
                qvEnemyNode* enemy = named<qvEnemyNode>("E");
                net.addEntity(enemy);
                enemy->attach(named<qvPlayerNode>("A"));
                net.addEntity(named<qvPlayerNode>("B"));
            },
            "B", {"A", "B"}},
        {"a match ends its own level: its children are not searched",
            [](qvEntityNet& net) {
                qvPlayerNode* a = named<qvPlayerNode>("A");
                net.addEntity(a);
                a->attach(named<qvPlayerNode>("A1"));
            },
            "A", {"A", "A1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvEntityNet net;
        c.build(net);
        // typeid matches an entity's exact dynamic type, which is why qvEntityNode itself never
        // matches.
        qvEntityNode* found = net.getFirstEntityByType(typeid(qvPlayerNode));
        if (c.firstPlayer)
        {
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(c.firstPlayer, found->getName());
        }
        else
        {
            EXPECT_EQ(nullptr, found);
        }
        EXPECT_EQ(c.players, namesOf(net.getEntitiesByType(typeid(qvPlayerNode))));
        // No entity has the abstract type as its own.
        EXPECT_TRUE(net.getEntitiesByType(typeid(qvEntityNode)).isEmpty());
        EXPECT_EQ(nullptr, net.getFirstEntityByType(typeid(qvEntityNode)));
    }
}

TEST_F(qvEntityNetTest, WalkerStopsOnlyTheLevelOfAMatch)
{
    qvEntityNet net;
    buildTree(net);
    journal.clear();
    // A functor that answers true at A1: A1's children and A2 are skipped,
    // B, C and C1 are not.
    struct StopAt
    {
        std::vector<std::string> seen;
        // Non-entity nodes are named "root". The functor returns true only at A1, which ends the
        // walk of A1's level.
        bool operator()(qvNetworkNode* node)
        {
            qvEntityNode* entity = dynamic_cast<qvEntityNode*>(node);
            seen.push_back(entity ? entity->getName() : std::string("root"));
            return entity && entity->getName() == "A1";
        }
    } stop;
    // The walk starts at the root node itself, which is why "root" comes first in seen.
    traverseEntityNet(const_cast<qvEntityRoot*>(&net.getRoot()), stop);
    // A11 and A2 are missing because the match at A1 ended both the descent into A1 and the rest
    // of its level. The walk resumes at B, one level up.
    EXPECT_EQ((std::vector<std::string>{"root", "A", "A1", "B", "C", "C1"}), stop.seen);
}

TEST_F(qvEntityNetTest, TensOfThousandsOfEntitiesLiveAndDieWithoutDeepCalls)
{
    // Recursion over siblings or down a chain would need a stack frame per
    // entity: with these counts it overflows the small stack of the thread
    // below, whatever the build.
    const int kCount = 60000;
    // The scene is initialised before its entity network is used.
    qvSceneRoot* root = qvSgSingletons::getSceneManager().createNewScene();
    root->init();
    qvEntityNet& net = root->getEntityNet();
    // A single draw item is shared by the enemies at i = 0, 1000, …, 59000: 60 entities in all, so
    // each frame should count 60 steps and 60 draws.
    qvBoxItem* item = new qvBoxItem;
    for (int i = 0; i < kCount; ++i)
    {
        qvEnemyNode* enemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
        enemy->setEnableInteractive(true);
        enemy->setVelocity(qvVec3f(0, 2, 0));
        if (i % 1000 == 0)
            enemy->setDrawItem(item);
        net.addEntity(enemy);
    }
    // A chain as deep, and a player at its bottom.
    qvEntityNode* deepest = named<qvEnemyNode>("top of the chain");
    net.addEntity(deepest);
    for (int i = 0; i < kCount; ++i)
    {
        qvEntityNode* next = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
        next->setEnableInteractive(true);
        deepest->attach(next);
        deepest = next;
    }
    deepest->attach(named<qvPlayerNode>("bottom"));
    // Succeeds because a player exists, even though it sits 60001 levels down.
    ASSERT_TRUE(root->usePlayerEntityCamera());

    // A real frame.
    qvRenderAction action;
    action.setScene(root);
    action.applyPhysics(0.05f);
    action.applyRender();
    // 60000 / 1000 = 60, one per enemy that holds the item.
    EXPECT_EQ(kCount / 1000, item->steps);
    EXPECT_EQ(kCount / 1000, item->draws);
    // The root's last child is the chain's top, so its previous sibling is the last enemy added in
    // the first loop.
    const qvEntityNode* lastEnemy =
        static_cast<const qvEntityNode*>(net.getRoot().lastChild()->getPrevSibling());
    // Velocity y of 2 times dt of 0.05 gives 0.1 after one physics step.
    EXPECT_NEAR(0.1f, lastEnemy->getPosition().y, 1e-6f);

    // Walks, look-ups and the deletion on a stack of 256 KiB.
    std::string firstPlayer;
    unsigned weapons = 0;
    // runOnSmallStack reports whether the closure ran to completion on the 256 KiB stack.
    const bool ran = runOnSmallStack([&] {
        net.animate(0.05f);
        net.doRender(nullptr);
        // The only player is the one at the chain's bottom, so the look-up must descend the whole
        // chain.
        firstPlayer = net.getFirstEntityByType(typeid(qvPlayerNode))->getName();
        weapons = net.getEntitiesByType(typeid(qvWeaponNode)).getNumberOfElements();
        net.removeAllEntities();
    });
    ASSERT_TRUE(ran);
    // net.animate adds another 60 steps, giving 120.
    EXPECT_EQ(2 * kCount / 1000, item->steps);
    EXPECT_EQ("bottom", firstPlayer);
    // Only the chain holds weapons: exactly kCount of them.
    EXPECT_EQ(unsigned(kCount), weapons);
    EXPECT_TRUE(net.empty());
    // Each enemy that held the item is gone, so only the test's own reference remains; the unref
    // below releases it.
    EXPECT_EQ(1u, item->getRefCount());
    // The player's camera went with it; the scene camera is back.
    EXPECT_EQ(root->getSceneCamera(), root->getActiveCamera());
    action.applyRender();
    item->unref();
    // The scene is detached from the render action before the scene manager destroys it.
    action.setScene(nullptr);
    qvSgSingletons::getSceneManager().destroyScene(root);
}
