/*
 * Tests how custom shapes hold render-property sets, and how a render pass applies and restores
 * those sets. qvShapeFrameTest draws one frame into the test context. Journal properties add lines
 * such as "apply s1" to the shared journal vector, so the order of set switches can be compared as
 * a list of strings. Probe shapes sample OpenGL state while they draw, which shows the blending,
 * fog and material in force for each shape and what is left after the frame. The last test reaches
 * the base primitive's stored tessellation through a primitive of the tests' own.
 */
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvjournalproperty.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvprimitive.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvshapetestfixture.h"

#include "render/qvrenderstate.h"

#include <string>
#include <vector>

namespace
{
// Every square added by addShape is this red, and each frame is cleared to black, so red pixels
// show where a square drew.
const float kRed[3] = {1, 0, 0};

// A primitive of the tests' own, to reach the tessellation of the base.
class qvTestPrimitive : public qvPrimitive
{
public:
    // The empty overrides only make the class concrete; the tests use nothing but the base's
    // tessellation.
    void load() override {}
    void updateBoundingBoxSet() override {}
    void drawShape(qvRenderAction*) override {}
};

class qvShapeTest : public qvShapeFrameTest
{
protected:
    // A set of one journal property in the material slot.
    qvRenderPropertySet* journalSet(const std::string& label)
    {
        qvRenderPropertySet* set = new qvRenderPropertySet;
        // Each set holds one labelled property, so every apply or restore of the set adds one
        // journal line naming it.
        set->addRenderProperty(new qvJournalProperty(QV_MATERIAL_RENDER_PROPERTY, label, &journal));
        return set;
    }
    // A red square shape added to the world with the given set (may be null).
    qvCustomShape* addShape(qvRenderPropertySet* set)
    {
        qvCustomShape* shape = qvShapeTestScene::shapeOf(qvShapeTestScene::square(-1, -1, 1, 1, kRed));
        // With a null set the shape keeps no set of its own.
        if (set)
            shape->setRenderPropertySet(set);
        // The journal tests rely on shapes being drawn in the order they were added.
        world->addChild(shape);
        return shape;
    }

    // Lines from every journal property of one test, in call order.
    std::vector<std::string> journal;
};

typedef std::vector<std::string> Journal;
}

TEST_F(qvShapeTest, NewShapeHasNoSetAndARenderStateOfItsOwn)
{
    qvCustomShape* shape = qvShapeTestScene::shapeOf(qvShapeTestScene::square(0, 0, 1, 1));
    // The test holds the only reference, because the shape is not in the world; unref at the end
    // frees it.
    shape->ref();
    EXPECT_EQ(QV_CUSTOM_SHAPE, shape->getObjectType());
    EXPECT_EQ(0x2101, qvShape::getClassType());
    EXPECT_EQ(0x2202, qvCustomShape::getClassType());
    EXPECT_EQ(BOUNDINGSPHERE, shape->getDetectionType());
    EXPECT_EQ(PASSIVE, shape->getDetectionState());
    EXPECT_EQ(nullptr, shape->getRenderPropertySet());
    const qvRenderState& state = shape->getRenderState();
    EXPECT_EQ(QV_RENDER_STATE, state.getObjectType());
    EXPECT_EQ(shape, state.getRenderNode());
    // The shape alone holds its render state.
    EXPECT_EQ(1u, state.getRefCount());
    EXPECT_FALSE(state.isCompiled());
    EXPECT_FALSE(state.isCulled());
    shape->unref();
}

TEST_F(qvShapeTest, TheSetHeldIsReferencedAndListsTheShapeAmongItsOwners)
{
    qvRenderPropertySet* first = new qvRenderPropertySet;
    qvRenderPropertySet* second = new qvRenderPropertySet;
    first->ref();
    second->ref();
    qvCustomShape* shape = new qvCustomShape;
    shape->ref();

    shape->setRenderPropertySet(first);
    shape->setRenderPropertySet(nullptr); // ignored
    EXPECT_EQ(first, shape->getRenderPropertySet());
    // Two references: the test's and the shape's.
    EXPECT_EQ(2u, first->getRefCount());
    EXPECT_EQ(1u, first->getOwners().count(shape));

    shape->setRenderPropertySet(first); // the same set again
    // Setting the same set again adds neither a reference nor a second owner entry.
    EXPECT_EQ(2u, first->getRefCount());
    EXPECT_EQ(1u, first->getOwners().size());

    shape->setRenderPropertySet(second);
    // Switching sets moves the shape's reference and owner entry from the old set to the new one.
    EXPECT_EQ(1u, first->getRefCount());
    EXPECT_TRUE(first->getOwners().empty());
    EXPECT_EQ(2u, second->getRefCount());
    EXPECT_EQ(1u, second->getOwners().count(shape));

    shape->unref();
    // Freeing the shape releases its set and removes the shape from the set's owners.
    EXPECT_EQ(1u, second->getRefCount());
    EXPECT_TRUE(second->getOwners().empty());
    second->unref();
    first->unref();
}

TEST_F(qvShapeTest, ConsecutiveShapesShareAnAppliedSetAndTheFrameRestoresTheLast)
{
    qvRenderPropertySet* s1 = journalSet("s1");
    qvRenderPropertySet* s2 = journalSet("s2");
    addShape(s1);
    addShape(s1);
    addShape(s2);
    addShape(nullptr);
    addShape(s1);
    frame();
    // Trace: the two s1 shapes share one apply, s2 is applied once, s2 is restored before s1 comes
    // back for the last shape, and that final s1 is restored at the frame's end.
    EXPECT_EQ((Journal{"apply s1", "restore s1", "apply s2", "restore s2", "apply s1", "restore s1"}), journal);
    // No set is current once the frame is over.
    EXPECT_EQ(nullptr, action->getSceneGraphStates().getCurrentRenderPropertySet());
}

TEST_F(qvShapeTest, ADisabledShapeNeitherDrawsNorSwitchesSets)
{
    qvRenderPropertySet* s1 = journalSet("s1");
    addShape(s1);
    qvCustomShape* hidden = addShape(journalSet("s2"));
    // The disabled shape between the two s1 shapes does not split s1 into two applications.
    hidden->setEnable(false);
    addShape(s1);
    frame();
    EXPECT_EQ((Journal{"apply s1", "restore s1"}), journal);

    // Alone and disabled, it leaves the frame black.
    world->removeAllChildren();
    hidden = addShape(nullptr);
    hidden->setEnable(false);
    frame();
    // World (0, 0) is the centre of the square, and it stays black because nothing drew.
    EXPECT_EQ((qvRGB{0, 0, 0}), at(0, 0));
}

TEST_F(qvShapeTest, WithRenderPropertiesOffNoSetIsTouched)
{
    // With render properties off, sets are neither applied nor restored, yet the shapes still draw
    // in their own red.
    action->setEnableRenderProperties(false);
    addShape(journalSet("s1"));
    addShape(journalSet("s2"));
    frame();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(nullptr, action->getSceneGraphStates().getCurrentRenderPropertySet());
    EXPECT_EQ((qvRGB{255, 0, 0}), at(0, 0));
}

TEST_F(qvShapeTest, BlendingFogAndMaterialAreOnWhileTheirShapesDrawAndOffAfter)
{
    qvBlendingRenderProperty* blend = new qvBlendingRenderProperty;
    blend->setSourceFactor(GL_ONE);
    blend->setDestinationFactor(GL_ONE);
    qvFogRenderProperty* fog = new qvFogRenderProperty;
    fog->setFogColor(0, 0, 1, 1);
    qvMaterialRenderProperty* material = new qvMaterialRenderProperty;
    material->setEmissionIntensity(0, 1, 0, 1);

    qvRenderPropertySet* blended = new qvRenderPropertySet;
    blended->addRenderProperty(blend);
    qvRenderPropertySet* foggy = new qvRenderPropertySet;
    foggy->addRenderProperty(fog);
    foggy->addRenderProperty(material);

    struct
    {
        // Each row places a probe at x under a set, with the blend and fog states expected while
        // it draws.
        qvRenderPropertySet* set;
        float x;
        bool blend;
        bool fog;
    } const rows[] = {
        {blended, -3, true, false},
        {blended, -1, true, false},
        {foggy, 1, false, true},
        {nullptr, 3, false, false},
    };
    std::vector<qvProbeShape*> probes;
    for (const auto& row : rows)
    {
        qvProbeShape* probe = new qvProbeShape;
        // The maker only builds the red square; the probe is given its geometry before the maker's
        // reference is dropped.
        qvCustomShape* maker = qvShapeTestScene::shapeOf(qvShapeTestScene::square(-0.5f, -0.5f, 0.5f, 0.5f, kRed));
        maker->ref();
        probe->setGeometry(maker->getGeometry());
        maker->unref();
        if (row.set)
            probe->setRenderPropertySet(row.set);
        qvGroup* place = qvShapeTestScene::translated(row.x, 0, 0);
        place->addChild(probe);
        world->addChild(place);
        probes.push_back(probe);
    }
    frame();

    for (size_t i = 0; i < probes.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(1u, probes[i]->samples.size());
        const qvProbeShape::Sample& s = probes[i]->samples[0];
        // modelView[12] is the x translation, so it must equal the row's x.
        EXPECT_EQ(rows[i].x, s.translationX);
        EXPECT_EQ(rows[i].blend, s.blend);
        EXPECT_EQ(rows[i].fog, s.fog);
    }
    EXPECT_EQ((std::array<float, 4>{0, 0, 1, 1}), probes[2]->samples[0].fogColour);
    EXPECT_EQ((std::array<float, 4>{0, 1, 0, 1}), probes[2]->samples[0].emission);
    // The material is not restored: the unset shape after it still has it.
    EXPECT_EQ((std::array<float, 4>{0, 1, 0, 1}), probes[3]->samples[0].emission);

    // Blending and fog are off after the frame, so the sets that turned them on also turned them
    // off.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));

    // Red added onto black through GL_ONE, GL_ONE stays red; the unfogged,
    // unblended last square is plain red too.
    EXPECT_EQ((qvRGB{255, 0, 0}), at(-3, 0));
    EXPECT_EQ((qvRGB{255, 0, 0}), at(3, 0));
    // Squares of half-width 0.5 at -3 and -1 leave x = -2 uncovered, so it stays black.
    EXPECT_EQ((qvRGB{0, 0, 0}), at(-2, 0));
}

TEST_F(qvShapeTest, TheDefaultMaterialReplacesASetsMaterialWhenSettingsChange)
{
    qvMaterialRenderProperty* material = new qvMaterialRenderProperty;
    // The blue diffuse of 0.3 is read back after the first frame.
    material->setDiffuseIntensity(0.1f, 0.2f, 0.3f, 0.4f);
    qvRenderPropertySet* set = new qvRenderPropertySet;
    set->addRenderProperty(material);
    addShape(set);
    frame();
    float diffuse[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(0.3f, diffuse[2]);

    // Changing the shading mode and drawing an empty frame leaves a back diffuse blue of 0.9, not
    // the set's 0.3.
    action->setShadingMode(qvRenderAction::QV_FLAT);
    world->removeAllChildren();
    frame();
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_EQ(0.9f, diffuse[2]);
}

TEST_F(qvShapeTest, PrimitivesStoreOneMoreThanTheTessellationGiven)
{
    qvTestPrimitive* primitive = new qvTestPrimitive;
    primitive->ref();
    EXPECT_EQ(QV_PRIMITIVE, primitive->getObjectType());
    struct
    {
        unsigned u, v, storedU, storedV;
    } const rows[] = {{0, 0, 2, 2}, {1, 1, 2, 2}, {4, 7, 5, 8}};
    // Both start at 99, so reading 0 proves the getter wrote them.
    unsigned u = 99, v = 99;
    primitive->getTesselation(u, v);
    EXPECT_EQ(0u, u);
    EXPECT_EQ(0u, v);
    for (const auto& row : rows)
    {
        primitive->setTesselation(row.u, row.v);
        primitive->getTesselation(u, v);
        EXPECT_EQ(row.storedU, u);
        EXPECT_EQ(row.storedV, v);
    }
    primitive->unref();
}
