/*
 * Tests of the entity controllers. They cover the manual-input controller turning mouse values
 * into a bounded orientation and keys into actions, and the base controller turning each action
 * into a velocity impulse on every registered entity. They also check that entities register and
 * unregister as they switch controllers, and that `setEnable` reaches each entity. Other cases
 * check that reference counts decide when a controller dies and what its entities and network are
 * left holding. The automatic controller is driven through its entity network until the velocity
 * settles.
 */
#include "entitynet/qvcontroller.h"

#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qviacontroller.h"
#include "entitynet/qvmanualinputcontroller.h"
#include "entitynet/qvplayernode.h"
#include "scene/qvcamera.h"
#include "entitynet/qventitytestobjects.h"
#include "support/qvtestsupport.h"

#include <vector>

using namespace qvEntityTest;

namespace
{
// Gives the tests the controller's own action steps.
class OpenController : public qvController
{
public:
    using qvController::executeAction;
    using qvController::setMovingState;
};

// Holds one reference for the scope. A new controller starts with no references (see the count of
// 3 below), so this `ref` is what keeps it alive, and the `unref` at scope end may destroy it.
template <class T>
struct Held
{
    T* p;
    explicit Held(T* object) : p(object) { p->ref(); }
    ~Held() { p->unref(); }
    T* operator->() const { return p; }
};

// An automatic controller that notes when it dies.
class WatchedAI : public qvIAController
{
public:
    WatchedAI(qvEntityNet& net, bool* gone) : qvIAController(net), m_pGone(gone) {}

protected:
    // The destructor is protected, so code outside the class cannot `delete` this controller
    // directly; it goes through the reference count.
    ~WatchedAI() override { *m_pGone = true; }

private:
    bool* m_pGone;
};

class qvControllerTest : public qvEntityFixture
{
};
}

TEST_F(qvControllerTest, OrientationKeepsYawAndPitchInRange)
{
    struct Case
    {
        float yaw, pitch;
        float expectedYaw, expectedPitch;
    };
    // Each call passes absolute values, not deltas, so the cases do not accumulate. Yaw outside
    // the open range (-360, 360) becomes 0: 370 gives 0, not 10, while -359.5 stays. Pitch is
    // clamped to [-80, 80]: 95 gives 80 and -100 gives -80.
    const Case cases[] = {
        {370, 10, 0, 10},
        {359, 95, 359, 80},
        {-360, -100, 0, -80},
        {360, 0, 0, 0},
        {-359.5f, 80, -359.5f, 80},
        {45, -80, 45, -80},
    };
    Held<qvManualInputController> controller(new qvManualInputController);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.yaw << ", " << c.pitch);
        controller->onMouseMovement(c.yaw, c.pitch);
        // Starting at -1 makes a getter that writes nothing fail the check.
        float yaw = -1, pitch = -1;
        controller->getOrientation(yaw, pitch);
        EXPECT_EQ(c.expectedYaw, yaw);
        EXPECT_EQ(c.expectedPitch, pitch);
    }
}

TEST_F(qvControllerTest, ActionsGiveImpulsesToEveryEntity)
{
    struct Case
    {
        qvControlAction action;
        qvVec3f impulse;
    };
    const Case cases[] = {
        {QV_IDLE, qvVec3f(0, 0, 0)},
        {QV_RUN_FORWARD, qvVec3f(0, 2, 0)},
        {QV_RUN_BACKWARD, qvVec3f(0, -2, 0)},
        {QV_STRAFE_LEFT, qvVec3f(-2, 0, 0)},
        {QV_STRAFE_RIGHT, qvVec3f(2, 0, 0)},
        {QV_JUMP, qvVec3f(0, 0, 10)},
        {QV_CROUCH, qvVec3f(0, 0, 0)},
        {QV_FIRE, qvVec3f(0, 0, 0)},
        {QV_DIE, qvVec3f(0, 0, 0)},
        {QV_CHANGE_WEAPON, qvVec3f(0, 0, 0)},
        {QV_PICK_ITEM, qvVec3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.action));
        // A fresh controller for each case, so moving state and registrations do not carry over.
        // It is declared before the entities, so they are destroyed while the controller is still
        // alive.
        Held<OpenController> controller(new OpenController);
        qvEnemyNode first(qvEntityNode::QV_MASTER_NODE), second(qvEntityNode::QV_SLAVE_NODE);
        first.setController(controller.p);
        second.setController(controller.p);
        second.setVelocity(qvVec3f(1, 1, 1));
        controller->executeAction(c.action);
        EXPECT_EQ(c.action, controller->getControlAction());
        // The jump impulse of 10 is clamped to 5 in the velocity.
        const qvVec3f clamped(c.impulse.x, c.impulse.y, c.impulse.z > 5 ? 5 : c.impulse.z);
        expectVec(clamped, first.getVelocity());
        const bool moves = c.impulse.length() > 0;
        // The second entity starts at (1,1,1). A jump gives 1 + 10 = 11 in z, clamped to 5; every
        // other case has no z impulse and keeps 1. For example, running forward gives (1, 3, 1).
        const qvVec3f fromOne(1 + c.impulse.x, 1 + c.impulse.y, c.impulse.z > 4 ? 5 : 1 + c.impulse.z);
        expectVec(fromOne, second.getVelocity());
        // Actions without an impulse leave the moving state unchecked here; only a nonzero impulse
        // is compared.
        if (moves)
            expectVec(c.impulse, controller->getMovingState());
        controller->clear();
        expectVec(qvVec3f(0, 0, 0), controller->getMovingState());
    }
}

TEST_F(qvControllerTest, KeysMapToActions)
{
    Held<qvManualInputController> controller(new qvManualInputController);
    qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
    entity.setController(controller.p);
    controller->assignKey(38, QV_RUN_FORWARD);
    controller->assignKey(40, QV_RUN_BACKWARD);
    controller->assignKey(40, QV_DIE); // reassigned

    // Three presses within one frame on an entity at rest: clamped to 5.
    for (int i = 0; i < 3; ++i)
        controller->onKeyDown(38);
    // Each press adds 2 along y: 2, 4, then 6, which the clamp cuts to 5. The clamp therefore
    // holds on y as well as on z.
    expectVec(qvVec3f(0, 5, 0), entity.getVelocity());
    EXPECT_EQ(QV_RUN_FORWARD, controller->getControlAction());

    // A release executes the action again.
    entity.setVelocity(qvVec3f(0, 0, 0));
    controller->onKeyUp(38);
    expectVec(qvVec3f(0, 2, 0), entity.getVelocity());

    // An unassigned key changes neither the action nor any velocity.
    controller->onKeyDown(99);
    controller->onKeyUp(99);
    controller->onButtonDown(1);
    controller->onButtonUp(1);
    EXPECT_EQ(QV_RUN_FORWARD, controller->getControlAction());
    expectVec(qvVec3f(0, 2, 0), entity.getVelocity());

    // Key 40 now means QV_DIE because its second assignment replaced the first. QV_DIE gives no
    // impulse, so the velocity stays at (0, 2, 0).
    controller->onKeyDown(40);
    EXPECT_EQ(QV_DIE, controller->getControlAction());
    expectVec(qvVec3f(0, 2, 0), entity.getVelocity());
    controller->onIdle();
    EXPECT_EQ(QV_IDLE, controller->getControlAction());

    // Preset to a different action so the check proves that `getAssignedAction` wrote its output.
    qvControlAction action = QV_JUMP;
    EXPECT_TRUE(controller->getAssignedAction(38, action));
    EXPECT_EQ(QV_RUN_FORWARD, action);
    controller->clearKeys();
    EXPECT_FALSE(controller->getAssignedAction(38, action));
    // With the key table cleared, the press matches nothing and the action stays as `onIdle` left
    // it.
    controller->onKeyDown(38);
    EXPECT_EQ(QV_IDLE, controller->getControlAction());
}

TEST_F(qvControllerTest, RegistrationFollowsTheEntities)
{
    Held<qvManualInputController> controller(new qvManualInputController);
    qvEnemyNode a(qvEntityNode::QV_MASTER_NODE), b(qvEntityNode::QV_MASTER_NODE), c(qvEntityNode::QV_MASTER_NODE);
    a.setController(controller.p);
    b.setController(controller.p);
    // One reference comes from `Held` and one from each registered entity. Entity c was never
    // given this controller.
    EXPECT_EQ(3u, controller->getRefCount());
    EXPECT_EQ(2u, controller->getEntities().getNumberOfElements());

    // An entity that is not registered leaves the list as it is, even when
    // it carries the object identifier of one that is.
    c.setObjectID(a.getObjectID());
    // Unregistering matches the entity itself, not its object identifier.
    controller->unRegisterEntity(&c);
    EXPECT_EQ(2u, controller->getEntities().getNumberOfElements());
    EXPECT_EQ(&a, controller->getEntities().getFirst());

    Held<qvManualInputController> other(new qvManualInputController);
    // Switching controllers moves a into the other's list and drops its reference here, leaving 3
    // - 1 = 2.
    a.setController(other.p);
    EXPECT_EQ(1u, controller->getEntities().getNumberOfElements());
    EXPECT_EQ(&b, controller->getEntities().getFirst());
    EXPECT_EQ(2u, controller->getRefCount());
    EXPECT_EQ(&a, other->getEntities().getFirst());
}

TEST_F(qvControllerTest, SetEnableSwitchesEveryEntitysInteraction)
{
    Held<qvManualInputController> controller(new qvManualInputController);
    qvPlayerNode player(qvEntityNode::QV_MASTER_NODE);
    qvEnemyNode enemy(qvEntityNode::QV_MASTER_NODE);
    player.setController(controller.p);
    enemy.setController(controller.p);
    controller->setEnable(true);
    EXPECT_TRUE(player.isInteractive());
    EXPECT_TRUE(enemy.isInteractive());
    // The player's camera follows the controller's switch along with each entity's interaction.
    EXPECT_TRUE(player.getCamera()->isEnabled());
    controller->setEnable(false);
    EXPECT_FALSE(player.isInteractive());
    EXPECT_FALSE(player.getCamera()->isEnabled());
    EXPECT_FALSE(enemy.isInteractive());
}

TEST_F(qvControllerTest, DyingControllerLeavesNoPointerBehind)
{
    // Someone lets go of a reference the controller never gave: it dies
    // while entities are still registered. They lose it without a release.
    qvManualInputController* controller = new qvManualInputController;
    qvEnemyNode* first = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    qvEnemyNode second(qvEntityNode::QV_MASTER_NODE);
    first->setController(controller);
    second.setController(controller);
    // The two entities hold the only references, so two unrefs bring the count to zero. The
    // controller is then destroyed while both entities are still registered, and each of them ends
    // up with a null controller.
    controller->unref();
    controller->unref();
    EXPECT_EQ(nullptr, first->getController());
    EXPECT_EQ(nullptr, second.getController());
    second.setEnableInteractive(true);
    second.setVelocity(qvVec3f(0, 2, 0));
    // With velocity (0, 2, 0) over 0.1 s, the entity moves 0.2 along y.
    second.animate(0.1f); // no controller: heading +Y
    expectVec(qvVec3f(0, 0.2f, 0), second.getPosition());
    // Deleting the entity after its controller is gone must not touch the dead controller.
    delete first;
}

TEST_F(qvControllerTest, AutomaticControllerPushesAgainstTheDamping)
{
    qvEntityNet net;
    qvIAController* ai = new qvIAController(net);
    EXPECT_EQ(&net, ai->getEntityNet());
    // Constructing the controller registers it with the network it was given.
    ASSERT_EQ(1u, net.getAIControllers().getNumberOfElements());
    qvEnemyNode* enemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    enemy->setController(ai);
    enemy->setEnableInteractive(true);
    net.addEntity(enemy);

    ai->processAI(123.0f); // the time step does not matter
    expectVec(qvVec3f(0.01f, 0.02f, 0), enemy->getVelocity());
    expectVec(qvVec3f(0.01f, 0.02f, 0), ai->getMovingState());
    // The velocity is cleared so the loop starts from rest, showing convergence rather than the
    // impulse already applied.
    enemy->setVelocity(qvVec3f(0, 0, 0));

    // Each frame adds the impulse, then the step moves and damps: at 0.05 s
    // the velocity settles where the damping halves impulse plus velocity.
    const float dt = 0.05f;
    qvVec3f last = enemy->getPosition();
    for (int frame = 0; frame < 60; ++frame)
    {
        net.animate(dt);
        const qvVec3f now = enemy->getPosition();
        ASSERT_GT(now.y, last.y) << "frame " << frame;
        ASSERT_GT(now.x, last.x) << "frame " << frame;
        // The y velocity never passes its settled value of 0.02; it rises toward it monotonically.
        ASSERT_LE(enemy->getVelocity().y, 0.02f + 1e-6f) << "frame " << frame;
        last = now;
    }
    // At a fixed point v = (v + i) / 2, which gives v = i. Here that is 0.01 in x and 0.02 in y.
    expectVec(qvVec3f(0.01f, 0.02f, 0), enemy->getVelocity(), 1e-5f);
    // Settled: each frame moves by dt x (velocity + impulse).
    const qvVec3f before = enemy->getPosition();
    net.animate(dt);
    // Over one frame the move is 0.05 × (0.01 + 0.01) = 0.001 in x and 0.05 × (0.02 + 0.02) =
    // 0.002 in y.
    expectVec(qvVec3f(0.001f, 0.002f, 0), enemy->getPosition() - before, 1e-5f);
}

TEST_F(qvControllerTest, AutomaticControllersLeaveTheirNetworkAndOutliveIt)
{
    bool firstGone = false, secondGone = false;
    qvEntityNet* net = new qvEntityNet;
    WatchedAI* first = new WatchedAI(*net, &firstGone);
    WatchedAI* second = new WatchedAI(*net, &secondGone);
    EXPECT_EQ(2u, net->getAIControllers().getNumberOfElements());

    // An entity holds the first; the host holds the second.
    qvEnemyNode* enemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    enemy->setController(first);
    net->addEntity(enemy);
    // This reference is not tied to the network, so the second controller can outlive the network.
    second->ref();

    delete net;
    // The first had no reference but the enemy's, so its death shows that deleting the network
    // released the network's entities.
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    // The survivor no longer points at the dead network and dies without
    // touching it.
    EXPECT_EQ(nullptr, second->getEntityNet());
    second->processAI(0.1f);
    second->unref();
    EXPECT_TRUE(secondGone);

    // A controller that dies first leaves the list.
    qvEntityNet kept;
    bool gone = false;
    WatchedAI* shortLived = new WatchedAI(kept, &gone);
    // Taking and dropping one reference brings the count back to zero. The destructor then takes
    // the controller out of the still-living network's list.
    shortLived->ref();
    shortLived->unref();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(kept.getAIControllers().isEmpty());
}
