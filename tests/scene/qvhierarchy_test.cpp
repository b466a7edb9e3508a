#include "render/qvrenderaction.h"
#include "scene/qvgroup.h"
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
    void doRender(qvRenderAction* action) override
    {
        qvTestNode::doRender(action);
        const qvDCList<qvMatrix4f>& stack = action->getSceneGraphStates().getMatrixStack();
        stackSize = stack.getNumberOfElements();
        top = stack.getFirst();
    }
    unsigned stackSize = 0;
    qvMatrix4f top;
};

// Holds one reference on a scene object for the test's lifetime.
template <class T>
T* held(T* object)
{
    object->ref();
    return object;
}

GLint modelViewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

class qvHierarchyTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        group = held(new qvGroup);
    }
    void TearDown() override
    {
        group->unref();
        qvSceneGraphTest::TearDown();
    }

    qvGroup* group = nullptr;
    std::vector<std::string> journal;
};
}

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

TEST_F(qvHierarchyTest, InsertChildOnlyBeforeAnExistingEntry)
{
    qvTestNode* a = new qvTestNode("a");
    qvTestNode* b = new qvTestNode("b");
    qvTestNode* c = new qvTestNode("c");

    group->insertChild(a, 0);
    EXPECT_EQ(0u, group->getChildCount()) << "an empty hierarchy takes no insertion";
    EXPECT_TRUE(a->getParents().empty());

    group->addChild(a);
    group->insertChild(b, 1);
    EXPECT_EQ(1u, group->getChildCount()) << "the child count is no insertion position";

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
    other->removeAllChildren();
    a->unref();
    b->unref();
    other->unref();
}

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
    other->unref();
    EXPECT_EQ(1u, second->getRefCount());
    EXPECT_TRUE(second->getOwners().empty());

    first->unref();
    second->unref();
}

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
    EXPECT_EQ(depth + 1, node->modelViewDepth);
    EXPECT_FLOAT_EQ(1.0f, node->modelView[12]);
    EXPECT_FLOAT_EQ(2.0f, node->modelView[13]);
    EXPECT_FLOAT_EQ(3.0f, node->modelView[14]);
    EXPECT_EQ(depth, modelViewDepth());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    group->setEnable(false);
    group->doRender(nullptr);
    group->animate(1.0f);
    EXPECT_EQ(2, node->draws);
    EXPECT_EQ(0, node->animations);
    EXPECT_EQ(depth, modelViewDepth());
}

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
        sw->setVisibleType(static_cast<qvSwitch::VISIBLE_TYPE>(c.type));
        sw->setVisibleChild(c.index);
        sw->doRender(nullptr);
        sw->animate(0.1f);
        EXPECT_EQ(c.expected, journal) << "type " << c.type << " index " << c.index;
    }
    sw->unref();
}

TEST_F(qvHierarchyTest, SwitchFollowsItsChildList)
{
    qvSwitch* sw = held(new qvSwitch);
    for (const char* label : {"a", "b", "c"})
        sw->addChild(new qvTestNode(label, &journal));
    sw->setVisibleChild(2);
    EXPECT_EQ(sw->getChild(2), sw->getVisibleChild());

    sw->removeChild(2u);
    EXPECT_EQ(nullptr, sw->getVisibleChild());
    journal.clear();
    sw->doRender(nullptr);
    EXPECT_TRUE(journal.empty());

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
    qvGroup* innerGroup = new qvGroup;
    qvSwitch* innerSwitch = new qvSwitch;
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

        group->doRender(&action);
        EXPECT_EQ(1, probe->draws);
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
    group->removeAllChildren();
    outerT->unref();
    innerT->unref();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
