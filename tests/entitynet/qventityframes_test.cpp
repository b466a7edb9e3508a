// Entities in real frames: a scene root with a world of coloured walls,
// advanced and drawn through a render action into the test context.
#include "animator/qvtransformmanipulation.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qventitytestobjects.h"
#include "entitynet/qviacontroller.h"
#include "entitynet/qvmanualinputcontroller.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "render/qvrenderaction.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

using namespace qvEntityTest;

namespace
{
enum Key : unsigned
{
    KEY_FORWARD = 'W',
    KEY_BACKWARD = 'S',
    KEY_LEFT = 'A',
    KEY_RIGHT = 'D'
};

// A flat, one-coloured quad through four corners, as a custom shape.
qvCustomShape* wall(const qvVec3f corners[4], float r, float g, float b)
{
    qvVertexContainer* vc = new qvVertexContainer;
    vc->initVertexArray(4, false);
    vc->initColorArray(4, false);
    for (int i = 0; i < 4; ++i)
    {
        vc->m_pVertexArray->pushBack(corners[i].x, corners[i].y, corners[i].z);
        vc->m_pColorArray->pushBack(r, g, b);
    }
    vc->initIndexArray(1);
    qvDynamicVector<unsigned>& row = vc->m_IndexArrays.initVector(0, 6);
    const unsigned indices[6] = {0, 1, 2, 0, 2, 3};
    for (unsigned i = 0; i < 6; ++i)
        row[i] = indices[i];
    qvTriangles* triangles = new qvTriangles;
    triangles->setVertexContainer(vc);
    qvCustomShape* shape = new qvCustomShape;
    shape->setGeometry(triangles);
    return shape;
}

struct Colour
{
    int r, g, b;
    bool is(int R, int G, int B) const { return std::abs(r - R) < 8 && std::abs(g - G) < 8 && std::abs(b - B) < 8; }
};

// A room seen by a first-person player at the origin (eye 1 above it): a red
// panel 6 ahead along +Y, a green wall 6 along +X, a blue one 6 along -X and
// a grey one behind.
class qvEntityFrameTest : public qvEntityFixture
{
protected:
    void SetUp() override
    {
        qvEntityFixture::SetUp();
        root = qvSgSingletons::getSceneManager().createNewScene();
        root->init();
        qvCamera* sceneCamera = root->getSceneCamera();
        sceneCamera->setRotationMode(qvCamera::QV_STD_MODE);
        sceneCamera->setPosition(qvVec3f(0, 0, 1));
        sceneCamera->setOrientation(180, 0); // looking at the grey wall

        qvGroup* world = new qvGroup;
        const qvVec3f red[4] = {{-1.5f, 6, -0.5f}, {1.5f, 6, -0.5f}, {1.5f, 6, 2.5f}, {-1.5f, 6, 2.5f}};
        const qvVec3f green[4] = {{6, -8, -4}, {6, 8, -4}, {6, 8, 6}, {6, -8, 6}};
        const qvVec3f blue[4] = {{-6, -8, -4}, {-6, 8, -4}, {-6, 8, 6}, {-6, -8, 6}};
        const qvVec3f grey[4] = {{-8, -6, -4}, {8, -6, -4}, {8, -6, 6}, {-8, -6, 6}};
        world->addChild(wall(red, 1, 0, 0));
        world->addChild(wall(green, 0, 1, 0));
        world->addChild(wall(blue, 0, 0, 1));
        world->addChild(wall(grey, 0.5f, 0.5f, 0.5f));
        root->setWorldRoot(world);

        controller = new qvManualInputController;
        controller->ref();
        controller->assignKey(KEY_FORWARD, QV_RUN_FORWARD);
        controller->assignKey(KEY_BACKWARD, QV_RUN_BACKWARD);
        controller->assignKey(KEY_LEFT, QV_STRAFE_LEFT);
        controller->assignKey(KEY_RIGHT, QV_STRAFE_RIGHT);
        player = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
        player->setName("player");
        player->setController(controller);
        root->getEntityNet().addEntity(player);

        action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
        action.setScene(root);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
    }
    void TearDown() override
    {
        action.setScene(nullptr);
        qvSgSingletons::getSceneManager().destroyScene(root);
        controller->unref();
        qvEntityFixture::TearDown();
    }

    // One frame as a host runs it: the modelview starts at identity.
    void frame(float dt = 0.1f)
    {
        glViewport(0, 0, qvTestGL::width(), qvTestGL::height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        action.applyPhysics(dt);
        action.applyRender();
        glFinish();
    }

    Colour at(int x, int y)
    {
        unsigned char rgba[4];
        qvTestGL::readPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    Colour centre() { return at(qvTestGL::width() / 2, qvTestGL::height() / 2); }

    int count(int r, int g, int b)
    {
        const unsigned char* px = qvTestGL::colorBuffer();
        int n = 0;
        for (int i = 0; i < qvTestGL::width() * qvTestGL::height(); ++i)
            if (Colour{px[i * 4], px[i * 4 + 1], px[i * 4 + 2]}.is(r, g, b))
                ++n;
        return n;
    }

    // The mean column of the pixels of one colour; -1 when there are none.
    float meanColumn(int r, int g, int b)
    {
        const unsigned char* px = qvTestGL::colorBuffer();
        double sum = 0;
        int n = 0;
        for (int i = 0; i < qvTestGL::width() * qvTestGL::height(); ++i)
            if (Colour{px[i * 4], px[i * 4 + 1], px[i * 4 + 2]}.is(r, g, b))
            {
                sum += i % qvTestGL::width();
                ++n;
            }
        return n ? float(sum / n) : -1.0f;
    }

    // The camera follows the player: its place, and its view along the
    // player's heading.
    void expectCameraOnPlayer()
    {
        qvVec3f position, lookAt;
        player->getCamera()->getLookAt(position, lookAt);
        expectVec(player->getPosition(), position);
        const qvVec3f heading(player->getSinYaw(), player->getCosYaw(), player->getSinPitch());
        expectVec(player->getPosition() + heading, lookAt);
    }

    qvSceneRoot* root = nullptr;
    qvManualInputController* controller = nullptr;
    qvPlayerNode* player = nullptr;
    qvRenderAction action;
};
}

TEST_F(qvEntityFrameTest, PlayerSteeredByKeysWithItsCameraFollowing)
{
    ASSERT_TRUE(root->usePlayerEntityCamera());
    EXPECT_EQ(player->getCamera(), root->getActiveCamera());
    frame();
    EXPECT_TRUE(centre().is(255, 0, 0)) << "the red panel ahead";
    const int redAtStart = count(255, 0, 0);
    expectCameraOnPlayer();

    // Each frame a key press: at 0.1 s a press moves the player 0.2 and the
    // damping stops it by the end of the frame.
    struct Step
    {
        const char* name;
        Key key;
        float yaw; // the mouse, absolute
        qvVec3f position; // after the frame
        Colour centre;
    };
    const Step steps[] = {
        {"forward", KEY_FORWARD, 0, qvVec3f(0, 0.2f, 0), {255, 0, 0}},
        {"forward", KEY_FORWARD, 0, qvVec3f(0, 0.4f, 0), {255, 0, 0}},
        {"forward", KEY_FORWARD, 0, qvVec3f(0, 0.6f, 0), {255, 0, 0}},
        {"turn right, forward", KEY_FORWARD, 90, qvVec3f(0.2f, 0.6f, 0), {0, 255, 0}},
        {"strafe left facing +X", KEY_LEFT, 90, qvVec3f(0.2f, 0.8f, 0), {0, 255, 0}},
        {"turn round, backward", KEY_BACKWARD, 270, qvVec3f(0.4f, 0.8f, 0), {0, 0, 255}},
        {"face ahead, strafe right", KEY_RIGHT, 0, qvVec3f(0.6f, 0.8f, 0), {255, 0, 0}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        controller->onMouseMovement(s.yaw, 0);
        controller->onKeyDown(s.key);
        frame();
        expectVec(s.position, player->getPosition());
        expectVec(qvVec3f(0, 0, 0), player->getVelocity(), 1e-5f);
        expectCameraOnPlayer();
        EXPECT_TRUE(centre().is(s.centre.r, s.centre.g, s.centre.b))
            << centre().r << " " << centre().g << " " << centre().b;
    }
    // Closer to the red panel: it fills more of the picture.
    EXPECT_GT(count(255, 0, 0), redAtStart);

    // Frames without a key: the player stays, the camera with it.
    const qvVec3f rest = player->getPosition();
    controller->onIdle();
    for (int i = 0; i < 3; ++i)
        frame();
    expectVec(rest, player->getPosition(), 0.0f);
    expectCameraOnPlayer();

    // Back to the scene camera: it looks at the grey wall, and the player no
    // longer follows the keys.
    root->useSceneCamera();
    controller->onKeyDown(KEY_FORWARD);
    frame();
    EXPECT_TRUE(centre().is(128, 128, 128));
    expectVec(rest, player->getPosition(), 0.0f);
}

TEST_F(qvEntityFrameTest, AutomaticControllerPushesAnEnemyAgainstTheDamping)
{
    qvIAController* ai = new qvIAController(root->getEntityNet());
    qvEnemyNode* enemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    enemy->setController(ai);
    enemy->setEnableInteractive(true);
    enemy->setPosition(qvVec3f(0, 3, 0));
    qvBoxItem* item = new qvBoxItem;
    qvSquareAnimator* animator = new qvSquareAnimator;
    animator->colour[0] = 1;
    animator->colour[1] = 1;
    animator->colour[2] = 0;
    item->setAnimator(animator);
    enemy->setDrawItem(item);
    root->getEntityNet().addEntity(enemy);
    root->usePlayerEntityCamera();

    // The square stands at the enemy's place; the player's eye is 1 above
    // the floor, so the square (up to 0.25 above the floor) is seen below
    // the centre.
    frame(0.05f);
    ASSERT_GT(count(255, 255, 0), 0);
    const float startColumn = meanColumn(255, 255, 0);
    EXPECT_NEAR(qvTestGL::width() / 2.0f, startColumn, 2.0f);

    float lastSpeed = 0;
    for (int i = 0; i < 300; ++i)
    {
        frame(0.05f);
        const float speed = enemy->getVelocity().length();
        ASSERT_GE(speed + 1e-7f, lastSpeed) << "frame " << i;
        lastSpeed = speed;
    }
    // The impulse of (0.01, 0.02) per frame and the damping of 0.05 s meet
    // at a velocity of (0.01, 0.02): the enemy drifts right and away.
    expectVec(qvVec3f(0.01f, 0.02f, 0), enemy->getVelocity(), 1e-5f);
    expectVec(qvVec3f(0.3f, 3.6f, 0), enemy->getPosition(), 0.01f);
    const qvMatrix4f& m = enemy->getTransformManipulation()->getMatrix();
    expectVec(enemy->getPosition() + enemy->getPivot(), qvVec3f(m[12], m[13], m[14]));
    EXPECT_GT(meanColumn(255, 255, 0), startColumn + 3);
    item->unref();
}

TEST_F(qvEntityFrameTest, WeaponFollowsItsPlayerAsASlave)
{
    qvWeaponNode* weapon = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
    weapon->setName("gun");
    weapon->setController(controller); // the owner's
    player->attach(weapon);
    qvBoxItem* gunItem = new qvBoxItem;
    qvSquareAnimator* gunAnimator = new qvSquareAnimator;
    gunItem->setAnimator(gunAnimator);
    weapon->setDrawItem(gunItem);
    EXPECT_EQ(2u, controller->getEntities().getNumberOfElements());
    EXPECT_FALSE(weapon->isDetectionEnable());

    // Making the player's camera active also switches the controller's
    // entities on through the scene; the weapon is switched on with them.
    root->usePlayerEntityCamera();
    controller->setEnable(true);
    controller->onMouseMovement(45, 10);
    for (int i = 0; i < 4; ++i)
    {
        controller->onKeyDown(KEY_FORWARD);
        frame();
        expectVec(player->getPosition(), weapon->getPosition());
        EXPECT_TRUE(player->getTransformManipulation()->getMatrix() == weapon->getTransformManipulation()->getMatrix());
    }
    const float step = 0.8f / std::sqrt(2.0f);
    expectVec(qvVec3f(step, step, 0), player->getPosition());
    // The weapon's item plays the shared controller's action.
    EXPECT_EQ((std::vector<unsigned>{QV_RUN_FORWARD}), gunAnimator->switches);
    EXPECT_EQ(4, gunItem->steps);
    EXPECT_EQ(4, gunItem->draws);

    // Gone with its player.
    root->getEntityNet().removeAllEntities();
    EXPECT_EQ(1u, gunItem->getRefCount());
    EXPECT_EQ(1u, controller->getRefCount());
    gunItem->unref();
}
