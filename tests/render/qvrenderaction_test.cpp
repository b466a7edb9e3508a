/*
 * Tests of the render action: its initial settings, what one frame sends to OpenGL and what it
 * leaves to the host, the walks over a scene's hierarchy, and the rebuilding of display lists. The
 * fixture gives each test a new scene whose world root is an empty group and a render action bound
 * to that scene, with OpenGL reset to its defaults before and after. StackNode records the
 * action's software matrix stack at draw time. TestShape counts how often its quad is drawn and
 * how often it is recorded into a list. CountVisits records what a walk visits.
 */
#include "render/qvrenderaction.h"

#include "render/qvrenderstate.h"
#include "render/qvtraversehierarchy.h"
#include "scene/qvgroup.h"
#include "scene/qvpointlight.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvspotlight.h"
#include "scene/qvtestnode.h"
#include "scene/qvtransform.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A leaf that also notes the action's software matrix stack it was drawn under.
class StackNode : public qvTestNode
{
public:
    using qvTestNode::qvTestNode;
    // The base class is called first so the journal gets its draw line; then the action's software
    // matrix stack is read while the node is still inside its groups, which is the only time the
    // placement is on the stack.
    void doRender(qvRenderAction* action) override
    {
        qvTestNode::doRender(action);
        stackSize = action->getSceneGraphStates().getMatrixStack().getNumberOfElements();
        top = action->getSceneGraphStates().getMatrixStack().getFirst();
    }
    // Both stay at their defaults until the node is drawn.
    unsigned stackSize = 0;
    qvMatrix4f top;
};

// A shape of the tests' own: it draws a quad of a quarter red through its
// render state, and counts its direct draws and its display-list recordings.
class TestShape : public qvNode
{
public:
    // The shape holds a reference on its render state and drops it in the destructor. Because the
    // destructor is protected, a shape cannot be a local variable; tests create it with new and
    // give it to a group.
    TestShape() : m_pState(new qvRenderState) { m_pState->ref(); }
    qvRenderState& getRenderState() const { return *m_pState; }
    void load() override {}
    // A disabled shape draws nothing. The quad goes to the render state as a callback, so the
    // render state decides whether it is drawn directly or recorded into a display list.
    void doRender(qvRenderAction* action) override
    {
        if (isEnabled())
            m_pState->render(action, [this] { drawQuad(); });
    }
    int draws = 0;
    int recordings = 0;

protected:
    ~TestShape() override { m_pState->unref(); }

private:
    void drawQuad()
    {
        // GL_LIST_MODE is nonzero only while a display list is being compiled. Each call therefore
        // counts as either one recording or one direct draw, never both.
        GLint listMode = 0;
        glGetIntegerv(GL_LIST_MODE, &listMode);
        ++(listMode ? recordings : draws);
        // Under the additive blending of the rebuild test, a red of 0.25 adds about 64 to each
        // covered pixel for every time the quad reaches the frame buffer (0.25 × 255 = 63.75).
        glColor3f(0.25f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex2f(-0.25f, -0.25f); glVertex2f(0.25f, -0.25f); glVertex2f(0.25f, 0.25f); glVertex2f(-0.25f, 0.25f);
        glEnd();
    }
    qvRenderState* m_pState;
};

// Counts the visits of a walk per node.
struct CountVisits
{
    std::vector<qvNode*> visited;
    std::vector<qvHierarchy*> parents;
    // Appends the node and its parent together, so visited[i] and parents[i] always belong to the
    // same visit. The root of a walk comes with a null parent.
    bool apply(qvNode* node, qvHierarchy* parent)
    {
        visited.push_back(node);
        parents.push_back(parent);
        return true;
    }
    int count(qvNode* node) const
    {
        // Each comparison adds 0 or 1, so n is the number of visits to node.
        int n = 0;
        for (qvNode* v : visited)
            n += v == node;
        return n;
    }
};

// Returns a new transform node that only translates. The caller gives it to a group through
// setTransform.
qvTransform* translation(float x, float y, float z)
{
    qvMatrix4f m = qvIdentityMatrix4f;
    m.translate(qvVec3f(x, y, z));
    qvTransform* t = new qvTransform;
    t->setMatrix(m);
    return t;
}

// The first value of a state; room for the largest state read here (the
// polygon mode has two values, a matrix sixteen).
GLint getInt(GLenum what)
{
    GLint values[16] = {};
    glGetIntegerv(what, values);
    return values[0];
}

// The host's own state that no frame without a settings change may touch.
void setHostState()
{
    // Every value here differs from both restoreDefaultState and a fresh action's settings:
    // lighting and depth test on, clockwise front face, flat shading, fastest polygon smoothing,
    // point polygons. Any value a frame sends therefore shows up as a change.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glShadeModel(GL_FLAT);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
}

// Puts back the OpenGL defaults, including both matrices, so no test sees state left by another.
// It runs in SetUp, in TearDown and at the start of each table case.
void restoreDefaultState()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (GLenum hint : {GL_PERSPECTIVE_CORRECTION_HINT, GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT})
        glHint(hint, GL_DONT_CARE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

class qvRenderActionTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first. After that come the defaults, then a scene whose world root
        // is an empty group, and finally an action bound to that scene.
        qvSceneGraphTest::SetUp();
        restoreDefaultState();
        root = qvSgSingletons::getSceneManager().createNewScene();
        world = new qvGroup;
        root->setWorldRoot(world);
        action = new qvRenderAction;
        action->setScene(root);
    }
    void TearDown() override
    {
        // The action is deleted before the scene is destroyed. Destroying the scene frees the
        // world group and every node a test added to it.
        delete action;
        qvSgSingletons::getSceneManager().destroyScene(root);
        restoreDefaultState();
        qvSceneGraphTest::TearDown();
    }

    // One frame on black, with the modelview matrix the host starts from.
    void frame()
    {
        // Each frame starts from a black, cleared buffer and an identity modelview matrix.
        // glFinish makes the pixels ready before redAt reads them.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        action->applyRender();
        glFinish();
    }
    // Only the red channel is read, because the test shape draws in red alone.
    unsigned char redAt(int x, int y)
    {
        unsigned char rgba[4];
        qvTestGL::readPixel(x, y, rgba);
        return rgba[0];
    }

    qvSceneRoot* root = nullptr;
    qvGroup* world = nullptr;
    qvRenderAction* action = nullptr;
    // Receives the animate and draw lines of the journalled test nodes, in the order they happen.
    std::vector<std::string> journal;
};
}

TEST_F(qvRenderActionTest, InitialSettings)
{
    qvRenderAction fresh;
    EXPECT_EQ(nullptr, fresh.getScene());
    EXPECT_FALSE(fresh.getEnableLighting());
    EXPECT_FALSE(fresh.getEnableDepthTest());
    EXPECT_TRUE(fresh.getEnableRenderProperties());
    EXPECT_EQ(qvRenderAction::QV_SMOOTH, fresh.getShadingMode());
    EXPECT_EQ(qvRenderAction::QV_CCW, fresh.getFrontFaceMode());
    EXPECT_EQ(qvRenderAction::QV_FILL, fresh.getPolygonMode());
    for (auto hint : {qvRenderAction::QV_PERSPECTIVE_CORRECTION_HINT, qvRenderAction::QV_LINE_SMOOTH_HINT,
             qvRenderAction::QV_POINT_SMOOTH_HINT, qvRenderAction::QV_POLYGON_SMOOTH_HINT})
        EXPECT_EQ(0u, fresh.getHintMode(hint));
    int x, y, w, h;
    fresh.getViewPort().getViewPort(x, y, w, h);
    // An action that has not been given a view port reports -1 for its position and size.
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, h);
}

TEST_F(qvRenderActionTest, WithoutASceneAFrameTouchesNothing)
{
    // The node outlives the test body (the fixture frees the world), so it
    // reports its end nowhere.
    world->addChild(new qvTestNode("a", &journal, nullptr));
    // This action has no scene, so applyPhysics and applyRender do nothing. The polygon mode that
    // a frame would otherwise always send stays GL_POINT, and the node in the world is never
    // visited.
    qvRenderAction idle;
    idle.setEnableLighting(false);
    idle.setPolygonMode(qvRenderAction::QV_LINE);
    setHostState();
    idle.applyPhysics(0.1f);
    idle.applyRender();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(GL_POINT, modes[0]);
    EXPECT_TRUE(journal.empty());
}

TEST_F(qvRenderActionTest, ANewActionSendsOnlyThePolygonMode)
{
    // A new action has no changed setting. Its frame leaves every host state alone except the
    // polygon mode, which it sets to GL_FILL on both faces.
    setHostState();
    frame();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_CW, getInt(GL_FRONT_FACE));
    EXPECT_EQ(GL_FLAT, getInt(GL_SHADE_MODEL));
    EXPECT_EQ(GL_FASTEST, getInt(GL_POLYGON_SMOOTH_HINT));
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(GL_FILL, modes[0]);
    EXPECT_EQ(GL_FILL, modes[1]);
}

TEST_F(qvRenderActionTest, AChangedSettingIsSentOnceWithTheWholeGlobalState)
{
    struct Case
    {
        const char* name;
        std::function<void(qvRenderAction&)> change;
        std::function<void()> expectSent;
    };
    const Case cases[] = {
        {"lighting on", [](qvRenderAction& a) { a.setEnableLighting(true); },
            [] { EXPECT_TRUE(glIsEnabled(GL_LIGHTING)); }},
        {"lighting off", [](qvRenderAction& a) { a.setEnableLighting(false); },
            [] { EXPECT_FALSE(glIsEnabled(GL_LIGHTING)); }},
        {"depth test on", [](qvRenderAction& a) { a.setEnableDepthTest(true); },
            [] { EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)); }},
        {"front face clockwise", [](qvRenderAction& a) { a.setFrontFaceMode(qvRenderAction::QV_CW); },
            [] { EXPECT_EQ(GL_CW, getInt(GL_FRONT_FACE)); }},
        {"flat shading", [](qvRenderAction& a) { a.setShadingMode(qvRenderAction::QV_FLAT); },
            [] { EXPECT_EQ(GL_FLAT, getInt(GL_SHADE_MODEL)); }},
        {"render properties off", [](qvRenderAction& a) { a.setEnableRenderProperties(false); },
            [] { EXPECT_FALSE(glIsEnabled(GL_LIGHTING)); }},
        {"polygon smooth hint",
            [](qvRenderAction& a) { a.setHintMode(qvRenderAction::QV_POLYGON_SMOOTH_HINT, qvRenderAction::QV_NICEST); },
            [] {
                EXPECT_EQ(GL_NICEST, getInt(GL_POLYGON_SMOOTH_HINT));
                EXPECT_EQ(GL_FASTEST, getInt(GL_POINT_SMOOTH_HINT)); // unset hints are not sent
            }},
        {"a hint target that is none still counts as a change",
            [](qvRenderAction& a) {
                // 0x1234 names no hint target. Nothing is stored for it (getHintMode returns 0),
                // but the call still marks the settings as changed, so the whole state is sent and
                // lighting goes off, since the action's default is off.
                a.setHintMode(static_cast<qvRenderAction::HintType>(0x1234), qvRenderAction::QV_NICEST);
            },
            [] { EXPECT_FALSE(glIsEnabled(GL_LIGHTING)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        restoreDefaultState();
        qvRenderAction a;
        a.setScene(root);
        // The host turns lighting on and sets a point smoothing hint before the frame, so each
        // case can see what the frame overwrote and what it left alone.
        glEnable(GL_LIGHTING);
        glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
        c.change(a);
        glClear(GL_COLOR_BUFFER_BIT);
        a.applyRender();
        c.expectSent();
        // The whole state goes with any change: depth test, material, front
        // face and shade model follow the action's settings.
        EXPECT_EQ(a.getEnableDepthTest(), bool(glIsEnabled(GL_DEPTH_TEST)));
        // The getters return the OpenGL constants themselves, so they can be compared directly
        // with the queried state.
        EXPECT_EQ(GLint(a.getFrontFaceMode()), getInt(GL_FRONT_FACE));
        EXPECT_EQ(GLint(a.getShadingMode()), getInt(GL_SHADE_MODEL));
        // The material the action sends has a back ambient green of 0.5 with alpha 0 and a front
        // diffuse red of 0.9.
        GLfloat ambient[4], diffuse[4];
        glGetMaterialfv(GL_BACK, GL_AMBIENT, ambient);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(0.5f, ambient[1]);
        EXPECT_FLOAT_EQ(0.0f, ambient[3]);
        EXPECT_FLOAT_EQ(0.9f, diffuse[0]);

        // The next frame sends none of it again.
        setHostState();
        // The polygon mode is not checked after this second frame, because it is sent every frame.
        a.applyRender();
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GL_CW, getInt(GL_FRONT_FACE));
        EXPECT_EQ(GL_FLAT, getInt(GL_SHADE_MODEL));
        EXPECT_EQ(GL_FASTEST, getInt(GL_POLYGON_SMOOTH_HINT));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvRenderActionTest, HintsAreStoredPerTarget)
{
    // Hints are kept per target. A target that is not a hint keeps nothing, and the frame sends
    // only the line smoothing hint; the perspective hint stays GL_DONT_CARE.
    action->setHintMode(qvRenderAction::QV_LINE_SMOOTH_HINT, qvRenderAction::QV_FASTEST);
    action->setHintMode(static_cast<qvRenderAction::HintType>(0x1234), qvRenderAction::QV_NICEST);
    EXPECT_EQ(unsigned(GL_FASTEST), action->getHintMode(qvRenderAction::QV_LINE_SMOOTH_HINT));
    EXPECT_EQ(0u, action->getHintMode(qvRenderAction::QV_POINT_SMOOTH_HINT));
    EXPECT_EQ(0u, action->getHintMode(static_cast<qvRenderAction::HintType>(0x1234)));
    frame();
    EXPECT_EQ(GL_FASTEST, getInt(GL_LINE_SMOOTH_HINT));
    EXPECT_EQ(GL_DONT_CARE, getInt(GL_PERSPECTIVE_CORRECTION_HINT));
}

TEST_F(qvRenderActionTest, PolygonModeAloneTakesEffectEveryFrame)
{
    setHostState();
    glShadeModel(GL_FLAT);
    // The polygon mode is sent every frame even with no other change. The host's flat shading
    // therefore survives, and the host's reset to GL_FILL is overwritten again by the next frame.
    action->setPolygonMode(qvRenderAction::QV_LINE);
    EXPECT_EQ(qvRenderAction::QV_LINE, action->getPolygonMode());
    frame();
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(GL_LINE, modes[0]);
    EXPECT_EQ(GL_LINE, modes[1]);
    EXPECT_EQ(GL_FLAT, getInt(GL_SHADE_MODEL)); // nothing else was sent
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    frame();
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(GL_LINE, modes[0]);
}

TEST_F(qvRenderActionTest, LightingSwitchesEveryLightNodeOfTheWorld)
{
    qvPointLight* shared = new qvPointLight;
    qvSpotLight* spot = new qvSpotLight;
    qvGroup* left = new qvGroup;
    qvGroup* right = new qvGroup;
    left->addChild(shared);
    right->addChild(shared);
    right->addChild(spot);
    world->addChild(left);
    world->addChild(right);
    // Both lights start disabled, to show that a change with lighting on enables every light node
    // again.
    shared->setEnable(false); // the host's, undone by any change with lighting on
    spot->setEnable(false);

    action->setEnableLighting(true);
    frame();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(shared->isEnabled());
    EXPECT_TRUE(spot->isEnabled());
    // The shared light is drawn once per parent: three light numbers.
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));

    // Turning lighting off disables the light nodes and the OpenGL lights with them.
    action->setEnableLighting(false);
    frame();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(shared->isEnabled());
    EXPECT_FALSE(spot->isEnabled());
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

TEST_F(qvRenderActionTest, WalksVisitASharedNodeOnce)
{
    qvTestNode* shared = new qvTestNode("shared");
    qvTestNode* single = new qvTestNode("single");
    qvGroup* left = new qvGroup;
    qvGroup* right = new qvGroup;
    left->addChild(shared);
    // The shared node has three entries in all. A walk still visits it once, so the visits are
    // world, left, shared, right and single: five.
    left->addChild(shared); // twice in one group, and once more in another
    right->addChild(shared);
    right->addChild(single);
    world->addChild(left);
    world->addChild(right);

    for (int walk = 0; walk < 2; ++walk) // each walk has a guard of its own
    {
        CountVisits visits;
        traverseHierarchy(world, visits);
        ASSERT_EQ(5u, visits.visited.size());
        EXPECT_EQ(world, visits.visited[0]);
        EXPECT_EQ(nullptr, visits.parents[0]);
        EXPECT_EQ(left, visits.visited[1]);
        EXPECT_EQ(world, visits.parents[1]);
        EXPECT_EQ(shared, visits.visited[2]);
        EXPECT_EQ(left, visits.parents[2]);
        EXPECT_EQ(1, visits.count(shared));
        EXPECT_EQ(1, visits.count(single));
    }
    // The drawing traversal still draws it once per entry.
    frame();
    // The drawing traversal has no such guard, so the node is drawn at each of its three entries.
    EXPECT_EQ(3, shared->draws);
}

TEST_F(qvRenderActionTest, FrameOrderAndMatrixStacks)
{
    qvGroup* placed = new qvGroup;
    placed->setTransform(translation(1, 2, 3));
    StackNode* inner = new StackNode("inner", &journal);
    placed->addChild(inner);
    world->addChild(new qvTestNode("first", &journal));
    world->addChild(placed);
    world->addChild(new qvTestNode("last", &journal));
    // All animation happens in applyPhysics, before any drawing, so the journal lists every
    // animate line ahead of every draw line.
    root->init();
    // With a 200 × 100 view port the aspect ratio is 2. In a perspective projection element 5
    // divided by element 0 equals that ratio, which is the check at the end of the test.
    action->getViewPort().setViewPort(0, 0, 200, 100);

    action->applyPhysics(0.5f);
    frame();
    const std::vector<std::string> expected = {"animate first", "animate inner", "animate last", "draw first",
        "draw inner", "draw last"};
    EXPECT_EQ(expected, journal);
    EXPECT_FLOAT_EQ(0.5f, inner->getLastTimeStep());

    // Inside the group both stacks hold the placement ...
    EXPECT_EQ(2, inner->modelViewDepth);
    EXPECT_EQ(2u, inner->stackSize);
    EXPECT_FLOAT_EQ(2.0f, inner->top.getMatrix()[13]);
    // ... and after the frame both are as the frame found them.
    EXPECT_EQ(1, getInt(GL_MODELVIEW_STACK_DEPTH));
    EXPECT_EQ(1, getInt(GL_PROJECTION_STACK_DEPTH));
    EXPECT_EQ(1u, action->getSceneGraphStates().getMatrixStack().getNumberOfElements());
    // The camera took the aspect ratio of the action's view port.
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(2.0f, projection[5] / projection[0], 1e-4f);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvRenderActionTest, SetSceneResetsTheStateCache)
{
    qvSceneGraphStates& states = action->getSceneGraphStates();
    // The extra matrix and the enabled vertex array stand for state a previous scene left behind.
    // setScene must clear both.
    states.getMatrixStack().pushFront(qvMatrix4f());
    glEnableClientState(GL_VERTEX_ARRAY);
    qvSceneRoot* other = qvSgSingletons::getSceneManager().createNewScene();
    action->setScene(other);
    EXPECT_EQ(other, action->getScene());
    EXPECT_EQ(1u, states.getMatrixStack().getNumberOfElements());
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    // The fixture's scene is restored so that TearDown destroys the scene the action still refers
    // to, and the other scene is freed here.
    action->setScene(root);
    qvSgSingletons::getSceneManager().destroyScene(other);
}

// The display lists of a changed setting are rebuilt without drawing any
// shape outside the frame: the walk drops each list and marks its shape, and
// the frame's traversal records the list anew, under the camera and the
// shape's groups, drawing the shape exactly once.
TEST_F(qvRenderActionTest, RebuildDropsListsAndTheNextFrameRecordsThemOnce)
{
    struct Case
    {
        const char* name;
        bool shapeCulls;
        bool glCulls;
    };
    // Every combination of the shape's own culling and OpenGL's culling must give the same counts
    // and pixels.
    const Case cases[] = {
        {"no culling", false, false},
        {"shape culls, OpenGL does not", true, false},
        {"OpenGL culls, shape does not", false, true},
        {"both cull", true, true},
    };
    const int W = qvTestGL::width(), H = qvTestGL::height();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing the previous case's shape leaves the new one alone in the world.
        world->removeAllChildren();
        TestShape* shape = new TestShape;
        shape->getRenderState().setEnableCulling(c.shapeCulls);
        qvGroup* placed = new qvGroup;
        placed->setTransform(translation(0.5f, 0, 0));
        placed->addChild(shape);
        world->addChild(placed);
        // Additive blending: each draw adds 64 to the red of the pixels it covers.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        if (c.glCulls)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);

        // Over the two frames drawQuad runs twice in all: once recorded into the list and once
        // drawn directly. Each frame clears the buffer first, so the pixel shows one layer, 64.
        shape->getRenderState().compileShape();
        frame();
        frame();
        ASSERT_TRUE(shape->getRenderState().isCompiled());
        EXPECT_EQ(1, shape->draws);
        EXPECT_EQ(1, shape->recordings);
        EXPECT_EQ(64, redAt(W * 3 / 4, H / 2)); // through the list

        const unsigned oldList = shape->getRenderState().getDisplayList();
        // The walk deletes the list and marks the shape uncompiled without running drawQuad.
        rebuildCompiledShapes<TestShape>(world);
        EXPECT_EQ(1, shape->draws); // the walk draws nothing
        EXPECT_FALSE(shape->getRenderState().isCompiled());
        EXPECT_FALSE(glIsList(oldList));

        // This frame records the list again and draws it once under the group's translation. The
        // pixel right of centre reads 64 rather than 128, the centre stays black, and both
        // counters go from 1 to 2.
        frame();
        EXPECT_EQ(64, redAt(W * 3 / 4, H / 2)); // once, in its group's place
        EXPECT_EQ(0, redAt(W / 2, H / 2));
        EXPECT_EQ(2, shape->draws);
        EXPECT_EQ(2, shape->recordings);
        EXPECT_TRUE(shape->getRenderState().isCompiled());
        // From now on the list is only called, so drawQuad does not run and the draw count stays
        // 2.
        frame();
        EXPECT_EQ(64, redAt(W * 3 / 4, H / 2));
        EXPECT_EQ(2, shape->draws);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

TEST_F(qvRenderActionTest, RebuildCollectsEachCompiledShapeOnce)
{
    // The compiled shape has two entries, one in a group and one in the world directly. The direct
    // shape is never compiled, so the collector must find only the first one, and only once.
    TestShape* compiled = new TestShape;
    TestShape* direct = new TestShape;
    qvGroup* left = new qvGroup;
    left->addChild(compiled);
    left->addChild(direct);
    world->addChild(left);
    world->addChild(compiled);
    compiled->getRenderState().compileShape();
    frame();
    ASSERT_TRUE(compiled->getRenderState().isCompiled());

    qvDCList<TestShape*> shapes;
    qvCollectCompiledShapesOf<TestShape> collect(shapes);
    traverseHierarchy(world, collect);
    ASSERT_EQ(1u, shapes.getNumberOfElements());
    EXPECT_EQ(compiled, shapes.getFirst());

    rebuildCompiledShapes<TestShape>(world);
    EXPECT_FALSE(compiled->getRenderState().isCompiled());
    const int draws = compiled->draws;
    frame();
    // Drawn once per entry; recorded at the first, called at the second.
    EXPECT_EQ(draws + 1, compiled->draws);
    EXPECT_TRUE(compiled->getRenderState().isCompiled());
}

// Hosts pass the OpenGL constants themselves; each setter stores the same
// value as through its enumeration, and the next frame sends it.
TEST_F(qvRenderActionTest, SettersTakeTheOpenGLConstants)
{
    struct Case
    {
        const char* name;
        std::function<void(qvRenderAction&)> set;
        std::function<bool(const qvRenderAction&)> stored;
        GLenum query;     // state read back after the frame
        GLint expected;
    };
    // Each case passes the raw OpenGL constant and checks that it reads back equal to the
    // enumeration. A hint can be read by either form of its target.
    const Case cases[] = {
        {"flat shading", [](qvRenderAction& a) { a.setShadingMode(GL_FLAT); },
            [](const qvRenderAction& a) { return a.getShadingMode() == qvRenderAction::QV_FLAT; }, GL_SHADE_MODEL,
            GL_FLAT},
        {"clockwise front face", [](qvRenderAction& a) { a.setFrontFaceMode(GL_CW); },
            [](const qvRenderAction& a) { return a.getFrontFaceMode() == qvRenderAction::QV_CW; }, GL_FRONT_FACE,
            GL_CW},
        {"line polygons", [](qvRenderAction& a) { a.setPolygonMode(GL_LINE); },
            [](const qvRenderAction& a) { return a.getPolygonMode() == qvRenderAction::QV_LINE; }, GL_POLYGON_MODE,
            GL_LINE},
        {"nicest perspective", [](qvRenderAction& a) { a.setHintMode(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST); },
            [](const qvRenderAction& a) {
                return a.getHintMode(GL_PERSPECTIVE_CORRECTION_HINT) == GL_NICEST &&
                    a.getHintMode(qvRenderAction::QV_PERSPECTIVE_CORRECTION_HINT) == GL_NICEST;
            },
            GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
        {"fastest line smoothing", [](qvRenderAction& a) { a.setHintMode(GL_LINE_SMOOTH_HINT, GL_FASTEST); },
            [](const qvRenderAction& a) { return a.getHintMode(GL_LINE_SMOOTH_HINT) == GL_FASTEST; },
            GL_LINE_SMOOTH_HINT, GL_FASTEST},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        restoreDefaultState();
        qvRenderAction a;
        a.setScene(root);
        c.set(a);
        EXPECT_TRUE(c.stored(a));
        a.applyRender();
        EXPECT_EQ(c.expected, getInt(c.query));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvRenderActionTest, PolygonSmoothHintAloneIsSentAndOthersStayUnset)
{
    // The host's point smoothing hint must survive because the action never set it. Only the
    // polygon smoothing hint, which was set, is sent.
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_DONT_CARE);
    action->setHintMode(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    frame();
    EXPECT_EQ(GL_NICEST, getInt(GL_POLYGON_SMOOTH_HINT));
    EXPECT_EQ(GL_FASTEST, getInt(GL_POINT_SMOOTH_HINT));
    EXPECT_EQ(0u, action->getHintMode(GL_POINT_SMOOTH_HINT));
    EXPECT_EQ(0u, action->getHintMode(0x1234u));
}

TEST_F(qvRenderActionTest, WalksTakeATemporaryFunctor)
{
    qvPointLight* light = new qvPointLight;
    qvGroup* inner = new qvGroup;
    inner->addChild(light);
    world->addChild(inner);
    // qvEnableLights is built inside the call, so traverseHierarchy must accept a temporary.
    // Switching off, on and off again checks both directions.
    for (bool enable : {false, true, false})
    {
        traverseHierarchy(world, qvEnableLights(enable));
        EXPECT_EQ(enable, light->isEnabled());
    }
    // A light as the root of a walk is switched too; a null root is no walk.
    traverseHierarchy(light, qvEnableLights(true));
    EXPECT_TRUE(light->isEnabled());
    // Passing a null root must not fail; there is nothing to check afterwards.
    traverseHierarchy(nullptr, qvEnableLights(false));
}
