/*
 * Tests the MD2 loader, both directly and through the scene storage, against the players of the
 * shared test data, the project's own walker, and small files built by Md2Builder. The tests cover
 * how a model is found, skinned and animated from a .cfg file beside the mesh, the exact title,
 * kind and text of each message, frames shared between models of one file, and what a frame draws.
 * The fixture holds every loaded model in a qvRCPtr and every scene it makes. TearDown destroys
 * the scenes, then releases the models, and only then checks that the count of passive collision
 * objects is back where SetUp found it, so any object a load left alive makes the test fail.
 */
#include "io/qvmd2loader.h"

#include "animator/qvmd2animator.h"
#include "components/qvmeshfileshare.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "io/qvqsaloader.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvrenderaction.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvmd2model.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "support/qvglfeedback.h"
#include "support/qvmd2builder.h"
#include "support/qvothermodel.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvMD2Bytes;

namespace
{
// The causes the messages give of an image that is not there, and of one
// that is no image.
const char kNotFound[] = " (not found: No such file or directory)";
const char kNoPNG[] = " (not decoded: its bytes are no PNG image)";

// A mesh of the shared md2 folder paired with the skin image that belongs to it.
struct Player
{
    const char* mesh;
    const char* skin;
};
const Player kPlayers[] = {{"faerie.md2", "faerie2.bmp"}, {"sydney.md2", "sydney.bmp"}};

// The frame ranges of both players, with CRLF lines as such files often have.
const char kPlayerAnimations[] = "// first frames fps name\r\n0 40 9 stand\r\n40 6 10 run\r\n46 8 10 attack\r\n"
                                 "66 6 10 jump\r\n154 6 10 walkc\r\n178 20 10 death\r\n";

// The number of passive collision objects, used as the measure of what loads leave alive; each
// model still held counts one, as the check after every case below relies on.
unsigned passiveObjects()
{
    return qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
}

// loadModel takes its skin names as a qvDCList, so the test's vectors are turned into one in the
// same order.
qvDCList<std::string> listOf(const std::vector<std::string>& names)
{
    qvDCList<std::string> list;
    for (const std::string& name : names)
        list.pushBack(name);
    return list;
}

// The builder's bytes as a std::string, the form dir.write takes.
std::string bytesOf(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A one-frame triangle.
Md2Builder triangleFile()
{
    // The three texture coordinates and three vertices are used by a single triangle in the same
    // order, so the file is as small as a valid mesh can be.
    Md2Builder b;
    b.texCoords = {{0, 0}, {256, 0}, {0, 256}};
    b.triangles = {{0, 1, 2, 0, 1, 2}};
    b.frames.push_back({{0.1f, 0.1f, 0.1f}, {0, 0, 0}, "stand1", {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}});
    return b;
}

// Fixture for all the MD2 tests; the passive count it records after the base SetUp is the baseline
// TearDown compares against.
class qvMD2LoaderTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        m_passive = passiveObjects();
    }
    void TearDown() override
    {
        // Scenes and models both go before the comparison, since anything still held would count
        // as a leak.
        for (qvSceneRoot* pRoot : scenes)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        scenes.clear();
        models.clear();
        // Nothing a load made outlives its last holder.
        EXPECT_EQ(m_passive, passiveObjects());
        qvSceneGraphTest::TearDown();
    }

    // The model loaded through the scene storage, held by the test.
    qvMD2Model* load(const std::string& file, const std::vector<std::string>& skins = {})
    {
        // The loaded model goes into models before the cast, so TearDown releases it even if it is
        // not an MD2 model; in that case the cast answers null.
        qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(file, listOf(skins));
        if (!pModel)
            return nullptr;
        models.emplace_back(pModel);
        return dynamic_cast<qvMD2Model*>(pModel);
    }

    // The player's mesh and skin copied into dir/name/.
    std::string copyPlayer(const Player& player, const std::string& name)
    {
        // copy_file without options fails when the target exists, so each folder name is used only
        // once per test.
        fs::copy_file(qvTestDataPath(std::string("md2/") + player.mesh), dir.file(name + "/" + player.mesh));
        fs::copy_file(qvTestDataPath(std::string("md2/") + player.skin), dir.file(name + "/" + player.skin));
        return dir.path(name + "/" + player.mesh);
    }

    // A scene whose camera, 3 before the origin, looks along +Y at the model.
    qvSceneRoot* sceneOf(qvMD2Model* model)
    {
        qvSceneRoot* pRoot = qvSgSingletons::getSceneManager().createNewScene();
        // Recorded so TearDown destroys the scene before the passive count is checked.
        scenes.push_back(pRoot);
        pRoot->init();
        qvCamera* camera = pRoot->getSceneCamera();
        camera->setRotationMode(qvCamera::QV_STD_MODE);
        camera->setPosition(qvVec3f(0, -3, 0));
        camera->setOrientation(0, 0);
        qvGroup* world = new qvGroup;
        world->addChild(model);
        pRoot->setWorldRoot(world);
        return pRoot;
    }

    // What the last frame shows of the model: the pixels that are not the
    // black background, how many of them are white and how many colours
    // they have.
    struct Pixels
    {
        unsigned drawn = 0;
        unsigned white = 0;
        size_t colours = 0;
    };
    // Walks the RGBA colour buffer four bytes a pixel, skips pure black as background, and packs
    // each other colour into one 24-bit key, e.g. (255, 128, 0) becomes 0xFF8000, so the set
    // counts distinct colours.
    static Pixels modelPixels()
    {
        Pixels out;
        std::set<unsigned> colours;
        const unsigned char* p = qvTestGL::colorBuffer();
        for (int i = 0; i < qvTestGL::width() * qvTestGL::height(); ++i, p += 4)
        {
            if (p[0] + p[1] + p[2] == 0)
                continue;
            ++out.drawn;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                ++out.white;
            colours.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
        }
        out.colours = colours.size();
        return out;
    }

    qvTempDir dir{"qvmd2load"};
    std::vector<qvRCPtr<qvModel>> models;
    std::vector<qvSceneRoot*> scenes;
    unsigned m_passive = 0;
};
}

TEST_F(qvMD2LoaderTest, RealPlayersLoadWithAndWithoutTheirSkins)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    for (const Player& player : kPlayers)
        for (bool skinned : {true, false})
        {
            SCOPED_TRACE(std::string(player.mesh) + (skinned ? " with its skin" : " without skins"));
            m_messages.clear();
            const std::string mesh = qvTestDataPath(std::string("md2/") + player.mesh);
            const std::string skin = qvTestDataPath(std::string("md2/") + player.skin);
            // Each player is loaded twice, first with its skin and then with an empty skin list,
            // so the loader has to fall back on its default skin.
            qvMD2Model* model = load(mesh, skinned ? std::vector<std::string>{skin} : std::vector<std::string>{});
            ASSERT_NE(nullptr, model);
            // One mesh file is recorded, under index 0, with the full path it was loaded from.
            ASSERT_EQ(1u, model->getMeshFileNames().getNumberOfElements());
            EXPECT_EQ(0u, model->getMeshFileNames().getFirst().m_First);
            EXPECT_EQ(mesh, model->getMeshFileNames().getFirst().m_Second);
            EXPECT_EQ(198, model->getMesh().getNumberOfFrames());
            if (skinned)
            {
                EXPECT_TRUE(messages().empty());
                ASSERT_EQ(1u, model->getNumberOfSkins());
                EXPECT_EQ(skin, model->getSkinName(0));
                // The model's texture is the first texture of its first skin, and it is non-zero,
                // so the skin really reached GL.
                EXPECT_NE(0u, model->getTexture());
                EXPECT_EQ(model->getSkins().getFirst().getFirstTextureID(), model->getTexture());
            }
            else
            {
                // The default skin, the mesh's name with ".pcx", is not there.
                ASSERT_EQ(1u, messages().size());
                EXPECT_EQ("Load IDP2 skin", messages()[0].title);
                // The default name keeps the mesh's folder and drops only its ending, so for
                // .../md2/sydney.md2 the text names .../md2/sydney.pcx.
                EXPECT_EQ("Couldn't load skin " + qvSceneStorage::getFileStem(mesh) + ".pcx" + kNotFound,
                          messages()[0].text);
                EXPECT_EQ(14, messages()[0].kind);
                EXPECT_EQ(0u, model->getNumberOfSkins());
                EXPECT_EQ(0u, model->getTexture());
            }
            // No animation file beside the mesh: the defaults.
            EXPECT_EQ(5u, model->getAnimator()->getNumberOfAnimation());
            EXPECT_EQ(0u, model->getMD2Animator()->findAnimation("idle"));

            // The loader leaves the set-up to its caller.
            EXPECT_FALSE(model->getAnimationState().m_bLoaded);
            // Only after load() does the model have its bounding boxes and start blending; the
            // loader alone leaves m_bLoaded false.
            model->load();
            EXPECT_NEAR(1.0f, model->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);
            EXPECT_TRUE(model->getAnimationState().m_bBlending);
        }
}

TEST_F(qvMD2LoaderTest, RealPlayersReadTheirAnimationFilesAndPlayThemFrameByFrame)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.mesh);
        const std::string name = fs::path(player.mesh).stem().string();
        // Each player gets a folder of its own, so the .cfg written next to the mesh is found and
        // nothing of the shared data is changed.
        const std::string mesh = copyPlayer(player, name);
        dir.write(name + "/" + name + ".cfg", std::string(kPlayerAnimations));
        qvMD2Model* model = load(mesh, {dir.path(name + "/" + player.skin)});
        ASSERT_NE(nullptr, model);
        EXPECT_TRUE(messages().empty());
        const qvMD2Animator& animator = *model->getMD2Animator();
        // The .cfg holds a comment line and six ranges, and death is the sixth of them, at index
        // 5; the control actions checked map to run (strafe left), walkc (crouch) and death (die),
        // and picking an item has no animation.
        ASSERT_EQ(6u, animator.getNumberOfAnimation());
        EXPECT_EQ(5u, animator.findAnimation("death"));
        EXPECT_EQ(1u, animator.getControlActionState(QV_STRAFE_LEFT)[0]);
        EXPECT_EQ(4u, animator.getControlActionState(QV_CROUCH)[0]);
        EXPECT_EQ(5u, animator.getControlActionState(QV_DIE)[0]);
        EXPECT_TRUE(animator.getControlActionState(QV_PICK_ITEM).isEmpty());
        model->load();
        // The stand box, all 40 frames of it, has radius 1.
        EXPECT_NEAR(1.0f, model->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);

        // Real frames of 125 ms: the reset's blend into stand ends with the
        // eighth, each pair a key frame per 150 ms.
        qvSceneRoot* pRoot = sceneOf(model);
        qvRenderAction action;
        action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
        action.setScene(pRoot);
        // Each step adds 125 ms. Against key frames of 150 ms the sixth step (0.75 s) and the
        // seventh (0.875 s) both fall inside the fifth key frame, so they give the same pair.
        const int expected[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {5, 6}, {7, 8}, {8, 9}, {9, 10}};
        for (const auto& pair : expected)
        {
            action.applyPhysics(0.125f);
            action.applyRender();
            EXPECT_EQ(pair[0], model->getAnimationState().m_nCurrentFrame);
            EXPECT_EQ(pair[1], model->getAnimationState().m_nNextFrame);
        }
        EXPECT_FALSE(model->getAnimationState().m_bBlending);

        // Dying: at once, from frame 178; 20 frames later it starts again.
        model->getAnimator()->switchControllerAction(QV_DIE);
        EXPECT_EQ(178, model->getAnimationState().m_nCurrentFrame);
        for (int i = 0; i < 20; ++i)
            model->animate(0.15f);
        EXPECT_EQ(178, model->getAnimationState().m_nCurrentFrame);
        EXPECT_EQ(179, model->getAnimationState().m_nNextFrame);
    }
}

// Models of one file hold one copy of its scaled frames; each plays on its
// own, and the last that goes takes the copy with it.
TEST_F(qvMD2LoaderTest, ModelsOfOneFileShareTheirFramesAndPlayOnTheirOwn)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    const Player& player = kPlayers[0];
    const std::string mesh = copyPlayer(player, "faerie");
    dir.write("faerie/faerie.cfg", std::string(kPlayerAnimations));
    // A baseline of shared entries, so the check after both loads counts only what this file adds.
    const unsigned entries = qvMeshFileShare::getNumberOfEntries();
    qvMD2Model* first = load(mesh, {dir.path(std::string("faerie/") + player.skin)});
    qvMD2Model* second = load(mesh, {dir.path(std::string("faerie/") + player.skin)});
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    first->load();
    second->load();
    // Equal frame and triangle pointers show that both models use one shared copy, not two.
    EXPECT_EQ(first->getMesh().getFrame(0), second->getMesh().getFrame(0));
    EXPECT_EQ(first->getMesh().getTriangles(), second->getMesh().getTriangles());
    // The scaled frames, and the file's own that they keep listed.
    EXPECT_EQ(entries + 2, qvMeshFileShare::getNumberOfEntries());

    // The corners each draws, shrunk into the feedback's view.
    auto drawn = [](qvMD2Model* model) {
        return qvFeedbackTriangles(
            [&] {
                glScalef(0.5f, 0.5f, 0.5f);
                model->renderMesh(nullptr);
            },
            size_t(model->getMesh().getNumberOfTriangles()));
    };
    const std::vector<qvFedVertex> still = drawn(second);
    ASSERT_EQ(size_t(second->getMesh().getNumberOfTriangles()) * 3, still.size());
    // Only the first model advances, by 12 × 125 ms = 1.5 s, so its frame differs from the second
    // model's, which has not moved.
    for (int i = 0; i < 12; ++i)
        first->animate(0.125f);
    EXPECT_NE(first->getAnimationState().m_nCurrentFrame, second->getAnimationState().m_nCurrentFrame);
    const std::vector<qvFedVertex> moved = drawn(first);
    ASSERT_EQ(still.size(), moved.size());
    // More than half of the corners must differ, so the change in frame shows in what is drawn and
    // not only in the counters.
    EXPECT_GT(qvMovedCorners(still, moved, still.size()), still.size() / 2);

    // The first goes; the second draws as it did.
    models.erase(models.begin());
    EXPECT_EQ(entries + 2, qvMeshFileShare::getNumberOfEntries());
    const std::vector<qvFedVertex> after = drawn(second);
    ASSERT_EQ(still.size(), after.size());
    EXPECT_EQ(0u, qvMovedCorners(still, after, still.size()));
    // With the last holder gone the count of entries drops back to the baseline.
    models.clear();
    EXPECT_EQ(entries, qvMeshFileShare::getNumberOfEntries());
}

TEST_F(qvMD2LoaderTest, RealPlayersDrawWithTheirSkinOn)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.mesh);
        const std::string mesh = qvTestDataPath(std::string("md2/") + player.mesh);
        Pixels pixels[2];
        // Pass 0 is unskinned and pass 1 uses the skin; both draw the same mesh from the same
        // camera, so only the colours should differ.
        for (int skinned = 0; skinned < 2; ++skinned)
        {
            std::vector<std::string> skins;
            if (skinned)
                skins.push_back(qvTestDataPath(std::string("md2/") + player.skin));
            qvMD2Model* model = load(mesh, skins);
            ASSERT_NE(nullptr, model);
            model->load();
            // White vertex colour, so an unskinned model draws plain white and a skinned one shows
            // the texture's own shades.
            glColor3f(1, 1, 1);
            qvDrawSceneFrame(sceneOf(model), false);
            pixels[skinned] = modelPixels();
        }
        // The same figure, some hundreds of pixels: plain white without its
        // skin; in the skin's many shades with it, hardly any of them white.
        EXPECT_GT(pixels[0].drawn, 500u);
        // (the skins' few black texels look like the background)
        EXPECT_LE(pixels[1].drawn, pixels[0].drawn);
        // At least 95 % of the unskinned pixel count, e.g. 1000 becomes 950, since only the skin's
        // black texels may drop out.
        EXPECT_GT(pixels[1].drawn, pixels[0].drawn * 19 / 20);
        EXPECT_EQ(pixels[0].drawn, pixels[0].white);
        EXPECT_GT(pixels[1].colours, 50u);
        // Fewer than one skinned pixel in twenty may be pure white.
        EXPECT_LT(pixels[1].white, pixels[1].drawn / 20);
    }
}

TEST_F(qvMD2LoaderTest, TheProjectsOwnWalkerRuns)
{
    // Made by scripts/md2model: 14 frames, a 16 x 16 skin and three animations.
    const std::string mesh = qvSourcePath("scenes/models/walker.md2");
    qvMD2Model* model = load(mesh, {qvSourcePath("scenes/models/walker.tga")});
    ASSERT_NE(nullptr, model);
    EXPECT_TRUE(messages().empty());
    // The walker's skin is a .tga, loaded without any message.
    EXPECT_EQ(14, model->getMesh().getNumberOfFrames());
    EXPECT_NE(0u, model->getTexture());
    const qvMD2Animator& animator = *model->getMD2Animator();
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2}),
              (std::vector<unsigned>{animator.findAnimation("stand"), animator.findAnimation("run"),
                                     animator.findAnimation("jump")}));
    model->load();
    EXPECT_NEAR(1.0f, model->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);
    // Running starts at once; the frame is recorded before each 0.15 s step, so the list shows the
    // run range 4 to 9, one frame a step, and then wrapping back to 4.
    model->getAnimator()->switchControllerAction(QV_RUN_FORWARD);
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i)
    {
        frames.push_back(model->getAnimationState().m_nCurrentFrame);
        model->animate(0.15f);
    }
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9, 4}), frames);
}

TEST_F(qvMD2LoaderTest, RealPlayersWriteTheirFrameNames)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.mesh);
        const std::string name = fs::path(player.mesh).stem().string();
        // The folder name holds dots, so the .ani written beside the mesh shows that its name
        // comes from the file name alone.
        const std::string mesh = copyPlayer(player, "in.a.dir");
        qvMD2Mesh::dumpAnimations(mesh.c_str());
        std::ifstream in(dir.path("in.a.dir/" + name + ".ani"));
        std::vector<std::string> lines;
        // One line per frame, 198 in all; rfind(prefix, 0) == 0 tests whether a line starts with
        // the frame's number and name.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        ASSERT_EQ(198u, lines.size());
        EXPECT_EQ(0u, lines[0].rfind("Frame #0 : stand", 0));
        EXPECT_EQ("Frame #39 : stand40", lines[39]);
        EXPECT_EQ(0u, lines[40].rfind("Frame #40 : run", 0));
        EXPECT_EQ(0u, lines[197].rfind("Frame #197 : death", 0));
    }
}

TEST_F(qvMD2LoaderTest, ReportsWhatItCannotReadWithItsTitleKindAndText)
{
    // One valid file is the base that every corrupt variant below is cut or altered from; red.png
    // is a real 1×1 image, and garbage.png is text under an image name.
    Md2Builder good = triangleFile();
    std::vector<uint8_t> bytes = good.bytes();
    const std::string goodFile = dir.write("good.md2", bytesOf(bytes));
    ASSERT_TRUE(qvWriteImage(dir.file("red.png"), 1, 1, 3, {255, 0, 0}));
    dir.write("garbage.png", std::string("not an image"));
    struct Message
    {
        std::string title;
        std::string text;
        int kind;
    };
    struct Case
    {
        const char* what;
        std::string mesh;
        std::vector<std::string> skins;
        std::string animations; // written beside the mesh unless empty
        bool loaded;
        std::vector<Message> messages;
        unsigned skinCount;
    };
    std::vector<uint8_t> wrongMagic = bytes;
    // Changes the last byte of the magic, so the header names another format while every other
    // byte stays valid.
    wrongMagic[3] = '3';
    std::vector<uint8_t> badTriangle = bytes;
    // Reads the header's offset of the triangle list and writes 9 into the low byte of triangle
    // 0's first vertex index, while the frame has only 3 vertices.
    badTriangle[size_t(getInt32(bytes, kTriangleOffset))] = 9;
    // 67 bytes is one short of the 68 a header alone takes (see the readability cases below). In
    // the skin cases only one skin of the two loads, so skinCount stays 1. The animation file
    // fails on its second line.
    const Case cases[] = {
        {"a mesh file that is not there", dir.path("none.md2"), {}, "", false,
         {{"Loader error", "Load IDP2 mesh : Couldn't open IDP2 file: " + dir.path("none.md2") +
                               ": No such file or directory", 14}}, 0},
        {"a mesh of 67 bytes", dir.write("short.md2", bytesOf(bytes).substr(0, 67)), {}, "", false,
         {{"Loader error", "Load IDP2 mesh : Invalid IDP2 lump buffer in " + dir.path("short.md2"), 14}}, 0},
        {"a mesh of another format", dir.write("md3.md2", bytesOf(wrongMagic)), {}, "", false,
         {{"Loader error", "Load IDP2 mesh : Wrong format of IDP2 file in " + dir.path("md3.md2"), 14}}, 0},
        {"a mesh whose triangle names a vertex it lacks", dir.write("bad.md2", bytesOf(badTriangle)), {}, "", false,
         {{"Loader error",
           "Load IDP2 mesh : Corrupt IDP2 file: triangle 0 names vertex 9 of 3 in " + dir.path("bad.md2"), 14}},
         0},
        {"a skin that is not there", goodFile, {dir.path("red.png"), "b.pcx"}, "", true,
         {{"Load IDP2 skin", std::string("Couldn't load skin b.pcx") + kNotFound, 14}}, 1},
        {"a skin that does not load", goodFile, {dir.path("garbage.png"), dir.path("red.png")}, "", true,
         {{"qvTextureImage", "Could not load file: " + dir.path("garbage.png") + kNoPNG, 14},
          {"Load IDP2 skin", "Loading skin : Couldn't load skin texture: " + dir.path("garbage.png") + kNoPNG, 14}},
         1},
        {"a malformed animation file", goodFile, {dir.path("red.png")}, "0 1 9 stand\n0 one 9 run\n", true,
         {{"Loader warning", "Load IDP2 animation : Error while reading animation 2 in config file.", 9}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        // Removed before every case so that only the animation case finds a good.cfg; remove on a
        // missing file only answers false.
        fs::remove(dir.path("good.cfg"));
        if (!c.animations.empty())
            dir.write("good.cfg", c.animations);
        qvMD2Model* model = load(c.mesh, c.skins);
        EXPECT_EQ(c.loaded, model != nullptr);
        ASSERT_EQ(c.messages.size(), messages().size());
        for (size_t i = 0; i < c.messages.size(); ++i)
        {
            EXPECT_EQ(c.messages[i].title, messages()[i].title);
            EXPECT_EQ(c.messages[i].text, messages()[i].text);
            EXPECT_EQ(c.messages[i].kind, messages()[i].kind);
        }
        // Nothing of a rejected model stays alive.
        EXPECT_EQ(m_passive + models.size(), passiveObjects());
        if (!model)
            continue;
        EXPECT_EQ(c.skinCount, model->getNumberOfSkins());
        // In every case that loads, red.png ends up as skin 0, whether it was given first or came
        // after a skin that failed.
        EXPECT_EQ(dir.path("red.png"), model->getSkinName(0));
        EXPECT_EQ(model->getSkins().getFirst().getFirstTextureID(), model->getTexture());
        EXPECT_NE(0u, model->getTexture());
    }
    // The malformed file keeps the animations before its bad line.
    ASSERT_FALSE(models.empty());
    // The last model loaded comes from the malformed animation case, the last one in the list.
    qvMD2Model* last = dynamic_cast<qvMD2Model*>(models.back().get());
    EXPECT_EQ(1u, last->getAnimator()->getNumberOfAnimation());
    EXPECT_TRUE(last->getAnimator()->getControlActionState(QV_IDLE).isEmpty());
}

TEST_F(qvMD2LoaderTest, SideFilesAreNamedAfterTheMeshFileItself)
{
    const std::string bytes = bytesOf(triangleFile().bytes());
    struct Case
    {
        const char* what;
        std::string mesh; // in dir
        std::string base; // in dir
    };
    // The side files' base drops only an ending after the last dot of the file name; dots in
    // folder names are kept, and a name without an ending is used as it stands.
    const Case cases[] = {
        {"a mesh with an ending", "models/ogre.md2", "models/ogre"},
        {"a mesh without an ending", "models/ogre", "models/ogre"},
        {"dots in a directory", "my.models/ogre", "my.models/ogre"},
        {"dots in a directory and the name", "my.models/ogre.v2.md2", "my.models/ogre.v2"},
    };
    qvMD2Loader loader;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        dir.write(c.mesh, bytes);
        dir.write(c.base + ".cfg", std::string("0 1 5 walk\n"));
        // The loader is called directly on a new model held by qvRCPtr, which frees it at the end
        // of the iteration.
        qvRCPtr<qvMD2Model> model(new qvMD2Model);
        EXPECT_TRUE(loader.loadModel(model.get(), dir.path(c.mesh), qvDCList<std::string>()));
        // The only message is the missing default skin, yet the .cfg with the same base is found
        // and read.
        ASSERT_EQ(1u, messages().size());
        EXPECT_EQ("Couldn't load skin " + dir.path(c.base) + ".pcx" + kNotFound, messages()[0].text);
        EXPECT_EQ(0u, model->getMD2Animator()->findAnimation("walk"));

        // The default skin is used when it is there.
        ASSERT_TRUE(qvWriteImage(dir.file(c.base + ".pcx"), 1, 1, 3, {0, 255, 0}));
        m_messages.clear();
        qvRCPtr<qvMD2Model> skinned(new qvMD2Model);
        EXPECT_TRUE(loader.loadModel(skinned.get(), dir.path(c.mesh), qvDCList<std::string>()));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(dir.path(c.base) + ".pcx", skinned->getSkinName(0));
        EXPECT_NE(0u, skinned->getTexture());
        // Removed so the folder holds no default skin for a later case that shares it.
        fs::remove(dir.path(c.base + ".pcx"));
    }
}

TEST_F(qvMD2LoaderTest, FillsOnlyMD2ModelsAndRecognisesMD2Files)
{
    const std::string bytes = bytesOf(triangleFile().bytes());
    const std::string file = dir.write("m.md2", bytes);
    qvMD2Loader loader;
    qvRCPtr<OtherModel> other(new OtherModel);
    // Neither another kind of model nor a null model is filled; both are refused without a
    // message, and nothing is stored in the other model.
    EXPECT_FALSE(loader.loadModel(other.get(), file, qvDCList<std::string>()));
    EXPECT_FALSE(loader.loadModel(nullptr, file, qvDCList<std::string>()));
    EXPECT_EQ(0u, other->getMeshFileNames().getNumberOfElements());
    EXPECT_TRUE(messages().empty());

    struct Case
    {
        const char* what;
        std::string file;
        bool readable;
    };
    // A header alone is enough to be readable, while one byte less, another magic or a missing
    // file is not, and the scene storage must answer exactly as the loader does.
    const Case cases[] = {
        {"a whole mesh", file, true},
        {"a header alone", dir.write("68.md2", bytes.substr(0, 68)), true},
        {"67 bytes", dir.write("67.md2", bytes.substr(0, 67)), false},
        {"another magic", dir.write("idp3.md2", "IDP3" + bytes.substr(4)), false},
        {"no file", dir.path("none.md2"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.readable, loader.isReadable(c.file));
        EXPECT_EQ(c.readable, qvSgSingletons::getSceneStorage().isReadable(c.file));
    }
    // Start-up registered the loader under the ending, in any case.
    fs::copy_file(file, dir.path("UPPER.MD2"));
    // Loads although the ending is upper case; the skin that is missing costs a message but not
    // the model.
    EXPECT_NE(nullptr, load(dir.path("UPPER.MD2"), {dir.path("none.png")}));
}

TEST_F(qvMD2LoaderTest, AsciiScenesLoadAndDrawTheirModels)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    copyPlayer(kPlayers[0], "level/models");
    dir.write("level/models/faerie.cfg", std::string(kPlayerAnimations));
    // The scene's file names are relative to the scene's folder. The second Mesh entry, of Type 1,
    // names a file that is not there, and the second model has no ModelData.
    const std::string scene =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a model -->\n<qvSceneRoot>"
        "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
        "<Shapes><qvMD2Model Name=\"Faerie\" OID=\"1\" Enable=\"true\" EnableCollision=\"true\">"
        "<Position X=\"0\" Y=\"0\" Z=\"0\"/><Pivot X=\"0\" Y=\"0\" Z=\"0\"/>"
        "<Collision State=\"PASSIVE\" Type=\"BOUNDINGSPHERE\"/>"
        "<ModelData><Skin FileName=\"models/faerie2.bmp\"/><Mesh Type=\"0\" FileName=\"models/faerie.md2\"/>"
        "<Mesh Type=\"1\" FileName=\"models/none.md2\"/></ModelData></qvMD2Model>"
        "<qvMD2Model Name=\"Empty\" OID=\"2\" Enable=\"true\"/></Shapes>"
        "<Root><Camera><qvCamera Name=\"Eye\" OID=\"6\" Enable=\"true\"><Position X=\"0\" Y=\"-3\" Z=\"0\"/>"
        "<Frustrum Fov=\"50\" Near=\"0.1\" Far=\"100\"/><Orientation Yaw=\"0\" Pitch=\"0\" "
        "RotationMode=\"QV_STD_MODE\"/></qvCamera></Camera><Entities/>"
        "<World><SceneObject OID=\"1\"/><SceneObject OID=\"2\"/></World></Root></qvSceneRoot>\n";
    const std::string file = dir.write("level/faerie.qsa", scene);
    qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(file);
    ASSERT_NE(nullptr, pRoot);
    scenes.push_back(pRoot);
    // No message at all, not even for none.md2, and only one mesh name is kept, so the Type 1
    // entry is not loaded.
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(2u, pRoot->getWorldRoot()->getChildCount());
    qvMD2Model* model = dynamic_cast<qvMD2Model*>(pRoot->getWorldRoot()->getChild(0u));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ("Faerie", model->getName());
    EXPECT_EQ(dir.path("level/models/faerie.md2"), model->getMeshFileNames().getFirst().m_Second);
    EXPECT_EQ(1u, model->getMeshFileNames().getNumberOfElements());
    EXPECT_EQ(dir.path("level/models/faerie2.bmp"), model->getSkinName(0));
    EXPECT_EQ(6u, model->getAnimator()->getNumberOfAnimation());
    // The loader made it ready.
    EXPECT_TRUE(model->getAnimationState().m_bLoaded);
    EXPECT_NEAR(1.0f, model->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);
    // Without "ModelData" no model is read.
    qvMD2Model* empty = dynamic_cast<qvMD2Model*>(pRoot->getWorldRoot()->getChild(1u));
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->getMesh().getNumberOfFrames());

    // White vertex colour as in the skin test, so the checks below show the skin was drawn.
    glColor3f(1, 1, 1);
    qvDrawSceneFrame(pRoot, false);
    const Pixels pixels = modelPixels();
    EXPECT_GT(pixels.drawn, 500u);
    EXPECT_GT(pixels.colours, 50u);
    EXPECT_LT(pixels.white, pixels.drawn / 20);
}
