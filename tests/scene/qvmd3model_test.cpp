#include "scene/qvmd3model.h"

#include "animator/qvmd3animator.h"
#include "animator/qvtransformmanipulation.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvrenderaction.h"
#include "render/qvtextureimage.h"
#include "scene/qvbonelinker.h"
#include "scene/qvkindregistry.h"
#include "scene/qvsceneobjectfactory.h"
#include "support/qvglfeedback.h"
#include "support/qvmd3builder.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qvMD3Bytes;

namespace
{
const unsigned kNone = qvAnimator::INVALID_ANIMATION_ID;

std::unique_ptr<qvMD3GeoMesh[]> meshesOf(const std::vector<Md3Builder>& files)
{
    std::unique_ptr<qvMD3GeoMesh[]> meshes(new qvMD3GeoMesh[files.size()]);
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::vector<uint8_t> bytes = files[i].bytes();
        meshes[i].setPart(files.size() == 1 ? unsigned(QV_MD3_HEAD) : unsigned(i));
        meshes[i].parse(bytes.data(), unsigned(bytes.size()));
    }
    if (files.size() == 3)
    {
        meshes[0].linkTag("tag_torso", &meshes[1]);
        meshes[1].linkTag("tag_head", &meshes[2]);
    }
    return meshes;
}

// A model filled as its loader fills it, without skins: a short animation
// file keeps the animations read before its end.
qvRCPtr<qvMD3Model> modelOf(const std::vector<Md3Builder>& files, const std::string& animations)
{
    qvRCPtr<qvMD3Model> model(new qvMD3Model);
    model->setMeshes(meshesOf(files), int(files.size()));
    if (!animations.empty())
    {
        std::istringstream in(animations);
        try
        {
            model->getMD3Animator()->loadAnimation(in, "animation.cfg");
        }
        catch (const std::runtime_error&)
        {
        }
    }
    return model;
}

qvRCPtr<qvMD3Model> playerModel(const std::string& animations = smallPlayerAnimations())
{
    return modelOf({smallLower(), smallUpper(), smallHead()}, animations);
}

void expectNear(const qvVec3f& expected, const qvVec3f& actual, float tolerance = 2e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// current animation, current frame, next frame of a part.
std::array<int, 3> frames(const qvMD3PartState& s)
{
    return {int(s.m_nCurrentAnimation), s.m_nCurrentFrame, s.m_nNextFrame};
}

class qvMD3ModelTest : public qvSceneGraphTest
{
protected:
    // The corners the model draws through its doRender, at a quarter of its
    // size (so that the whole of a model of radius 1 stays in view), given
    // back in the model's own size.
    std::vector<qvFedVertex> drawn(qvMD3Model& model)
    {
        std::vector<qvFedVertex> fed = qvFeedbackTriangles(
            [&] {
                glScalef(0.25f, 0.25f, 0.25f);
                model.doRender(&action);
            },
            32);
        for (qvFedVertex& v : fed)
            v.position = v.position * 4.0f;
        return fed;
    }

    // A skin of one 2 x 2 image of one colour for each named surface.
    qvMeshSkin skinOf(const std::string& name, const std::vector<std::string>& surfaces, unsigned char r,
                      unsigned char g, unsigned char b)
    {
        const std::string file = dir.file(name + ".png");
        EXPECT_TRUE(qvWriteImage(file, 2, 2, 3, {r, g, b, r, g, b, r, g, b, r, g, b}));
        qvMeshSkin skin(name);
        for (const std::string& surface : surfaces)
            skin.addTexture(file, surface);
        return skin;
    }

    qvRenderAction action;
    qvTempDir dir{"qvmd3model"};
};
}

TEST_F(qvMD3ModelTest, ANewModelIsEmptyWithItsAnimatorAndBoneLink)
{
    qvRCPtr<qvMD3Model> model(new qvMD3Model);
    EXPECT_EQ(QV_MD3_MODEL, model->getObjectType());
    EXPECT_EQ(0x2402, qvMD3Model::getClassType());
    EXPECT_EQ(BOUNDINGSPHERE, model->getDetectionType());
    EXPECT_EQ(PASSIVE, model->getDetectionState());
    EXPECT_EQ(0, model->getKind());
    EXPECT_EQ(nullptr, model->getMeshRoot());
    EXPECT_EQ(nullptr, model->getBoneProxy());
    ASSERT_NE(nullptr, model->getMD3Animator());
    EXPECT_EQ(model.get(), model->getMD3Animator()->getModel());
    EXPECT_TRUE(model->isBoneBased());
    EXPECT_FALSE(model->isLinkedAsBone());
    EXPECT_EQ(model.get(), model->getBoneLinker()->getOwner());
    EXPECT_EQ(0, model->getAnimationState().m_Parts[0].m_fFrameTime);
    EXPECT_EQ(0.0f, model->getAnimationState().m_mTagRotation[0]);

    qvRCPtr<qvMD3Model> active(new qvMD3Model(BOUNDINGBOX, ACTIVE));
    EXPECT_EQ(BOUNDINGBOX, active->getDetectionType());
    EXPECT_EQ(ACTIVE, active->getDetectionState());

    // The factory makes them as the scene files name them.
    qvSceneObjectFactory factory;
    qvRCPtr<qvObject> made(factory.CreateObject(QV_MD3_MODEL));
    const qvMD3Model* pMade = dynamic_cast<qvMD3Model*>(made.get());
    ASSERT_NE(nullptr, pMade);
    EXPECT_EQ(BOUNDINGSPHERE, pMade->getDetectionType());
    EXPECT_EQ(PASSIVE, pMade->getDetectionState());
    EXPECT_NE(nullptr, qvKindRegistry::cast<qvDrawItem>(made.get()));
    ASSERT_NE(nullptr, qvKindRegistry::findByName("qvMD3Model"));
}

// A model without meshes (its load failed) draws, animates and is made
// ready without touching a mesh it does not have.
TEST_F(qvMD3ModelTest, AModelWithoutMeshesDrawsNothing)
{
    qvRCPtr<qvMD3Model> model(new qvMD3Model);
    model->addSkin(skinOf("red", {"l_legs"}, 255, 0, 0));
    model->load();
    model->load();
    EXPECT_EQ(nullptr, model->getBoneProxy());
    EXPECT_EQ(0u, model->getBoundingBoxSet()->getNumberOfBoxes());
    model->animate(0.1f);
    model->getAnimator()->switchControllerAction(QV_RUN_FORWARD);
    glDisable(GL_TEXTURE_2D);
    EXPECT_TRUE(drawn(*model).empty());
    model->renderMesh(&action);
    model->doRenderAsBone(&action);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvMD3ModelTest, TheBoxesStandOnTheIdleAndStandAnimationsWholly)
{
    struct Case
    {
        const char* what;
        qvRCPtr<qvMD3Model> model;
        std::vector<qvVec3f> maxima; // one per box
    };
    // The legs' idle ends at frame 3, where their x reaches (16 + 12) / 64;
    // the torso's stand is frame 3 alone. Without animations every part
    // shows frame 0 where it is drawn: the torso a quarter above the legs,
    // the head a quarter above the torso.
    const Case cases[] = {
        {"three parts", playerModel(),
         {qvVec3f(0.4375f, 0.25f, 0.25f), qvVec3f(0.3125f, 0.125f, 0.125f), qvVec3f(0.0625f, 0.0625f, 0.0625f)}},
        {"three parts without animations", playerModel(""),
         {qvVec3f(0.25f, 0.25f, 0.25f), qvVec3f(0.125f, 0.125f, 0.375f), qvVec3f(0.0625f, 0.0625f, 0.5625f)}},
        {"one mesh: its first frame", modelOf({smallUpper()}, ""), {qvVec3f(0.125f, 0.125f, 0.125f)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.model->updateBoundingBoxSet();
        const qvBoundingBoxSet& set = *c.model->getBoundingBoxSet();
        ASSERT_EQ(c.maxima.size(), set.getNumberOfBoxes());
        qvVec3f most(0, 0, 0);
        for (const qvVec3f& m : c.maxima)
            most = qvVec3f(std::max(most.x, m.x), std::max(most.y, m.y), std::max(most.z, m.z));
        expectNear(most, set.getAccumulatedBox()->getMaxPoint(), 0);
        // Made ready, the model is scaled to radius 1.
        c.model->load();
        EXPECT_NEAR(1.0f, set.getAccumulatedBox()->getRadius(), 1e-5f);
        EXPECT_EQ(c.maxima.size(), c.model->getBoundingBoxSet()->getNumberOfBoxes());
    }
}

TEST_F(qvMD3ModelTest, LoadMakesTheModelReadyOnce)
{
    qvRCPtr<qvMD3Model> model = playerModel();
    model->load();
    qvMD3BoneProxy* pProxy = model->getBoneProxy();
    ASSERT_NE(nullptr, pProxy);
    EXPECT_EQ(model->getBoneLinker(), pProxy->getBoneLinker());
    qvMD3GeoMesh* pUpper = model->getMesh(QV_MD3_UPPER);
    EXPECT_EQ(pProxy, pUpper->getLink(pUpper->findTag("tag_weapon")));
    EXPECT_EQ(pUpper, model->getMeshRoot()->getLink(0));
    EXPECT_EQ(model->getMeshRoot(), model->getMesh(QV_MD3_LOWER));
    EXPECT_EQ(nullptr, model->getMesh(3));
    const qvVec3f scaled = model->getMeshRoot()->getSurfaces()[0].getFrame(1)[0];
    EXPECT_EQ(0, model->getAnimationState().m_nLoaded);
    EXPECT_EQ(qvIdentityMatrix4f, model->getAnimationState().m_mTagRotation);

    // Again: the same placeholder, and the scale of a box of radius 1.
    model->load();
    EXPECT_EQ(pProxy, model->getBoneProxy());
    EXPECT_EQ(pProxy, pUpper->getLink(pUpper->findTag("tag_weapon")));
    expectNear(scaled, model->getMeshRoot()->getSurfaces()[0].getFrame(1)[0], 1e-6f);
}

TEST_F(qvMD3ModelTest, BoxesWithoutASizeScaleNothing)
{
    // Every vertex of the single mesh in one point: a box of no size.
    Md3Builder point;
    Surface s = triangleSurface("dot", 1, 0, 0, 0);
    s.vertices = {{32, 32, 32}, {32, 32, 32}, {32, 32, 32}};
    point.surfaces.push_back(s);
    // Three parts without animations, only the legs with a surface, that
    // point: a box of no size either.
    Md3Builder bare;
    const std::vector<std::vector<Md3Builder>> cases = {{point}, {point, bare, bare}};
    for (const std::vector<Md3Builder>& files : cases)
    {
        SCOPED_TRACE(files.size());
        qvRCPtr<qvMD3Model> model = modelOf(files, "");
        const qvVec3f before = model->getMeshRoot()->getSurfaces()[0].getFrame(0)[0];
        model->load();
        expectNear(before, model->getMeshRoot()->getSurfaces()[0].getFrame(0)[0], 0);
    }
}

TEST_F(qvMD3ModelTest, ResetStartsLegsAndTorsoAndTheHeadStays)
{
    qvRCPtr<qvMD3Model> model = playerModel();
    model->load();
    const qvMD3AnimationState& block = model->getAnimationState();
    const qvMD3PartState& legs = block.part(QV_MD3_LOWER);
    const qvMD3PartState& torso = block.part(QV_MD3_UPPER);
    const qvMD3PartState& head = block.part(QV_MD3_HEAD);
    EXPECT_EQ((std::array<int, 3>{22, 1, 2}), frames(legs));
    EXPECT_EQ((std::array<int, 3>{11, 3, 3}), frames(torso));
    EXPECT_EQ((std::array<int, 3>{0, 0, 0}), frames(head));
    for (const qvMD3PartState* s : {&legs, &torso})
    {
        EXPECT_TRUE(s->m_bMoving);
        EXPECT_FALSE(s->m_bStopped);
        EXPECT_FALSE(s->m_bBlending);
        EXPECT_TRUE(s->m_bReset);
        EXPECT_EQ(70.0f, s->m_fFrameTime);
        EXPECT_EQ(1000.0f, s->m_fBlendTime);
        EXPECT_EQ(0.0f, s->m_fElapsed);
    }
    EXPECT_FALSE(head.m_bMoving);
    EXPECT_TRUE(head.m_bReset);
    EXPECT_EQ(70.0f, head.m_fFrameTime);
    const qvAnimator::IdVector& current = model->getAnimator()->getCurrentAnimationIDs();
    ASSERT_EQ(2u, current.getNumberOfElements());
    EXPECT_EQ(22u, current[0]);
    EXPECT_EQ(11u, current[1]);

    // 140 ms: two key frames of the legs' idle, round to its start; the
    // torso's stand of one frame stays.
    model->animate(0.14f);
    EXPECT_EQ((std::array<int, 3>{22, 3, 1}), frames(legs));
    EXPECT_EQ((std::array<int, 3>{11, 3, 3}), frames(torso));
    EXPECT_EQ((std::array<int, 3>{0, 0, 0}), frames(head));
    EXPECT_NEAR(0.0f, legs.m_fElapsed, 1e-3f);

    // Running: the legs' run over all four frames, the torso stands.
    model->getAnimator()->switchControllerAction(QV_RUN_FORWARD);
    EXPECT_EQ((std::array<int, 3>{15, 0, 1}), frames(legs));
    model->animate(0.035f);
    EXPECT_EQ((std::array<int, 3>{15, 0, 1}), frames(legs));
    EXPECT_NEAR(35.0f, legs.m_fElapsed, 1e-3f);

    // An action of no animations: the parts stand still, and no time piles up.
    model->getAnimator()->switchControllerAction(QV_CHANGE_WEAPON);
    model->animate(1.0f);
    EXPECT_EQ((std::array<int, 3>{15, 0, 1}), frames(legs));
    EXPECT_NEAR(35.0f, legs.m_fElapsed, 1e-3f);
}

// A step that is no time moves nothing; one of any size moves the frames
// within their animation and leaves less than a key frame's time.
TEST_F(qvMD3ModelTest, AnyTimeStepKeepsThePartsInTheirAnimation)
{
    qvRCPtr<qvMD3Model> model = playerModel();
    model->load();
    model->getAnimator()->switchControllerAction(QV_RUN_FORWARD);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float steps[] = {-1.0f, nan, -inf, 0.0f, 0.21f, 1e9f, 3e38f, inf, 0.07f};
    const qvMD3PartState& legs = model->getAnimationState().part(QV_MD3_LOWER);
    for (float dt : steps)
    {
        SCOPED_TRACE(dt);
        const std::array<int, 3> before = frames(legs);
        model->animate(dt);
        if (!(dt > 0))
        {
            EXPECT_EQ(before, frames(legs));
        }
        EXPECT_GE(legs.m_nCurrentFrame, 0);
        EXPECT_LT(legs.m_nCurrentFrame, 4);
        EXPECT_EQ((legs.m_nCurrentFrame + 1) % 4, legs.m_nNextFrame);
        EXPECT_GE(legs.m_fElapsed, 0.0f);
        EXPECT_LT(legs.m_fElapsed, 70.0f);
    }
}

// Without an animation file a model stands still in its first frames.
TEST_F(qvMD3ModelTest, WithoutAnimationsTheModelStandsStill)
{
    qvRCPtr<qvMD3Model> model = playerModel("");
    model->load();
    for (qvControlAction action : {QV_IDLE, QV_RUN_FORWARD, QV_DIE})
    {
        model->getAnimator()->switchControllerAction(action);
        model->animate(0.5f);
        for (unsigned part = 0; part < 3; ++part)
        {
            const qvMD3PartState& s = model->getAnimationState().part(part);
            EXPECT_EQ(0, s.m_nCurrentFrame);
            EXPECT_EQ(0, s.m_nNextFrame);
            EXPECT_EQ(0.0f, s.m_fElapsed);
        }
    }
}

// A player whose legs have no idle to stand on (no animation file, or one
// that ends before it) stands still as its reset leaves it: its box is that
// of the parts as they are drawn, each at its tag, turned as the tag turns
// it, and the model is scaled to the size that box reports.
TEST_F(qvMD3ModelTest, WithoutTheLegsIdleTheBoxIsWhatIsDrawn)
{
    // The torso carried a quarter up and turned a quarter about x, so that
    // its y points up; the head rises along the torso's z, so away from the
    // legs' y.
    Md3Builder lower = smallLower();
    for (Tag& tag : lower.tags)
        tag.axis = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    std::vector<std::array<int, 4>> twelve(12, {0, 1, 0, 10});
    twelve[11] = {3, 1, 0, 10}; // the torso's stand, frame 3
    struct Case
    {
        const char* what;
        std::string animations;
    };
    const Case cases[] = {{"no animation file", ""}, {"a file that ends before the legs' idle", animationFile(twelve)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvRCPtr<qvMD3Model> model = modelOf({lower, smallUpper(), smallHead()}, c.animations);
        model->load();
        const qvBoundingBox& box = *model->getBoundingBoxSet()->getAccumulatedBox();
        EXPECT_NEAR(1.0f, box.getRadius(), 1e-5f);
        EXPECT_EQ(3u, model->getBoundingBoxSet()->getNumberOfBoxes());

        // The meshes as the animator's renderer draws them, before its turn.
        const std::vector<qvFedVertex> mesh = qvFeedbackTriangles(
            [&] {
                glScalef(0.5f, 0.5f, 0.5f);
                model->renderMesh(&action);
            },
            32);
        ASSERT_EQ(9u, mesh.size());
        qvVec3f least = mesh[0].position * 2.0f, most = least;
        for (const qvFedVertex& v : mesh)
        {
            const qvVec3f p = v.position * 2.0f;
            least = qvVec3f(std::min(least.x, p.x), std::min(least.y, p.y), std::min(least.z, p.z));
            most = qvVec3f(std::max(most.x, p.x), std::max(most.y, p.y), std::max(most.z, p.z));
        }
        expectNear(least, box.getMinPoint(), 1e-5f);
        expectNear(most, box.getMaxPoint(), 1e-5f);

        // Drawn at its position, its feet are where its box says.
        model->setPosition(qvVec3f(0, 0, 1));
        float lowest = std::numeric_limits<float>::max();
        for (const qvFedVertex& v : drawn(*model))
            lowest = std::min(lowest, v.position.z);
        EXPECT_NEAR(1.0f + box.getMinPoint().z, lowest, 1e-5f);
    }
}

// Animation files may name frames the meshes do not have: each animation is
// fitted to the frames of the meshes that play it.
TEST_F(qvMD3ModelTest, LoadFitsTheAnimationsToTheMeshes)
{
    std::vector<std::array<int, 4>> lines(25, {0, 4, 0, 10});
    lines[0] = {2, 9, 0, 10};    // both parts: 4 frames each
    lines[7] = {10, 2, 0, 10};   // torso: past its frames
    lines[13] = {20, 4, 0, 10};  // legs, offset 20
    lines[15] = {22, 100, 0, 10};
    lines[22] = {-40, 2, 0, 10};
    qvRCPtr<qvMD3Model> model = playerModel(animationFile(lines));
    model->load();
    const qvMD3Animator& animator = *model->getMD3Animator();
    struct Case
    {
        unsigned id;
        int first, count;
    };
    const Case cases[] = {{0, 2, 2}, {7, 3, 1}, {13, 0, 4}, {15, 2, 2}, {22, 0, 2}, {11, 0, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.first, animator.getRecord(c.id)->m_nFirstFrame);
        EXPECT_EQ(c.count, animator.getRecord(c.id)->m_nFrameCount);
    }
}

TEST_F(qvMD3ModelTest, DrawsTurnedIntoTheSystemsAxesAtItsPosition)
{
    qvRCPtr<qvMD3Model> model = modelOf({smallWeapon()}, "");
    struct Case
    {
        const char* what;
        qvVec3f position;
        qvVec3f shift;
    };
    const Case cases[] = {
        {"at the origin", qvVec3f(0, 0, 0), qvVec3f(0, 0, 0)},
        {"next to the origin: not moved", qvVec3f(0, 0, 1e-8f), qvVec3f(0, 0, 0)},
        {"away from the origin", qvVec3f(0.5f, 0.25f, 1), qvVec3f(0.5f, 0.25f, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        model->setPosition(c.position);
        const std::vector<qvFedVertex> fed = drawn(*model);
        ASSERT_EQ(3u, fed.size());
        // The file's x axis becomes the system's y axis.
        expectNear(c.shift + qvVec3f(0, 0, 0.125f), fed[0].position);
        expectNear(c.shift + qvVec3f(-0.125f, 0, 0), fed[1].position);
        expectNear(c.shift + qvVec3f(0, 0.125f, 0), fed[2].position);
    }
    // The entity's manipulation places it, around the turn.
    qvRCPtr<qvTransformManipulation> manipulation(new qvTransformManipulation);
    manipulation->getMatrix().translate(qvVec3f(0, 0, -1));
    model->getAnimator()->setManipulationObject(manipulation.get());
    model->setPosition(qvVec3f(0, 0, 0));
    const std::vector<qvFedVertex> fed = drawn(*model);
    ASSERT_EQ(3u, fed.size());
    expectNear(qvVec3f(0, 0, -0.875f), fed[0].position);
}

TEST_F(qvMD3ModelTest, SkinsTextureEverySurfaceByItsName)
{
    qvRCPtr<qvMD3Model> model = playerModel();
    model->setSkin(0);
    const qvMeshSkin red = skinOf("red", {"l_legs", "u_torso"}, 255, 0, 0);
    const qvMeshSkin blue = skinOf("blue", {"u_torso", "h_head", "l_legs"}, 0, 0, 255);
    model->addSkin(red);
    model->addSkin(blue);
    auto textureOf = [&](unsigned part) { return model->getMesh(part)->getSurfaces()[0].m_nTexture; };
    model->setSkin(0);
    EXPECT_EQ(red.getTextureID("l_legs"), textureOf(QV_MD3_LOWER));
    EXPECT_EQ(red.getTextureID("u_torso"), textureOf(QV_MD3_UPPER));
    EXPECT_EQ(0u, textureOf(QV_MD3_HEAD));
    EXPECT_NE(0u, textureOf(QV_MD3_LOWER));
    model->setSkin(7);
    EXPECT_EQ(blue.getTextureID("h_head"), textureOf(QV_MD3_HEAD));
    EXPECT_EQ(blue.getTextureID("l_legs"), textureOf(QV_MD3_LOWER));
    // load() puts skin 0 on.
    model->load();
    EXPECT_EQ(red.getTextureID("l_legs"), textureOf(QV_MD3_LOWER));

    // The skin is bound only while the model draws; texturing is left as it
    // was found.
    for (bool textured : {false, true})
    {
        SCOPED_TRACE(textured);
        const qvMeshSkin other = skinOf("grey", {"x"}, 128, 128, 128);
        glBindTexture(GL_TEXTURE_2D, other.getFirstTextureID());
        if (textured)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        EXPECT_EQ(9u, drawn(*model).size());
        EXPECT_EQ(textured, bool(glIsEnabled(GL_TEXTURE_2D)));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLint(other.getFirstTextureID()), bound);
        qvMeshSkin(other).releaseTextures();
    }
    glDisable(GL_TEXTURE_2D);
}

// An item linked under the model's bone link is drawn at the torso's
// "tag_weapon", wherever the legs' and torso's frames put it.
TEST_F(qvMD3ModelTest, CarriesAnItemAtItsWeaponTag)
{
    qvRCPtr<qvMD3Model> player = playerModel();
    player->load();
    qvRCPtr<qvMD3Model> gun = modelOf({smallWeapon()}, "");
    gun->load();
    player->linkAsBone(gun.get());
    EXPECT_TRUE(gun->isLinkedAsBone());
    const qvVec3f* gunVertices = gun->getMeshRoot()->getSurfaces()[0].getFrame(0);

    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        const qvMD3PartState& legs = player->getAnimationState().part(QV_MD3_LOWER);
        const qvMD3PartState& torso = player->getAnimationState().part(QV_MD3_UPPER);
        const qvVec3f torsoAt = player->getMesh(QV_MD3_LOWER)->getTag(legs.m_nCurrentFrame, 0)->m_vOrigin;
        const qvVec3f weaponAt = player->getMesh(QV_MD3_UPPER)->getTag(torso.m_nCurrentFrame, 1)->m_vOrigin;
        const std::vector<qvFedVertex> fed = drawn(*player);
        // Legs, torso, head, then the gun, each a triangle.
        ASSERT_EQ(12u, fed.size());
        for (int i = 0; i < 3; ++i)
        {
            const qvVec3f v = torsoAt + weaponAt + gunVertices[2 - i];
            // The renderer's quarter turn about z.
            expectNear(qvVec3f(-v.y, v.x, v.z), fed[size_t(9 + i)].position, 1e-4f);
        }
        player->animate(0.07f);
    }

    // Unlinked, the placeholder draws nothing; a linked item that goes
    // leaves the link empty.
    player->removeBoneLink();
    EXPECT_FALSE(gun->isLinkedAsBone());
    EXPECT_EQ(9u, drawn(*player).size());
    player->linkAsBone(gun.get());
    EXPECT_EQ(12u, drawn(*player).size());
    gun.reset();
    EXPECT_EQ(nullptr, player->getBoneLinker()->getChild());
    EXPECT_EQ(9u, drawn(*player).size());
}
