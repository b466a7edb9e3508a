#include "io/qvmd3loader.h"

#include "animator/qvmd3animator.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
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
#include "scene/qvbonelinker.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvmd3model.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "support/qvglfeedback.h"
#include "support/qvmd3builder.h"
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
    const char* name;
    int frames[3];        // lower, upper, head
    const char* upperTags[2];
    const char* skin; // the one skin whose images are all there
};
const Player kPlayers[] = {{"penguin", {200, 200, 200}, {"tag_head", "tag_weapon"}, "red.skin"},
                           {"sarge", {213, 155, 1}, {"tag_weapon", "tag_head"}, "default.skin"}};

qvDCList<std::string> listOf(const std::vector<std::string>& names)
{
    qvDCList<std::string> list;
    for (const std::string& name : names)
        list.pushBack(name);
    return list;
}

std::vector<std::string> meshFilesOf(const qvModel& model)
{
    std::vector<std::string> out;
    for (const qvDCListNode<qvModel::MeshFile>* pNode = model.getMeshFileNames().getHead(); pNode;
         pNode = pNode->getNext())
        out.push_back(std::to_string(pNode->m_Value.m_First) + " " + pNode->m_Value.m_Second);
    return out;
}

std::string bytesOf(const Md3Builder& b)
{
    const std::vector<uint8_t> bytes = b.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// The point v of a carried part at a tag: the tag's origin, plus v along
// the tag's axes (the rows of its axis).
qvVec3f atTag(const qvMD3Tag& tag, const qvVec3f& v)
{
    const qvMatrix3f& a = tag.m_mAxis;
    return tag.m_vOrigin + qvVec3f(v.x * a[0] + v.y * a[3] + v.z * a[6], v.x * a[1] + v.y * a[4] + v.z * a[7],
                                   v.x * a[2] + v.y * a[5] + v.z * a[8]);
}

unsigned triangleCount(const qvMD3GeoMesh& mesh)
{
    unsigned n = 0;
    for (const qvMD3Surface& surface : mesh.getSurfaces())
        n += unsigned(surface.m_nTriangleCount);
    return n;
}

// A model of another kind.
class OtherModel : public qvModel
{
public:
    void load() override {}
    void doRender(qvRenderAction*) override {}
    void updateBoundingBoxSet() override {}
    void resetAnimation() override {}
    void setSkin(unsigned) override {}
};

class qvMD3LoaderTest : public qvSaveTestFixture
{
protected:
    void SetUp() override
    {
        qvSaveTestFixture::SetUp();
        m_passive = passiveObjects();
    }
    void TearDown() override
    {
        models.clear();
        qvSaveTestFixture::TearDown();
        // Nothing a load made outlives its last holder.
        EXPECT_EQ(m_passive, passiveObjects());
    }

    static unsigned passiveObjects()
    {
        return qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
    }

    static bool haveTestData() { return fs::is_regular_file(qvTestDataPath("md3/penguin/lower.md3")); }

    // The model loaded through the scene storage, held by the test.
    qvMD3Model* load(const std::string& file, const std::vector<std::string>& skins = {})
    {
        qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(file, listOf(skins));
        if (!pModel)
            return nullptr;
        models.emplace_back(pModel);
        return dynamic_cast<qvMD3Model*>(pModel);
    }

    // The sample files of a folder of the test data copied into dir/to/.
    std::string copySample(const std::string& folder, const std::string& to)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(qvTestDataPath("md3/" + folder)))
            fs::copy_file(entry.path(), dir.file(to + "/" + entry.path().filename().string()));
        return dir.path(to) + "/";
    }

    // A scene whose camera, 4 before the origin, looks along +Y at the item.
    qvSceneRoot* sceneOf(qvNode* item)
    {
        qvSceneRoot* pRoot = newScene();
        pRoot->init();
        qvCamera* camera = pRoot->getSceneCamera();
        camera->setRotationMode(qvCamera::QV_STD_MODE);
        camera->setPosition(qvVec3f(0, -4, 0));
        camera->setOrientation(0, 0);
        qvGroup* world = new qvGroup;
        world->addChild(item);
        pRoot->setWorldRoot(world);
        return pRoot;
    }

    // The corners drawn, at a fifth of their size, given back in full.
    static std::vector<qvFedVertex> feedback(const std::function<void()>& draw, size_t triangles)
    {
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

    qvTempDir dir{"qvmd3load"};
    std::vector<qvRCPtr<qvModel>> models;
    unsigned m_passive = 0;
};
}

TEST_F(qvMD3LoaderTest, RealPlayersLoadWithTheirPartsSkinsAndAnimations)
{
    if (!haveTestData())
        GTEST_SKIP() << "no test data";
    for (const Player& player : kPlayers)
    {
        SCOPED_TRACE(player.name);
        m_messages.clear();
        const std::string folder = qvTestDataPath(std::string("md3/") + player.name) + "/";
        qvMD3Model* model = load(folder + "head.md3");
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(3, model->getKind());
        EXPECT_EQ((std::vector<std::string>{"0 " + folder + "lower.md3", "1 " + folder + "upper.md3",
                                            "2 " + folder + "head.md3"}),
                  meshFilesOf(*model));
        const std::vector<std::string>& paths = qvBKSingletons::getFileLocator().getFilePaths();
        EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), fs::canonical(folder).string() + "/"));
        for (unsigned part = 0; part < 3; ++part)
            EXPECT_EQ(player.frames[part], model->getMesh(part)->getNumberOfFrames());
        const qvMD3GeoMesh& upper = *model->getMesh(QV_MD3_UPPER);
        EXPECT_EQ(player.upperTags[0], upper.getTag(0, 0)->m_strName);
        EXPECT_EQ(player.upperTags[1], upper.getTag(0, 1)->m_strName);
        // Joined at their tags.
        EXPECT_EQ(&upper, model->getMeshRoot()->getLink(model->getMeshRoot()->findTag("tag_torso")));
        EXPECT_EQ(model->getMesh(QV_MD3_HEAD), upper.getLink(upper.findTag("tag_head")));

        // The one skin whose images are all there (the penguin's default
        // skin names one that is not), named so that the three files are
        // found again; skins that fail are dropped without a word.
        ASSERT_EQ(1u, model->getNumberOfSkins());
        EXPECT_EQ(player.skin, model->getSkinName(0));
        EXPECT_TRUE(messages().empty());

        const qvMD3Animator& animator = *model->getMD3Animator();
        ASSERT_EQ(25u, animator.getNumberOfAnimation());
        EXPECT_EQ(110, animator.getRecord(15u)->m_nFirstFrame);
        EXPECT_EQ(151, animator.getRecord(11u)->m_nFirstFrame);

        // Made ready: a box of radius 1 over the three parts, the skin on.
        model->load();
        EXPECT_EQ(3u, model->getBoundingBoxSet()->getNumberOfBoxes());
        EXPECT_NEAR(1.0f, model->getBoundingBoxSet()->getAccumulatedBox()->getRadius(), 1e-4f);
        for (unsigned part = 0; part < 3; ++part)
            for (const qvMD3Surface& surface : model->getMesh(part)->getSurfaces())
                EXPECT_NE(0u, surface.m_nTexture) << surface.m_strName;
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
        qvMD3Model* model = load(qvTestDataPath(std::string("md3/") + player.name + "/head.md3"));
        ASSERT_NE(nullptr, model);
        model->load();
        glColor3f(1, 1, 1);
        qvDrawSceneFrame(sceneOf(model), false);
        std::set<unsigned> colours;
        unsigned drawn = 0;
        const unsigned char* p = qvTestGL::colorBuffer();
        for (int i = 0; i < qvTestGL::width() * qvTestGL::height(); ++i, p += 4)
            if (p[0] + p[1] + p[2] != 0)
            {
                ++drawn;
                colours.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
            }
        EXPECT_GT(drawn, 500u);
        EXPECT_GT(colours.size(), 50u);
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
        qvMD3Model* model = load(qvTestDataPath(std::string("md3/") + player.name + "/lower.md3"));
        ASSERT_NE(nullptr, model);
        model->load();
        qvRenderAction action;
        action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
        action.setScene(sceneOf(model));
        const qvMD3PartState& legs = model->getAnimationState().part(QV_MD3_LOWER);
        const qvMD3PartState& torso = model->getAnimationState().part(QV_MD3_UPPER);
        // Idle legs (234 - 63, 10 frames), a standing torso (151, 1 frame).
        std::vector<int> legFrames, torsoFrames;
        for (int i = 0; i < 12; ++i)
        {
            legFrames.push_back(legs.m_nCurrentFrame);
            torsoFrames.push_back(torso.m_nCurrentFrame);
            action.applyPhysics(0.07f);
            action.applyRender();
        }
        EXPECT_EQ((std::vector<int>{171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 171, 172}), legFrames);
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
            model->animate(0.07f);
        }
        EXPECT_EQ((std::vector<int>{98, 99, 100, 101, 102, 103, 104, 105}), legFrames);
        EXPECT_EQ((std::vector<int>{130, 131, 132, 133, 134, 135, 130, 131}), torsoFrames);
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
        qvMD3Model* model = load(qvTestDataPath(std::string("md3/") + player.name + "/upper.md3"));
        ASSERT_NE(nullptr, model);
        model->load();
        const qvMD3GeoMesh& lower = *model->getMesh(QV_MD3_LOWER);
        const qvMD3GeoMesh& upper = *model->getMesh(QV_MD3_UPPER);
        const qvMD3GeoMesh& head = *model->getMesh(QV_MD3_HEAD);
        const unsigned total = triangleCount(lower) + triangleCount(upper) + triangleCount(head);
        for (qvControlAction action : {QV_IDLE, QV_RUN_FORWARD, QV_CROUCH})
        {
            model->getAnimator()->switchControllerAction(action);
            for (int step = 0; step < 3; ++step)
            {
                SCOPED_TRACE("action " + std::to_string(action) + " step " + std::to_string(step));
                model->animate(0.07f);
                qvMD3AnimationState& block = model->getAnimationState();
                block.part(QV_MD3_LOWER).m_fElapsed = 0;
                block.part(QV_MD3_UPPER).m_fElapsed = 0;
                const std::vector<qvFedVertex> fed = feedback([&] { model->renderMesh(nullptr); }, total);
                ASSERT_EQ(size_t(total) * 3, fed.size());
                const qvMD3Tag& torsoTag = *lower.getTag(block.part(QV_MD3_LOWER).m_nCurrentFrame, lower.findTag("tag_torso"));
                const qvMD3Tag& headTag = *upper.getTag(block.part(QV_MD3_UPPER).m_nCurrentFrame, upper.findTag("tag_head"));
                // The parts one after the other, in the order they are drawn.
                struct Drawn
                {
                    const qvMD3GeoMesh* mesh;
                    size_t first;
                    std::function<qvVec3f(const qvVec3f&)> place;
                };
                const size_t upperFirst = size_t(triangleCount(lower)) * 3;
                const Drawn parts[] = {
                    {&lower, 0, [](const qvVec3f& v) { return v; }},
                    {&upper, upperFirst, [&](const qvVec3f& v) { return atTag(torsoTag, v); }},
                    {&head, upperFirst + size_t(triangleCount(upper)) * 3,
                     [&](const qvVec3f& v) { return atTag(torsoTag, atTag(headTag, v)); }},
                };
                for (const Drawn& part : parts)
                {
                    const qvMD3PartState& s = block.part(part.mesh->getPart());
                    const qvMD3Surface& surface = part.mesh->getSurfaces()[0];
                    const qvVec3f* v = surface.getFrame(std::min(s.m_nCurrentFrame, surface.m_nFrameCount - 1));
                    for (size_t t = 0; t < surface.m_Triangles.size(); t += 37)
                        for (int k = 0; k < 3; ++k)
                        {
                            const qvVec3f expected = part.place(v[surface.m_Triangles[t].m_nVertex[2 - k]]);
                            const qvVec3f& actual = fed[part.first + t * 3 + size_t(k)].position;
                            ASSERT_NEAR(expected.x, actual.x, 2e-3f);
                            ASSERT_NEAR(expected.y, actual.y, 2e-3f);
                            ASSERT_NEAR(expected.z, actual.z, 2e-3f);
                        }
                }
            }
        }
    }
}
