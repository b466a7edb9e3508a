// The OpenGL context is the host's. Start-up, the loaders, the savers and
// shut-down leave its state as they found it, and a frame draws a shape
// without a texture property untextured, whatever texturing the host or
// anything drawn or loaded before left on. The fixture starts from a state
// far from the context's defaults, since a test that starts from them
// cannot tell a change from a reset.
#include "io/qvscenestorage.h"
#include "render/qvrenderaction.h"
#include "render/qvtextureimage.h"
#include "scene/qvcube.h"
#include "scene/qvgroup.h"
#include "scene/qvmodel.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvshapetestfixture.h"
#include "scene/qvtexturerenderproperty.h"
#include "support/qv3dsbuilder.h"
#include "support/qvmd3builder.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvgl.h"
#include "qvrcptr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What the library could change outside its own drawing, by name.
typedef std::vector<std::pair<std::string, GLint>> GLState;

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLState readState()
{
    GLState s;
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    s.emplace_back("active texture unit", active);
    s.emplace_back("client active texture unit", integer(GL_CLIENT_ACTIVE_TEXTURE));
    s.emplace_back("matrix mode", integer(GL_MATRIX_MODE));
    const std::pair<const char*, GLenum> kNames[] = {
        {"unpack alignment", GL_UNPACK_ALIGNMENT}, {"unpack row length", GL_UNPACK_ROW_LENGTH},
        {"unpack skip rows", GL_UNPACK_SKIP_ROWS}, {"unpack skip pixels", GL_UNPACK_SKIP_PIXELS},
        {"unpack swap bytes", GL_UNPACK_SWAP_BYTES}, {"pack alignment", GL_PACK_ALIGNMENT},
        {"pack row length", GL_PACK_ROW_LENGTH}, {"lighting", GL_LIGHTING}, {"depth test", GL_DEPTH_TEST},
        {"blending", GL_BLEND}, {"face culling", GL_CULL_FACE}, {"list base", GL_LIST_BASE},
        {"attribute stack", GL_ATTRIB_STACK_DEPTH}, {"client attribute stack", GL_CLIENT_ATTRIB_STACK_DEPTH},
        {"modelview stack", GL_MODELVIEW_STACK_DEPTH}, {"projection stack", GL_PROJECTION_STACK_DEPTH}};
    for (const auto& name : kNames)
        s.emplace_back(name.first, integer(name.second));
    for (unsigned u = 0; u < qvGL::getMaxTextureUnits(); ++u)
    {
        glActiveTexture(GL_TEXTURE0 + u);
        const std::string unit = "unit " + std::to_string(u) + " ";
        s.emplace_back(unit + "1-D texturing", glIsEnabled(GL_TEXTURE_1D));
        s.emplace_back(unit + "2-D texturing", glIsEnabled(GL_TEXTURE_2D));
        s.emplace_back(unit + "cube-map texturing", glIsEnabled(GL_TEXTURE_CUBE_MAP));
        s.emplace_back(unit + "2-D texture", integer(GL_TEXTURE_BINDING_2D));
        GLint env = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        s.emplace_back(unit + "environment", env);
    }
    glActiveTexture(GLenum(active));
    return s;
}

void expectSameState(const GLState& before, const GLState& after)
{
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].second, after[i].second) << before[i].first;
}

qvDCList<std::string> noSkins()
{
    return qvDCList<std::string>();
}

// The host's own texture: one blue texel.
GLuint hostTexture()
{
    const unsigned char blue[4] = {0, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    return texture;
}

// The host's texturing on units 0 and 1 with its texture and a decal
// environment, or off; unit 1 selected for client arrays.
void hostTexturing(GLuint texture, bool on)
{
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1})
    {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        if (on)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
    }
    glClientActiveTexture(GL_TEXTURE1);
}

// A small three-part player in its own folder of dir, with a red skin and
// its animation file; answers the file to load. The images are written
// through the image library, which start-up starts.
std::string writePlayer(const qvTempDir& dir)
{
    using namespace qvMD3Bytes;
    const Md3Builder parts[] = {smallLower(), smallUpper(), smallHead()};
    const char* names[] = {"lower.md3", "upper.md3", "head.md3"};
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<uint8_t> bytes = parts[i].bytes();
        dir.write(std::string("player/") + names[i], std::string(bytes.begin(), bytes.end()));
    }
    dir.write("player/animation.cfg", smallPlayerAnimations());
    EXPECT_TRUE(qvWriteImage(dir.file("player/red.png"), 1, 1, 3, {255, 0, 0}));
    dir.write("player/lower_red.skin", std::string("l_legs,red.png\n"));
    dir.write("player/upper_red.skin", std::string("u_torso,red.png\n"));
    dir.write("player/head_red.skin", std::string("h_head,red.png\n"));
    return dir.path("player/head.md3");
}

// The library not started yet, the context far from its defaults: the
// host's texture bound and switched on on units 0 and 1, unit 1 selected,
// a pixel store and a matrix mode of its own.
class qvHostGLStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qvGL::getMaxTextureUnits() < 2)
            GTEST_SKIP() << "the context has one texture unit";
        m_hostTexture = hostTexture();
        hostTexturing(m_hostTexture, true);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        glMatrixMode(GL_TEXTURE);
    }
    void TearDown() override
    {
        for (qvSceneRoot* pRoot : m_scenes)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        m_models.clear();
        if (m_bStarted)
            finishSceneGraph();
        glDeleteTextures(1, &m_hostTexture);
    }

    void startUp()
    {
        initSceneGraph(new qvRecordingInterface(&m_messages));
        m_bStarted = true;
    }
    void shutDown()
    {
        for (qvSceneRoot* pRoot : m_scenes)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        m_scenes.clear();
        m_models.clear();
        finishSceneGraph();
        m_bStarted = false;
    }

    qvModel* loadModel(const std::string& file, const qvDCList<std::string>& skins)
    {
        qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(file, skins);
        if (pModel)
            m_models.emplace_back(pModel);
        return pModel;
    }

    qvSceneRoot* loadScene(const std::string& file)
    {
        qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(file);
        if (pRoot)
            m_scenes.push_back(pRoot);
        return pRoot;
    }

    qvTempDir m_dir{"qvhostgl"};
    GLuint m_hostTexture = 0;
    bool m_bStarted = false;
    std::vector<qvRecordingInterface::Message> m_messages;
    std::vector<qvRCPtr<qvModel>> m_models;
    std::vector<qvSceneRoot*> m_scenes;
};

// A frame test of the library started: the world over [-4, 4]^2.
class qvHostGLFrameTest : public qvShapeFrameTest
{
protected:
    void SetUp() override
    {
        qvShapeFrameTest::SetUp();
        if (qvGL::getMaxTextureUnits() < 2)
            GTEST_SKIP() << "the context has one texture unit";
        m_hostTexture = hostTexture();
    }
    void TearDown() override
    {
        glDeleteTextures(1, &m_hostTexture);
        qvShapeFrameTest::TearDown();
    }

    qvTempDir m_dir{"qvhostframe"};
    GLuint m_hostTexture = 0;
};
}

TEST_F(qvHostGLStateTest, StartUpLoadsSavesAndShutDownLeaveTheContextAsFound)
{
    using namespace qv3DSBytes;
    const std::string threeDS = m_dir.write("level.3ds",
        file(material(materialName("Wall") + diffuse(colorBytes(255, 255, 255)) + textureMap("WALL.PNG")) +
             meshObject("Box", squareVertices(), squareFaces(), "Wall", {{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
    qvSceneStorage* pStorage = nullptr;
    qvSceneRoot* pLevel = nullptr;

    const std::pair<const char*, std::function<void()>> kSteps[] = {
        {"start-up",
         [&] {
             startUp();
             pStorage = &qvSgSingletons::getSceneStorage();
         }},
        // The image files are written through the image library, which
        // start-up starts.
        {"an MD3 player with its skins", [&] { ASSERT_NE(nullptr, loadModel(writePlayer(m_dir), noSkins())); }},
        {"an MD2 model with its skin",
         [&] {
             qvDCList<std::string> skins;
             skins.pushBack(qvSourcePath("scenes/models/walker.tga"));
             ASSERT_NE(nullptr, loadModel(qvSourcePath("scenes/models/walker.md2"), skins));
         }},
        {"a 3DS scene with a texture",
         [&] {
             ASSERT_TRUE(qvWriteImage(m_dir.file("wall.png"), 1, 1, 3, {255, 255, 0}));
             ASSERT_NE(nullptr, pLevel = loadScene(threeDS));
         }},
        {"an ASCII save", [&] { ASSERT_TRUE(pStorage->saveScene(pLevel, m_dir.file("level.qsa"))); }},
        {"a binary save", [&] { ASSERT_TRUE(pStorage->saveScene(pLevel, m_dir.file("level.qsb"))); }},
        {"an ASCII load", [&] { ASSERT_NE(nullptr, loadScene(m_dir.file("level.qsa"))); }},
        {"a binary load", [&] { ASSERT_NE(nullptr, loadScene(m_dir.file("level.qsb"))); }},
        {"shut-down", [&] { shutDown(); }},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.first);
        const GLState before = readState();
        step.second();
        expectSameState(before, readState());
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvHostGLFrameTest, AShapeWithoutATexturePropertyDrawsUntexturedWhateverCameBefore)
{
    // A square textured red on the left, drawn first, and a cube without
    // render properties on the right, drawn in the current colour.
    ASSERT_TRUE(qvWriteImage(m_dir.file("red.png"), 1, 1, 3, {255, 0, 0}));
    const qvRCPtr<qvTextureImage> red(new qvTextureImage);
    ASSERT_TRUE(red->createImage(m_dir.file("red.png"), "red", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPLACE));
    qvTextureRenderProperty* pTexture = new qvTextureRenderProperty;
    pTexture->setTextureImage(red.get(), 0);
    qvRenderPropertySet* pSet = new qvRenderPropertySet;
    pSet->addRenderProperty(pTexture);
    qvCustomShape* pSquare = qvShapeTestScene::shapeOf(qvShapeTestScene::square(-3, -1, -1, 1, nullptr, true));
    pSquare->setRenderPropertySet(pSet);
    world->addChild(pSquare);
    qvCube* pCube = new qvCube;
    pCube->setDimension(2, 2, 2);
    pCube->setPosition(qvVec3f(2, 0, 0));
    pCube->load();
    world->addChild(pCube);
    glColor3f(0, 1, 0);
    const qvRGB kRed{255, 0, 0}, kGreen{0, 255, 0};

    // The host's texturing off: the cube in the host's green.
    hostTexturing(m_hostTexture, false);
    frame();
    EXPECT_EQ(kRed, at(-2, 0));
    EXPECT_EQ(kGreen, at(2, 0));

    // The host's texturing on with its blue texture, an MD3 player loaded
    // with its red skin: still green, frame after frame, and the host's
    // state is back after each.
    hostTexturing(m_hostTexture, true);
    qvDCList<std::string> skins;
    const qvRCPtr<qvModel> player(qvSgSingletons::getSceneStorage().loadModel(writePlayer(m_dir), skins));
    ASSERT_NE(nullptr, player.get());
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const GLState before = readState();
        frame();
        EXPECT_EQ(kRed, at(-2, 0));
        EXPECT_EQ(kGreen, at(2, 0));
        expectSameState(before, readState());
    }
    hostTexturing(m_hostTexture, false);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
