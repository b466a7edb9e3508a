// The scene root's choice between its scene camera and a player's camera,
// with real players in its entity network.
#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qvplayernode.h"
#include "render/qvrenderaction.h"
#include "scene/qvcamera.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

namespace
{
class qvPlayerCameraTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // Each test gets a fresh scene from the scene manager.
        root = qvSgSingletons::getSceneManager().createNewScene();
    }
    void TearDown() override
    {
        // Tests that destroy the scene themselves set root to null, so it is not destroyed twice.
        if (root)
            qvSgSingletons::getSceneManager().destroyScene(root);
        qvSceneGraphTest::TearDown();
    }

    qvPlayerNode* addPlayer()
    {
        // The network holds the player. Tests that never delete it leave it there when the scene
        // is destroyed.
        qvPlayerNode* player = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
        root->getEntityNet().addEntity(player);
        return player;
    }

    // A frame through the active camera: a camera freed while active would
    // be read here.
    void frame()
    {
        qvRenderAction action;
        // The viewport covers the whole test GL surface, and the modelview matrix is reset so each
        // frame starts from identity.
        action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
        action.setScene(root);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        action.applyPhysics(0.1f);
        action.applyRender();
        // Clears the action's scene once the frame is done, so the action no longer refers to the
        // scene when it goes out of scope.
        action.setScene(nullptr);
    }

    qvSceneRoot* root = nullptr;
};
}

TEST_F(qvPlayerCameraTest, PlayerCameraAndSceneCameraTakeTurns)
{
    // init gives the scene its scene camera. The tests that skip it start without one.
    root->init();
    qvCamera* sceneCamera = root->getSceneCamera();
    EXPECT_FALSE(root->existsPlayerEntity());
    qvPlayerNode* player = addPlayer();
    EXPECT_TRUE(root->existsPlayerEntity());
    // Adding a player does not by itself switch the view to the player's camera.
    EXPECT_FALSE(root->isPlayerEntityUsed());

    // Switching to the player disables the scene camera and makes the player interactive.
    EXPECT_TRUE(root->usePlayerEntityCamera());
    EXPECT_EQ(player->getCamera(), root->getActiveCamera());
    EXPECT_FALSE(sceneCamera->isEnabled());
    EXPECT_TRUE(player->isInteractive());
    EXPECT_TRUE(root->isPlayerEntityUsed());
    EXPECT_FALSE(root->isSceneCameraUsed());
    frame();

    // Switching back reverses every step: the scene camera is enabled, and the player loses
    // interactivity and its camera.
    EXPECT_TRUE(root->useSceneCamera());
    EXPECT_EQ(sceneCamera, root->getActiveCamera());
    EXPECT_TRUE(sceneCamera->isEnabled());
    EXPECT_FALSE(player->isInteractive());
    EXPECT_FALSE(player->getCamera()->isEnabled());
    EXPECT_FALSE(root->isPlayerEntityUsed());
    EXPECT_TRUE(root->isSceneCameraUsed());
    frame();
}

TEST_F(qvPlayerCameraTest, WithoutAPlayerTheSceneCameraIsUsed)
{
    root->init();
    // An enemy is not a player entity, so usePlayerEntityCamera fails. The scene camera stays
    // active even though it has just been disabled.
    root->getEntityNet().addEntity(new qvEnemyNode(qvEntityNode::QV_MASTER_NODE));
    root->getSceneCamera()->setEnable(false);
    EXPECT_FALSE(root->usePlayerEntityCamera());
    EXPECT_EQ(root->getSceneCamera(), root->getActiveCamera());
    EXPECT_TRUE(root->isSceneCameraUsed());
    EXPECT_FALSE(root->isPlayerEntityUsed());
}

TEST_F(qvPlayerCameraTest, SceneCameraAskedForWithoutOneIsMadeWhenAPlayerExists)
{
    // The player's camera is switched off: were no scene camera made, a
    // camera would exist and none would be active.
    qvPlayerNode* player = addPlayer();
    // There is no init here, so before the switch the scene has no scene camera.
    EXPECT_TRUE(root->usePlayerEntityCamera());
    EXPECT_EQ(nullptr, root->getSceneCamera());
    // useSceneCamera creates the missing scene camera.
    EXPECT_TRUE(root->useSceneCamera());
    ASSERT_NE(nullptr, root->getSceneCamera());
    EXPECT_EQ(root->getSceneCamera(), root->getActiveCamera());
    EXPECT_TRUE(root->isSceneCameraUsed());
    EXPECT_FALSE(player->isInteractive());
    frame();
}

TEST_F(qvPlayerCameraTest, LosingThePlayerLeavesNoDanglingCamera)
{
    struct Case
    {
        const char* name;
        bool sceneCamera;
        int how; // 0 delete the player, 1 delete its parent, 2 remove all, 3 detach then delete
    };
    // Seven ways of losing the player, with and without an existing scene camera.
    const Case cases[] = {
        {"player deleted, scene camera", true, 0},
        {"player deleted, no scene camera", false, 0},
        {"parent deleted, scene camera", true, 1},
        {"parent deleted, no scene camera", false, 1},
        {"all removed, scene camera", true, 2},
        {"all removed, no scene camera", false, 2},
        {"detached, then deleted", true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvSceneRoot* scene = qvSgSingletons::getSceneManager().createNewScene();
        if (c.sceneCamera)
            scene->init();
        qvCamera* sceneCamera = scene->getSceneCamera();
        qvEnemyNode* parent = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
        scene->getEntityNet().addEntity(parent);
        qvPlayerNode* player = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
        // The player sits under an enemy rather than directly in the network, yet it is still
        // found as the player entity.
        parent->attach(player);
        ASSERT_TRUE(scene->usePlayerEntityCamera());
        ASSERT_EQ(player->getCamera(), scene->getActiveCamera());

        switch (c.how)
        {
        case 0:
            delete player;
            break;
        case 1:
            // Deleting the parent takes the player with it, as part of the subtree.
            delete parent;
            break;
        case 2:
            scene->getEntityNet().removeAllEntities();
            break;
        case 3:
            // Detached first, the player has left the network before it is deleted.
            player->detach();
            delete player;
            break;
        }
        // Whichever way the player goes, the active camera falls back to the scene camera, which
        // is created if it was missing.
        ASSERT_NE(nullptr, scene->getActiveCamera());
        EXPECT_EQ(scene->getSceneCamera(), scene->getActiveCamera());
        if (c.sceneCamera)
        {
            // An existing scene camera is reused, not replaced.
            EXPECT_EQ(sceneCamera, scene->getSceneCamera());
        }
        EXPECT_TRUE(scene->isSceneCameraUsed());
        EXPECT_FALSE(scene->existsPlayerEntity());

        // Renders once through whichever camera was chosen.
        qvRenderAction action;
        action.setScene(scene);
        action.applyPhysics(0.1f);
        action.applyRender();
        action.setScene(nullptr);
        // These scenes are not the fixture's root, so each case destroys its own.
        qvSgSingletons::getSceneManager().destroyScene(scene);
    }
}

TEST_F(qvPlayerCameraTest, PlayerDyingWhileTheSceneCameraIsUsedChangesNothing)
{
    root->init();
    qvPlayerNode* player = addPlayer();
    root->usePlayerEntityCamera();
    root->useSceneCamera();
    qvCamera* sceneCamera = root->getSceneCamera();
    // The player dies while the scene camera is already in use. The active camera and the scene
    // camera must stay as they were.
    delete player;
    EXPECT_EQ(sceneCamera, root->getActiveCamera());
    EXPECT_EQ(sceneCamera, root->getSceneCamera());
}

// A player the host takes out of its network and keeps: the scene looks
// through the living player's camera until the scene goes, and the player
// then lives on by itself, its end reaching no scene (the sanitizer build
// catches a call into the one destroyed).
TEST_F(qvPlayerCameraTest, PlayerOutlivingItsSceneDoesNotCallBack)
{
    qvPlayerNode* player = addPlayer();
    ASSERT_TRUE(root->usePlayerEntityCamera());
    player->detach(); // the host keeps it
    // A detached player no longer counts as the scene's player, yet its camera stays active while
    // the player lives.
    EXPECT_FALSE(root->existsPlayerEntity());
    EXPECT_EQ(player->getCamera(), root->getActiveCamera());
    qvSgSingletons::getSceneManager().destroyScene(root);
    // Keeps TearDown from destroying the scene again.
    root = nullptr;
    ASSERT_NE(nullptr, player->getCamera());
    player->setEnableInteractive(true);
    // The player is used after its scene is gone. Animating it must not reach the destroyed scene.
    player->animate(0.1f);
    EXPECT_TRUE(player->getCamera()->isEnabled());
    // Once detached, the player is owned by the test.
    delete player;
}

TEST_F(qvPlayerCameraTest, PlayerMovedToAnotherSceneHasOneViewer)
{
    root->init();
    qvPlayerNode* player = addPlayer();
    root->usePlayerEntityCamera();
    qvSceneRoot* other = qvSgSingletons::getSceneManager().createNewScene();
    // The player is still in root's network when the other scene takes it.
    other->getEntityNet().addEntity(player);
    EXPECT_TRUE(other->usePlayerEntityCamera());
    // The first scene turned to its own camera when the other took the player.
    EXPECT_EQ(root->getSceneCamera(), root->getActiveCamera());
    EXPECT_EQ(player->getCamera(), other->getActiveCamera());
    qvSgSingletons::getSceneManager().destroyScene(other);
    // Destroying the other scene leaves root on its own camera.
    EXPECT_EQ(root->getSceneCamera(), root->getActiveCamera());
    frame();
}

TEST_F(qvPlayerCameraTest, CameraChosenAfterLoadingIsNeverNone)
{
    enum PlayerKind { NO_PLAYER, IDLE_PLAYER, INTERACTIVE_PLAYER };
    enum CameraKind { NO_CAMERA, ENABLED_CAMERA, DISABLED_CAMERA };
    enum Expected { NEW_SCENE_CAMERA, SCENE_CAMERA, PLAYER_CAMERA };
    struct Case
    {
        const char* name;
        PlayerKind player;
        CameraKind camera;
        Expected expected;
        bool playerInteractive;
    };
    // Every pairing of player kind and camera kind. An enabled scene camera always wins. The
    // player's camera is chosen only for an interactive player with no enabled scene camera. A
    // disabled scene camera is otherwise used, and must come back enabled. With no camera, and no
    // interactive player, a new scene camera is made.
    const Case cases[] = {
        {"nothing: init", NO_PLAYER, NO_CAMERA, NEW_SCENE_CAMERA, false},
        {"scene camera", NO_PLAYER, ENABLED_CAMERA, SCENE_CAMERA, false},
        {"disabled scene camera, no player", NO_PLAYER, DISABLED_CAMERA, SCENE_CAMERA, false},
        {"idle player alone", IDLE_PLAYER, NO_CAMERA, NEW_SCENE_CAMERA, false},
        {"idle player, scene camera", IDLE_PLAYER, ENABLED_CAMERA, SCENE_CAMERA, false},
        {"idle player, disabled scene camera", IDLE_PLAYER, DISABLED_CAMERA, SCENE_CAMERA, false},
        {"interactive player alone", INTERACTIVE_PLAYER, NO_CAMERA, PLAYER_CAMERA, true},
        {"interactive player, scene camera in use", INTERACTIVE_PLAYER, ENABLED_CAMERA, SCENE_CAMERA, false},
        {"interactive player, disabled scene camera", INTERACTIVE_PLAYER, DISABLED_CAMERA, PLAYER_CAMERA, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvSceneRoot* scene = qvSgSingletons::getSceneManager().createNewScene();
        qvCamera* camera = nullptr;
        if (c.camera != NO_CAMERA)
        {
            camera = new qvCamera;
            camera->setEnable(c.camera == ENABLED_CAMERA);
            // The camera is handed to the scene, and the test never deletes it.
            scene->setSceneCamera(camera);
        }
        qvPlayerNode* player = nullptr;
        if (c.player != NO_PLAYER)
        {
            player = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
            player->setEnableInteractive(c.player == INTERACTIVE_PLAYER);
            scene->getEntityNet().addEntity(player);
        }

        scene->chooseCameraAfterLoading();
        qvCamera* active = scene->getActiveCamera();
        ASSERT_NE(nullptr, active);
        // Holds in every case, so a disabled scene camera that gets chosen must have been switched
        // on.
        EXPECT_TRUE(active->isEnabled());
        switch (c.expected)
        {
        case NEW_SCENE_CAMERA:
            EXPECT_NE(nullptr, scene->getSceneCamera());
            EXPECT_EQ(scene->getSceneCamera(), active);
            break;
        case SCENE_CAMERA:
            EXPECT_EQ(camera, active);
            break;
        case PLAYER_CAMERA:
            EXPECT_EQ(player->getCamera(), active);
            break;
        }
        if (player)
        {
            // A player is left interactive only when its own camera is chosen. An interactive
            // player loses that when the scene camera wins.
            EXPECT_EQ(c.playerInteractive, player->isInteractive());
        }
        qvSgSingletons::getSceneManager().destroyScene(scene);
    }
}
