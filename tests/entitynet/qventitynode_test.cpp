/*
 * Tests the entity node's behaviour through qvEnemyNode and qvWeaponNode objects: its defaults,
 * the motion, damping and heading of one animate step, the collision pre-step, how slaves follow
 * their parent, the detection flag, and how draw items and controllers are taken and released.
 * Each test builds entities on the stack or under a qvNetworkNode root. It sets a velocity,
 * controller or draw item, calls animate, and then reads back position, velocity, the transform
 * manipulation's matrix or reference counts. The fixture switches the collision manager off, so
 * only handlers' pre-steps observe the collision stage. HeldController and each qvBoxItem keep the
 * test's own reference, which the test gives back at the end.
 */
#include "entitynet/qventitynode.h"

#include "animator/qvtransformmanipulation.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qvmanualinputcontroller.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "entitynet/qventitytestobjects.h"
#include "physics/qvcollisionhandler.h"
#include "support/qvtestsupport.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace qvEntityTest;

namespace
{
// Used to prove that no step leaves a NaN or infinity behind, for example when normalising a
// zero-length move.
bool isFinite(const qvVec3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A manual controller held by the test, turned by mouse movements.
struct HeldController
{
    // The controller is made here and reffed in the constructor, so it outlives every entity the
    // test attaches it to; the destructor drops only the test's reference.
    qvManualInputController* p = new qvManualInputController;
    HeldController() { p->ref(); }
    ~HeldController() { p->unref(); }
    qvManualInputController* operator->() const { return p; }
};

// Notes the position the entity has when its collision step begins.
class PositionAtCollision : public qvCollisionHandler
{
public:
    explicit PositionAtCollision(std::vector<qvVec3f>* seen) : m_pSeen(seen) {}
    // Records the position the entity already has when the pre-step runs, so a test can tell
    // whether the move was applied before collision handling.
    void handleCollisionPre(qvCollisionProperty* property, float) override { m_pSeen->push_back(property->getPosition()); }
    void handleCollisionPost(qvCollisionProperty*, qvCollisionStates&) override {}

private:
    std::vector<qvVec3f>* m_pSeen;
};

class qvEntityNodeTest : public qvEntityFixture
{
};
}

TEST_F(qvEntityNodeTest, NewEntityIsAnActiveSphereWithOneIdentityPath)
{
    const qvEntityNode::qvEntityNodeState states[] = {qvEntityNode::QV_MASTER_NODE, qvEntityNode::QV_SLAVE_NODE};
    for (qvEntityNode::qvEntityNodeState state : states)
    {
        // Tags any failure with the node state under test: master or slave.
        SCOPED_TRACE(int(state));
        qvEnemyNode entity(state);
        EXPECT_EQ(BOUNDINGSPHERE, entity.getDetectionType());
        EXPECT_EQ(ACTIVE, entity.getDetectionState());
        // Detection starts enabled only for a master; a slave is created with it off.
        EXPECT_EQ(state == qvEntityNode::QV_MASTER_NODE, entity.isDetectionEnable());
        EXPECT_EQ(state, entity.getNodeState());
        EXPECT_FALSE(entity.isInteractive());
        EXPECT_TRUE(entity.getName().empty());
        EXPECT_EQ(nullptr, entity.getController());
        EXPECT_EQ(nullptr, entity.getDrawItem());
        ASSERT_NE(nullptr, entity.getTransformManipulation());
        EXPECT_TRUE(entity.getTransformManipulation()->getMatrix() == qvIdentityMatrix4f);
        EXPECT_EQ(1u, entity.getCollisionPaths().getNumberOfPaths());
        ASSERT_NE(nullptr, entity.getBoundingBoxSet());
        EXPECT_EQ(0u, entity.getBoundingBoxSet()->getNumberOfBoxes());
        // Before any animate call the stored cosine of yaw is 0, not the identity's 1.
        EXPECT_EQ(0.0f, entity.getCosYaw());
        EXPECT_EQ(QV_ENTITY_NODE, qvEntityNode::getClassType());
    }
}

TEST_F(qvEntityNodeTest, MotionFollowsVelocityHeadingAndTimeStep)
{
    struct Case
    {
        const char* name;
        qvVec3f velocity;
        float yaw;
        float dt;
        bool controller;
        qvVec3f displacement;
    };
    // The 45-degree case: velocity (1,1,0) times dt 0.1 moves 0.1 along both local axes, which at
    // yaw 45 is 0.1·√2 ≈ 0.1414 along world +X.
    const float d = 0.1f * std::sqrt(2.0f);
    const Case cases[] = {
        {"forward", qvVec3f(0, 2, 0), 0, 0.1f, true, qvVec3f(0, 0.2f, 0)},
        {"forward facing +X", qvVec3f(0, 2, 0), 90, 0.1f, true, qvVec3f(0.2f, 0, 0)},
        {"forward facing -Y", qvVec3f(0, 2, 0), 180, 0.1f, true, qvVec3f(0, -0.2f, 0)},
        {"strafe left", qvVec3f(-2, 0, 0), 0, 0.1f, true, qvVec3f(-0.2f, 0, 0)},
        {"strafe right facing +X", qvVec3f(2, 0, 0), 90, 0.1f, true, qvVec3f(0, -0.2f, 0)},
        {"forward and right at 45", qvVec3f(1, 1, 0), 45, 0.1f, true, qvVec3f(d, 0, 0)},
        {"forward step clamped to 1", qvVec3f(0, 5, 0), 0, 0.6f, true, qvVec3f(0, 1, 0)},
        {"backward step clamped to -1", qvVec3f(0, -5, 0), 0, 0.6f, true, qvVec3f(0, -1, 0)},
        {"jump: the step and 9.81 dt", qvVec3f(0, 0, 5), 0, 0.1f, true, qvVec3f(0, 0, 0.5f + 0.981f)},
        {"a jump step of 0.005 raises nothing", qvVec3f(0, 0, 0.05f), 0, 0.1f, true, qvVec3f(0, 0, 0)},
        {"falling is left to the collision handlers", qvVec3f(0, 0, -5), 0, 0.1f, true, qvVec3f(0, 0, 0)},
        {"no controller: heading +Y", qvVec3f(0, 2, 0), 0, 0.1f, false, qvVec3f(0, 0.2f, 0)},
    };
    // Each case gets a fresh controller and entity, so no yaw or velocity carries over between
    // cases.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeldController controller;
        // Turns the controller by yaw degrees. In the "no controller" case it is never attached,
        // so the entity keeps heading +Y.
        controller->onMouseMovement(c.yaw, 0);
        qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
        if (c.controller)
            entity.setController(controller.p);
        // Motion needs an interactive entity; an idle master does not move at all (see the
        // collision test).
        entity.setEnableInteractive(true);
        const qvVec3f start(1, 2, 3);
        entity.setPosition(start);
        entity.setVelocity(c.velocity);
        entity.animate(c.dt);
        // Worked cases: forward velocity 2 over 0.1 moves 0.2; 5·0.6 = 3 is clamped to 1; a jump
        // of 5 gives 0.5 + 9.81·0.1 = 1.481; downward velocity moves nothing.
        expectVec(start + c.displacement, entity.getPosition());

        // The place and heading go into the manipulation: p + pivot, and a
        // rotation by -yaw about +Z.
        const qvMatrix4f& m = entity.getTransformManipulation()->getMatrix();
        // Without a controller the matrix carries no rotation, so the expected yaw is 0.
        const float yaw = c.controller ? c.yaw : 0.0f;
        const float rad = yaw * float(M_PI) / 180.0f;
        // The translation sits in elements 12 to 14 and equals position plus pivot. At yaw 90,
        // m[0] = 0 and m[1] = −1.
        expectVec(entity.getPosition() + entity.getPivot(), qvVec3f(m[12], m[13], m[14]));
        EXPECT_NEAR(std::cos(rad), m[0], 1e-6f);
        EXPECT_NEAR(-std::sin(rad), m[1], 1e-6f);
        EXPECT_NEAR(std::sin(rad), m[4], 1e-6f);
        EXPECT_NEAR(std::cos(rad), m[5], 1e-6f);
        EXPECT_FLOAT_EQ(1.0f, m[10]);
        EXPECT_NEAR(std::cos(rad), entity.getCosYaw(), 1e-6f);
        EXPECT_NEAR(std::sin(rad), entity.getSinYaw(), 1e-6f);

        // The direction is the unit vector of the move, never NaN.
        ASSERT_TRUE(isFinite(entity.getDirection()));
        // A zero displacement has no unit vector, so only finiteness is checked for those cases.
        if (c.displacement.length() > 0)
            expectVec(c.displacement / c.displacement.length(), entity.getDirection());
    }
}

TEST_F(qvEntityNodeTest, DampingBrakesToRestAndNeverReverses)
{
    struct Case
    {
        const char* name;
        float dt;
        qvVec3f velocityAfterOne;
        qvVec3f accelerationAfterOne;
        float settledY; // where the entity stays once at rest
    };
    // Starting at velocity 2 with deceleration −20: dt 0.05 leaves 2 − 1 = 1. dt 0.1 leaves
    // exactly 0 after moving 0.2. dt 0.2 and 0.5 would cross zero, so the velocity is clamped to 0
    // after moving 0.4 and 1.0. −1 means the settled place is not checked.
    const Case cases[] = {
        {"dt 0.05 halves the velocity", 0.05f, qvVec3f(0, 1, 0), qvVec3f(0, -20, 0), -1},
        {"dt 0.1 stops it at once", 0.1f, qvVec3f(0, 0, 0), qvVec3f(0, -20, 0), 0.2f},
        {"dt 0.2 stops it without a reversal", 0.2f, qvVec3f(0, 0, 0), qvVec3f(0, -20, 0), 0.4f},
        {"dt 0.5", 0.5f, qvVec3f(0, 0, 0), qvVec3f(0, -20, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
        entity.setEnableInteractive(true);
        entity.setVelocity(qvVec3f(0, 2, 0));
        entity.animate(c.dt);
        expectVec(c.velocityAfterOne, entity.getVelocity());
        expectVec(c.accelerationAfterOne, entity.getAcceleration());

        // Many more frames: the velocity never points backwards and the
        // entity comes to rest, moving no further.
        float lastY = entity.getPosition().y;
        for (int frame = 0; frame < 200; ++frame)
        {
            entity.animate(c.dt);
            // A negative y-velocity or a step back in y would show the damping overshooting into
            // reverse.
            ASSERT_GE(entity.getVelocity().y, 0.0f) << "frame " << frame;
            ASSERT_GE(entity.getPosition().y, lastY) << "frame " << frame;
            lastY = entity.getPosition().y;
        }
        EXPECT_NEAR(0.0f, entity.getVelocity().length(), 1e-6f);
        // Once at rest the acceleration is zero as well, not left at −20.
        expectVec(qvVec3f(0, 0, 0), entity.getAcceleration());
        if (c.settledY >= 0)
        {
            EXPECT_NEAR(c.settledY, entity.getPosition().y, 1e-5f);
        }
        const qvVec3f rest = entity.getPosition();
        entity.animate(c.dt);
        // Zero tolerance: a resting entity must not drift even by rounding.
        expectVec(rest, entity.getPosition(), 0.0f);
    }
}

TEST_F(qvEntityNodeTest, AStepWithoutMovementKeepsTheDirection)
{
    qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
    entity.setEnableInteractive(true);
    // A zero direction and no velocity: the step must keep it at zero rather than divide by a zero
    // length.
    entity.setDirection(qvVec3f(0, 0, 0));
    entity.animate(0.1f); // at rest from the start
    ASSERT_TRUE(isFinite(entity.getDirection()));
    expectVec(qvVec3f(0, 0, 0), entity.getDirection());

    entity.setVelocity(qvVec3f(-3, 0, 0));
    entity.animate(0.1f);
    // Velocity (−3,0,0) normalises to (−1,0,0).
    expectVec(qvVec3f(-1, 0, 0), entity.getDirection());
    // Damping brings the entity to rest within these frames; the last non-zero heading must
    // survive the still frames.
    for (int frame = 0; frame < 5; ++frame)
        entity.animate(0.1f);
    ASSERT_TRUE(isFinite(entity.getDirection()));
    expectVec(qvVec3f(-1, 0, 0), entity.getDirection());
    ASSERT_TRUE(isFinite(entity.getPosition()));
}

TEST_F(qvEntityNodeTest, CollisionStepRunsOnlyForAnInteractiveMasterAfterItMoved)
{
    struct Case
    {
        const char* name;
        bool interactive;
        qvEntityNode::qvEntityNodeState state;
        bool steps;
    };
    // Only an interactive master moves and reaches the collision pre-step; the idle master and the
    // slave are both skipped.
    const Case cases[] = {
        {"interactive master", true, qvEntityNode::QV_MASTER_NODE, true},
        {"idle master", false, qvEntityNode::QV_MASTER_NODE, false},
        {"interactive slave", true, qvEntityNode::QV_SLAVE_NODE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<qvVec3f> seen;
        qvEnemyNode entity(c.state);
        entity.addCollisionHandler(new PositionAtCollision(&seen));
        entity.setEnableInteractive(c.interactive);
        entity.setVelocity(qvVec3f(0, 2, 0));
        qvBoxItem* item = new qvBoxItem;
        entity.setDrawItem(item);
        entity.animate(0.1f);
        if (c.steps)
        {
            ASSERT_EQ(1u, seen.size());
            // Velocity 2 over 0.1 gives 0.2, already applied when the pre-step sees it, so the
            // move comes before collision handling.
            expectVec(qvVec3f(0, 0.2f, 0), seen[0]);
        }
        else
        {
            EXPECT_TRUE(seen.empty());
            expectVec(qvVec3f(0, 0, 0), entity.getPosition());
            // A skipped entity keeps its position and its velocity; no damping is applied either.
            expectVec(qvVec3f(0, 2, 0), entity.getVelocity());
        }
        // The item takes its frame step either way.
        EXPECT_EQ(1, item->steps);
        // Whether or not the entity moved, its item is stepped once with the same dt.
        EXPECT_FLOAT_EQ(0.1f, item->getLastTimeStep());
        item->unref();
    }
}

TEST_F(qvEntityNodeTest, SlaveFollowsItsParentEntity)
{
    HeldController controller;
    // A 30-degree yaw makes a non-identity matrix, so the matrix comparison below means something.
    controller->onMouseMovement(30, 0);
    qvNetworkNode root;
    qvEnemyNode* master = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    root.attach(master);
    master->setController(controller.p);
    master->setEnableInteractive(true);
    master->setPosition(qvVec3f(1, 1, 0));
    master->setVelocity(qvVec3f(0, 2, 0));
    qvWeaponNode* weapon = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
    master->attach(weapon);
    weapon->setController(controller.p);
    weapon->setEnableInteractive(true);
    weapon->setEnableDetection(true);
    // A slave ignores the request and keeps detection off.
    EXPECT_FALSE(weapon->isDetectionEnable());

    // Animating the master carries the attached slave along. The slave takes the master's position
    // and matrix, and its own velocity stays zero.
    master->animate(0.05f);
    expectVec(master->getPosition(), weapon->getPosition());
    EXPECT_TRUE(master->getTransformManipulation()->getMatrix() == weapon->getTransformManipulation()->getMatrix());
    // The slave does not move by its own velocity.
    expectVec(qvVec3f(0, 0, 0), weapon->getVelocity());

    // A slave whose item another item draws at its tag stays where it is.
    qvBoxItem* carrier = new qvBoxItem(qvBoxItem::NO_SET, qvVec3f(), qvVec3f(), true);
    qvBoxItem* gun = new qvBoxItem(qvBoxItem::NO_SET, qvVec3f(), qvVec3f(), true);
    master->setDrawItem(carrier);
    weapon->setDrawItem(gun);
    // Both items are made with bone linkers, so the gun of a slave under the carrier's entity is
    // linked at the carrier's tag.
    EXPECT_TRUE(gun->isLinkedAsBone());
    const qvVec3f kept = weapon->getPosition();
    master->setVelocity(qvVec3f(0, 2, 0));
    master->animate(0.05f);
    EXPECT_NE(kept, master->getPosition());
    // While linked, the slave's position is no longer copied from its moving master.
    expectVec(kept, weapon->getPosition());

    // A slave at the top level follows nothing.
    qvWeaponNode* loose = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
    // Attached to the root, the slave has no parent entity, so its animate leaves both its
    // position and its identity matrix alone.
    root.attach(loose);
    loose->setEnableInteractive(true);
    loose->setPosition(qvVec3f(7, 7, 7));
    loose->animate(0.05f);
    expectVec(qvVec3f(7, 7, 7), loose->getPosition());
    EXPECT_TRUE(loose->getTransformManipulation()->getMatrix() == qvIdentityMatrix4f);

    // Gives back the references the test got from constructing the items.
    carrier->unref();
    gun->unref();
}

TEST_F(qvEntityNodeTest, NodeStateKeepsASlavesDetectionOff)
{
    qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
    EXPECT_TRUE(entity.isDetectionEnable());
    // Turning a master into a slave forces detection off.
    entity.setNodeState(qvEntityNode::QV_SLAVE_NODE);
    EXPECT_FALSE(entity.isDetectionEnable());
    entity.setEnableDetection(true);
    EXPECT_FALSE(entity.isDetectionEnable());
    // Returning to master does not restore detection; it must be enabled again.
    entity.setNodeState(qvEntityNode::QV_MASTER_NODE);
    EXPECT_FALSE(entity.isDetectionEnable()); // the flag as it stood
    entity.setEnableDetection(true);
    EXPECT_TRUE(entity.isDetectionEnable());
}

TEST_F(qvEntityNodeTest, DrawItemGivesBoxPivotAndManipulation)
{
    struct Case
    {
        const char* name;
        qvBoxItem::BoxKind kind;
        qvVec3f min, max;
        bool pivotSet;
        float pivotZ;
    };
    // The pivot's z becomes 0.8 × the box's half-diagonal, with x and y kept. For corners
    // (±3,±4,0) the half-diagonal is 5, so z = 4; for (0,0,0)–(0,0,2) it is 1, so z = 0.8. Without
    // a box, or with an infinite one, the pivot stays at (1,2,3).
    const Case cases[] = {
        {"box of radius 5", qvBoxItem::BOX, qvVec3f(-3, -4, 0), qvVec3f(3, 4, 0), true, 4.0f},
        {"box of radius 1", qvBoxItem::BOX, qvVec3f(0, 0, 0), qvVec3f(0, 0, 2), true, 0.8f},
        {"set without boxes", qvBoxItem::EMPTY_BOX, qvVec3f(), qvVec3f(), false, 0},
        {"no set", qvBoxItem::NO_SET, qvVec3f(), qvVec3f(), false, 0},
        {"infinite box", qvBoxItem::BOX, qvVec3f(-FLT_MAX, 0, 0), qvVec3f(FLT_MAX, 0, 0), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
        entity.setPivot(qvVec3f(1, 2, 3));
        qvBoxItem* item = new qvBoxItem(c.kind, c.min, c.max);
        item->setAnimator(new qvSquareAnimator);
        entity.setDrawItem(item);
        EXPECT_EQ(item, entity.getDrawItem());
        // Two references: the test's own and the one the entity takes.
        EXPECT_EQ(2u, item->getRefCount());
        expectVec(qvVec3f(1, 2, c.pivotSet ? c.pivotZ : 3), entity.getPivot());
        ASSERT_TRUE(isFinite(entity.getPivot()));
        // The entity hands its own transform manipulation to the item's animator.
        EXPECT_EQ(entity.getTransformManipulation(), item->getAnimator()->getManipulationObject());
        // The entity's box set is a copy of the item's.
        const unsigned boxes = item->getBoundingBoxSet() ? item->getBoundingBoxSet()->getNumberOfBoxes() : 0;
        EXPECT_EQ(boxes, entity.getBoundingBoxSet()->getNumberOfBoxes());
        // Same box count but a separate set object, so changing one does not change the other.
        EXPECT_NE(item->getBoundingBoxSet(), entity.getBoundingBoxSet());

        // Letting the item go takes back what it was given.
        entity.setDrawItem(nullptr);
        EXPECT_EQ(nullptr, entity.getDrawItem());
        EXPECT_EQ(1u, item->getRefCount());
        EXPECT_EQ(nullptr, item->getAnimator()->getManipulationObject());
        EXPECT_EQ(0u, entity.getBoundingBoxSet()->getNumberOfBoxes());
        EXPECT_TRUE(entity.getBoundingBoxSet()->getAccumulatedBox()->isEmpty());
        item->unref();
    }
}

TEST_F(qvEntityNodeTest, SettingTheHeldObjectAgainChangesNothing)
{
    qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
    bool itemGone = false;
    // An item that reports its destruction, to catch a release-before-retain on reassignment.
    struct Item : qvBoxItem
    {
        explicit Item(bool* gone) : m_pGone(gone) {}
        ~Item() override { *m_pGone = true; }
        bool* m_pGone;
    };
    Item* item = new Item(&itemGone);
    entity.setDrawItem(item);
    item->unref(); // the entity's reference is the only one
    // Setting the same item again must not drop the only reference; otherwise the item would be
    // destroyed here.
    entity.setDrawItem(item);
    EXPECT_FALSE(itemGone);
    EXPECT_EQ(1u, item->getRefCount());
    EXPECT_EQ(item, entity.getDrawItem());

    qvManualInputController* controller = new qvManualInputController;
    entity.setController(controller);
    entity.setController(controller);
    // Setting the same controller twice takes one reference and registers the entity once.
    EXPECT_EQ(1u, controller->getRefCount());
    EXPECT_EQ(1u, controller->getEntities().getNumberOfElements());
    EXPECT_EQ(controller, entity.getController());
    entity.setController(nullptr);
    EXPECT_EQ(nullptr, entity.getController());
}

TEST_F(qvEntityNodeTest, SlaveItemIsLinkedAtItsParentsTagAndUnlinkedAlone)
{
    qvNetworkNode root;
    qvEnemyNode* carrier = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    root.attach(carrier);
    qvBoxItem* body = new qvBoxItem(qvBoxItem::NO_SET, qvVec3f(), qvVec3f(), true);
    carrier->setDrawItem(body);

    qvWeaponNode* weapon = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
    carrier->attach(weapon);
    qvBoxItem* gun = new qvBoxItem(qvBoxItem::NO_SET, qvVec3f(), qvVec3f(), true);
    weapon->setDrawItem(gun);
    EXPECT_TRUE(gun->isLinkedAsBone());

    // Another child letting its own item go leaves the gun at the tag.
    qvEnemyNode* other = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    carrier->attach(other);
    qvBoxItem* rock = new qvBoxItem(qvBoxItem::NO_SET, qvVec3f(), qvVec3f(), true);
    other->setDrawItem(rock);
    other->setDrawItem(nullptr);
    EXPECT_TRUE(gun->isLinkedAsBone());

    // A linked item is drawn by its parent model, not by its entity.
    carrier->doRender(nullptr);
    EXPECT_EQ(1, body->draws);
    EXPECT_EQ(0, gun->draws);

    weapon->setDrawItem(nullptr);
    // Releasing the item unlinks it from the carrier's tag.
    EXPECT_FALSE(gun->isLinkedAsBone());
    delete weapon;
    for (qvBoxItem* item : {body, gun, rock})
        item->unref();
}

TEST_F(qvEntityNodeTest, ItemsAnimatorPlaysTheControllersAction)
{
    HeldController controller;
    controller->assignKey('W', QV_RUN_FORWARD);
    controller->assignKey(' ', QV_JUMP);
    qvEnemyNode entity(qvEntityNode::QV_MASTER_NODE);
    qvBoxItem* item = new qvBoxItem;
    qvSquareAnimator* animator = new qvSquareAnimator;
    item->setAnimator(animator);
    entity.setDrawItem(item);

    // Without a controller the animator is left alone.
    entity.animate(0.1f);
    EXPECT_TRUE(animator->switches.empty());

    entity.setController(controller.p);
    entity.animate(0.1f); // idle
    controller->onKeyDown('W');
    entity.animate(0.1f);
    entity.animate(0.1f); // same action: no switch
    controller->onKeyDown(' ');
    entity.animate(0.1f);
    controller->onIdle();
    entity.animate(0.1f);
    // One switch per change of action: the entity's first frame with a controller switches to
    // idle, and the second 'W' frame causes no switch. Then jump, then back to idle.
    EXPECT_EQ((std::vector<unsigned>{QV_IDLE, QV_RUN_FORWARD, QV_JUMP, QV_IDLE}), animator->switches);
    // All six animate calls step the item, including the one made before a controller was set.
    EXPECT_EQ(6, item->steps);
    item->unref();
}

TEST_F(qvEntityNodeTest, DeletingAnEntityLetsGoOfWhatItHolds)
{
    HeldController controller;
    qvBoxItem* item = new qvBoxItem;
    qvSquareAnimator* animator = new qvSquareAnimator;
    item->setAnimator(animator);
    qvEnemyNode* entity = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    entity->setController(controller.p);
    entity->setDrawItem(item);
    qvTransformManipulation* manipulation = entity->getTransformManipulation();
    manipulation->ref();
    EXPECT_EQ(3u, manipulation->getRefCount()); // entity, animator, test
    // Deleting the entity releases the controller and item, unregisters itself, and takes the
    // manipulation back from the animator, leaving only the test's references.
    delete entity;
    EXPECT_EQ(1u, controller->getRefCount());
    EXPECT_TRUE(controller->getEntities().isEmpty());
    EXPECT_EQ(1u, item->getRefCount());
    EXPECT_EQ(nullptr, animator->getManipulationObject());
    EXPECT_EQ(1u, manipulation->getRefCount());
    manipulation->unref();
    item->unref();
}
