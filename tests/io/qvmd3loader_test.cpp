/*
 * Tests of the MD3 loader, through the scene storage and directly: real player and weapon samples
 * from the test data (each such test is skipped when they are absent), and small files built into
 * a temporary folder. Models loaded through `load` are held in the fixture's `models` list.
 * `TearDown` drops them and then checks that the collision manager's passive-object count is back
 * to what `SetUp` saw. Some tests draw through GL feedback and compare the drawn corners with
 * frame vertices placed through tags. Others save scenes and read them back, or check the title,
 * text and kind of each message the loader reports. The file locator is a singleton whose paths
 * carry over from one load to the next, so one test clears them before each case.
 */
#include "io/qvmd3loader.h"

#include "animator/qvmd3animator.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "components/qvmeshfileshare.h"
#include "components/qvmeshskin.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "io/qvqsaloader.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "math/qvmatrix3f.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvrenderaction.h"
#include "render/qvtexturestorage.h"
#include "scene/qvbonelinker.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvmd3model.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "support/qvglfeedback.h"
#include "support/qvmd3builder.h"
#include "support/qvothermodel.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvfilelocator.h"
#include "qvrcptr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace fs = std::filesystem;
using namespace qvMD3Bytes;
using namespace qvSaveTest;

namespace
{
// What the sample players hold.
struct Player
{
    // Folder under "md3/" in the test data; the tests read its lower, upper and head files.
    const char* name;
    // Expected `getNumberOfFrames` of each part, indexed by the part number the model uses (0
    // lower, 1 upper, 2 head).
    int frames[3];        // lower, upper, head
    // Names of the upper part's tags 0 and 1 in frame 0. The two players hold them in opposite
    // orders, so the other tests look tags up by name and do not rely on their index.
    const char* upperTags[2];
    // Bare file names, as `getSkinName` gives them for a three-part player, not full paths.
    std::vector<std::string> skins; // in the order read
    // Index into `skins`. Setting any other skin leaves the head's surfaces with texture 0, and
    // only those.
    unsigned complete;              // the skin whose images are all there
    // The skin file of the one image that is not there, null when none.
    const char* missingIn;
};
// The penguin has two skins, of which only "red.skin" (index 1) has every image. Sarge has one
// skin, and it is complete, so its `missingIn` is null and no warning is expected.
const Player kPlayers[] = {
    {"penguin", {200, 200, 200}, {"tag_head", "tag_weapon"}, {"default.skin", "red.skin"}, 1, "head_default.skin"},
    {"sarge", {213, 155, 1}, {"tag_weapon", "tag_head"}, {"default.skin"}, 0, nullptr}};

// Reads the names by index, from 0 to `getNumberOfSkins() - 1`; a model without skins gives an
// empty vector.
std::vector<std::string> skinNamesOf(const qvModel& model)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < model.getNumberOfSkins(); ++i)
        names.push_back(model.getSkinName(i));
    return names;
}

// Keeps the order, which is the form the loaders take skin names in; an empty vector gives an
// empty list, which lets the loader look for skins on its own.
qvDCList<std::string> listOf(const std::vector<std::string>& names)
{
    qvDCList<std::string> list;
    for (const std::string& name : names)
        list.pushBack(name);
    return list;
}

// The name without the "dir/../" a file found relative to a scene has.
std::string normal(const std::string& name)
{
    // `lexically_normal` works on the text alone: "a/b/../c" becomes "a/c" without asking the
    // filesystem, so symbolic links on the way are not followed.
    return fs::path(name).lexically_normal().string();
}

// One string per mesh file, "part path", with the path normalised; for example "0 /x/lower.md3".
// Whole lists can then be compared, order included.
std::vector<std::string> meshFilesOf(const qvModel& model)
{
    std::vector<std::string> out;
    for (const qvDCListNode<qvModel::MeshFile>* pNode = model.getMeshFileNames().getHead(); pNode;
         pNode = pNode->getNext())
        out.push_back(std::to_string(pNode->m_Value.m_First) + " " + normal(pNode->m_Value.m_Second));
    return out;
}

// The built file as a string, so tests can write it with `dir.write` or spoil it with `resize`,
// `substr` or a byte change before writing.
std::string bytesOf(const Md3Builder& b)
{
    const std::vector<uint8_t> bytes = b.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// The point v of a carried part at a tag: the tag's origin, plus v along
// the tag's axes (the rows of its axis).
qvVec3f atTag(const qvMD3Tag& tag, const qvVec3f& v)
{
    // With `a` read as nine values in row order, `v.x` weighs row 0 (`a[0..2]`), `v.y` row 1 and
    // `v.z` row 2. For example, origin (1,2,3) with row 0 = (0,1,0) puts v = (1,0,0) at (1,3,3).
    const qvMatrix3f& a = tag.m_mAxis;
    return tag.m_vOrigin + qvVec3f(v.x * a[0] + v.y * a[3] + v.z * a[6], v.x * a[1] + v.y * a[4] + v.z * a[7],
                                   v.x * a[2] + v.y * a[5] + v.z * a[8]);
}

// Sums `m_nTriangleCount` over every surface. The tests use this sum to size the feedback buffer
// and to find where a part's corners begin in it, three corners per triangle.
unsigned triangleCount(const qvMD3GeoMesh& mesh)
{
    unsigned n = 0;
    for (const qvMD3Surface& surface : mesh.getSurfaces())
        n += unsigned(surface.m_nTriangleCount);
    return n;
}

// Built on the save-test fixture, which provides the recorded messages (`m_messages`, `messages`,
// `expectMessages`) and the scene helpers used below. The fixture adds a temporary folder, the
// holders of the loaded models and the passive-object count taken at start.
class qvMD3LoaderTest : public qvSaveTestFixture
{
protected:
    void SetUp() override
    {
        qvSaveTestFixture::SetUp();
        // Taken before any load, so that `TearDown` compares against the state the test began
        // with.
        m_passive = passiveObjects();
    }
    void TearDown() override
    {
        // Released before the base `TearDown` and before the count is compared. Any model still
        // held here would keep what its load made and would throw off the check below.
        models.clear();
        qvSaveTestFixture::TearDown();
        // Nothing a load made outlives its last holder.
        EXPECT_EQ(m_passive, passiveObjects());
    }

    static unsigned passiveObjects()
    {
        return qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
    }

    // One file stands for the whole sample set; every test that reads real players or weapons
    // skips when it is absent.
    static bool haveTestData() { return fs::is_regular_file(qvTestDataPath("md3/penguin/lower.md3")); }

    // The model loaded through the scene storage, held by the test.
    qvMD3Model* load(const std::string& file, const std::vector<std::string>& skins = {})
    {
        // The storage picks the loader by the file's ending and returns null when nothing could be
        // made. The skin names go in as a list; an empty list lets the loader find skins itself.
        qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(file, listOf(skins));
        if (!pModel)
            return nullptr;
        // Holding the model in a `qvRCPtr` keeps it alive until the list is cleared, so the raw
        // pointer returned stays usable for the rest of the test.
        models.emplace_back(pModel);
        // Null if the storage made a model of another type, though that model stays held in
        // `models` all the same.
        return dynamic_cast<qvMD3Model*>(pModel);
    }

    // The sample files of a folder of the test data copied into dir/to/.
    std::string copySample(const std::string& folder, const std::string& to)
    {
        // `directory_iterator` does not descend into subfolders, so only the folder's own files
        // are copied; the copies can then be changed or removed without touching the test data.
        for (const fs::directory_entry& entry : fs::directory_iterator(qvTestDataPath("md3/" + folder)))
            fs::copy_file(entry.path(), dir.file(to + "/" + entry.path().filename().string()));
        // The trailing slash lets callers append a file name directly, as in `folder +
        // "head.md3"`.
        return dir.path(to) + "/";
    }

    // A scene whose camera, 4 before the origin, looks along +Y at the item.
    qvSceneRoot* sceneOf(qvNode* item)
    {
        // `init` comes before the camera is taken from the root and before the world is set.
        qvSceneRoot* pRoot = newScene();
        pRoot->init();
        qvCamera* camera = pRoot->getSceneCamera();
        camera->setRotationMode(qvCamera::QV_STD_MODE);
        camera->setPosition(qvVec3f(0, -4, 0));
        camera->setOrientation(0, 0);
        // A new group holds the item, and that group becomes the world root.
        qvGroup* world = new qvGroup;
        world->addChild(item);
        pRoot->setWorldRoot(world);
        return pRoot;
    }

    // The corners drawn, at a fifth of their size, given back in full.
    static std::vector<qvFedVertex> feedback(const std::function<void()>& draw, size_t triangles)
    {
        // The draw runs scaled to 0.2 and each fed corner is multiplied back by 5: a corner at x =
        // 3 is fed as 0.6 and returned as 3.0, so callers compare against model-space values.
        std::vector<qvFedVertex> fed = qvFeedbackTriangles(
            [&] {
                glScalef(0.2f, 0.2f, 0.2f);
                draw();
            },
            triangles);
        for (qvFedVertex& v : fed)
            v.position = v.position * 5.0f;
        return fed;
    }

    // Each test gets its own folder; files written, copied, dumped or saved all land here.
    qvTempDir dir{"qvmd3load"};
    // The holders of every model `load` made; `TearDown` clears them, and one test erases entries
    // itself to release a model early.
    std::vector<qvRCPtr<qvModel>> models;
    // Passive collision objects counted at `SetUp`.
    unsigned m_passive = 0;
};
}

TEST_F(qvMD3LoaderTest, RealPlayersLoadWithTheirPartsSkinsAndAnimations)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    // Every expectation below runs once per sample player; `SCOPED_TRACE` names the player in
    // failures.
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.name);
        // Cleared per player, so the message check sees only this player's load.
        m_messages.clear();
        // Normalised with a trailing slash, the form in which the mesh file names and message
        // paths below are spelled.
        const std::string folder = normal(qvTestDataPath(std::string("md3/") + player.name)) + "/";
        // Naming the head file is enough: the loader reads all three part files of the folder.
        qvMD3Model* model = load(folder + "head.md3");
        ASSERT_NE(nullptr, model);
        // Kind 3 for a three-part player; a single mesh gives 1, as the weapon tests show.
        EXPECT_EQ(3, model->getKind());
        // The parts are always listed as lower, upper, head with indices 0, 1, 2, whichever of
        // them was named.
        EXPECT_EQ((std::vector<std::string>{"0 " + folder + "lower.md3", "1 " + folder + "upper.md3",
                                            "2 " + folder + "head.md3"}),
                  meshFilesOf(*model));
        // The folder as it was reached, not where a symbolic link on the
        // way leads: names the locator finds stay in the host's terms.
        const std::vector<std::string>& paths = qvBKSingletons::getFileLocator().getFilePaths();
        // Made absolute and normalised but not canonical, so a symbolic link in the path is kept
        // as written.
        const std::string reached = fs::absolute(folder).lexically_normal().string();
        // Loading registered the model's folder with the locator.
        EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), reached));
        // Frame counts per part, from `kPlayers`: 200 each for the penguin, 213, 155 and 1 for
        // sarge.
        for (unsigned part = 0; part < 3; ++part)
            EXPECT_EQ(player.frames[part], model->getMesh(part)->getNumberOfFrames());
        // `QV_MD3_UPPER` indexes the parts like the numbers in the mesh file list.
        const qvMD3GeoMesh& upper = *model->getMesh(QV_MD3_UPPER);
        // Tag names are read from frame 0 and compared in the order the player's entry gives.
        EXPECT_EQ(player.upperTags[0], upper.getTag(0, 0)->m_strName);
        EXPECT_EQ(player.upperTags[1], upper.getTag(0, 1)->m_strName);
        // Joined at their tags.
        EXPECT_EQ(&upper, model->getMeshRoot()->getLink(model->getMeshRoot()->findTag("tag_torso")));
        // Likewise, the head hangs from the upper part's "tag_head".
        EXPECT_EQ(model->getMesh(QV_MD3_HEAD), upper.getLink(upper.findTag("tag_head")));

        // Every skin, named so that the three files are found again; the
        // penguin's default head names an image that is not there, which
        // the host is warned of, naming the skin file.
        EXPECT_EQ(player.skins, skinNamesOf(*model));
        // Only the penguin names a missing image. The expected text joins the skin-file error and
        // the texture error in one warning of kind 9, with both paths in the player's folder.
        if (player.missingIn)
            expectMessages({{"Loader warning",
                             "Load skin : Error loading texture in : " + folder + player.missingIn +
                                 " skin file! Loading skin : Couldn't load skin texture: " + folder +
                                 "skin.jpg (not found: No such file or directory)",
                             9}});
        else
            EXPECT_TRUE(messages().empty());

        const qvMD3Animator& animator = *model->getMD3Animator();
        // Both players' animation files give 25 records.
        ASSERT_EQ(25u, animator.getNumberOfAnimation());
        // Two spot checks of record start frames; record 11's 151 is the frame the torso is seen
        // standing in when the animation test plays.
        EXPECT_EQ(110, animator.getRecord(15u)->m_nFirstFrame);
        EXPECT_EQ(151, animator.getRecord(11u)->m_nFirstFrame);

        // Made ready: a box of radius 1 over the three parts, the skin on;
        // a skin without an image leaves only its surface untextured.
        model->load();
        // One box per part.
        EXPECT_EQ(3u, model->getBoundingBoxSet()->getNumberOfBoxes());
        // The accumulated box over the three parts has radius 1 within 1e-4, whatever the player's
        // own size.
        EXPECT_NEAR(1.0f, model->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);
        // Each skin is put on in turn; the surfaces' textures are read after each `setSkin`.
        for (unsigned skin = 0; skin < model->getNumberOfSkins(); ++skin)
        {
            SCOPED_TRACE(model->getSkinName(skin));
            model->setSkin(skin);
            // For the penguin, skin 0 ("default.skin") is headless and skin 1 is not. For sarge,
            // the only skin is the complete one, so no surface may be untextured.
            const bool headless = skin != player.complete;
            for (unsigned part = 0; part < 3; ++part)
                for (const qvMD3Surface& surface : model->getMesh(part)->getSurfaces())
                    EXPECT_EQ(headless && part == QV_MD3_HEAD, surface.m_nTexture == 0) << surface.m_strName;
        }
        // A three-part player gets a bone proxy; the weapon tests expect none for a single mesh.
        EXPECT_NE(nullptr, model->getBoneProxy());
    }
}

TEST_F(qvMD3LoaderTest, RealPlayersDrawWithTheirSkinOn)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.name);
        // Loaded by its head file, then readied before drawing.
        qvMD3Model* model = load(qvTestDataPath(std::string("md3/") + player.name + "/head.md3"));
        ASSERT_NE(nullptr, model);
        model->load();
        glColor3f(1, 1, 1);
        // One frame of the scene from `sceneOf`, with the camera at (0, -4, 0).
        qvDrawSceneFrame(sceneOf(model), false);
        std::set<unsigned> colours;
        unsigned drawn = 0;
        // The colour buffer holds four bytes per pixel, read in RGBA order; a pixel counts as
        // drawn when its red, green and blue are not all 0.
        const unsigned char* p = qvTestGL::colorBuffer();
        for (int i = 0; i < qvTestGL::width() * qvTestGL::height(); ++i, p += 4)
            if (p[0] + p[1] + p[2] != 0)
            {
                ++drawn;
                // Packs the pixel into one number, e.g. (255, 0, 0) gives 0xFF0000, so the set
                // counts distinct colours.
                colours.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
            }
        // Enough pixels to show the model is in view.
        EXPECT_GT(drawn, 500u);
        // More than 50 distinct colours: the model shows its textures, not one flat colour.
        EXPECT_GT(colours.size(), 50u);
    }
}

// A player whose folder has no animation file stands still in its first
// frames: its box is the one of the parts drawn there, and it is scaled to
// the unit size that box reports.
TEST_F(qvMD3LoaderTest, RealPlayersWithoutAnimationFileDrawWithinTheirBox)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.name);
        // A copy in the temporary folder, so the animation file can be removed without touching
        // the test data.
        const std::string folder = copySample(player.name, player.name);
        // Without the animation file, the parts stay in their first frames.
        fs::remove(folder + "animation.cfg");
        qvMD3Model* model = load(folder + "head.md3");
        ASSERT_NE(nullptr, model);
        model->load();
        const qvBoundingBox& box = *model->getBoundingBoxSet()->getAccumulatedBox();
        // The readied model reports a box of radius 1.
        EXPECT_NEAR(1.0f, box.getRadius(), 1e-4f);
        unsigned total = 0;
        for (unsigned part = 0; part < 3; ++part)
            total += triangleCount(*model->getMesh(part));
        // `renderMesh(nullptr)` draws all three parts, and feedback returns three corners per
        // triangle.
        const std::vector<qvFedVertex> fed = feedback([&] { model->renderMesh(nullptr); }, total);
        // A count other than three corners per triangle means the parts were drawn differently
        // from what the meshes hold.
        ASSERT_EQ(size_t(total) * 3, fed.size());
        // Starts from the first corner and widens component by component to the least and greatest
        // x, y and z drawn.
        qvVec3f least = fed[0].position, most = least;
        for (const qvFedVertex& v : fed)
        {
            least = qvVec3f(std::min(least.x, v.position.x), std::min(least.y, v.position.y),
                            std::min(least.z, v.position.z));
            most = qvVec3f(std::max(most.x, v.position.x), std::max(most.y, v.position.y),
                           std::max(most.z, v.position.z));
        }
        // Pairs each drawn extreme with the box corner it must match, so the box is exactly the
        // hull of what is drawn, within 1e-4.
        const std::pair<qvVec3f, qvVec3f> corners[] = {{least, box.getMinPoint()}, {most, box.getMaxPoint()}};
        for (const auto& corner : corners)
        {
            EXPECT_NEAR(corner.first.x, corner.second.x, 1e-4f);
            EXPECT_NEAR(corner.first.y, corner.second.y, 1e-4f);
            EXPECT_NEAR(corner.first.z, corner.second.z, 1e-4f);
        }
    }
}

// Legs and torso play the frames their animation file gives them, one key
// frame every 70 ms; the head stays.
TEST_F(qvMD3LoaderTest, RealPlayersPlayTheirAnimations)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.name);
        // The lower file loads the whole player as well.
        qvMD3Model* model = load(qvTestDataPath(std::string("md3/") + player.name + "/lower.md3"));
        ASSERT_NE(nullptr, model);
        model->load();
        // A render action with the test viewport and the scene; `applyPhysics` advances the
        // animation, and `applyRender` draws the frame.
        qvRenderAction action;
        action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
        action.setScene(sceneOf(model));
        // References to the live part states, read again on each step.
        const qvMD3PartState& legs = model->getAnimationState().part(QV_MD3_LOWER);
        const qvMD3PartState& torso = model->getAnimationState().part(QV_MD3_UPPER);
        // Idle legs (234 - 63, 10 frames), a standing torso (151, 1 frame).
        std::vector<int> legFrames, torsoFrames;
        // Each step records the frames before advancing 0.07 s, so the first reading is the
        // starting frame.
        for (int i = 0; i < 12; ++i)
        {
            legFrames.push_back(legs.m_nCurrentFrame);
            torsoFrames.push_back(torso.m_nCurrentFrame);
            action.applyPhysics(0.07f);
            action.applyRender();
        }
        // Twelve readings of a 10-frame loop: 171 to 180, then back to 171 and 172.
        EXPECT_EQ((std::vector<int>{171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 171, 172}), legFrames);
        // The torso's standing animation has one frame, so it reads 151 throughout.
        EXPECT_EQ(std::vector<int>(12, 151), torsoFrames);

        // Firing while walking: the legs' walk (161 - 63, 12 frames), the
        // torso's attack (130, 6 frames).
        model->getAnimator()->switchControllerAction(QV_FIRE);
        legFrames.clear();
        torsoFrames.clear();
        for (int i = 0; i < 8; ++i)
        {
            legFrames.push_back(legs.m_nCurrentFrame);
            torsoFrames.push_back(torso.m_nCurrentFrame);
            // `animate` advances the model directly, without the render action.
            model->animate(0.07f);
        }
        // Eight readings of the 12-frame walk, none wrapped yet.
        EXPECT_EQ((std::vector<int>{98, 99, 100, 101, 102, 103, 104, 105}), legFrames);
        // The attack's six frames, 130 to 135, then wrapping to 130 and 131.
        EXPECT_EQ((std::vector<int>{130, 131, 132, 133, 134, 135, 130, 131}), torsoFrames);
        // The head is never animated and stays in frame 0.
        EXPECT_EQ(0, model->getAnimationState().part(QV_MD3_HEAD).m_nCurrentFrame);
    }
}

// The upper part stands at the lower part's "tag_torso" of the legs'
// current frame, the head at the upper part's "tag_head" of the torso's.
TEST_F(qvMD3LoaderTest, RealPlayersJoinTheirPartsAtTheirTags)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.name);
        // The upper file loads the whole player.
        qvMD3Model* model = load(qvTestDataPath(std::string("md3/") + player.name + "/upper.md3"));
        ASSERT_NE(nullptr, model);
        model->load();
        const qvMD3GeoMesh& lower = *model->getMesh(QV_MD3_LOWER);
        const qvMD3GeoMesh& upper = *model->getMesh(QV_MD3_UPPER);
        const qvMD3GeoMesh& head = *model->getMesh(QV_MD3_HEAD);
        // Corners are fed lower first, then upper, then head; this sum sizes the feedback.
        const unsigned total = triangleCount(lower) + triangleCount(upper) + triangleCount(head);
        // Three actions of the animator, each followed by three 0.07 s steps.
        for (qvControlAction action : {QV_IDLE, QV_RUN_FORWARD, QV_CROUCH})
        {
            model->getAnimator()->switchControllerAction(action);
            for (int step = 0; step < 3; ++step)
            {
                SCOPED_TRACE("action " + std::to_string(action) + " step " + std::to_string(step));
                model->animate(0.07f);
                qvMD3AnimationState& block = model->getAnimationState();
                // With no time elapsed in the current frame, the drawn corners are compared with
                // the current frame's vertices alone.
                block.part(QV_MD3_LOWER).m_fElapsed = 0;
                block.part(QV_MD3_UPPER).m_fElapsed = 0;
                const std::vector<qvFedVertex> fed = feedback([&] { model->renderMesh(nullptr); }, total);
                ASSERT_EQ(size_t(total) * 3, fed.size());
                // The torso is placed at "tag_torso" of the legs' current frame, and the head at
                // "tag_head" of the torso's current frame.
                const qvMD3Tag& torsoTag = *lower.getTag(block.part(QV_MD3_LOWER).m_nCurrentFrame, lower.findTag("tag_torso"));
                const qvMD3Tag& headTag = *upper.getTag(block.part(QV_MD3_UPPER).m_nCurrentFrame, upper.findTag("tag_head"));
                // The parts one after the other, in the order they are drawn.
                struct Drawn
                {
                    const qvMD3GeoMesh* mesh;
                    size_t first;
                    std::function<qvVec3f(const qvVec3f&)> place;
                };
                // The upper part's corners begin after the lower part's three per triangle; the
                // head's begin after the upper's.
                const size_t upperFirst = size_t(triangleCount(lower)) * 3;
                // The head goes through both tags, head tag first, then torso tag, since the upper
                // part itself stands at the torso tag.
                const Drawn parts[] = {
                    {&lower, 0, [](const qvVec3f& v) { return v; }},
                    {&upper, upperFirst, [&](const qvVec3f& v) { return atTag(torsoTag, v); }},
                    {&head, upperFirst + size_t(triangleCount(upper)) * 3,
                     [&](const qvVec3f& v) { return atTag(torsoTag, atTag(headTag, v)); }},
                };
                for (const Drawn& part : parts)
                {
                    // Each mesh reports its own part, which selects the state whose frame is
                    // drawn.
                    const qvMD3PartState& s = block.part(part.mesh->getPart());
                    // Only the first surface of each part is checked; its corners are taken to
                    // start at the part's first index.
                    const qvMD3Surface& surface = part.mesh->getSurfaces()[0];
                    // The frame is clamped to the surface's last frame: for a part of one frame,
                    // frame 0 is read whatever the part's current frame.
                    const qvVec3f* v = surface.getFrame(std::min(s.m_nCurrentFrame, surface.m_nFrameCount - 1));
                    // Every 37th triangle (0, 37, 74, …) is sampled rather than all.
                    for (size_t t = 0; t < surface.m_Triangles.size(); t += 37)
                        for (int k = 0; k < 3; ++k)
                        {
                            // The corners come out reversed: fed corner 0 is the triangle's third
                            // vertex, corner 2 its first.
                            const qvVec3f expected = part.place(v[surface.m_Triangles[t].m_nVertex[2 - k]]);
                            const qvVec3f& actual = fed[part.first + t * 3 + size_t(k)].position;
                            // Tolerance 2e-3 per axis, after the scale by 0.2 and back by 5.
                            ASSERT_NEAR(expected.x, actual.x, 2e-3f);
                            ASSERT_NEAR(expected.y, actual.y, 2e-3f);
                            ASSERT_NEAR(expected.z, actual.z, 2e-3f);
                        }
                }
            }
        }
    }
}

// Models of one player hold one copy of its scaled arrays; each plays on
// its own and wears its own textures, and the last that goes takes the
// copy with it.
TEST_F(qvMD3LoaderTest, ModelsOfOnePlayerShareTheirArraysAndPlayOnTheirOwn)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    // The share's entry count before this test, since earlier tests or models may hold entries.
    const unsigned entries = qvMeshFileShare::getNumberOfEntries();
    const std::string file = qvTestDataPath("md3/penguin/lower.md3");
    // Each made ready before the next is read, as a scene fills up.
    // Each wears the red skin, whose images are all there.
    qvMD3Model* first = load(file);
    ASSERT_NE(nullptr, first);
    first->load();
    first->setSkin(1);
    qvMD3Model* second = load(file);
    ASSERT_NE(nullptr, second);
    second->load();
    second->setSkin(1);
    // The scaled content of each part file, and the file's own that it
    // keeps listed.
    EXPECT_EQ(entries + 6, qvMeshFileShare::getNumberOfEntries());
    unsigned total = 0;
    for (unsigned part = 0; part < 3; ++part)
    {
        SCOPED_TRACE(part);
        const qvMD3GeoMesh& a = *first->getMesh(part);
        const qvMD3GeoMesh& b = *second->getMesh(part);
        total += triangleCount(b);
        ASSERT_EQ(a.getNumberOfSurfaces(), b.getNumberOfSurfaces());
        // Tags, vertices, triangles and texture coordinates of each surface are compared by data
        // pointer, not content: the same memory serves both models.
        EXPECT_EQ(a.getTags().data(), b.getTags().data());
        for (size_t i = 0; i < a.getSurfaces().size(); ++i)
        {
            const qvMD3Surface& sa = a.getSurfaces()[i];
            const qvMD3Surface& sb = b.getSurfaces()[i];
            EXPECT_EQ(sa.m_Vertices.data(), sb.m_Vertices.data());
            EXPECT_EQ(sa.m_Triangles.data(), sb.m_Triangles.data());
            EXPECT_EQ(sa.m_TexCoords.data(), sb.m_TexCoords.data());
            // Textures are per model, yet each model has its own set under skin 1.
            EXPECT_NE(0u, sb.m_nTexture);
        }
    }
    // A skin put on one model's meshes leaves the other's textures.
    first->getMesh(QV_MD3_HEAD)->setSkin(qvMeshSkin());
    EXPECT_EQ(0u, first->getMesh(QV_MD3_HEAD)->getSurfaces()[0].m_nTexture);
    EXPECT_NE(0u, second->getMesh(QV_MD3_HEAD)->getSurfaces()[0].m_nTexture);
    // The first model gets skin 1 back before the drawing comparison.
    first->setSkin(1);

    // Draws one model's three parts through feedback, sized by the triangle sum taken above.
    auto drawn = [&](qvMD3Model* model) { return feedback([&] { model->renderMesh(nullptr); }, total); };
    // The second model stays in its starting pose as the reference.
    const std::vector<qvFedVertex> still = drawn(second);
    ASSERT_EQ(size_t(total) * 3, still.size());
    // Five 0.07 s steps of the first model only; the second's frame stays where it was.
    for (int i = 0; i < 5; ++i)
        first->animate(0.07f);
    EXPECT_NE(first->getAnimationState().part(QV_MD3_LOWER).m_nCurrentFrame,
              second->getAnimationState().part(QV_MD3_LOWER).m_nCurrentFrame);
    // The legs, drawn first, stand otherwise.
    const std::vector<qvFedVertex> moved = drawn(first);
    ASSERT_EQ(still.size(), moved.size());
    // The legs' corners lead the feedback, so the first `legs` corners are the ones compared.
    const size_t legs = size_t(triangleCount(*first->getMesh(QV_MD3_LOWER))) * 3;
    // More than half of the leg corners differ between the two models' drawings.
    EXPECT_GT(qvMovedCorners(still, moved, legs), legs / 2);

    // The first goes; the second draws as it did.
    models.erase(models.begin());
    EXPECT_EQ(entries + 6, qvMeshFileShare::getNumberOfEntries());
    const std::vector<qvFedVertex> after = drawn(second);
    ASSERT_EQ(still.size(), after.size());
    // The second model's drawing is unchanged, corner for corner.
    EXPECT_EQ(0u, qvMovedCorners(still, after, still.size()));
    models.clear();
    // With no model left, the share drops back to its starting count.
    EXPECT_EQ(entries, qvMeshFileShare::getNumberOfEntries());
}

TEST_F(qvMD3LoaderTest, WeaponsLoadAsModelsOfOneMesh)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    // Copied: without skin files, the loader writes a template beside them.
    const std::string folder = copySample("weapons", "weapons");
    struct Weapon
    {
        const char* name;
        int tags;
        std::vector<std::string> surfaces;
    };
    // Expected tag counts and surface names, in the file's surface order.
    const Weapon weapons[] = {{"gauntlet", 1, {"Cube"}}, {"machinegun", 2, {"Cube.003", "Cube.002"}}};
    for (const Weapon& weapon : weapons)
    {
        SCOPED_TRACE(weapon.name);
        m_messages.clear();
        const std::string mesh = folder + weapon.name + ".md3";
        qvMD3Model* model = load(mesh);
        ASSERT_NE(nullptr, model);
        // One mesh gives kind 1, with the file listed in part slot 2.
        EXPECT_EQ(1, model->getKind());
        EXPECT_EQ(std::vector<std::string>{"2 " + mesh}, meshFilesOf(*model));
        const qvMD3GeoMesh& root = *model->getMeshRoot();
        // The single mesh takes the head's part number.
        EXPECT_EQ(unsigned(QV_MD3_HEAD), root.getPart());
        EXPECT_EQ(1, root.getNumberOfFrames());
        EXPECT_EQ(weapon.tags, root.getNumberOfTags());
        std::string dump;
        std::vector<std::string> names;
        for (const qvMD3Surface& surface : root.getSurfaces())
        {
            names.push_back(surface.m_strName);
            dump += surface.m_strName + ",skinFile???\n";
        }
        EXPECT_EQ(weapon.surfaces, names);
        // The dump file is named after the mesh and written beside it.
        EXPECT_EQ(dump, dir.read(std::string("weapons/") + weapon.name + ".dump"));
        // Two messages, in order: the "Load skin" report of kind 14, then a warning of kind 9
        // covering the absent skin and animation file.
        ASSERT_EQ(2u, messages().size());
        EXPECT_EQ("Load skin", messages()[0].title);
        // The item named by its file, as the loader made it without a name.
        EXPECT_EQ("Couldn't open .skin file for item " + mesh + " (Load skin : skin file not accessables : " +
                      folder + weapon.name + ".skin), Dumping mesh info in " + folder + weapon.name + ".dump",
                  messages()[0].text);
        EXPECT_EQ(14, messages()[0].kind);
        EXPECT_EQ("Loader warning", messages()[1].title);
        EXPECT_EQ("Load skin : no skin was added; Load IDP3 animation : Couldn't open animation file: " + folder +
                      "animation.cfg",
                  messages()[1].text);
        EXPECT_EQ(9, messages()[1].kind);
        // A weapon loaded without any usable skin file has no skins.
        EXPECT_EQ(0u, model->getNumberOfSkins());
        model->load();
        // Readied, even without skins, the single mesh is still scaled to radius 1.
        EXPECT_NEAR(1.0f, model->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);
        // No bone proxy for a single mesh.
        EXPECT_EQ(nullptr, model->getBoneProxy());
    }

    // With a skin file (its image named by a path from the game's root).
    dir.write("weapons/machinegun.skin",
              std::string("Cube.003,models/weapons2/machinegun/mgun.tga\r\nCube.002,mgun.tga\r\ntag_barrel,\r\n"));
    m_messages.clear();
    qvMD3Model* model = load(folder + "machinegun.md3");
    ASSERT_NE(nullptr, model);
    // With the skin file present, only the missing animation file is reported.
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("Load IDP3 animation : Couldn't open animation file: " + folder + "animation.cfg", messages()[0].text);
    ASSERT_EQ(1u, model->getNumberOfSkins());
    // A one-mesh model names its skin by full path, unlike a player's bare names.
    EXPECT_EQ(folder + "machinegun.skin", model->getSkinName(0));
    model->load();
    const std::vector<qvMD3Surface>& surfaces = model->getMeshRoot()->getSurfaces();
    // Both surfaces got a texture, including the one whose image was named by a root path.
    EXPECT_NE(0u, surfaces[0].m_nTexture);
    EXPECT_NE(0u, surfaces[1].m_nTexture);
}

// A weapon entity carrying the machine gun is drawn at its player's
// "tag_weapon", and follows it as the legs and torso move.
TEST_F(qvMD3LoaderTest, AWeaponEntityIsDrawnAtItsPlayersWeaponTag)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    const std::string weapons = copySample("weapons", "weapons");
    // Both surfaces name the same image by its bare name, so the gun loads a skin without warnings
    // about images.
    dir.write("weapons/machinegun.skin", std::string("Cube.003,mgun.tga\nCube.002,mgun.tga\n"));
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.name);
        // A player and a gun are loaded separately and readied before the entities are built.
        qvMD3Model* body = load(qvTestDataPath(std::string("md3/") + player.name + "/lower.md3"));
        qvMD3Model* gun = load(weapons + "machinegun.md3");
        ASSERT_TRUE(body && gun);
        body->load();
        gun->load();
        qvSceneRoot* pRoot = newScene();
        pRoot->init();
        // The player node is the master and the weapon node its slave: `attach` links them, and
        // `setDrawItem` gives each its model.
        qvPlayerNode* pPlayer = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
        pPlayer->setDrawItem(body);
        qvWeaponNode* pWeapon = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
        pPlayer->attach(pWeapon);
        pWeapon->setDrawItem(gun);
        // Adding the player to the entity network links the gun as a bone of the player, which is
        // checked next.
        pRoot->getEntityNet().addEntity(pPlayer);
        ASSERT_TRUE(gun->isLinkedAsBone());

        const qvMD3GeoMesh& lower = *body->getMesh(QV_MD3_LOWER);
        const qvMD3GeoMesh& upper = *body->getMesh(QV_MD3_UPPER);
        const int weaponTag = upper.findTag("tag_weapon");
        // The gun comes after the torso, and after the head when the head's
        // tag comes first.
        const size_t gunFirst = size_t(triangleCount(lower) + triangleCount(upper) +
                                       (upper.findTag("tag_head") < weaponTag ? triangleCount(*body->getMesh(QV_MD3_HEAD)) : 0)) * 3;
        const unsigned gunTriangles = triangleCount(*gun->getMeshRoot());
        const unsigned total =
            triangleCount(lower) + triangleCount(upper) + triangleCount(*body->getMesh(QV_MD3_HEAD)) + gunTriangles;
        // The gun is not animated, so its frame 0 vertices are the ones drawn.
        const qvVec3f* gunVertices = gun->getMeshRoot()->getSurfaces()[0].getFrame(0);
        const qvMD3Surface& gunSurface = gun->getMeshRoot()->getSurfaces()[0];

        // The fire action moves the torso through its attack.
        body->getAnimator()->switchControllerAction(QV_FIRE);
        qvRenderAction action;
        std::vector<qvVec3f> places;
        for (int step = 0; step < 3; ++step)
        {
            SCOPED_TRACE("step " + std::to_string(step));
            // Animating the player node advances the body's parts.
            pPlayer->animate(0.07f);
            qvMD3AnimationState& block = body->getAnimationState();
            block.part(QV_MD3_LOWER).m_fElapsed = 0;
            block.part(QV_MD3_UPPER).m_fElapsed = 0;
            // Drawing the player node draws the gun with it.
            const std::vector<qvFedVertex> fed = feedback([&] { pPlayer->doRender(&action); }, total);
            ASSERT_EQ(size_t(total) * 3, fed.size());
            // Where the weapon tag stands: on the torso at the legs' tag, the
            // whole turned a quarter about z by the renderer.
            const qvMD3Tag& torsoTag = *lower.getTag(block.part(QV_MD3_LOWER).m_nCurrentFrame, 0);
            const qvMD3Tag& gunTag = *upper.getTag(block.part(QV_MD3_UPPER).m_nCurrentFrame, weaponTag);
            // Only the weapon tag's origin is placed, carried onto the torso.
            const qvVec3f at = atTag(torsoTag, gunTag.m_vOrigin);
            // A quarter turn about z sends (x, y, z) to (-y, x, z), e.g. (1, 0, 0) to (0, 1, 0).
            const qvVec3f place(-at.y, at.x, at.z);
            places.push_back(place);
            // Every corner of the gun keeps its distance from there.
            for (size_t t = 0; t < gunSurface.m_Triangles.size(); ++t)
                for (int k = 0; k < 3; ++k)
                {
                    const qvVec3f& v = gunVertices[gunSurface.m_Triangles[t].m_nVertex[2 - k]];
                    // The tag's axes may turn the gun, so each drawn corner is checked by its
                    // distance from the tag's place, which a rotation keeps; the corner's own
                    // position is not checked.
                    ASSERT_NEAR(v.length(), (fed[gunFirst + t * 3 + size_t(k)].position - place).length(), 2e-3f);
                }
        }
        // The torso's attack moves the hand.
        EXPECT_GT((places[2] - places[0]).length(), 0.01f);
    }
}

// An entity network with an MD3 player carrying an MD3 weapon is saved with
// its scene and read again with the weapon linked at the player's tag.
TEST_F(qvMD3LoaderTest, ANetworkOfAPlayerWithItsWeaponSavesAndLoadsLinked)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    // Models copied under "models/", and the scene saved under "level/", so saved names are
    // relative ("../models/...").
    const std::string models = copySample("penguin", "models/penguin");
    const std::string weapons = copySample("weapons", "models/weapons");
    dir.write("models/weapons/machinegun.skin", std::string("Cube.003,mgun.tga\nCube.002,mgun.tga\n"));
    qvSceneRoot* pRoot = newScene();
    pRoot->init();
    pRoot->setWorldRoot(new qvGroup);
    qvMD3Model* body = load(models + "lower.md3");
    qvMD3Model* gun = load(weapons + "machinegun.md3");
    ASSERT_TRUE(body && gun);
    body->load();
    gun->load();
    qvPlayerNode* pPlayer = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
    // Names on both entities go into the saved network.
    pPlayer->setName("penguin");
    pPlayer->setDrawItem(body);
    qvWeaponNode* pWeapon = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
    pWeapon->setName("machine gun");
    pPlayer->attach(pWeapon);
    pWeapon->setDrawItem(gun);
    pRoot->getEntityNet().addEntity(pPlayer);
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    // `dir.file` returns the path for the scene file inside the temporary folder.
    ASSERT_TRUE(storage.saveScene(pRoot, dir.file("level/level.qsa")));

    m_messages.clear();
    // The saved scene is read by the QSA loader, and the fixture holds the result.
    qvSceneRoot* pLoaded = keep(qvQSALoader().load(dir.path("level/level.qsa")));
    ASSERT_NE(nullptr, pLoaded);
    // The gun has no animation file, the penguin's default head no image;
    // nothing else is said.
    const std::string noAnimations = "Load IDP3 animation : Couldn't open animation file: ";
    // Exactly two messages are expected; the loop then requires each to be one of the two kinds
    // below.
    ASSERT_EQ(2u, messages().size());
    for (const qvRecordingInterface::Message& m : messages())
    {
        // The penguin's head warning is matched by the skin file it names.
        if (m.text.find("skin.jpg") != std::string::npos)
        {
            EXPECT_NE(std::string::npos, m.text.find("head_default.skin skin file!")) << m.text;
            continue;
        }
        // Any other message must begin with the animation prefix (`rfind` at 0).
        EXPECT_EQ(0u, m.text.rfind(noAnimations, 0)) << m.text;
        // The path in it is normalised, since it is found relative to the scene's folder and so
        // contains "../".
        EXPECT_EQ(weapons + "animation.cfg", normal(m.text.substr(noAnimations.size())));
    }
    qvEntityNode* pLoadedPlayer = pLoaded->getEntityNet().getFirstEntityByType(typeid(qvPlayerNode));
    ASSERT_NE(nullptr, pLoadedPlayer);
    // The weapon is the player's first child after loading.
    qvEntityNode* pLoadedWeapon = dynamic_cast<qvWeaponNode*>(pLoadedPlayer->firstChild());
    ASSERT_NE(nullptr, pLoadedWeapon);
    const qvMD3Model* pBody = dynamic_cast<const qvMD3Model*>(pLoadedPlayer->getDrawItem());
    const qvMD3Model* pGun = dynamic_cast<const qvMD3Model*>(pLoadedWeapon->getDrawItem());
    ASSERT_TRUE(pBody && pGun);
    EXPECT_EQ(3, pBody->getKind());
    EXPECT_EQ(1, pGun->getKind());
    // The player's skins keep their bare names; the gun's keeps its full path.
    EXPECT_EQ((std::vector<std::string>{"default.skin", "red.skin"}), skinNamesOf(*pBody));
    EXPECT_EQ(weapons + "machinegun.skin", normal(pGun->getSkinName(0)));
    EXPECT_EQ(meshFilesOf(*body), meshFilesOf(*pBody));
    EXPECT_TRUE(pGun->isLinkedAsBone());
    // The gun's bone linker hangs directly under the body's.
    EXPECT_EQ(pGun->getBoneLinker(), pBody->getBoneLinker()->getChild());
    ASSERT_NE(nullptr, pBody->getBoneProxy());

    // Saved again, the files read the same.
    ASSERT_TRUE(storage.saveScene(pLoaded, dir.path("level/level2.qsa")));
    // Each saved file of the first scene paired with its counterpart from the second save: the
    // scene, its network script and its network shapes.
    const std::string names[][2] = {{"level.qsa", "level2.qsa"}, {"level_Network.script", "level2_Network.script"},
                                    {"level_NetShapes.qsa", "level2_NetShapes.qsa"}};
    for (const auto& pair : names)
    {
        SCOPED_TRACE(pair[0]);
        // Both files are passed through `numberIdentifiers` before comparing, and the second
        // file's "level2_" prefixes are renamed.
        std::string second = numberIdentifiers(dir.read("level/" + std::string(pair[1])));
        // Replaces each "level2_" (7 characters) with "level_"; the search restarts from the
        // beginning after each replacement.
        for (size_t at = second.find("level2_"); at != std::string::npos; at = second.find("level2_"))
            second.replace(at, 7, "level_");
        EXPECT_EQ(second, numberIdentifiers(dir.read("level/" + std::string(pair[0]))));
    }
    const std::string shapes = dir.read("level/level_NetShapes.qsa");
    // The saved shapes name the upper part with type 1 and a path relative to "level/"; the skin
    // keeps its bare name.
    EXPECT_NE(std::string::npos, shapes.find("<Mesh Type=\"1\" FileName=\"../models/penguin/upper.md3\"/>")) << shapes;
    EXPECT_NE(std::string::npos, shapes.find("<Skin FileName=\"red.skin\"/>")) << shapes;
}

// Models of both kinds saved in a scene of another directory name their
// files relative to it, and read back the same.
TEST_F(qvMD3LoaderTest, AsciiScenesSaveAndLoadModelsOfBothKinds)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    // Sarge for the three-part model and the gauntlet for the single mesh, both copied so their
    // paths sit beside the scene's folder.
    const std::string models = copySample("sarge", "models/sarge");
    const std::string weapons = copySample("weapons", "models/weapons");
    // Gives the gauntlet a skin file, so its saved data includes a skin.
    dir.write("models/weapons/gauntlet.skin", std::string("Cube,mgun.tga\n"));
    qvSceneRoot* pRoot = newScene();
    pRoot->init();
    qvGroup* pWorld = new qvGroup;
    qvMD3Model* body = load(models + "upper.md3");
    qvMD3Model* gun = load(weapons + "gauntlet.md3");
    ASSERT_TRUE(body && gun);
    body->setName("sarge");
    gun->setName("gauntlet");
    pWorld->addChild(body);
    pWorld->addChild(gun);
    pRoot->setWorldRoot(pWorld);
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    // Saved in "scenes/", so every model file is written relative to it.
    ASSERT_TRUE(storage.saveScene(pRoot, dir.file("scenes/one.qsa")));
    const std::string text = dir.read("scenes/one.qsa");
    const std::string data = "\t\t\t<ModelData>\n\t\t\t\t";
    // The player's skin is saved by bare name, followed by its three meshes with types 0 to 2. The
    // gun's skin and mesh are saved with relative paths, the mesh with type 2.
    for (const std::string& expected :
         {data + "<Skin FileName=\"default.skin\"/>\n\t\t\t\t<Mesh Type=\"0\" FileName=\"../models/sarge/lower.md3\"/>\n"
                 "\t\t\t\t<Mesh Type=\"1\" FileName=\"../models/sarge/upper.md3\"/>\n"
                 "\t\t\t\t<Mesh Type=\"2\" FileName=\"../models/sarge/head.md3\"/>\n",
          data + "<Skin FileName=\"../models/weapons/gauntlet.skin\"/>\n"
                 "\t\t\t\t<Mesh Type=\"2\" FileName=\"../models/weapons/gauntlet.md3\"/>\n"})
        EXPECT_NE(std::string::npos, text.find(expected)) << text;

    qvSceneRoot* pLoaded = keep(storage.loadScene(dir.path("scenes/one.qsa")));
    ASSERT_NE(nullptr, pLoaded);
    // The two models come back as the world's children, in the order they were added.
    ASSERT_EQ(2u, pLoaded->getWorldRoot()->getChildCount());
    qvMD3Model* pBody = dynamic_cast<qvMD3Model*>(pLoaded->getWorldRoot()->getChild(0u));
    const qvMD3Model* pGun = dynamic_cast<const qvMD3Model*>(pLoaded->getWorldRoot()->getChild(1u));
    ASSERT_TRUE(pBody && pGun);
    EXPECT_EQ(3, pBody->getKind());
    EXPECT_EQ(1, pGun->getKind());
    EXPECT_EQ(meshFilesOf(*body), meshFilesOf(*pBody));
    EXPECT_EQ(meshFilesOf(*gun), meshFilesOf(*pGun));
    EXPECT_EQ("default.skin", pBody->getSkinName(0));
    // The gun's skin path is read back through "../", hence the normalisation.
    EXPECT_EQ(weapons + "gauntlet.skin", normal(pGun->getSkinName(0)));
    // The loader made them ready.
    EXPECT_NEAR(1.0f, pBody->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);
    EXPECT_NE(nullptr, pBody->getBoneProxy());

    ASSERT_TRUE(storage.saveScene(pLoaded, dir.path("scenes/two.qsa")));
    // A second save of the loaded scene matches the first once identifiers are numbered.
    EXPECT_EQ(numberIdentifiers(text), numberIdentifiers(dir.read("scenes/two.qsa")));
}

TEST_F(qvMD3LoaderTest, ReportsWhatItCannotReadWithItsTitleKindAndText)
{
    // Surface names of the small player's three parts and of the small weapon, all given one
    // image; the same text serves as every part's skin file.
    const std::string red = "l_legs,red.png\nu_torso,red.png\nh_head,red.png\ngun,red.png\n";
    // Writes the small player (or its part i spoilt) into the folder.
    auto player = [&](const std::string& folder, int spoilt = -1, const std::function<void(std::string&)>& spoil = {}) {
        // The three parts are always written; `spoil` changes only the bytes of part `spoilt`, and
        // -1 leaves all three whole.
        const Md3Builder parts[] = {smallLower(), smallUpper(), smallHead()};
        const char* names[] = {"lower.md3", "upper.md3", "head.md3"};
        for (int i = 0; i < 3; ++i)
        {
            std::string bytes = bytesOf(parts[i]);
            if (i == spoilt)
                spoil(bytes);
            dir.write(folder + "/" + names[i], bytes);
        }
        dir.write(folder + "/animation.cfg", smallPlayerAnimations());
        // A 1×1 red image named by the skin text.
        EXPECT_TRUE(qvWriteImage(dir.file(folder + "/red.png"), 1, 1, 3, {255, 0, 0}));
        return dir.path(folder) + "/";
    };
    auto gun = [&](const std::string& folder) {
        dir.write(folder + "/gun.md3", bytesOf(smallWeapon()));
        dir.write(folder + "/animation.cfg", smallPlayerAnimations());
        EXPECT_TRUE(qvWriteImage(dir.file(folder + "/red.png"), 1, 1, 3, {255, 0, 0}));
        return dir.path(folder) + "/";
    };
    typedef qvRecordingInterface::Message Message;
    // `loaded` is what the model load returns, `messages` the exact reports, `skinNames` the skins
    // left on the model, and `kind` what `getKind` gives afterwards (0 when nothing was read).
    struct Case
    {
        const char* what;
        std::string mesh;
        std::vector<std::string> skins;
        bool loaded;
        std::vector<Message> messages;
        std::vector<std::string> skinNames;
        int kind;
    };
    std::vector<Case> cases;
    const std::string none = dir.path("none/gun.md3");
    // A missing file fails with an error of kind 14 carrying the system's reason.
    cases.push_back({"a file that is not there", none, {}, false,
                     {{"Loader error",
                       "Load IDP3 mesh : Couldn't open IDP3 file: " + none + ": No such file or directory", 14}},
                     {}, 0});
    // The upper part is cut to 107 bytes; loading by the head file still fails, and the message
    // names the upper file.
    std::string at = player("short", 1, [](std::string& b) { b.resize(107); });
    cases.push_back({"a part of 107 bytes", at + "head.md3", {}, false,
                     {{"Loader error", "Load IDP3 mesh : Invalid IDP3 lump buffer in " + at + "upper.md3", 14}}, {},
                     0});
    // Byte 3 set to '2' turns the "IDP3" ident into "IDP2", and the head is rejected as another
    // format.
    at = player("idp2", 2, [](std::string& b) { b[3] = '2'; });
    cases.push_back({"a part of another format", at + "lower.md3", {}, false,
                     {{"Loader error", "Load IDP3 mesh : Wrong format of IDP3 file in " + at + "head.md3", 14}}, {},
                     0});
    // Writes 9 at offset 108 of surface 0 of the lower part; the expected message reads this as a
    // vertex index of triangle 0 past the surface's 3 vertices.
    at = player("corrupt", 0, [](std::string& b) { b[surfaceStart(std::vector<uint8_t>(b.begin(), b.end()), 0) + 108] = 9; });
    cases.push_back({"a corrupt part", at + "lower.md3", {}, false,
                     {{"Loader error",
                       "Load IDP3 mesh : Corrupt IDP3 file: triangle 0 of surface 0 names vertex 9 of 3 in " + at +
                           "lower.md3",
                       14}},
                     {}, 0});
    // A part cut short, each of the three: the message names which.
    const char* partNames[] = {"lower.md3", "upper.md3", "head.md3"};
    // Each part in turn loses its last 10 bytes, and the model is loaded by the upper file each
    // time.
    for (int part = 0; part < 3; ++part)
    {
        std::string reason;
        at = player(std::string("cut") + partNames[part], part, [&](std::string& b) {
            // The expected reason is whatever `parse` throws on the same cut bytes, so the message
            // follows the parser's own wording; "no failure" stays if `parse` does not throw.
            b.resize(b.size() - 10);
            qvMD3GeoMesh mesh;
            reason = "no failure";
            try
            {
                mesh.parse(b.data(), unsigned(b.size()));
            }
            catch (const std::runtime_error& error)
            {
                reason = error.what();
            }
        });
        // Whichever part was cut, the error names that part's file after the reason.
        cases.push_back({"a part cut short", at + "upper.md3", {}, false,
                         {{"Loader error", reason + " in " + at + partNames[part], 14}}, {}, 0});
    }
    at = player("noskins");
    // Without any skin file, the player still loads, with kind 3 and one warning naming the file
    // given.
    cases.push_back({"three parts without skin files", at + "upper.md3", {}, true,
                     {{"Loader warning", "Couldn't load .skin files in the specified path: " + at + "upper.md3", 9}},
                     {}, 3});
    at = player("halfskins");
    // Skin "a" has head and upper files but no lower one, so it is not added.
    dir.write("halfskins/head_a.skin", red);
    dir.write("halfskins/upper_a.skin", red);
    cases.push_back({"three parts whose skins all fail", at + "upper.md3", {}, true,
                     {{"Loader warning", "Load skin : no skin was added", 9}}, {}, 3});
    at = player("twoskins");
    // "blue" has only a head file, "red" all three; only red is kept.
    for (const char* file : {"head_blue.skin", "head_red.skin", "lower_red.skin", "upper_red.skin"})
        dir.write(std::string("twoskins/") + file, red);
    cases.push_back({"one skin of two complete", at + "upper.md3", {}, true, {}, {"red.skin"}, 3});
    // Named skins, one by a path outside the folder, still give just "red.skin".
    cases.push_back({"skins named, one by a path elsewhere", at + "upper.md3", {dir.path("elsewhere/red.skin"), "blue.skin"},
                     true, {}, {"red.skin"}, 3});
    // A skin whose head image is not there keeps the other surfaces'.
    at = player("noimage");
    dir.write("noimage/lower_red.skin", red);
    dir.write("noimage/upper_red.skin", red);
    // The head skin names its image under "models/"; the expected message looks for "gone.png" in
    // the player's folder.
    dir.write("noimage/head_red.skin", std::string("h_head,models/gone.png\n"));
    const std::string notThere = "Loading skin : Couldn't load skin texture: " + at +
                                 "gone.png (not found: No such file or directory)";
    cases.push_back({"three parts whose head image is not there", at + "upper.md3", {}, true,
                     {{"Loader warning",
                       "Load skin : Error loading texture in : " + at + "head_red.skin skin file! " + notThere, 9}},
                     {"red.skin"}, 3});
    at = player("badanimations");
    dir.write("badanimations/head_red.skin", red);
    dir.write("badanimations/lower_red.skin", red);
    dir.write("badanimations/upper_red.skin", red);
    // The first line reads as a record, the second does not: the warning names the animation file,
    // and the model still loads with its skin.
    dir.write("badanimations/animation.cfg", std::string("0 1 0 20\nbad\n"));
    cases.push_back({"a malformed animation file", at + "lower.md3", {}, true,
                     {{"Loader warning",
                       "Load IDP3 animation : Error while reading animation file " + at + "animation.cfg", 9}},
                     {"red.skin"}, 3});
    // One mesh: a skin file that cannot be read leaves a template of the
    // surfaces where that file belongs; the item is named by its file.
    auto cannotOpen = [](const std::string& at, const std::string& cause) {
        // The opening of the "Load skin" report for the gun, with the cause in brackets.
        return "Couldn't open .skin file for item " + at + "gun.md3 (" + cause + "), ";
    };
    const std::string noSkin = "Load skin : no skin was added";
    at = gun("single");
    // A single mesh without its skin file: the dump is written, followed by a kind-9 warning that
    // no skin was added.
    cases.push_back({"one mesh without its skin file", at + "gun.md3", {}, true,
                     {{"Load skin",
                       cannotOpen(at, "Load skin : skin file not accessables : " + at + "gun.skin") +
                           "Dumping mesh info in " + at + "gun.dump",
                       14},
                      {"Loader warning", noSkin, 9}},
                     {}, 1});
    at = gun("badskin");
    // A line without a comma is a syntax error, handled like a missing skin file, with the
    // offending line quoted.
    dir.write("badskin/gun.skin", std::string("gun\n"));
    cases.push_back({"one mesh whose skin file names no image", at + "gun.md3", {}, true,
                     {{"Load skin",
                       cannotOpen(at, "Load skin : Syntax error in: " + at + "gun.skin skin file! Line is : gun") +
                           "Dumping mesh info in " + at + "gun.dump",
                       14},
                      {"Loader warning", noSkin, 9}},
                     {}, 1});
    // A folder where the template cannot be written costs the template
    // only: the warning says so beside the rest.
    at = gun("nodump");
    // A folder named "gun.dump" stops the dump from being written; the whole report becomes one
    // warning of kind 9.
    fs::create_directories(dir.path("nodump/gun.dump"));
    cases.push_back({"one mesh whose template cannot be written", at + "gun.md3", {}, true,
                     {{"Loader warning",
                       cannotOpen(at, "Load skin : skin file not accessables : " + at + "gun.skin") +
                           "no mesh info dumped (Dump IDP3 surfaces : Couldn't open file: " + at +
                           "gun.dump: Is a directory); " + noSkin,
                       9}},
                     {}, 1});
    at = gun("skinned");
    dir.write("skinned/gun.skin", red);
    // A readable skin file beside the mesh is kept under its full path, with no message.
    cases.push_back({"one mesh with its skin file", at + "gun.md3", {}, true, {}, {at + "gun.skin"}, 1});
    // A skin named explicitly but absent is reported like a missing skin file, and the default one
    // beside the mesh is not taken instead.
    cases.push_back({"one mesh with a skin named that is not there", at + "gun.md3", {at + "other.skin"}, true,
                     {{"Load skin",
                       cannotOpen(at, "Load skin : skin file not accessables : " + at + "other.skin") +
                           "Dumping mesh info in " + at + "gun.dump",
                       14},
                      {"Loader warning", noSkin, 9}},
                     {}, 1});
    at = gun("gunnoimage");
    dir.write("gunnoimage/gun.skin", std::string("gun,gone.png\n"));
    // An image that is not there keeps the skin, with a warning.
    cases.push_back({"one mesh whose image is not there", at + "gun.md3", {}, true,
                     {{"Loader warning",
                       "Load skin : Error loading texture in : " + at + "gun.skin skin file! Loading skin : "
                       "Couldn't load skin texture: " + at + "gone.png (not found: No such file or directory)",
                       9}},
                     {at + "gun.skin"}, 1});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.mesh);
        m_messages.clear();
        // Side files are looked for where the case's own files are, not in
        // the folders of the cases before.
        qvBKSingletons::getFileLocator().clearFilePaths();
        // A model made here, so the bool `loadModel` overload can be checked, along with what it
        // leaves on the model when it fails.
        qvRCPtr<qvMD3Model> model(new qvMD3Model);
        EXPECT_EQ(c.loaded, qvSgSingletons::getSceneStorage().loadModel(model.get(), c.mesh, listOf(c.skins)));
        expectMessages(c.messages);
        EXPECT_EQ(c.kind, model->getKind());
        std::vector<std::string> skinNames;
        for (unsigned i = 0; i < model->getNumberOfSkins(); ++i)
            skinNames.push_back(model->getSkinName(i));
        EXPECT_EQ(c.skinNames, skinNames);
        // A model whose meshes could not be read keeps the names of the
        // files it was given, and is made ready and drawn without a mesh.
        std::vector<std::string> parts, expected;
        // One name means a single mesh, listed in slot 2; three names are listed in slots 0 to 2.
        // The model keeps these names even when reading failed.
        qvMD3Loader::getPartFiles(c.mesh, parts);
        for (size_t i = 0; i < parts.size(); ++i)
            expected.push_back(std::to_string(parts.size() == 1 ? 2 : i) + " " + parts[i]);
        EXPECT_EQ(expected, meshFilesOf(*model));
        // Readying and drawing must go through even for a model with no mesh read.
        model->load();
        qvRenderAction action;
        model->doRender(&action);
        // What the storage makes of it: the model, or nothing left alive.
        m_messages.clear();
        // The storage's own `loadModel` returns the model only when the load succeeds; a returned
        // model is held so that `TearDown`'s count check covers it.
        qvModel* pMade = qvSgSingletons::getSceneStorage().loadModel(c.mesh, listOf(c.skins));
        EXPECT_EQ(c.loaded, pMade != nullptr);
        if (pMade)
            models.emplace_back(pMade);
    }
}

TEST_F(qvMD3LoaderTest, ThePartFilesDecideTheKindAndWhatIsReadable)
{
    // Every file holds the same one-mesh weapon, so the kind depends only on which files sit in a
    // folder, not on their content.
    for (const char* part : {"three/lower.md3", "three/upper.md3", "three/head.md3", "three/extra.md3", "one/gun.md3",
                             "one/GUN2.MD3", "short/lower.md3", "short/upper.md3"})
        dir.write(part, bytesOf(smallWeapon()));
    // Cut to 107 bytes, the head file makes its whole folder unreadable.
    dir.write("short/head.md3", bytesOf(smallWeapon()).substr(0, 107));
    // The ident rewritten to "IDP2", with the rest of the file kept.
    dir.write("idp2/gun.md3", "IDP2" + bytesOf(smallWeapon()).substr(4));

    std::vector<std::string> parts;
    // A file beside "lower", "upper" and "head" files gives those three, in that order, not
    // itself.
    EXPECT_TRUE(qvMD3Loader::getPartFiles(dir.path("three/extra.md3"), parts));
    EXPECT_EQ((std::vector<std::string>{dir.path("three/lower.md3"), dir.path("three/upper.md3"),
                                        dir.path("three/head.md3")}),
              parts);
    const std::vector<std::string>& paths = qvBKSingletons::getFileLocator().getFilePaths();
    ASSERT_FALSE(paths.empty());
    // The locator's first path is the folder, absolute, normalised and with a trailing slash.
    EXPECT_EQ(fs::absolute(dir.path("three")).lexically_normal().string() + "/", paths.front());
    EXPECT_TRUE(qvMD3Loader::getPartFiles(dir.path("one/gun.md3"), parts));
    EXPECT_EQ(std::vector<std::string>{dir.path("one/gun.md3")}, parts);
    // An empty name gives no parts and false.
    EXPECT_FALSE(qvMD3Loader::getPartFiles("", parts));

    struct Case
    {
        const char* what;
        std::string file;
        bool readable;
    };
    // "short/lower.md3" is whole, yet unreadable, because its folder's head is short: readability
    // covers every part file.
    const Case cases[] = {
        {"any file beside three parts", dir.path("three/extra.md3"), true},
        {"a file of one mesh", dir.path("one/gun.md3"), true},
        {"a part of 107 bytes", dir.path("short/lower.md3"), false},
        {"another format", dir.path("idp2/gun.md3"), false},
        {"no file", dir.path("one/none.md3"), false},
        {"no name", "", false},
    };
    qvMD3Loader loader;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The loader and the storage give the same answer for each case.
        EXPECT_EQ(c.readable, loader.isReadable(c.file));
        EXPECT_EQ(c.readable, qvSgSingletons::getSceneStorage().isReadable(c.file));
    }

    // Only MD3 models are filled; a file of no name gives no model.
    qvRCPtr<OtherModel> other(new OtherModel);
    // Only a `qvMD3Model` is filled; another model type or null returns false, and nothing is
    // written into it.
    EXPECT_FALSE(loader.loadModel(other.get(), dir.path("one/gun.md3"), qvDCList<std::string>()));
    EXPECT_FALSE(loader.loadModel(nullptr, dir.path("one/gun.md3"), qvDCList<std::string>()));
    EXPECT_EQ(0u, other->getMeshFileNames().getNumberOfElements());
    // An empty name gives a null model, and none of these calls reports a message.
    EXPECT_EQ(nullptr, loader.loadModel("", qvDCList<std::string>()));
    EXPECT_TRUE(messages().empty());
    // Start-up registered the loader under the ending, in any case.
    qvMD3Model* model = load(dir.path("one/GUN2.MD3"));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(1, model->getKind());
    qvMD3Model* three = load(dir.path("three/extra.md3"));
    ASSERT_NE(nullptr, three);
    EXPECT_EQ(3, three->getKind());
}

// The file is looked up through the file locator before its parts, skins
// and animations are taken from its directory; side files are named after
// the file itself, whatever dots its directories hold.
TEST_F(qvMD3LoaderTest, TheFileIsLocatedFirstAndItsSideFilesNamedAfterIt)
{
    for (const char* part : {"game/models/p/lower.md3", "game/models/p/upper.md3", "game/models/p/head.md3"})
        dir.write(part, bytesOf(part[14] == 'l' ? smallLower() : (part[14] == 'u' ? smallUpper() : smallHead())));
    dir.write("game/models/p/animation.cfg", smallPlayerAnimations());
    dir.write("game/models/w/gun.md3", bytesOf(smallWeapon()));
    dir.write("game/models/short/gun.md3", bytesOf(smallWeapon()).substr(0, 107));
    // Only the root "game/" is registered; the relative names below are found through it.
    qvBKSingletons::getFileLocator().addFilePath(dir.path("game") + "/");
    qvMD3Model* model = load("models/p/head.md3");
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(3, model->getKind());
    // The mesh names are the located files, absolute and normalised.
    EXPECT_EQ("0 " + fs::absolute(dir.path("game/models/p/lower.md3")).lexically_normal().string(), meshFilesOf(*model)[0]);
    // The animation file is found in the located folder too.
    EXPECT_EQ(25u, model->getAnimator()->getNumberOfAnimation());

    // A name that loads is readable, found the same way; one whose file the
    // locator finds short is not.
    const std::pair<const char*, bool> names[] = {
        {"models/p/head.md3", true}, {"models/w/gun.md3", true}, {"models/short/gun.md3", false}};
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.first);
        // `isReadable` and `load` find the relative name the same way, so all three agree for each
        // name.
        EXPECT_EQ(name.second, qvMD3Loader().isReadable(name.first));
        EXPECT_EQ(name.second, qvSgSingletons::getSceneStorage().isReadable(name.first));
        EXPECT_EQ(name.second, load(name.first) != nullptr);
    }

    struct Case
    {
        const char* what;
        std::string mesh; // in dir
        std::string stem; // in dir
    };
    // Only the last ending is removed, and only from the file name: "gun" keeps its whole name,
    // "gun.v2.md3" gives "gun.v2", and "my.models" is never cut.
    const Case cases[] = {
        {"a file without an ending", "my.models/gun", "my.models/gun"},
        {"dots in a directory and the name", "my.models/gun.v2.md3", "my.models/gun.v2"},
    };
    qvMD3Loader loader;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dir.write(c.mesh, bytesOf(smallWeapon()));
        m_messages.clear();
        qvRCPtr<qvMD3Model> gun(new qvMD3Model);
        // No skin file beside the mesh yet: the load still succeeds, and the dump is written at
        // the stem.
        EXPECT_TRUE(loader.loadModel(gun.get(), dir.path(c.mesh), qvDCList<std::string>()));
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ("Couldn't open .skin file for item " + dir.path(c.mesh) +
                      " (Load skin : skin file not accessables : " + dir.path(c.stem) +
                      ".skin), Dumping mesh info in " + dir.path(c.stem) + ".dump",
                  messages()[0].text);
        EXPECT_EQ("gun,skinFile???\n", dir.read(c.stem + ".dump"));
        // The skin file named so is used when it is there.
        ASSERT_TRUE(qvWriteImage(dir.file("my.models/red.png"), 1, 1, 3, {255, 0, 0}));
        // A skin file at that stem is picked up by the next load.
        dir.write(c.stem + ".skin", std::string("gun,red.png\n"));
        qvRCPtr<qvMD3Model> skinned(new qvMD3Model);
        EXPECT_TRUE(loader.loadModel(skinned.get(), dir.path(c.mesh), qvDCList<std::string>()));
        EXPECT_EQ(dir.path(c.stem) + ".skin", skinned->getSkinName(0));
        // Removed so the next case starts without a skin file.
        fs::remove(dir.path(c.stem + ".skin"));
    }
}

// A skin dropped part way (a file of its three that cannot be read) gives
// back the textures it had loaded.
TEST_F(qvMD3LoaderTest, ADroppedSkinGivesItsTexturesBack)
{
    const Md3Builder parts[] = {smallLower(), smallUpper(), smallHead()};
    const char* names[] = {"lower.md3", "upper.md3", "head.md3"};
    for (int i = 0; i < 3; ++i)
        dir.write(std::string("p/") + names[i], bytesOf(parts[i]));
    ASSERT_TRUE(qvWriteImage(dir.file("p/blue.png"), 1, 1, 3, {0, 0, 255}));
    dir.write("p/lower_blue.skin", std::string("l_legs,blue.png\n"));
    dir.write("p/upper_blue.skin", std::string("u_torso,blue.png\n"));
    // The head skin's second line names no image, so the blue skin cannot be completed.
    dir.write("p/head_blue.skin", std::string("h_head,blue.png\nh_hair\n"));
    // Image count before loading, to show the skin left nothing behind.
    const unsigned images = qvTextureStorage::instance().getNumberOfImages();
    qvMD3Model* model = load(dir.path("p/head.md3"));
    ASSERT_NE(nullptr, model);
    // The dropped skin leaves the model without skins.
    EXPECT_EQ(0u, model->getNumberOfSkins());
    // Any blue image loaded for the lower or upper part was given back: the texture storage
    // neither finds it nor counts more images.
    EXPECT_EQ(nullptr, qvTextureStorage::instance().find(dir.path("p/blue.png")));
    EXPECT_EQ(images, qvTextureStorage::instance().getNumberOfImages());
}

// A candidate skin that lacks one of its images is dropped before any of
// its images is decoded, so that models loaded one after another do not
// decode, upload and give back the images of a skin nobody gets: an image
// of it that the image library could not read is not even tried.
TEST_F(qvMD3LoaderTest, ASkinThatLacksAFileDecodesNone)
{
    const Md3Builder parts[] = {smallLower(), smallUpper(), smallHead()};
    const char* names[] = {"lower.md3", "upper.md3", "head.md3"};
    for (int i = 0; i < 3; ++i)
        dir.write(std::string("p/") + names[i], bytesOf(parts[i]));
    dir.write("p/animation.cfg", smallPlayerAnimations());
    ASSERT_TRUE(qvWriteImage(dir.file("p/red.png"), 1, 1, 3, {255, 0, 0}));
    // A file that is not an image; any attempt to decode it would be seen in the messages.
    dir.write("p/bad.png", std::string("no image"));
    // Skin "a" has no legs' file: its images, one that would not decode
    // among them, are never tried.
    dir.write("p/upper_a.skin", std::string("u_torso,red.png\n"));
    // Skin "a" names the undecodable image for the head but has no lower file.
    dir.write("p/head_a.skin", std::string("h_head,bad.png\n"));
    for (const char* part : {"lower", "upper", "head"})
        dir.write(std::string("p/") + part + "_red.skin", std::string("s,red.png\n"));
    // Two rounds: a second load of the same folder must also keep only "red.skin" and report
    // nothing.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        m_messages.clear();
        qvMD3Model* model = load(dir.path("p/head.md3"));
        ASSERT_NE(nullptr, model);
        ASSERT_EQ(1u, model->getNumberOfSkins());
        EXPECT_EQ("red.skin", model->getSkinName(0));
        // No message means the bad image was never tried.
        EXPECT_TRUE(messages().empty());
    }
}
