#include "scene/qvmd2model.h"

#include "animator/qvmd2animator.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qvmanualinputcontroller.h"
#include "entitynet/qvplayernode.h"
#include "io/qvscenetestframe.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvrenderaction.h"
#include "render/qvtextureimage.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvkindregistry.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneobjectfactory.h"
#include "scene/qvsceneroot.h"
#include "scene/qvshape.h"
#include "support/qvmd2builder.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace qvMD2Bytes;

namespace
{
// A square across the view of a camera on -Y: the file's x is ahead (the
// system's +Y), so the square lies in the file's y-z plane, from -1 to 1
// before scaling, with texture coordinates from 0 to 1 over it, in every
// frame; every frame but the last may reach up only to top instead.
Md2Builder facingSquare(int frames, uint8_t top = 255)
{
    Md2Builder b;
    b.texCoords = {{0, 256}, {256, 256}, {256, 0}, {0, 0}};
    b.triangles = {{0, 1, 2, 0, 1, 2}, {0, 2, 3, 0, 2, 3}};
    const float s = 2.0f / 255;
    for (int f = 0; f < frames; ++f)
    {
        const uint8_t up = f == frames - 1 ? 255 : top;
        b.frames.push_back({{s, s, s}, {-1, -1, -1}, "stand" + std::to_string(f),
                            {{128, 255, 0}, {128, 0, 0}, {128, 0, up}, {128, 255, up}}});
    }
    return b;
}

qvRCPtr<qvMD2Model> modelOf(const Md2Builder& mesh, const std::string& animations)
{
    qvRCPtr<qvMD2Model> model(new qvMD2Model);
    const std::vector<uint8_t> bytes = mesh.bytes();
    model->getMesh().parse(bytes.data(), unsigned(bytes.size()));
    std::istringstream in(animations);
    model->getMD2Animator()->loadAnimation(in);
    return model;
}

const qvBoundingBox& boxOf(qvMD2Model& model)
{
    return *model.getBoundingBoxSet()->getAccumulatedBox();
}

// Every vertex of every frame, in order.
std::vector<qvVec3f> verticesOf(const qvMD2Model& model)
{
    std::vector<qvVec3f> out;
    const qvMD2Mesh& mesh = model.getMesh();
    for (int f = 0; f < mesh.getNumberOfFrames(); ++f)
        out.insert(out.end(), mesh.getFrame(f), mesh.getFrame(f) + mesh.getNumberOfVertices());
    return out;
}

class qvMD2ModelTest : public qvSceneGraphTest
{
protected:
    void TearDown() override
    {
        if (root)
            qvSgSingletons::getSceneManager().destroyScene(root);
        qvSceneGraphTest::TearDown();
    }

    // A scene whose camera, 9 before the origin, looks along +Y at the model.
    // The model is in the world unless an entity draws it.
    void viewModel(qvMD2Model* model, bool inWorld = true)
    {
        root = qvSgSingletons::getSceneManager().createNewScene();
        root->init();
        qvCamera* camera = root->getSceneCamera();
        camera->setRotationMode(qvCamera::QV_STD_MODE);
        camera->setPosition(qvVec3f(0, -9, 0));
        camera->setOrientation(0, 0);
        camera->setFieldOfView(50);
        qvGroup* world = new qvGroup;
        if (inWorld)
            world->addChild(model);
        root->setWorldRoot(world);
    }

    // A skin of one image of one colour (2 x 2).
    qvMeshSkin skinOf(const std::string& name, unsigned char r, unsigned char g, unsigned char b)
    {
        const std::string file = dir.file(name);
        EXPECT_TRUE(qvWriteImage(file, 2, 2, 3, {r, g, b, r, g, b, r, g, b, r, g, b}));
        qvMeshSkin skin(file);
        skin.addTexture(file, file);
        return skin;
    }

    static void colourAt(float fx, float fy, unsigned char rgba[4])
    {
        qvTestGL::readPixel(int(fx * qvTestGL::width()), int(fy * qvTestGL::height()), rgba);
    }

    qvSceneRoot* root = nullptr;
    qvTempDir dir{"qvmd2model"};
};
}

TEST_F(qvMD2ModelTest, ANewModel)
{
    const unsigned passive = qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
    {
        qvRCPtr<qvMD2Model> model(new qvMD2Model);
        EXPECT_EQ(QV_MD2_MODEL, model->getObjectType());
        EXPECT_EQ(0x2401, qvMD2Model::getClassType());
        EXPECT_EQ(0x2205, qvModel::getClassType());
        EXPECT_EQ(BOUNDINGSPHERE, model->getDetectionType());
        EXPECT_EQ(PASSIVE, model->getDetectionState());
        EXPECT_EQ(passive + 1, qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements());
        ASSERT_NE(nullptr, model->getMD2Animator());
        EXPECT_EQ(model->getAnimator(), model->getMD2Animator());
        EXPECT_EQ(qvAnimator::INVALID_ANIMATION_ID, model->getAnimator()->getAnimationID(qvAnyContainer()));
        EXPECT_EQ(0u, model->getNumberOfSkins());
        EXPECT_EQ("", model->getSkinName(0));
        EXPECT_EQ(0u, model->getTexture());
        EXPECT_EQ(0u, model->getMeshFileNames().getNumberOfElements());
        EXPECT_EQ(0, model->getMesh().getNumberOfFrames());
        EXPECT_EQ(nullptr, model->getBoundingBoxSet());
        // Drawing and animating an empty model does nothing harmful.
        model->animate(0.1f);
        model->load();
        viewModel(model.get());
        qvDrawSceneFrame(root, false);
    }

    // The factory makes MD2 models; the model base is abstract.
    qvSceneObjectFactory factory;
    qvRCPtr<qvObject> made(factory.CreateObject(QV_MD2_MODEL));
    EXPECT_NE(nullptr, dynamic_cast<qvMD2Model*>(made.get()));
    EXPECT_THROW(factory.CreateObject(QV_MODEL), std::exception);
    const qvObjectKind* pKind = qvKindRegistry::findByName("qvMD2Model");
    ASSERT_NE(nullptr, pKind);
    EXPECT_EQ(QV_MD2_MODEL, pKind->type);
    EXPECT_NE(nullptr, qvKindRegistry::cast<qvDrawItem>(made.get()));
    EXPECT_EQ(nullptr, qvKindRegistry::cast<qvShape>(made.get()));
}

TEST_F(qvMD2ModelTest, SelectsTheTextureOfASkin)
{
    qvRCPtr<qvMD2Model> model(new qvMD2Model);
    model->setSkin(0);
    EXPECT_EQ(0u, model->getTexture());

    const qvMeshSkin red = skinOf("red.png", 255, 0, 0);
    const qvMeshSkin green = skinOf("green.png", 0, 255, 0);
    qvTextureImage* pRed = red.getTextures().getHead()->m_Value.m_First;
    model->addSkin(red);
    model->addSkin(green);
    EXPECT_EQ(2u, model->getNumberOfSkins());
    model->setSkin(0);
    EXPECT_EQ(red.getFirstTextureID(), model->getTexture());
    model->setSkin(5);
    EXPECT_EQ(green.getFirstTextureID(), model->getTexture());
    EXPECT_EQ(dir.path("green.png"), model->getSkinName(5));
    EXPECT_EQ(dir.path("red.png"), model->getSkinName(0));

    // The model gives back the skins' references when it goes.
    pRed->ref();
    EXPECT_EQ(2u, pRed->getRefCount());
    model.reset();
    EXPECT_EQ(1u, pRed->getRefCount());
    pRed->unref();
}

TEST_F(qvMD2ModelTest, LoadScalesTheIdleBoxToRadiusOne)
{
    // Frames 0 to 2 of a box of radius 4 around the origin; frame 3, far
    // away, belongs to no idle frame.
    Md2Builder b;
    b.texCoords = {{0, 0}};
    b.triangles = {{0, 1, 2, 0, 0, 0}};
    const float s = 8.0f / 255 / std::sqrt(3.0f);
    for (int f = 0; f < 4; ++f)
        b.frames.push_back({{s, s, s}, {-4 / std::sqrt(3.0f), -4 / std::sqrt(3.0f), -4 / std::sqrt(3.0f)}, "f",
                            {{0, 0, 0}, {255, 255, 255}, {uint8_t(f == 3 ? 255 : 128), 128, 128}}});
    b.frames[3].translate[0] = 100;
    qvRCPtr<qvMD2Model> model = modelOf(b, "0 3 10 stand\n3 1 10 run\n");
    const std::vector<qvVec3f> before = verticesOf(*model);
    model->load();
    EXPECT_NEAR(1.0f, boxOf(*model).getRadius(), 1e-5f);
    ASSERT_EQ(1u, model->getBoundingBoxSet()->getNumberOfBoxes());
    std::vector<qvVec3f> after = verticesOf(*model);
    for (size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(before[i].x * 0.25f, after[i].x, 1e-4f);
        EXPECT_NEAR(before[i].y * 0.25f, after[i].y, 1e-4f);
        EXPECT_NEAR(before[i].z * 0.25f, after[i].z, 1e-4f);
    }
    // A second load scales by 1.
    model->load();
    const std::vector<qvVec3f> again = verticesOf(*model);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(0.0f, (again[i] - after[i]).length(), 1e-4f);
}

TEST_F(qvMD2ModelTest, BoxesWithoutASizeScaleNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float scale;
        float translate;
        std::string animations;
        bool box; // an idle box is in the set
    };
    const Case cases[] = {
        {"no animation named idle or stand", 0.01f, 0, "0 2 10 run\n", false},
        {"every idle vertex at one point", 0.0f, 3, "0 2 10 idle\n", true},
        {"a box beyond the floats", inf, 0, "0 2 10 stand\n", true},
        {"a box of no number", std::numeric_limits<float>::quiet_NaN(), 0, "0 2 10 stand\n", false},
        {"a box too small to divide by", 1e-45f, 0, "0 2 10 stand\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Md2Builder b;
        b.texCoords = {{0, 0}};
        b.triangles = {{0, 1, 2, 0, 0, 0}};
        for (int f = 0; f < 2; ++f)
            b.frames.push_back({{c.scale, c.scale, c.scale}, {c.translate, c.translate, c.translate}, "f",
                                {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}});
        qvRCPtr<qvMD2Model> model = modelOf(b, c.animations);
        const std::vector<qvVec3f> before = verticesOf(*model);
        model->load();
        const std::vector<qvVec3f> after = verticesOf(*model);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i)
        {
            // Bitwise the same: no transform ran (NaN included).
            EXPECT_EQ(0, std::memcmp(&before[i], &after[i], sizeof(qvVec3f)));
        }
        EXPECT_EQ(c.box ? 1u : 0u, model->getBoundingBoxSet()->getNumberOfBoxes());
        if (!c.box)
        {
            EXPECT_TRUE(boxOf(*model).isEmpty());
        }
    }
}

TEST_F(qvMD2ModelTest, TheIdleBoxIncludesTheAnimationsLastFrame)
{
    // Of the idle frames 1 and 2 only the last reaches up to 1 (the mesh's
    // y is the file's z).
    qvRCPtr<qvMD2Model> model = modelOf(facingSquare(3, 128), "1 2 10 idle\n");
    model->updateBoundingBoxSet();
    EXPECT_NEAR(1.0f, boxOf(*model).getMaxPoint().y, 1e-5f);
    EXPECT_NEAR(-1.0f, boxOf(*model).getMinPoint().y, 1e-5f);

    // A range past the mesh bounds nothing before the model is loaded, and
    // is fitted by the load.
    qvRCPtr<qvMD2Model> beyond = modelOf(facingSquare(3, 128), "1 5 10 idle\n");
    beyond->updateBoundingBoxSet();
    EXPECT_EQ(0u, beyond->getBoundingBoxSet()->getNumberOfBoxes());
    beyond->load();
    EXPECT_EQ(1u, beyond->getBoundingBoxSet()->getNumberOfBoxes());
    EXPECT_NEAR(1.0f, boxOf(*beyond).getRadius(), 1e-5f);
}

TEST_F(qvMD2ModelTest, DrawsTheSelectedSkinOnTheModel)
{
    qvRCPtr<qvMD2Model> model = modelOf(facingSquare(2), "0 2 10 stand\n");
    model->addSkin(skinOf("red.png", 255, 0, 0));
    model->addSkin(skinOf("blue.png", 0, 0, 255));
    model->load();
    viewModel(model.get());

    struct Case
    {
        const char* what;
        unsigned skin;
        bool renderProperties;
        unsigned char centre[3];
    };
    const Case cases[] = {
        {"the first skin", 0, true, {255, 0, 0}},
        {"the second skin", 1, true, {0, 0, 255}},
        {"a skin past the end: the last", 7, true, {0, 0, 255}},
        {"render properties disabled: no texture", 0, false, {255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        model->setSkin(c.skin);
        glColor3f(1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        qvRenderAction action;
        action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
        action.setScene(root);
        action.setEnableDepthTest(true);
        action.setEnableRenderProperties(c.renderProperties);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        action.applyPhysics(0.0f);
        action.applyRender();
        glFinish();
        unsigned char rgba[4];
        colourAt(0.5f, 0.5f, rgba);
        EXPECT_EQ(c.centre[0], rgba[0]);
        EXPECT_EQ(c.centre[1], rgba[1]);
        EXPECT_EQ(c.centre[2], rgba[2]);
        // Beside the square: the cleared background.
        colourAt(0.1f, 0.5f, rgba);
        EXPECT_EQ(0, rgba[0] + rgba[1] + rgba[2]);
        // Texturing is left as the model found it, the skin unbound.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(0, bound);
    }

    // Texturing that was on stays on; with render properties disabled the
    // model switches it off.
    qvRenderAction action;
    action.setScene(root);
    for (bool renderProperties : {true, false})
    {
        SCOPED_TRACE(renderProperties);
        action.setEnableRenderProperties(renderProperties);
        action.applyRender();
        glEnable(GL_TEXTURE_2D);
        const qvMeshSkin other = skinOf("grey.png", 128, 128, 128);
        glBindTexture(GL_TEXTURE_2D, other.getFirstTextureID());
        model->doRender(&action);
        EXPECT_EQ(renderProperties, bool(glIsEnabled(GL_TEXTURE_2D)));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLint(other.getFirstTextureID()), bound);
        qvMeshSkin(other).releaseTextures();
        if (renderProperties)
        {
            GLfloat ambient[4], diffuse[4];
            glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
            glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ(i < 3 ? 1.0f : 0.0f, ambient[i]);
                EXPECT_EQ(i < 3 ? 1.0f : 0.0f, diffuse[i]);
            }
        }
        glDisable(GL_TEXTURE_2D);
    }
}

TEST_F(qvMD2ModelTest, AModelWithoutSkinsDrawsUntextured)
{
    qvRCPtr<qvMD2Model> model = modelOf(facingSquare(2), "0 2 10 stand\n");
    model->setSkin(0);
    model->load();
    viewModel(model.get());
    glColor3f(1, 1, 1);
    qvDrawSceneFrame(root, false);
    unsigned char rgba[4];
    colourAt(0.5f, 0.5f, rgba);
    EXPECT_EQ(255, rgba[0]);
    EXPECT_EQ(255, rgba[1]);
    EXPECT_EQ(255, rgba[2]);
}

TEST_F(qvMD2ModelTest, PlaysTheAnimationOfItsEntitysAction)
{
    qvCollisionObjectManager::instance().setEnable(false);
    // Ten frames: stand 0 to 3, run 4 to 9.
    qvRCPtr<qvMD2Model> model = modelOf(facingSquare(10), "0 4 10 stand\n4 6 10 run\n");
    model->load();
    viewModel(model.get(), false);
    qvRCPtr<qvManualInputController> controller(new qvManualInputController);
    controller->assignKey('W', QV_RUN_FORWARD);
    qvPlayerNode* player = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
    player->setController(controller.get());
    player->setDrawItem(model.get());
    root->getEntityNet().addEntity(player);
    EXPECT_NE(nullptr, model->getAnimator()->getManipulationObject());

    qvRenderAction action;
    action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
    action.setScene(root);
    const qvMD2AnimationState& s = model->getAnimationState();
    // Idle: stand is current already, so the reset's blend into it runs on.
    controller->onIdle();
    action.applyPhysics(0.2f);
    action.applyRender();
    EXPECT_TRUE(s.m_bBlending);
    EXPECT_EQ(0u, s.m_nCurrentAnimation);
    EXPECT_EQ(1, s.m_nCurrentFrame);
    EXPECT_FLOAT_EQ(50.0f, s.m_fElapsed);

    // Forward: run at once, from its first frame, one key frame per 150 ms
    // of the time that goes on running.
    controller->onKeyDown('W');
    action.applyPhysics(0.1f);
    action.applyRender();
    EXPECT_FALSE(s.m_bBlending);
    EXPECT_EQ(1u, s.m_nCurrentAnimation);
    EXPECT_EQ(5, s.m_nCurrentFrame);
    for (int i = 0; i < 4; ++i)
    {
        controller->onKeyDown('W');
        action.applyPhysics(0.1f);
        action.applyRender();
    }
    EXPECT_EQ(7, s.m_nCurrentFrame);
    EXPECT_EQ(8, s.m_nNextFrame);
    qvCollisionObjectManager::instance().setEnable(true);
}

// Without an animation named "idle" or "stand" a model has no box to be
// scaled by: it keeps the size its file gives and is drawn at it (scaling by
// the empty box would send every vertex to the origin). With a stand box of
// radius sqrt(2) the same square is drawn 1 / sqrt(2) as wide.
TEST_F(qvMD2ModelTest, AModelWithoutIdleOrStandDrawsAtItsOwnSize)
{
    auto litWidth = [this](const char* animations) {
        qvRCPtr<qvMD2Model> model = modelOf(facingSquare(2), animations);
        model->setSkin(0);
        model->load();
        viewModel(model.get());
        glColor3f(1, 1, 1);
        qvDrawSceneFrame(root, false);
        qvSgSingletons::getSceneManager().destroyScene(root);
        root = nullptr;
        int lit = 0;
        for (int x = 0; x < qvTestGL::width(); ++x)
        {
            unsigned char rgba[4];
            qvTestGL::readPixel(x, qvTestGL::height() / 2, rgba);
            lit += rgba[0] == 255 && rgba[1] == 255 && rgba[2] == 255;
        }
        return lit;
    };
    const int own = litWidth("0 2 10 run\n");
    const int scaled = litWidth("0 2 10 stand\n");
    ASSERT_GT(scaled, 0);
    // Within a pixel at either edge.
    EXPECT_NEAR(std::sqrt(2.0f), float(own) / float(scaled), 0.1f);
}
