/*
 * Checks qvSceneRoot: its scene camera and world root, the references it holds on them, which
 * camera is active, and the order of animation and drawing in a frame. The fixture creates a root
 * through the scene manager and destroys it in TearDown. JournalCamera and the test nodes write
 * animate and draw entries into a shared journal, so the order of calls can be compared. Some
 * tests draw real frames through qvRenderAction, one of them after finishSceneGraph, and count lit
 * pixels or check matrix state and GL errors.
 */
#include "scene/qvsceneroot.h"

#include "entitynet/qventitynet.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvrenderaction.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsginit.h"
#include "scene/qvsginterface.h"
#include "scene/qvtestnode.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <string>
#include <vector>

namespace
{
// A camera that logs its frame steps into the tests' journal.
class JournalCamera : public qvCamera
{
public:
    // label names the camera in the journal; destroyed, when given, is set when the camera is
    // deleted.
    JournalCamera(const std::string& label, std::vector<std::string>* journal, bool* destroyed = nullptr)
        : m_strLabel(label), m_pJournal(journal), m_pDestroyed(destroyed)
    {
    }
    // Logs first, marking a disabled camera, then runs the base animate so the camera otherwise
    // behaves as a plain qvCamera.
    void animate(float dt) override
    {
        m_pJournal->push_back("animate " + m_strLabel + (isEnabled() ? "" : " (disabled)"));
        qvCamera::animate(dt);
    }
    // Logs the draw, then draws as the base camera does.
    void doRender(qvRenderAction* action) override
    {
        m_pJournal->push_back("draw " + m_strLabel);
        qvCamera::doRender(action);
    }

protected:
    // Protected, so outside code cannot delete the camera directly; it goes when its references
    // are released.
    ~JournalCamera() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

private:
    std::string m_strLabel;
    std::vector<std::string>* m_pJournal;
    bool* m_pDestroyed;
};

// Draws one frame on black and counts the pixels it lit.
int litPixelsOfFrame(qvRenderAction& action)
{
    // Clearing to black means any non-black pixel counts as lit.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    action.applyRender();
    // glFinish ensures drawing is complete before the colour buffer is read.
    glFinish();
    const unsigned char* px = qvTestGL::colorBuffer();
    int lit = 0;
    // The buffer holds four bytes per pixel. A pixel counts when any of red, green or blue is
    // non-zero; alpha is ignored.
    for (int i = 0; i < qvTestGL::width() * qvTestGL::height(); ++i)
        if (px[i * 4] || px[i * 4 + 1] || px[i * 4 + 2])
            ++lit;
    return lit;
}

class qvSceneRootTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // The root is listed in the manager and destroyed in TearDown. destroyScene ignores the
        // null left behind by tests that destroyed the root themselves.
        root = qvSgSingletons::getSceneManager().createNewScene();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        qvSgSingletons::getSceneManager().destroyScene(root);
        qvSceneGraphTest::TearDown();
    }

    // A world of two logging leaves under one group.
    qvGroup* makeWorld()
    {
        // The group and its leaves start without references; they are held once a test passes the
        // group to setWorldRoot.
        qvGroup* world = new qvGroup;
        world->addChild(new qvTestNode("a", &journal));
        world->addChild(new qvTestNode("b", &journal));
        return world;
    }

    qvSceneRoot* root = nullptr;
    // Filled by the test nodes and JournalCameras, in the order of their calls.
    std::vector<std::string> journal;
};
}

TEST_F(qvSceneRootTest, NewRootHasNoCameraNoWorldAndAnEmptyNetwork)
{
    EXPECT_EQ(QV_SCENE_ROOT, root->getObjectType());
    EXPECT_EQ(nullptr, root->getSceneCamera());
    EXPECT_EQ(nullptr, root->getActiveCamera());
    EXPECT_EQ(nullptr, root->getWorldRoot());
    EXPECT_TRUE(root->getEntityNet().empty());
    EXPECT_TRUE(root->getFileName().empty());
    EXPECT_FALSE(root->isSceneCameraUsed());
    EXPECT_FALSE(root->existsPlayerEntity());
    EXPECT_FALSE(root->isPlayerEntityUsed());
    root->setFileName("level.qsa");
    EXPECT_EQ("level.qsa", root->getFileName());
}

TEST_F(qvSceneRootTest, InitGivesAnEnabledActiveSceneCamera)
{
    root->init();
    qvCamera* camera = root->getSceneCamera();
    ASSERT_NE(nullptr, camera);
    // The one reference is the root's own.
    EXPECT_EQ(1u, camera->getRefCount());
    EXPECT_TRUE(camera->isEnabled());
    EXPECT_EQ(camera, root->getActiveCamera());
    EXPECT_TRUE(root->isSceneCameraUsed());
}

TEST_F(qvSceneRootTest, CameraChoiceWithoutAPlayer)
{
    // No player: the scene camera is used, and asking for the player's
    // camera falls back to it.
    root->init();
    // Disabled first to show that falling back to the scene camera enables it again.
    root->getSceneCamera()->setEnable(false);
    // With no player entity, asking for the player's camera returns false and leaves the scene
    // camera active.
    EXPECT_FALSE(root->usePlayerEntityCamera());
    EXPECT_TRUE(root->getSceneCamera()->isEnabled());
    EXPECT_EQ(root->getSceneCamera(), root->getActiveCamera());
    EXPECT_FALSE(root->isPlayerEntityUsed());

    root->setSceneCamera(nullptr);
    // With the scene camera cleared, useSceneCamera still returns true, but the active camera
    // stays null.
    EXPECT_TRUE(root->useSceneCamera());
    EXPECT_EQ(nullptr, root->getActiveCamera());
    EXPECT_FALSE(root->isSceneCameraUsed());
}

TEST_F(qvSceneRootTest, SetSceneCameraHoldsOneReferenceAndTheActiveCameraFollows)
{
    struct Case
    {
        const char* name;
        bool initFirst;     // the old scene camera is the active one
        bool replaceWithNew; // else clear with null
    };
    const Case cases[] = {
        {"replace the active camera", true, true},
        {"clear the active camera", true, false},
        {"give a root without an active camera a camera", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvSceneRoot* scene = qvSgSingletons::getSceneManager().createNewScene();
        // Only init makes the old scene camera active, so only then does the fresh camera take
        // over as active. Without init, the active camera stays null.
        if (c.initFirst)
            scene->init();
        qvCamera* fresh = c.replaceWithNew ? new qvCamera : nullptr;
        scene->setSceneCamera(fresh);
        EXPECT_EQ(fresh, scene->getSceneCamera());
        if (fresh)
        {
            EXPECT_EQ(1u, fresh->getRefCount());
        }
        // The old camera is released; the root never points at it again.
        EXPECT_EQ(c.initFirst ? fresh : nullptr, scene->getActiveCamera());

        // A frame through the released camera would read freed memory.
        qvRenderAction action;
        action.setScene(scene);
        action.applyPhysics(0.1f);
        action.applyRender();
        qvSgSingletons::getSceneManager().destroyScene(scene);
    }
}

TEST_F(qvSceneRootTest, SetSceneCameraWithTheHeldCameraChangesNothing)
{
    root->init();
    qvCamera* camera = root->getSceneCamera();
    // Setting the camera the root already holds keeps its single reference; the camera is not
    // released and destroyed before being held again.
    root->setSceneCamera(camera);
    EXPECT_EQ(camera, root->getSceneCamera());
    EXPECT_EQ(1u, camera->getRefCount());
    EXPECT_EQ(camera, root->getActiveCamera());
}

TEST_F(qvSceneRootTest, ReleasedCamerasDieWithTheirLastReference)
{
    bool firstGone = false, secondGone = false;
    JournalCamera* first = new JournalCamera("first", &journal, &firstGone);
    root->setSceneCamera(first);
    // Made active so the root's active camera also refers to first at the moment first is
    // replaced.
    root->useSceneCamera();
    root->setSceneCamera(new JournalCamera("second", &journal, &secondGone));
    // first had only the root's reference, so replacing it destroys it.
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    qvSgSingletons::getSceneManager().destroyScene(root);
    // Null so that the destroyScene call in TearDown is ignored.
    root = nullptr;
    EXPECT_TRUE(secondGone);
}

TEST_F(qvSceneRootTest, SetWorldRootRenamesAndHoldsTheGroup)
{
    qvGroup* world = new qvGroup;
    world->setName("Level");
    world->ref(); // the test's own, to watch the count
    // setWorldRoot renames the group to WorldRoot and adds one reference, which makes two.
    root->setWorldRoot(world);
    EXPECT_EQ(world, root->getWorldRoot());
    EXPECT_EQ("WorldRoot", world->getName());
    EXPECT_EQ(2u, world->getRefCount());

    world->setName("Renamed");
    // Setting the same group again renames it again but takes no second reference.
    root->setWorldRoot(world);
    EXPECT_EQ("WorldRoot", world->getName());
    EXPECT_EQ(2u, world->getRefCount());

    // Clearing the world releases the root's reference and leaves the test's.
    root->setWorldRoot(nullptr);
    EXPECT_EQ(nullptr, root->getWorldRoot());
    EXPECT_EQ(1u, world->getRefCount());
    world->unref();
}

TEST_F(qvSceneRootTest, AnimateRunsSceneCameraThenWorld)
{
    JournalCamera* camera = new JournalCamera("camera", &journal);
    root->setSceneCamera(camera);
    root->setWorldRoot(makeWorld());
    // The scene camera is animated even while it is not the active one.
    root->animate(0.25f);
    // The camera comes first, then the world's children in the order they were added.
    const std::vector<std::string> expected = {"animate camera", "animate a", "animate b"};
    EXPECT_EQ(expected, journal);
    // The time step reached the base camera's animate.
    EXPECT_FLOAT_EQ(0.25f, camera->getLastTimeStep());
}

TEST_F(qvSceneRootTest, DoRenderResetsLightsThenDrawsCameraThenWorld)
{
    root->setSceneCamera(new JournalCamera("camera", &journal));
    root->useSceneCamera();
    root->setWorldRoot(makeWorld());
    // A light left enabled before the frame is off after doRender.
    glEnable(GL_LIGHT3);
    qvRenderAction action;
    action.setScene(root);
    root->doRender(&action);
    const std::vector<std::string> expected = {"draw camera", "draw a", "draw b"};
    EXPECT_EQ(expected, journal);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
}

TEST_F(qvSceneRootTest, WithoutWorldOrCameraAFrameDrawsNothingAndKeepsTheMatrices)
{
    root->setWorldRoot(makeWorld());
    // The world is set and then cleared, so the root ends with neither a world nor a camera.
    root->setWorldRoot(nullptr);
    qvRenderAction action;
    action.setScene(root);
    action.applyPhysics(0.1f);
    action.applyRender();
    EXPECT_TRUE(journal.empty());
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Element 0 is 1 and element 11 is 0, as in the identity matrix loaded in SetUp, so the frame
    // left the projection as it was.
    EXPECT_FLOAT_EQ(1.0f, projection[0]);
    EXPECT_FLOAT_EQ(0.0f, projection[11]);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvSceneRootTest, AFrameAfterShutDownDoesNotCrash)
{
    root->init();
    root->setWorldRoot(makeWorld());
    // The axis cross gives the lit pixels of the first frame.
    qvSGInterface::getInterface().showAxisCross(true);
    qvRenderAction action;
    // The viewport covers the whole test window.
    action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
    action.setScene(root);
    EXPECT_GT(litPixelsOfFrame(action), 0); // the axis cross
    journal.clear();

    // The interface and the cameras' font are gone, the root is not.
    finishSceneGraph();
    // After finishSceneGraph, the frame still animates and draws the world, but no pixel is lit.
    action.applyPhysics(0.1f);
    EXPECT_EQ(0, litPixelsOfFrame(action));
    const std::vector<std::string> expected = {"animate a", "animate b", "draw a", "draw b"};
    EXPECT_EQ(expected, journal);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // A depth of 1 means every matrix push in the frame was matched by a pop.
    EXPECT_EQ(1, depth);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvSceneRootTest, CollisionSwitchActsOnEveryScene)
{
    qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
    // The collision manager is a process-wide singleton, so its state is saved here and put back
    // at the end.
    const bool before = manager.isEnabled();
    for (bool enable : {false, true, false})
    {
        // setEnableCollision on one root switches the shared manager, which is how it acts on
        // every scene.
        root->setEnableCollision(enable);
        EXPECT_EQ(enable, manager.isEnabled());
    }
    manager.setEnable(before);
}
