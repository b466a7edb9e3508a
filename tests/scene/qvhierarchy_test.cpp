/*
 * Exercises groups, switches and transforms on a fixture that gives each test a fresh group
 * holding one reference and releases it in teardown. Tests build small graphs, then check
 * reference counts and parent sets after each link and unlink. Test leaves log draws, animations
 * and validations into counters or the shared journal, so visiting order can be compared.
 * Rendering tests compare the GL model-view stack depth before and after drawing, and a probe leaf
 * reads the render action's software matrix stack while it is drawn. Later tests cover refused
 * links (null, self, circles, too many collision paths), very deep chains, and the order in which
 * a released subtree is freed.
 */
#include "render/qvrenderaction.h"
#include "base/qvassert.h"
#include "physics/qvcollisionpaths.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvlinkbatch.h"
#include "scene/qvswitch.h"
#include "scene/qvtransform.h"
#include "scene/qvtestnode.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace
{
// A leaf that notes the action's software matrix stack it was drawn under.
class StackProbe : public qvTestNode
{
public:
    // The base draw runs first so the draw counter still advances. The stack size and top are
    // copied at that moment because the parents pop their entries again before the test can look.
    void doRender(qvRenderAction* action) override
    {
        qvTestNode::doRender(action);
        const qvDCList<qvMatrix4f>& stack = action->getSceneGraphStates().getMatrixStack();
        stackSize = stack.getNumberOfElements();
        top = stack.getFirst();
    }
    // Stays 0 until drawn; the stack test expects 3: the action's resting identity entry plus one
    // push each from the outer and inner hierarchy.
    unsigned stackSize = 0;
    qvMatrix4f top;
};

// Holds one reference on a scene object for the test's lifetime.
template <class T>
T* held(T* object)
{
    // The test becomes the first owner, so later counts read one above the hierarchy's share:
    // after two addChild calls a held node reports 3.
    object->ref();
    return object;
}

// Compared before and after a draw to show that every push a hierarchy made was popped again.
GLint modelViewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

class qvHierarchyTest : public qvSceneGraphTest
{
protected:
    // Loading identity means the translation a node reads back in modelView[12..14] comes only
    // from the transforms the test sets.
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The group's count is 1 here; SelfAndNullAreRefused expects it to stay 1 after refused
        // links.
        group = held(new qvGroup);
    }
    void TearDown() override
    {
        // Releasing the only reference destroys the group, and with it any child the test created
        // with new but never held.
        group->unref();
        qvSceneGraphTest::TearDown();
    }

    qvGroup* group = nullptr;
    // Test nodes built with a journal append entries such as "draw a" and "animate a" here, in
    // visiting order.
    std::vector<std::string> journal;
};
}

// The switch starts in QV_SWITCH_ACTIVE mode with index 0, and a group starts without a transform;
// animate records the step it was given.
TEST_F(qvHierarchyTest, NewNodesStartEnabledWithoutParentsAndOfTheirOwnType)
{
    qvTestNode* node = held(new qvTestNode);
    EXPECT_TRUE(node->isEnabled());
    EXPECT_FALSE(node->isCachedDataValid());
    EXPECT_TRUE(node->getParents().empty());
    EXPECT_EQ(0.0f, node->getLastTimeStep());
    EXPECT_EQ(QV_NODE, node->getObjectType());
    EXPECT_EQ(QV_GROUP, group->getObjectType());
    qvSwitch* sw = held(new qvSwitch);
    EXPECT_EQ(QV_SWITCH, sw->getObjectType());
    EXPECT_EQ(qvSwitch::QV_SWITCH_ACTIVE, sw->getVisibleType());
    EXPECT_EQ(0u, sw->getVisibleChildIndex());
    EXPECT_EQ(nullptr, group->getTransform());
    node->animate(0.25f);
    EXPECT_EQ(0.25f, node->getLastTimeStep());
    sw->unref();
    node->unref();
}

// Each entry adds a reference (1 held + 2 entries = 3), but the parent set keeps the group once.
// Drawing and animating visit every entry, so both counters reach 2. Removing by node drops both
// entries, so the count falls back to 1.
TEST_F(qvHierarchyTest, SameNodeTwiceIsListedTwiceButParentedOnce)
{
    qvTestNode* node = held(new qvTestNode("a", &journal));
    group->addChild(node);
    group->addChild(node);
    EXPECT_EQ(2u, group->getChildCount());
    EXPECT_EQ(3u, node->getRefCount());
    ASSERT_EQ(1u, node->getParents().size());
    EXPECT_EQ(1u, node->getParents().count(group));
    EXPECT_TRUE(node->isCachedDataValid());

    // A null action is accepted here; drawing still reaches the children through the GL path.
    group->doRender(nullptr);
    group->animate(0.5f);
    EXPECT_EQ(2, node->draws);
    EXPECT_EQ(2, node->animations);
    EXPECT_EQ(0.5f, node->getLastTimeStep());
    // The group itself records no time step.
    EXPECT_EQ(0.0f, group->getLastTimeStep());

    group->removeChild(node);
    EXPECT_EQ(0u, group->getChildCount());
    EXPECT_EQ(1u, node->getRefCount());
    EXPECT_TRUE(node->getParents().empty());
    node->unref();
}

// Removing by position drops one entry only, so the group stays a parent as long as any entry of
// the node remains.
TEST_F(qvHierarchyTest, RemovingOneOfTwoEntriesKeepsTheParent)
{
    qvTestNode* node = held(new qvTestNode);
    group->addChild(node);
    group->addChild(node);

    group->removeChild(1u);
    EXPECT_EQ(1u, group->getChildCount());
    EXPECT_EQ(2u, node->getRefCount());
    // The remaining entry still makes the group a parent.
    EXPECT_EQ(1u, node->getParents().count(group));

    group->removeChild(0);
    EXPECT_EQ(0u, group->getChildCount());
    EXPECT_TRUE(node->getParents().empty());
    EXPECT_EQ(1u, node->getRefCount());
    node->unref();
}

// Positions of any integer type remove by position, never by node.
TEST_F(qvHierarchyTest, RemoveChildTakesPositionsOfAnyIntegerType)
{
    // The list is a,b,c,a. Position 3 removes the second a → a,b,c; 1 removes b → a,c; 0 removes a
    // → c. a is then back to 1 reference with no parent. Position 1 is past the end of the
    // one-entry list, so nothing changes.
    qvTestNode* a = held(new qvTestNode);
    qvTestNode* b = held(new qvTestNode);
    qvTestNode* c = held(new qvTestNode);
    for (qvTestNode* node : {a, b, c, a})
        group->addChild(node);

    group->removeChild(std::size_t(3));
    group->removeChild(1L);
    group->removeChild(short(0));
    ASSERT_EQ(1u, group->getChildCount());
    EXPECT_EQ(c, group->getChild(0));
    EXPECT_EQ(1u, a->getRefCount());
    EXPECT_TRUE(a->getParents().empty());
    EXPECT_EQ(1u, b->getRefCount());
    group->removeChild(std::size_t(1));
    EXPECT_EQ(1u, group->getChildCount());
    for (qvTestNode* node : {a, b, c})
        node->unref();
}

// Destroying other, whose last reference the test held, takes it out of the node's parent set; the
// node itself lives on through the test's own reference.
TEST_F(qvHierarchyTest, NodeUnderTwoHierarchiesKeepsTheOtherParent)
{
    qvGroup* other = held(new qvGroup);
    qvTestNode* node = held(new qvTestNode);
    group->addChild(node);
    other->addChild(node);
    EXPECT_EQ(2u, node->getParents().size());
    group->removeChild(0u);
    ASSERT_EQ(1u, node->getParents().size());
    EXPECT_EQ(1u, node->getParents().count(other));
    other->unref();
    EXPECT_TRUE(node->getParents().empty());
    node->unref();
}

// a, b and c are never held; once accepted, the group is their only owner and frees them in
// teardown.
TEST_F(qvHierarchyTest, InsertChildOnlyBeforeAnExistingEntry)
{
    qvTestNode* a = new qvTestNode("a");
    qvTestNode* b = new qvTestNode("b");
    qvTestNode* c = new qvTestNode("c");

    // Only a position below the child count is accepted, so an empty group takes no insertion at
    // any position.
    group->insertChild(a, 0);
    EXPECT_EQ(0u, group->getChildCount()) << "an empty hierarchy takes no insertion";
    EXPECT_TRUE(a->getParents().empty());

    group->addChild(a);
    group->insertChild(b, 1);
    EXPECT_EQ(1u, group->getChildCount()) << "the child count is no insertion position";

    // b goes to 0 → b,a; c to 1 → b,c,a. getChild then returns null for position 3, one past the
    // end.
    group->insertChild(b, 0);
    group->insertChild(c, 1);
    ASSERT_EQ(3u, group->getChildCount());
    EXPECT_EQ(b, group->getChild(0));
    EXPECT_EQ(c, group->getChild(1));
    EXPECT_EQ(a, group->getChild(2));
    EXPECT_EQ(nullptr, group->getChild(3));
    EXPECT_EQ(1u, c->getRefCount());
    EXPECT_EQ(1u, c->getParents().count(group));
    EXPECT_TRUE(c->isCachedDataValid());

    // b was refused once: it must hold exactly the one reference it was given.
    EXPECT_EQ(1u, b->getRefCount());
}

// Null and the group itself are refused by both add and insert, and removing null or an
// out-of-range position leaves the list unchanged.
TEST_F(qvHierarchyTest, SelfAndNullAreRefused)
{
    group->addChild(nullptr);
    group->addChild(group);
    group->insertChild(group, 0);
    EXPECT_EQ(0u, group->getChildCount());
    EXPECT_TRUE(group->getParents().empty());
    EXPECT_EQ(1u, group->getRefCount());
    group->removeChild(nullptr);
    group->removeChild(5u);
    EXPECT_EQ(0u, group->getChildCount());
}

// Neither child is held by the test, so the group's entries are their only references. Releasing
// both entries of b is what destroys it.
TEST_F(qvHierarchyTest, ReleasingTheLastEntryDestroysTheChild)
{
    bool destroyedA = false, destroyedB = false;
    group->addChild(new qvTestNode("a", nullptr, &destroyedA));
    qvTestNode* b = new qvTestNode("b", nullptr, &destroyedB);
    group->addChild(b);
    group->addChild(b);
    group->removeAllChildren();
    EXPECT_EQ(0u, group->getChildCount());
    EXPECT_TRUE(destroyedA);
    EXPECT_TRUE(destroyedB);
}

// Emptying releases every entry in list order; a node listed twice stays a
// child until its last entry goes.
TEST_F(qvHierarchyTest, RemoveAllChildrenReleasesEachEntry)
{
    // a is listed three times: 1 held + 3 = 4. After emptying, a drops back to 1 and b to 2 (held
    // plus other's entry).
    qvTestNode* a = held(new qvTestNode);
    qvTestNode* b = held(new qvTestNode);
    qvGroup* other = held(new qvGroup);
    for (qvNode* node : {static_cast<qvNode*>(a), static_cast<qvNode*>(b), static_cast<qvNode*>(a),
                         static_cast<qvNode*>(a), static_cast<qvNode*>(b)})
        group->addChild(node);
    other->addChild(b);
    EXPECT_EQ(4u, a->getRefCount());
    group->removeAllChildren();
    EXPECT_EQ(0u, group->getChildCount());
    EXPECT_EQ(1u, a->getRefCount());
    EXPECT_EQ(2u, b->getRefCount());
    EXPECT_TRUE(a->getParents().empty());
    ASSERT_EQ(1u, b->getParents().size());
    EXPECT_EQ(1u, b->getParents().count(other));
    // other's entry for b is released before the test drops its own references.
    other->removeAllChildren();
    a->unref();
    b->unref();
    other->unref();
}

// The leaf is owned only by inner. Linking already validates cached data, so validations are
// counted against their value just before the explicit call.
TEST_F(qvHierarchyTest, ValidationReachesTheWholeSubtree)
{
    qvGroup* inner = held(new qvGroup);
    qvTestNode* leaf = new qvTestNode;
    inner->addChild(leaf);
    group->addChild(inner);
    const int before = leaf->validations;
    group->invalidateCachedData();
    EXPECT_FALSE(group->isCachedDataValid());
    group->validateCachedData();
    EXPECT_TRUE(group->isCachedDataValid());
    EXPECT_TRUE(inner->isCachedDataValid());
    EXPECT_EQ(before + 1, leaf->validations);
    inner->unref();
}

// Setting the same transform twice keeps a single reference (2 = test + group) and a single owner
// entry. Replacing or clearing it releases that reference and removes the owner.
TEST_F(qvHierarchyTest, TransformIsHeldOnceAndKnowsItsOwner)
{
    qvTransform* first = held(new qvTransform);
    qvTransform* second = held(new qvTransform);

    group->setTransform(first);
    group->setTransform(first);
    EXPECT_EQ(first, group->getTransform());
    EXPECT_EQ(2u, first->getRefCount());
    EXPECT_EQ(1u, first->getOwners().count(group));

    group->setTransform(second);
    EXPECT_EQ(1u, first->getRefCount());
    EXPECT_TRUE(first->getOwners().empty());
    EXPECT_EQ(2u, second->getRefCount());

    group->setTransform(nullptr);
    EXPECT_EQ(nullptr, group->getTransform());
    EXPECT_EQ(1u, second->getRefCount());
    EXPECT_TRUE(second->getOwners().empty());

    // A dying hierarchy lets its transform go.
    qvGroup* other = held(new qvGroup);
    other->setTransform(second);
    // This drops other's last reference, so it is destroyed. Its destructor must release the
    // transform and leave its owner set, or second would stay at 2.
    other->unref();
    EXPECT_EQ(1u, second->getRefCount());
    EXPECT_TRUE(second->getOwners().empty());

    first->unref();
    second->unref();
}

// The node and the transform are owned by the group alone.
TEST_F(qvHierarchyTest, GroupDrawsChildrenUnderItsTransformAndRestoresTheStack)
{
    qvTestNode* node = new qvTestNode("a", &journal);
    group->addChild(node);

    const GLint depth = modelViewDepth();
    group->doRender(nullptr);
    EXPECT_EQ(depth, node->modelViewDepth) << "no transform, no push";

    qvTransform* transform = new qvTransform;
    qvMatrix4f m(qvIdentityMatrix4f);
    m.translate(qvVec3f(1.0f, 2.0f, 3.0f));
    transform->setMatrix(m);
    group->setTransform(transform);
    group->doRender(nullptr);
    // Translating by (1,2,3) shows up in the node's column-major matrix at elements 12, 13 and 14,
    // one level deeper on the stack.
    EXPECT_EQ(depth + 1, node->modelViewDepth);
    EXPECT_FLOAT_EQ(1.0f, node->modelView[12]);
    EXPECT_FLOAT_EQ(2.0f, node->modelView[13]);
    EXPECT_FLOAT_EQ(3.0f, node->modelView[14]);
    EXPECT_EQ(depth, modelViewDepth());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // A disabled group neither draws nor animates its children: draws stays at the 2 from the
    // earlier renders, and animations stays 0.
    group->setEnable(false);
    group->doRender(nullptr);
    group->animate(1.0f);
    EXPECT_EQ(2, node->draws);
    EXPECT_EQ(0, node->animations);
    EXPECT_EQ(depth, modelViewDepth());
}

// The outer group scales by 2 and the inner group moves by 1 along x. Parent-first gives S·T, so
// element 0 is 2 and the x translation is 2·1 = 2. Applying the child first (T·S) would leave the
// translation at 1.
TEST_F(qvHierarchyTest, NestedGroupsComposeParentFirst)
{
    qvGroup* inner = new qvGroup;
    qvTestNode* node = new qvTestNode;
    inner->addChild(node);
    group->addChild(inner);

    qvTransform* outerT = new qvTransform;
    qvMatrix4f scale(qvIdentityMatrix4f);
    scale.uniformScale(2.0f);
    outerT->setMatrix(scale);
    group->setTransform(outerT);
    qvTransform* innerT = new qvTransform;
    qvMatrix4f move(qvIdentityMatrix4f);
    move.translate(qvVec3f(1.0f, 0.0f, 0.0f));
    innerT->setMatrix(move);
    inner->setTransform(innerT);

    group->doRender(nullptr);
    // scale x translate: the translation is scaled by the parent.
    EXPECT_FLOAT_EQ(2.0f, node->modelView[0]);
    EXPECT_FLOAT_EQ(2.0f, node->modelView[12]);
}

// Each case sets mode and index, then draws and animates. ACTIVE shows only the indexed child, and
// index 3 is past the end. HIDE shows nothing, and ALL shows every child in list order. The value
// 7, which matches no mode, shows nothing. All draws come before all animations because doRender
// runs first.
TEST_F(qvHierarchyTest, SwitchDrawsAndAnimatesWhatItsTypeSelects)
{
    struct Case
    {
        int type;
        unsigned index;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {qvSwitch::QV_SWITCH_ACTIVE, 2, {"draw c", "animate c"}},
        {qvSwitch::QV_SWITCH_ACTIVE, 0, {"draw a", "animate a"}},
        {qvSwitch::QV_SWITCH_ACTIVE, 3, {}},
        {qvSwitch::QV_SWITCH_HIDE, 0, {}},
        {qvSwitch::QV_SWITCH_ALL, 0,
            {"draw a", "draw b", "draw c", "animate a", "animate b", "animate c"}},
        {7, 0, {}},
    };
    qvSwitch* sw = held(new qvSwitch);
    for (const char* label : {"a", "b", "c"})
        sw->addChild(new qvTestNode(label, &journal));
    for (const Case& c : cases)
    {
        journal.clear();
        // The plain int column lets the table hold the out-of-range value 7, which is cast into
        // the enum here.
        sw->setVisibleType(static_cast<qvSwitch::VISIBLE_TYPE>(c.type));
        sw->setVisibleChild(c.index);
        sw->doRender(nullptr);
        sw->animate(0.1f);
        EXPECT_EQ(c.expected, journal) << "type " << c.type << " index " << c.index;
    }
    sw->unref();
}

// The three children are owned by the switch alone.
TEST_F(qvHierarchyTest, SwitchFollowsItsChildList)
{
    qvSwitch* sw = held(new qvSwitch);
    for (const char* label : {"a", "b", "c"})
        sw->addChild(new qvTestNode(label, &journal));
    sw->setVisibleChild(2);
    EXPECT_EQ(sw->getChild(2), sw->getVisibleChild());

    // Removing the visible entry leaves no visible child, so nothing is drawn.
    sw->removeChild(2u);
    EXPECT_EQ(nullptr, sw->getVisibleChild());
    journal.clear();
    sw->doRender(nullptr);
    EXPECT_TRUE(journal.empty());

    // The list is now a,b,d. d lands at position 2, the visible index, and is the only child
    // drawn.
    sw->addChild(new qvTestNode("d", &journal));
    sw->doRender(nullptr);
    EXPECT_EQ(std::vector<std::string>{"draw d"}, journal);

    sw->setEnable(false);
    journal.clear();
    sw->doRender(nullptr);
    sw->animate(1.0f);
    EXPECT_TRUE(journal.empty());
    sw->unref();
}

// Groups and switches push top x their transform onto the action's matrix
// stack, so the parent's placement acts last; both stacks end as they began.
TEST_F(qvHierarchyTest, SoftwareStackComposesParentFirstForGroupsAndSwitches)
{
    // Both inner hierarchies share innerT in turn, and outerT scales the fixture group by 2.
    qvTransform* outerT = held(new qvTransform);
    qvMatrix4f scale(qvIdentityMatrix4f);
    scale.uniformScale(2.0f);
    outerT->setMatrix(scale);
    qvTransform* innerT = held(new qvTransform);
    qvMatrix4f move(qvIdentityMatrix4f);
    move.translate(qvVec3f(1.0f, 0.0f, 0.0f));
    innerT->setMatrix(move);
    group->setTransform(outerT);

    qvRenderAction action;
    // Neither inner hierarchy is held. Each is released when the group is emptied or at the end,
    // so innerT's extra reference goes with it.
    qvGroup* innerGroup = new qvGroup;
    qvSwitch* innerSwitch = new qvSwitch;
    // ALL mode makes the probe visible regardless of the switch's index.
    innerSwitch->setVisibleType(qvSwitch::QV_SWITCH_ALL);
    qvHierarchy* inners[] = {innerGroup, innerSwitch};
    for (qvHierarchy* inner : inners)
    {
        SCOPED_TRACE(inner->getObjectType());
        StackProbe* probe = new StackProbe;
        inner->addChild(probe);
        inner->setTransform(innerT);
        group->removeAllChildren();
        group->addChild(inner);
        const GLint depth = modelViewDepth();

        // Passing a real action makes the hierarchies push onto its software stack as well as the
        // GL one.
        group->doRender(&action);
        EXPECT_EQ(1, probe->draws);
        // The stack holds three entries while the probe draws. At rest it holds one identity
        // entry, so after the draw the action's stack is back to its starting state.
        EXPECT_EQ(3u, probe->stackSize);
        EXPECT_FLOAT_EQ(2.0f, probe->top.getMatrix()[0]);
        EXPECT_FLOAT_EQ(2.0f, probe->top.getMatrix()[12]) << "the parent scales the child's move";
        EXPECT_EQ(1u, action.getSceneGraphStates().getMatrixStack().getNumberOfElements());
        EXPECT_TRUE(action.getSceneGraphStates().getMatrixStack().getFirst() == qvIdentityMatrix4f);
        EXPECT_EQ(depth, modelViewDepth());

        // A disabled group touches neither stack.
        group->setEnable(false);
        group->doRender(&action);
        group->setEnable(true);
        EXPECT_EQ(1, probe->draws);
        EXPECT_EQ(1u, action.getSceneGraphStates().getMatrixStack().getNumberOfElements());
        EXPECT_EQ(depth, modelViewDepth());
    }
    // Emptying the group releases innerSwitch and innerT's last hierarchy reference before the
    // test drops its own holds.
    group->removeAllChildren();
    outerT->unref();
    innerT->unref();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The chain is group→a→b→c→leaf. Each row would make a child an ancestor of its own parent or of
// itself.
TEST_F(qvHierarchyTest, ALinkThatWouldCloseACircleIsRefused)
{
    qvGroup* a = held(new qvGroup);
    qvGroup* b = held(new qvGroup);
    qvSwitch* c = held(new qvSwitch);
    group->addChild(a);
    a->addChild(b);
    b->addChild(c);
    c->addChild(new qvTestNode);

    const struct
    {
        const char* what;
        qvHierarchy* parent;
        qvNode* child;
    } kCircles[] = {
        {"child under its grandchild", c, a},
        {"parent under its child", b, a},
        {"root under a leaf's parent", c, group},
        {"a hierarchy under itself", a, a},
    };
    for (const auto& circle : kCircles)
    {
        SCOPED_TRACE(circle.what);
        qvAssert::reset();
        const unsigned children = circle.parent->getChildCount();
        const unsigned references = circle.child->getRefCount();
        circle.parent->addChild(circle.child);
        // Insert at 0 is a valid position for every parent here, so only the circle check can
        // refuse it. Neither call may change the child count, the reference count or the parent
        // set.
        circle.parent->insertChild(circle.child, 0);
        EXPECT_EQ(circle.parent->getChildCount(), children);
        EXPECT_EQ(circle.child->getRefCount(), references);
        EXPECT_EQ(circle.child->getParents().count(circle.parent), 0u);
    }
    // The same nodes elsewhere are fine: a diamond is no circle.
    group->addChild(c);
    EXPECT_EQ(2u, c->getParents().size());
    a->unref();
    b->unref();
    c->unref();
}

TEST_F(qvHierarchyTest, ALinkGivingANodeTooManyPathsIsRefusedAndReported)
{
    // Two groups per level, each under both of the level above: the shape
    // below level n has 2^n chains of ancestors.
    std::vector<qvGroup*> level{held(new qvGroup), held(new qvGroup)};
    // Each top group has one chain of ancestors (through group). Each later level sits under both
    // groups above, doubling the count: level n has 2^n.
    for (qvGroup* top : level)
        group->addChild(top);
    for (int depth = 1; depth <= 12; ++depth)
    {
        std::vector<qvGroup*> next{held(new qvGroup), held(new qvGroup)};
        for (qvGroup* parent : level)
            for (qvGroup* child : next)
                parent->addChild(child);
        // The test's holds on the old level are dropped once the next level owns them. Each group
        // is then kept alive by its parents, and the last level's holds are released at the end.
        for (qvGroup* parent : level)
            parent->unref();
        level = next;
    }
    qvCustomShape* shape = held(new qvCustomShape);
    shape->setName("leaf");
    level[0]->setName("second parent");
    // After 12 levels the shape under level[1] has 2^12 = 4096 chains, which the test expects to
    // equal kMaxPaths exactly, so linking at the limit is accepted without a message.
    level[1]->addChild(shape);
    EXPECT_EQ(qvCollisionPaths::kMaxPaths, shape->getCollisionPaths().getNumberOfPaths());
    EXPECT_EQ(0u, messageCount(14));

    // One more chain is one too many, from a second parent or a new root.
    qvGroup* other = held(new qvGroup);
    for (qvHierarchy* parent : {static_cast<qvHierarchy*>(level[0]), static_cast<qvHierarchy*>(other)})
    {
        // Under level[0] the shape would have 8192 chains, and under the parentless other it would
        // have 4097. Both are refused, so neither parent gains a child, and each refusal records
        // one message.
        parent->addChild(shape);
        EXPECT_EQ(0u, parent->getChildCount());
    }
    EXPECT_EQ(1u, shape->getParents().size());
    ASSERT_EQ(2u, messageCount(14));
    const std::string text = messages().front().text;
    // The message names the node and the refused parent by class and by the names set above.
    EXPECT_NE(std::string::npos, text.find("qvCustomShape \"leaf\"")) << text;
    EXPECT_NE(std::string::npos, text.find("qvGroup \"second parent\"")) << text;
    EXPECT_EQ(qvCollisionPaths::kMaxPaths, shape->getCollisionPaths().getNumberOfPaths());

    // Unlinking gives the chains back: the second parent is taken now.
    level[1]->removeChild(shape);
    level[0]->addChild(shape);
    EXPECT_EQ(1u, level[0]->getChildCount());
    EXPECT_EQ(2u, messageCount(14));
    EXPECT_EQ(qvCollisionPaths::kMaxPaths, shape->getCollisionPaths().getNumberOfPaths());
    other->unref();
    shape->unref();
    for (qvGroup* parent : level)
        parent->unref();
}

// A scene as deep as a file may make it is drawn, animated, validated and
// freed without the call stack growing with its depth.
TEST_F(qvHierarchyTest, DeepChainsAreWalkedAndFreedWithoutRecursion)
{
    // 200000 alternating groups and switches are linked in both orders. The switches are set to
    // ALL so the leaf is visible through each one.
    const int kDepth = 200000;
    for (bool topDown : {true, false})
    {
        SCOPED_TRACE(topDown ? "linked from the top" : "linked from the bottom");
        bool destroyed = false;
        qvTestNode* leaf = new qvTestNode("leaf", nullptr, &destroyed);
        std::vector<qvHierarchy*> chain;
        for (int i = 0; i < kDepth; ++i)
            chain.push_back(i % 2 ? static_cast<qvHierarchy*>(new qvSwitch) : new qvGroup);
        for (qvHierarchy* h : chain)
            if (qvSwitch* s = dynamic_cast<qvSwitch*>(h))
                s->setVisibleType(qvSwitch::QV_SWITCH_ALL);
        qvHierarchy* top = chain.front();
        // Only the top is held by the test; every lower link is owned by the one above. Releasing
        // the top must therefore free the whole chain, leaf included.
        top->ref();
        if (topDown)
        {
            for (int i = 0; i + 1 < kDepth; ++i)
                chain[i]->addChild(chain[i + 1]);
            chain.back()->addChild(leaf);
        }
        else
        {
            // Each link from below validates the whole chain under it; a
            // batch, as the loaders use, validates it once at its end.
            qvLinkBatch batch;
            // The batch lives until the end of this block, so the single validation runs there,
            // before the walks below.
            chain.back()->addChild(leaf);
            for (int i = kDepth - 2; i >= 0; --i)
                chain[i]->addChild(chain[i + 1]);
        }
        EXPECT_EQ(1u, top->getChildCount());
        top->doRender(nullptr);
        top->animate(0.5f);
        top->validateCachedData();
        EXPECT_EQ(1, leaf->draws);
        EXPECT_EQ(1, leaf->animations);
        EXPECT_TRUE(leaf->isCachedDataValid());
        EXPECT_FALSE(destroyed);
        top->unref();
        EXPECT_TRUE(destroyed);
    }
}

// Releasing a subtree lets go of the children in list order, each one's own
// subtree before the next sibling, as releasing each in its place would.
TEST_F(qvHierarchyTest, ReleasingASubtreeGoesDepthFirstInListOrder)
{
    // A derived destructor body runs before the qvGroup destructor. Each group therefore logs its
    // name before any of its children are released.
    struct LoggedGroup : qvGroup
    {
        LoggedGroup(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
        ~LoggedGroup() override { m_log.push_back(m_name); }
        std::string m_name;
        std::vector<std::string>& m_log;
    };
    struct LoggedNode : qvTestNode
    {
        LoggedNode(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
        ~LoggedNode() override { m_log.push_back(m_name); }
        std::string m_name;
        std::vector<std::string>& m_log;
    };
    std::vector<std::string> log;
    // Only root is held, and everything else is owned by its parent, so one unref frees the whole
    // tree.
    qvGroup* root = held(new LoggedGroup("root", log));
    qvGroup* first = new LoggedGroup("first", log);
    qvGroup* second = new LoggedGroup("second", log);
    first->addChild(new LoggedNode("a", log));
    first->addChild(new LoggedNode("b", log));
    second->addChild(new LoggedNode("c", log));
    root->addChild(first);
    root->addChild(second);
    root->addChild(new LoggedNode("d", log));
    root->unref();
    // Children are freed in list order, each subtree finished before the next sibling: first's a
    // and b come before second, and d comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"root", "first", "a", "b", "second", "c", "d"}));
}
