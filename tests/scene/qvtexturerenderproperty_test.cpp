/*
 * Tests the texture render property in the fixture's OSMesa context: its per-unit table and
 * active-unit list, its refusal of out-of-range units, reference counts on images and in the
 * shared texture storage, the GL state left by apply and restore, the pixels of a square textured
 * through two units, and the clearing of render actions when the property dies. The fixture writes
 * two small PNGs into a temporary directory and resets the state of every texture unit before and
 * after each test. It keeps each property and image it creates in reference-counted holders until
 * tear-down.
 */
#include "scene/qvtexturerenderproperty.h"

#include "render/qvrenderaction.h"
#include "render/qvtexturestorage.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvshapetestfixture.h"
#include "scene/qvtexturetestgl.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"

#include "qvrcptr.h"

#include <GL/osmesa.h>

#include <vector>

using namespace qvTextureTestGL;

namespace
{
typedef std::vector<unsigned char> Bytes;

// Copies the active-unit list into a std::vector, so EXPECT_EQ can compare it with a literal list
// and print both on failure.
std::vector<unsigned> activeUnits(const qvTextureRenderProperty& property)
{
    std::vector<unsigned> units;
    const qvFixedVector<unsigned>& active = property.getActiveTextureUnits();
    for (unsigned i = 0; i < active.getNumberOfElements(); ++i)
        units.push_back(active[i]);
    return units;
}

class qvTexturePropertyTest : public qvShapeFrameTest
{
protected:
    void SetUp() override
    {
        qvShapeFrameTest::SetUp();
        // Every unit starts with no texture, 2-D texturing off and GL_MODULATE, so no texturing
        // state from earlier tests carries over.
        clear();
        // Most tests use units 0 and 1, so a context with a single unit skips the whole suite.
        if (units() < 2)
            GTEST_SKIP() << "the context has one texture unit";
        // Red beside green; white below grey.
        ASSERT_TRUE(qvWriteImage(redGreen, 2, 1, 3, {255, 0, 0, 0, 255, 0}));
        ASSERT_TRUE(qvWriteImage(shade, 1, 2, 1, {255, 128}));
    }
    void TearDown() override
    {
        // The holders are released before clear(), so any unit state changed by the destruction of
        // properties is reset afterwards.
        held.clear();
        clear();
        qvShapeFrameTest::TearDown();
    }

    // A new texture property, held by the test.
    qvTextureRenderProperty* property()
    {
        // The qvRCPtr in held keeps the property alive until TearDown or held.clear(); tests work
        // through the raw pointer.
        qvTextureRenderProperty* p = new qvTextureRenderProperty;
        held.emplace_back(p);
        return p;
    }

    // An image of the file with nearest filters and the environment, held by
    // the test.
    qvTextureImage* image(const std::string& file, const std::string& name, unsigned env = GL_MODULATE)
    {
        // The local pointer drops its reference at return and leaves images as the holder, so each
        // test's baseline refcount includes that one reference. A failed load is reported, but the
        // image is still returned.
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        EXPECT_TRUE(texture->createImage(file, name, GL_NEAREST, GL_NEAREST, GL_CLAMP, env));
        images.push_back(texture);
        return texture.get();
    }

    // A textured square over [-3, 3]^2 drawn with the property.
    void addSquare(qvTextureRenderProperty* p)
    {
        // The set takes the property, and the shape added to world is drawn by each frame().
        qvRenderPropertySet* set = new qvRenderPropertySet;
        set->addRenderProperty(p);
        qvCustomShape* shape = qvShapeTestScene::shapeOf(qvShapeTestScene::square(-3, -3, 3, 3, nullptr, true));
        shape->setRenderPropertySet(set);
        world->addChild(shape);
    }

    // Declared before the two paths below, because members initialise in declaration order and
    // dir.file needs the directory.
    qvTempDir dir{"qvtex"};
    const std::string redGreen = dir.file("redgreen.png");
    const std::string shade = dir.file("shade.png");
    std::vector<qvRCPtr<qvTextureRenderProperty>> held;
    std::vector<qvRCPtr<qvTextureImage>> images;
};
}

TEST_F(qvTexturePropertyTest, ANewPropertyHasOneEntryPerUnit)
{
    qvTextureRenderProperty* p = property();
    EXPECT_EQ(p->getObjectType(), QV_TEXTURE_RENDER_PROPERTY);
    // The table has one entry per unit the context reports, entry i mapped to GL_TEXTURE0 + i. The
    // active list has room for every unit but starts empty.
    ASSERT_EQ(p->getNumberOfTextureUnits(), units());
    ASSERT_NE(p->getTextureUnitTable(), nullptr);
    for (unsigned i = 0; i < units(); ++i)
    {
        EXPECT_EQ(p->getTextureUnitTable()[i].glUnit, unsigned(GL_TEXTURE0 + i));
        EXPECT_EQ(p->getTextureImage(i), nullptr);
    }
    EXPECT_EQ(p->getActiveTextureUnits().getNumberOfElements(), 0u);
    EXPECT_EQ(p->getActiveTextureUnits().getVectorSize(), units());
    float s = 0, t = 0;
    // Repeat factors default to 1 and are stored exactly as given, negative ones included.
    p->getTexRepeatFactor(s, t);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(t, 1.0f);
    p->setTexRepeatFactor(2.5f, -1.0f);
    p->getTexRepeatFactor(s, t);
    EXPECT_EQ(s, 2.5f);
    EXPECT_EQ(t, -1.0f);
}

TEST_F(qvTexturePropertyTest, UnitsEnterTheActiveListAtTheirIndexWhenItIsThatLong)
{
    if (units() < 6)
        GTEST_SKIP() << "needs six texture units";
    // Unit u is inserted at index u if the list is at least u long, otherwise appended. For {3, 1,
    // 0, 2}: 3 goes to [3]; 1 at index 1 gives [3, 1]; 0 at index 0 gives [0, 3, 1]; 2 at index 2
    // gives [0, 3, 2, 1]. A repeated unit is not added again.
    const struct
    {
        std::vector<unsigned> set;
        std::vector<unsigned> active;
    } kCases[] = {
        {{2, 0}, {0, 2}},
        {{0, 5, 4}, {0, 5, 4}},
        {{1, 0, 1}, {0, 1}},
        {{3, 1, 0, 2}, {0, 3, 2, 1}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.set));
        qvTextureRenderProperty* p = property();
        for (unsigned unit : c.set)
            EXPECT_TRUE(p->setTextureImage(nullptr, unit));
        EXPECT_EQ(activeUnits(*p), c.active);
    }
}

TEST_F(qvTexturePropertyTest, UnitsOutsideTheTableAreRefused)
{
    qvTextureImage* texture = image(redGreen, "rg");
    const unsigned refCount = texture->getRefCount();
    const unsigned storedImages = qvTextureStorage::instance().getNumberOfImages();
    qvTextureRenderProperty* p = property();
    // units() is one past the last valid unit; 0xFFFFFFFF is the largest unsigned value.
    for (unsigned unit : {units(), units() + 1, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(unit);
        EXPECT_FALSE(p->setTextureImage(texture, unit));
        // A refused setTexture must also leave the storage unchanged, which is checked after the
        // loop.
        EXPECT_FALSE(p->setTexture(redGreen, "refused", QV_TEXTURE_2D, unit));
        // removeTexture on an invalid unit has no effect.
        p->removeTexture(unit);
        EXPECT_EQ(p->getTextureImage(unit), nullptr);
    }
    EXPECT_TRUE(activeUnits(*p).empty());
    EXPECT_EQ(texture->getRefCount(), refCount);
    EXPECT_EQ(qvTextureStorage::instance().getNumberOfImages(), storedImages);
}

TEST_F(qvTexturePropertyTest, WithoutAContextThePropertyHasNoUnits)
{
    // Kept so the test can check that the same context is current again afterwards.
    OSMesaContext context = OSMesaGetCurrentContext();
    // Releasing the current context means the property below is built with no GL context.
    ASSERT_TRUE(OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0));
    ASSERT_FALSE(qvGL::hasGLContext());
    qvTextureRenderProperty* p = property();
    // The context back, as every other test has it.
    qvTestGL::resize(qvTestGL::width(), qvTestGL::height());
    ASSERT_EQ(OSMesaGetCurrentContext(), context);

    // The unit count is fixed when the property is built, so restoring the context later gives
    // this property no units.
    EXPECT_EQ(p->getNumberOfTextureUnits(), 0u);
    EXPECT_EQ(p->getTextureUnitTable(), nullptr);
    EXPECT_EQ(p->getActiveTextureUnits().getVectorSize(), 0u);
    qvTextureImage* texture = image(redGreen, "rg");
    const unsigned refCount = texture->getRefCount();
    const unsigned storedImages = qvTextureStorage::instance().getNumberOfImages();
    for (unsigned unit : {0u, 1u})
    {
        SCOPED_TRACE(unit);
        EXPECT_FALSE(p->setTextureImage(texture, unit));
        EXPECT_FALSE(p->setTexture(shade, "shade", QV_TEXTURE_2D, unit));
        p->removeTexture(unit);
        EXPECT_EQ(p->getTextureImage(unit), nullptr);
    }
    EXPECT_EQ(texture->getRefCount(), refCount);
    EXPECT_EQ(qvTextureStorage::instance().getNumberOfImages(), storedImages);

    // Applied, it has nothing to bind but still becomes current.
    p->apply(action);
    EXPECT_EQ(action->getSceneGraphStates().getCurrentTextureProperty(), p);
    p->restore(action);
    EXPECT_EQ(action->getSceneGraphStates().getCurrentTextureProperty(), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvTexturePropertyTest, RemovingAUnitReleasesItsImage)
{
    qvTextureImage* texture = image(redGreen, "rg");
    const unsigned refCount = texture->getRefCount();
    qvTextureRenderProperty* p = property();
    // Setting an image takes one reference on it.
    p->setTextureImage(texture, 1);
    EXPECT_EQ(texture->getRefCount(), refCount + 1);
    EXPECT_EQ(p->getTextureImage(1), texture);
    p->removeTexture(1);
    EXPECT_TRUE(activeUnits(*p).empty());
    EXPECT_EQ(p->getTextureImage(1), nullptr);
    EXPECT_EQ(texture->getRefCount(), refCount);

    // A unit that is not active only loses its image.
    p->setTextureImage(texture, 0);
    p->removeTexture(1);
    EXPECT_EQ(activeUnits(*p), std::vector<unsigned>({0}));
    EXPECT_EQ(p->getTextureImage(0), texture);

    // Replacing an image releases the one before; the property's end the rest.
    qvTextureImage* other = image(shade, "shade");
    p->setTextureImage(other, 0);
    EXPECT_EQ(texture->getRefCount(), refCount);
    // Dropping the held properties releases their references to other; the 1 left is the fixture's
    // images holder.
    held.clear();
    EXPECT_EQ(other->getRefCount(), 1u);
}

TEST_F(qvTexturePropertyTest, OneImageServesEveryUserOfItsName)
{
    const unsigned storedImages = qvTextureStorage::instance().getNumberOfImages();
    qvTextureRenderProperty* first = property();
    qvTextureRenderProperty* second = property();
    // This first call creates the image under "shared" as mipmapped and stores it. The second
    // finds it by name, so unit 1 gets the same image and the QV_TEXTURE_2D asked for is ignored.
    EXPECT_TRUE(first->setTexture(redGreen, "shared", QV_TEXTURE_MIPMAPPED, 0));
    EXPECT_TRUE(first->setTexture(redGreen, "shared", QV_TEXTURE_2D, 1));
    // The name is found: the file given is not even looked at, nor the type.
    EXPECT_TRUE(second->setTexture("missing.png", "shared", QV_TEXTURE_2D, 0));

    qvTextureImage* texture = first->getTextureImage(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getTexture(), 0u);
    EXPECT_EQ(texture->getTextureType(), QV_TEXTURE_MIPMAPPED);
    EXPECT_EQ(first->getTextureImage(1), texture);
    EXPECT_EQ(second->getTextureImage(0), texture);
    // One reference for each unit that holds the image, so the storage's entry adds no counted
    // reference.
    EXPECT_EQ(texture->getRefCount(), 3u);
    EXPECT_EQ(qvTextureStorage::instance().getNumberOfImages(), storedImages + 1);
    EXPECT_EQ(qvTextureStorage::instance().find("shared"), texture);

    // setTexture binds what it sets.
    EXPECT_EQ(activeUnit(), GLint(GL_TEXTURE0));
    EXPECT_EQ(unitState(0).binding, GLint(texture->getTexture()));
    EXPECT_TRUE(unitState(0).texture2D);

    // The image lives while a property holds it, and leaves the storage with
    // the last one.
    held.clear();
    EXPECT_EQ(qvTextureStorage::instance().find("shared"), nullptr);
    EXPECT_EQ(qvTextureStorage::instance().getNumberOfImages(), storedImages);
}

TEST_F(qvTexturePropertyTest, AFileThatDoesNotLoadStillTakesTheUnit)
{
    qvTextureRenderProperty* p = property();
    // The file is never written, so loading fails. The unit still gets an image, with GL name 0,
    // and becomes active, but the failed image is not kept in storage under its name.
    EXPECT_TRUE(p->setTexture(dir.file("lost.png"), "lost", QV_TEXTURE_2D, 1));
    ASSERT_NE(p->getTextureImage(1), nullptr);
    EXPECT_EQ(p->getTextureImage(1)->getTexture(), 0u);
    EXPECT_EQ(activeUnits(*p), std::vector<unsigned>({1}));
    EXPECT_EQ(qvTextureStorage::instance().find("lost"), nullptr);
    EXPECT_EQ(unitState(1).binding, 0);
}

TEST_F(qvTexturePropertyTest, ApplyAndRestoreSetEachUnit)
{
    if (units() < 3)
        GTEST_SKIP() << "needs three texture units";
    // Both images made while unit 0 is selected.
    qvTextureImage* modulated = image(redGreen, "rg", GL_MODULATE);
    qvTextureImage* replaced = image(shade, "shade", GL_REPLACE);
    qvTextureRenderProperty* p = property();
    p->setTextureImage(modulated, 0);
    p->setTextureImage(replaced, 1);
    // Unit 2 becomes active without an image.
    p->setTextureImage(nullptr, 2);
    // Undoes the binding and enabling done while the images were set, so the state checked below
    // comes from apply alone.
    clear();

    p->apply(action);
    const struct
    {
        unsigned unit;
        GLint binding;
        bool texture2D;
        GLint environment;
    } kApplied[] = {
        {0, GLint(modulated->getTexture()), true, GL_MODULATE},
        {1, GLint(replaced->getTexture()), true, GL_REPLACE},
        {2, 0, true, GL_MODULATE},
    };
    for (const auto& c : kApplied)
    {
        SCOPED_TRACE(c.unit);
        const UnitState s = unitState(c.unit);
        EXPECT_EQ(s.binding, c.binding);
        EXPECT_EQ(s.texture2D, c.texture2D);
        EXPECT_EQ(s.environment, c.environment);
    }
    // Apply leaves the last active unit selected.
    EXPECT_EQ(activeUnit(), GLint(GL_TEXTURE2));
    EXPECT_EQ(action->getSceneGraphStates().getCurrentTextureProperty(), p);

    // Only the units holding an image are switched off.
    p->restore(action);
    EXPECT_FALSE(unitState(0).texture2D);
    EXPECT_FALSE(unitState(1).texture2D);
    // Unit 2 stays enabled after restore because it has no image.
    EXPECT_TRUE(unitState(2).texture2D);
    EXPECT_EQ(action->getSceneGraphStates().getCurrentTextureProperty(), nullptr);
    // Restore moves the property from current to previous.
    EXPECT_EQ(action->getSceneGraphStates().getPreviousTextureProperty(), p);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvTexturePropertyTest, WithoutUnitsApplyBindsNoTexture)
{
    qvTextureImage* texture = image(redGreen, "rg");
    // A texture is bound on unit 0 beforehand. Apply on a property with no active units still ends
    // with unit 0 bound to nothing.
    glBindTexture(GL_TEXTURE_2D, texture->getTexture());
    qvTextureRenderProperty* p = property();
    p->apply(action);
    EXPECT_EQ(unitState(0).binding, 0);
    EXPECT_EQ(action->getSceneGraphStates().getCurrentTextureProperty(), p);
}

TEST_F(qvTexturePropertyTest, TwoUnitsTextureTheSquare)
{
    // Unit 0 gives the colour, red left and green right; unit 1 darkens the
    // top half by its own environment: modulating it keeps the colour,
    // replacing gives its grey.
    const struct
    {
        // With GL_MODULATE, unit 1's value scales unit 0's colour: white 255 keeps red (255, 0,
        // 0), and grey 128 gives 255 × 128 / 255 = (128, 0, 0). With GL_REPLACE, the one-channel
        // image replaces the colour outright.
        unsigned environment;
        qvRGB bottomLeft, bottomRight, topLeft, topRight;
    } kCases[] = {
        {GL_MODULATE, {255, 0, 0}, {0, 255, 0}, {128, 0, 0}, {0, 128, 0}},
        {GL_REPLACE, {255, 255, 255}, {255, 255, 255}, {128, 128, 128}, {128, 128, 128}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.environment);
        // Each case starts from an empty world, so only this case's square is drawn.
        world->removeAllChildren();
        qvTextureRenderProperty* p = property();
        p->setTextureImage(image(redGreen, "rg"), 0);
        p->setTextureImage(image(shade, "shade", c.environment), 1);
        addSquare(p);
        // Setting the images switched texturing on; the host had it off.
        clear();
        // Drawn twice, so any state the first frame leaves behind must still give the same picture
        // in the second.
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            frame();
            EXPECT_EQ(at(-1.5f, -1.5f), c.bottomLeft);
            EXPECT_EQ(at(1.5f, -1.5f), c.bottomRight);
            EXPECT_EQ(at(-1.5f, 1.5f), c.topLeft);
            EXPECT_EQ(at(1.5f, 1.5f), c.topRight);
            // Outside the square nothing is drawn, and the frame leaves
            // texturing off, as the host had it.
            EXPECT_EQ(at(3.5f, 3.5f), qvRGB({0, 0, 0}));
            EXPECT_FALSE(unitState(0).texture2D);
            EXPECT_FALSE(unitState(1).texture2D);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvTexturePropertyTest, DestroyingAPropertyClearsEveryRenderAction)
{
    // Created outside the fixture's holders with one reference, so the unref below destroys it
    // while both actions still refer to it.
    qvTextureRenderProperty* p = new qvTextureRenderProperty;
    p->ref();
    p->setTextureImage(image(redGreen, "rg"), 0);
    p->setTextureImage(image(shade, "shade"), 1);
    qvArray3f vertices;
    vertices.pushBack(qvVec3f(0.0f, 0.0f, 0.0f));
    qvArray2f texCoords;
    texCoords.pushBack(0.0f, 0.0f);

    // A second action shows that destruction reaches every render action, not only the fixture's.
    qvRenderAction other;
    for (qvRenderAction* a : {action, &other})
    {
        p->apply(a);
        // After update, both units with images have texture-coordinate arrays on, as checked
        // below.
        a->getSceneGraphStates().update(&vertices, nullptr, nullptr, &texCoords);
    }
    EXPECT_TRUE(unitState(0).texCoordArray);
    EXPECT_TRUE(unitState(1).texCoordArray);
    // With the last reference gone, both actions lose the property as current and as previous, and
    // its units' coordinate arrays are switched off.
    p->unref();
    for (qvRenderAction* a : {action, &other})
    {
        EXPECT_EQ(a->getSceneGraphStates().getCurrentTextureProperty(), nullptr);
        EXPECT_EQ(a->getSceneGraphStates().getPreviousTextureProperty(), nullptr);
    }
    EXPECT_FALSE(unitState(0).texCoordArray);
    EXPECT_FALSE(unitState(1).texCoordArray);
}
