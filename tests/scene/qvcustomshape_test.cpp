/*
 * Tests for a custom shape that holds its geometry by reference count, builds a bounding box set
 * per face set, and draws under its groups' translations, either directly or through a display
 * list. The fixture supplies a world group, a render action, frame() to render and at() to read a
 * pixel. place() gives each probe shape its own reference to a square's geometry under a
 * translating group. setColour() rewrites that geometry's colours in place, so a frame that reads
 * the arrays shows the new colour while a replayed display list shows the colour it recorded.
 */
#include "scene/qvshapetestfixture.h"

#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "render/qvrenderstate.h"
#include "render/qvtextureimage.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtexturetestgl.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"

#include "qvrcptr.h"

#include <GL/gl.h>

namespace
{
// Components are floats in 0..1; at() reads them back as bytes, so kRed is seen as {255, 0, 0}.
const float kRed[3] = {1, 0, 0};
const float kGreen[3] = {0, 1, 0};
const float kBlue[3] = {0, 0, 1};

typedef qvShapeFrameTest qvCustomShapeTest;

// Adds a square of colour rgb at (x, y) to parent, through a group that
// translates it there; the square itself spans [-0.5, 0.5] around its origin.
qvProbeShape* place(qvGroup* parent, float x, float y, const float* rgb)
{
    qvProbeShape* shape = new qvProbeShape;
    // The maker is only a way to build the geometry: once setGeometry has added the probe shape's
    // own reference, unref drops the maker while the geometry lives on.
    qvCustomShape* maker = qvShapeTestScene::shapeOf(qvShapeTestScene::square(-0.5f, -0.5f, 0.5f, 0.5f, rgb));
    maker->ref();
    shape->setGeometry(maker->getGeometry());
    maker->unref();
    // The square spans [-0.5, 0.5] around its origin, so it covers about (x, y) ± 0.5 in the view.
    qvGroup* group = qvShapeTestScene::translated(x, y, 0);
    group->addChild(shape);
    parent->addChild(group);
    return shape;
}

void setColour(qvCustomShape* shape, const float* rgb)
{
    // Colours are packed three floats per element; writing them directly does not tell the shape
    // or its render state that anything changed.
    qvArray3f* colours = shape->getGeometry()->getVertexContainer()->m_pColorArray;
    for (unsigned i = 0; i < colours->getNumberOfElements(); ++i)
        for (unsigned c = 0; c < 3; ++c)
            colours->getArray()[i * 3 + c] = rgb[c];
}
}

// Trace of a's count: 1 from the test's ref, 2 once held, still 2 when set again because an
// unchanged geometry is not referenced twice, then 1 once b replaces it; destroying the shape
// releases b back to 1.
TEST_F(qvCustomShapeTest, TheGeometryIsHeldByReference)
{
    qvCustomShape* shape = new qvCustomShape;
    shape->ref();
    EXPECT_EQ(nullptr, shape->getGeometry());
    qvTriangles* a = new qvTriangles;
    qvTriangles* b = new qvTriangles;
    a->ref();
    b->ref();
    shape->setGeometry(a);
    EXPECT_EQ(2u, a->getRefCount());
    shape->setGeometry(a);
    EXPECT_EQ(2u, a->getRefCount());
    shape->setGeometry(b);
    EXPECT_EQ(1u, a->getRefCount());
    EXPECT_EQ(2u, b->getRefCount());
    shape->setGeometry(nullptr);
    EXPECT_EQ(nullptr, shape->getGeometry());
    EXPECT_EQ(1u, b->getRefCount());
    shape->setGeometry(b);
    shape->unref();
    EXPECT_EQ(1u, b->getRefCount());
    b->unref();
    a->unref();
}

// The box set exists only after updateBoundingBoxSet, not after load; later updates refill the
// same set object.
TEST_F(qvCustomShapeTest, BoxSetHasOneBoxPerFaceSetOnceAskedFor)
{
    qvCustomShape* shape = new qvCustomShape;
    shape->ref();
    shape->load(); // builds nothing
    EXPECT_EQ(nullptr, shape->getBoundingBoxSet());
    shape->updateBoundingBoxSet();
    ASSERT_NE(nullptr, shape->getBoundingBoxSet());
    EXPECT_EQ(0u, shape->getBoundingBoxSet()->getNumberOfBoxes());

    // Two index arrays of 3 and 1 indices give two boxes, one per face set, whatever the index
    // counts.
    qvVertexContainer* vc = qvShapeTestScene::square(-1, -2, 3, 4);
    vc->initIndexArray(2);
    qvDynamicVector<unsigned>& first = vc->m_IndexArrays.initVector(0, 3);
    first[0] = 0; first[1] = 1; first[2] = 2;
    qvDynamicVector<unsigned>& second = vc->m_IndexArrays.initVector(1, 1);
    second[0] = 3;
    qvCustomShape* maker = qvShapeTestScene::shapeOf(vc);
    maker->ref();
    shape->setGeometry(maker->getGeometry());
    maker->unref();
    // The pointer is taken before the update so the test can check that the same set is refilled
    // rather than replaced.
    qvBoundingBoxSet* set = shape->getBoundingBoxSet();
    shape->updateBoundingBoxSet();
    EXPECT_EQ(set, shape->getBoundingBoxSet());
    ASSERT_EQ(2u, set->getNumberOfBoxes());
    EXPECT_EQ(qvVec3f(-1, -2, 0), set->getAccumulatedBox()->getMinPoint());
    EXPECT_EQ(qvVec3f(3, 4, 0), set->getAccumulatedBox()->getMaxPoint());

    // Without geometry the update empties the existing set instead of deleting it.
    shape->setGeometry(nullptr);
    shape->updateBoundingBoxSet();
    EXPECT_EQ(0u, set->getNumberOfBoxes());
    shape->unref();
}

// The nested square sums both translations, (1, -1) + (1, -1) = (2, -2); the outer group's own
// origin stays black because it has no shape there.
TEST_F(qvCustomShapeTest, MeshesAreDrawnWhereTheirGroupsPlaceThem)
{
    qvProbeShape* left = place(world, -2, 2, kRed);
    qvGroup* outer = qvShapeTestScene::translated(1, -1, 0);
    world->addChild(outer);
    qvProbeShape* nested = place(outer, 1, -1, kGreen); // at (2, -2)
    qvCustomShape* empty = new qvCustomShape;            // no geometry: nothing
    world->addChild(empty);
    frame();

    EXPECT_EQ((qvRGB{255, 0, 0}), at(-2, 2));
    EXPECT_EQ((qvRGB{0, 255, 0}), at(2, -2));
    EXPECT_EQ((qvRGB{0, 0, 0}), at(0, 0));
    EXPECT_EQ((qvRGB{0, 0, 0}), at(1, -1));
    EXPECT_EQ(-2.0f, left->samples.at(0).translationX);
    EXPECT_EQ(2.0f, nested->samples.at(0).translationX);
    GLint depth = 0;
    // A depth of 1 means each matrix pushed during the frame was popped again.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(1, depth);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvCustomShapeTest, DisplayListsOnAndOffDrawTheSamePixels)
{
    for (bool lists : {false, true})
    {
        SCOPED_TRACE(lists);
        world->removeAllChildren();
        qvProbeShape* shape = place(world, 1, 1, kBlue);
        // Compiling before the frame makes that frame both draw and record the list.
        qvRenderState& state = shape->getRenderState();
        if (lists)
            state.compileShape();
        frame();
        EXPECT_EQ((qvRGB{0, 0, 255}), at(1, 1));
        EXPECT_EQ(lists, state.isCompiled());
        EXPECT_EQ(lists ? GL_TRUE : GL_FALSE, glIsList(state.getDisplayList()));
        // Compiling draws once directly and records once.
        EXPECT_EQ(lists ? 2u : 1u, shape->samples.size());

        // Through the list the old colour stays; directly the new one shows.
        setColour(shape, kGreen);
        // The list replays the blue it recorded, while a direct draw reads the green just written.
        frame();
        EXPECT_EQ(lists ? (qvRGB{0, 0, 255}) : (qvRGB{0, 255, 0}), at(1, 1));
        EXPECT_EQ(lists ? 2u : 2u, shape->samples.size());
    }
}

TEST_F(qvCustomShapeTest, ADroppedListIsDeletedAndTheShapeDrawnDirectlyInThatFrame)
{
    qvProbeShape* shape = place(world, 0, 0, kRed);
    qvRenderState& state = shape->getRenderState();
    state.compileShape();
    frame();
    const unsigned list = state.getDisplayList();
    setColour(shape, kGreen);
    state.deCompileShape();
    frame();
    EXPECT_FALSE(state.isCompiled());
    EXPECT_EQ(GL_FALSE, glIsList(list));
    EXPECT_EQ((qvRGB{0, 255, 0}), at(0, 0));
}

TEST_F(qvCustomShapeTest, ASettingsChangeRecompilesListsInsideTheTraversalOnly)
{
    qvProbeShape* shape = place(world, 2, 0, kRed);
    shape->getRenderState().compileShape();
    frame();
    ASSERT_TRUE(shape->getRenderState().isCompiled());
    // Cleared so that only the draws of the rebuild frame are counted below.
    shape->samples.clear();

    setColour(shape, kGreen);
    // A settings change on the action makes the compiled list be recorded again in the next frame.
    action->setShadingMode(qvRenderAction::QV_FLAT);
    frame();
    // Every draw of the rebuild happened under the shape's own group.
    ASSERT_FALSE(shape->samples.empty());
    for (const qvProbeShape::Sample& s : shape->samples)
        EXPECT_EQ(2.0f, s.translationX);
    EXPECT_TRUE(shape->getRenderState().isCompiled());
    EXPECT_EQ(GL_TRUE, glIsList(shape->getRenderState().getDisplayList()));
    EXPECT_EQ((qvRGB{0, 255, 0}), at(2, 0));
    EXPECT_EQ((qvRGB{0, 0, 0}), at(0, 0));

    // The new list holds the new colour.
    setColour(shape, kBlue);
    frame();
    EXPECT_EQ((qvRGB{0, 255, 0}), at(2, 0));
}

// The square winds counter-clockwise: with culling on and front face GL_CW it counts as a back
// face and vanishes; with culling off in the shape it shows even when the host had culling on.
TEST_F(qvCustomShapeTest, CullingFollowsTheShapeAndTheFrontFaceIsRestored)
{
    struct
    {
        bool hostCulling;   // GL_CULL_FACE on before the frame
        bool shapeCulling;  // the shape wants back faces culled
        GLenum frontFace;   // the shape's winding
        bool lists;
        bool drawn;         // the counter-clockwise square shows
    } const rows[] = {
        {false, true, GL_CW, false, false},
        {false, true, GL_CW, true, false},
        {false, true, GL_CCW, false, true},
        {false, true, GL_CCW, true, true},
        {true, false, GL_CW, false, true},
        {true, false, GL_CW, true, true},
        {false, false, GL_CW, false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hostCulling << row.shapeCulling << row.frontFace << row.lists);
        world->removeAllChildren();
        qvProbeShape* shape = place(world, 0, 0, kRed);
        qvRenderState& state = shape->getRenderState();
        state.setEnableCulling(row.shapeCulling);
        state.setFrontFace(row.frontFace);
        if (row.lists)
            state.compileShape();
        // With lists, the first frame records and the second replays, so both paths are checked
        // against the same row.
        for (int n = 0; n < 2; ++n) // the second frame goes through the list
        {
            if (row.hostCulling)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            // Reset each time so the check below proves the frame left the front face at GL_CCW
            // after drawing with the shape's winding.
            glFrontFace(GL_CCW);
            frame();
            EXPECT_EQ(row.drawn ? (qvRGB{255, 0, 0}) : (qvRGB{0, 0, 0}), at(0, 0));
            EXPECT_EQ(row.hostCulling, bool(glIsEnabled(GL_CULL_FACE)));
            GLint frontFace = 0;
            glGetIntegerv(GL_FRONT_FACE, &frontFace);
            EXPECT_EQ(GL_CCW, frontFace);
        }
        // The probe records the culling setting it drew with.
        EXPECT_EQ(row.shapeCulling, shape->samples.at(0).culling);
        // Left off so the fixture's state after the last row is unchanged.
        glDisable(GL_CULL_FACE);
    }
}

TEST_F(qvCustomShapeTest, ATextureCoordinateArrayLeftOnIsNotReadForAShapeWithoutOne)
{
    // A 2 x 1 texture replacing the shape's colour: red on the left, green
    // on the right.
    const qvTempDir dir("qvstale");
    const std::string file = dir.file("redgreen.png");
    // Two RGB texels, red then green.
    ASSERT_TRUE(qvWriteImage(file, 2, 1, 3, {255, 0, 0, 0, 255, 0}));
    const qvRCPtr<qvTextureImage> image(new qvTextureImage);
    // GL_NEAREST keeps each half a single texel colour; GL_REPLACE lets the texel replace the
    // shape's vertex colour.
    ASSERT_TRUE(image->createImage(file, "redgreen", GL_NEAREST, GL_NEAREST, GL_CLAMP, GL_REPLACE));
    qvTextureRenderProperty* texture = new qvTextureRenderProperty;
    texture->setTextureImage(image.get(), 0);
    qvRenderPropertySet* set = new qvRenderPropertySet;
    set->addRenderProperty(texture);
    qvCustomShape* shape = qvShapeTestScene::shapeOf(qvShapeTestScene::square(-1, -1, 1, 1));
    shape->setRenderPropertySet(set);
    world->addChild(shape);
    qvTextureTestGL::clear();

    // An earlier draw left the array on, pointing at one pair of coordinates
    // on the red texel: reading it for four vertices would read past it.
    static const float stale[2] = {0.25f, 0.5f};
    // Green at both probes, including the corner, shows that the current coordinate (0.75, 0.5) is
    // used instead of the stale array, in both the direct and the list frame.
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, stale);
    glTexCoord2f(0.75f, 0.5f); // the green texel, for a shape without coordinates

    for (bool lists : {false, true})
    {
        SCOPED_TRACE(lists);
        if (lists)
            shape->getRenderState().compileShape();
        frame();
        EXPECT_EQ((qvRGB{0, 255, 0}), at(0, 0));
        EXPECT_EQ((qvRGB{0, 255, 0}), at(0.9f, -0.9f));
    }
    // Restored so later tests start with the array off.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
