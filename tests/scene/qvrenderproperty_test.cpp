/*
 * Checks the blending, fog and material render properties: their class type codes, their default
 * values, that setters store values without checking them, and what apply and restore do to OpenGL
 * state and to drawn pixels. Each test creates properties, takes a reference on them with held and
 * drops it with unref at the end. The fixture resets blending, fog, lighting and both matrices, so
 * any state read back comes only from the property under test. Pixel tests draw a rectangle or
 * quad that fills the viewport, read the centre pixel and compare it with the colour the GL
 * formula gives.
 */
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvmaterialrenderproperty.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <array>

namespace
{
// Takes the test's own reference on a new object, so the unref at the end of each test is what
// destroys it.
template <class T>
T* held(T* object)
{
    object->ref();
    return object;
}

using Colour = std::array<float, 4>;

// Starts every test with blending, fog and lighting off and with identity projection and modelview
// matrices. A rectangle from -1 to 1 then covers the window, and state left by earlier tests
// cannot change the readings.
class qvRenderPropertyTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Switches blending and fog off again, whatever a test left enabled, before the base fixture
    // shuts down.
    void TearDown() override
    {
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        qvSceneGraphTest::TearDown();
    }
};

// Reads one material parameter of a face. The array is zeroed first because a scalar such as
// GL_SHININESS fills only the first element.
Colour material(GLenum face, GLenum name)
{
    Colour c{};
    glGetMaterialfv(face, name, c.data());
    return c;
}

// Reads the fog colour held by OpenGL, not the one stored in a property.
Colour fogColour()
{
    Colour c{};
    glGetFloatv(GL_FOG_COLOR, c.data());
    return c;
}

// Reads a single integer or float state value, used to compare what apply wrote into OpenGL.
GLint integer(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

GLfloat real(GLenum name)
{
    GLfloat v = 0;
    glGetFloatv(name, &v);
    return v;
}
}

TEST_F(qvRenderPropertyTest, NewPropertiesCarryTheirTypesAndDefaults)
{
    qvBlendingRenderProperty* blend = held(new qvBlendingRenderProperty);
    qvFogRenderProperty* fog = held(new qvFogRenderProperty);
    qvMaterialRenderProperty* mat = held(new qvMaterialRenderProperty);

    EXPECT_EQ(QV_BLENDING_RENDER_PROPERTY, blend->getObjectType());
    EXPECT_EQ(QV_FOG_RENDER_PROPERTY, fog->getObjectType());
    EXPECT_EQ(QV_MATERIAL_RENDER_PROPERTY, mat->getObjectType());
    // The class type codes are checked as fixed literals, and the base render property has a code
    // of its own, distinct from each subclass.
    EXPECT_EQ(0x201, qvBlendingRenderProperty::getClassType());
    EXPECT_EQ(0x205, qvFogRenderProperty::getClassType());
    EXPECT_EQ(0x203, qvMaterialRenderProperty::getClassType());
    EXPECT_EQ(0x17, qvRenderProperty::getClassType());

    // A fresh blending property has GL_ZERO for both factors, so applying it unchanged would turn
    // every blended fragment black.
    EXPECT_EQ(unsigned(GL_ZERO), blend->getSourceFactor());
    EXPECT_EQ(unsigned(GL_ZERO), blend->getDestinationFactor());

    Colour c;
    fog->getFogColor(c[0], c[1], c[2], c[3]);
    EXPECT_EQ((Colour{0.5f, 0.5f, 0.5f, 1.0f}), c);
    float start = -1, end = -1;
    fog->getFogRange(start, end);
    EXPECT_EQ(0.0f, start);
    EXPECT_EQ(100.0f, end);
    EXPECT_EQ(unsigned(GL_EXP), fog->getFogMode());
    EXPECT_FLOAT_EQ(0.1f, fog->getFogDensity());

    // Pairs each material getter, as a member pointer, with its expected default so one loop
    // checks them all. The shininess getter also yields four values.
    struct
    {
        void (qvMaterialRenderProperty::*get)(float&, float&, float&, float&) const;
        Colour expected;
    } const colours[] = {
        {&qvMaterialRenderProperty::getAmbientIntensity, {0.2f, 0.2f, 0.2f, 1}},
        {&qvMaterialRenderProperty::getDiffuseIntensity, {0.8f, 0.8f, 0.8f, 1}},
        {&qvMaterialRenderProperty::getSpecularIntensity, {0.1f, 0.1f, 0.1f, 1}},
        {&qvMaterialRenderProperty::getEmissionIntensity, {0, 0, 0, 1}},
        {&qvMaterialRenderProperty::getShininessIntensity, {0.1f, 0.1f, 0.1f, 1}},
    };
    // Each getter is called through its member pointer into the shared array c, which overwrites
    // the fog colour read earlier.
    for (const auto& row : colours)
    {
        (mat->*row.get)(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(row.expected, c);
    }

    mat->unref();
    fog->unref();
    blend->unref();
}

TEST_F(qvRenderPropertyTest, SettersStoreWhatTheyAreGiven)
{
    qvBlendingRenderProperty* blend = held(new qvBlendingRenderProperty);
    blend->setSourceFactor(GL_SRC_ALPHA);
    blend->setDestinationFactor(0xdead); // no check: only OpenGL would object
    EXPECT_EQ(unsigned(GL_SRC_ALPHA), blend->getSourceFactor());
    EXPECT_EQ(0xdeadu, blend->getDestinationFactor());

    qvFogRenderProperty* fog = held(new qvFogRenderProperty);
    fog->setFogColor(0.1f, 0.2f, 0.3f, 0.4f);
    // A start above the end and a negative density are stored as given, because the setters do no
    // range checks.
    fog->setFogRange(50, -5);
    fog->setFogDensity(-2);
    fog->setFogMode(GL_LINEAR);
    Colour c;
    fog->getFogColor(c[0], c[1], c[2], c[3]);
    EXPECT_EQ((Colour{0.1f, 0.2f, 0.3f, 0.4f}), c);
    float start, end;
    fog->getFogRange(start, end);
    EXPECT_EQ(50.0f, start);
    EXPECT_EQ(-5.0f, end);
    EXPECT_EQ(-2.0f, fog->getFogDensity());
    EXPECT_EQ(unsigned(GL_LINEAR), fog->getFogMode());

    qvMaterialRenderProperty* mat = held(new qvMaterialRenderProperty);
    struct
    {
        void (qvMaterialRenderProperty::*set)(float, float, float, float);
        void (qvMaterialRenderProperty::*get)(float&, float&, float&, float&) const;
    } const colours[] = {
        {&qvMaterialRenderProperty::setAmbientIntensity, &qvMaterialRenderProperty::getAmbientIntensity},
        {&qvMaterialRenderProperty::setDiffuseIntensity, &qvMaterialRenderProperty::getDiffuseIntensity},
        {&qvMaterialRenderProperty::setSpecularIntensity, &qvMaterialRenderProperty::getSpecularIntensity},
        {&qvMaterialRenderProperty::setEmissionIntensity, &qvMaterialRenderProperty::getEmissionIntensity},
        {&qvMaterialRenderProperty::setShininessIntensity, &qvMaterialRenderProperty::getShininessIntensity},
    };
    // Each setter gets four consecutive values starting at k, and k steps by 10 so the rows
    // differ: ambient gets 1 to 4, diffuse 11 to 14, and shininess 41 to 44.
    float k = 1;
    for (const auto& row : colours)
    {
        (mat->*row.set)(k, k + 1, k + 2, k + 3);
        k += 10;
    }
    // k restarts at 1 so the second loop rebuilds the same sequence. A setter that wrote into
    // another colour's storage would show up as a mismatch in that row.
    k = 1;
    for (const auto& row : colours)
    {
        (mat->*row.get)(c[0], c[1], c[2], c[3]);
        EXPECT_EQ((Colour{k, k + 1, k + 2, k + 3}), c);
        k += 10;
    }
    mat->unref();
    fog->unref();
    blend->unref();
}

TEST_F(qvRenderPropertyTest, BlendingEnablesWithItsFactorsAndRestoreOnlyDisables)
{
    qvBlendingRenderProperty* blend = held(new qvBlendingRenderProperty);
    blend->setSourceFactor(GL_SRC_ALPHA);
    blend->setDestinationFactor(GL_ONE_MINUS_SRC_ALPHA);
    blend->apply(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GL_SRC_ALPHA, integer(GL_BLEND_SRC));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, integer(GL_BLEND_DST));

    // Half-transparent red over green blends to half of each.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // With source alpha 0.5 and GL_ONE_MINUS_SRC_ALPHA, the result is 0.5*(1,0,0) + 0.5*(0,1,0) =
    // (0.5,0.5,0). That is about 128 in both the red and green bytes, with 2 allowed for rounding.
    glColor4f(1, 0, 0, 0.5f);
    glRectf(-1, -1, 1, 1);
    unsigned char rgba[4];
    qvTestGL::readPixel(qvTestGL::width() / 2, qvTestGL::height() / 2, rgba);
    EXPECT_NEAR(128, rgba[0], 2);
    EXPECT_NEAR(128, rgba[1], 2);

    blend->restore(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // No read-back: the factors stay as applied.
    EXPECT_EQ(GL_SRC_ALPHA, integer(GL_BLEND_SRC));
    blend->unref();
}

TEST_F(qvRenderPropertyTest, FreshFogAppliesExponentialFogAndRestoreOnlyDisables)
{
    // Fog start and hint are first set to other values, so the checks below show that apply writes
    // them.
    glFogf(GL_FOG_START, 7);
    glHint(GL_FOG_HINT, GL_NICEST);
    qvFogRenderProperty* fog = held(new qvFogRenderProperty);
    fog->apply(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(GL_EXP, integer(GL_FOG_MODE));
    EXPECT_EQ((Colour{0.5f, 0.5f, 0.5f, 1.0f}), fogColour());
    EXPECT_FLOAT_EQ(0.1f, real(GL_FOG_DENSITY));
    EXPECT_EQ(0.0f, real(GL_FOG_START));
    EXPECT_EQ(100.0f, real(GL_FOG_END));
    // apply also puts the fog hint to GL_DONT_CARE, overriding the GL_NICEST chosen above.
    EXPECT_EQ(GL_DONT_CARE, integer(GL_FOG_HINT));
    fog->restore(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // restore leaves the mode as applied; only the enable flag changes.
    EXPECT_EQ(GL_EXP, integer(GL_FOG_MODE));
    fog->unref();
}

TEST_F(qvRenderPropertyTest, LinearFogTintsDistantPixels)
{
    qvFogRenderProperty* fog = held(new qvFogRenderProperty);
    fog->setFogMode(GL_LINEAR);
    fog->setFogRange(0, 2);
    fog->setFogColor(0, 0, 1, 1);
    glMatrixMode(GL_PROJECTION);
    // With near 0 and far 10, the quad at z = -1 lies one unit in front of the eye, inside the
    // depth range.
    glOrtho(-1, 1, -1, 1, 0, 10);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // The linear fog factor is f = (end - distance) / (end - start) = (2 - 1) / (2 - 0) = 0.5. The
    // pixel is therefore 0.5 of red plus 0.5 of the fog's blue, about 128 in both red and blue.
    fog->apply(nullptr);
    // Half-way into the fog range: half red, half the fog's blue.
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -1); glVertex3f(1, -1, -1); glVertex3f(1, 1, -1); glVertex3f(-1, 1, -1);
    glEnd();
    fog->restore(nullptr);

    unsigned char rgba[4];
    qvTestGL::readPixel(qvTestGL::width() / 2, qvTestGL::height() / 2, rgba);
    EXPECT_NEAR(128, rgba[0], 3);
    EXPECT_NEAR(128, rgba[2], 3);

    // Restored: the same quad stays red.
    glBegin(GL_QUADS);
    // The same quad is drawn again without clearing. With fog off, its plain red replaces the
    // fogged colour, so red reads 255 and blue 0.
    glVertex3f(-1, -1, -1); glVertex3f(1, -1, -1); glVertex3f(1, 1, -1); glVertex3f(-1, 1, -1);
    glEnd();
    qvTestGL::readPixel(qvTestGL::width() / 2, qvTestGL::height() / 2, rgba);
    EXPECT_EQ(255, rgba[0]);
    EXPECT_EQ(0, rgba[2]);
    fog->unref();
}

TEST_F(qvRenderPropertyTest, MaterialSetsBothFacesAndRestoreLeavesIt)
{
    qvMaterialRenderProperty* mat = held(new qvMaterialRenderProperty);
    mat->setAmbientIntensity(0.1f, 0.2f, 0.3f, 0.4f);
    mat->setDiffuseIntensity(0.5f, 0.6f, 0.7f, 0.8f);
    mat->setSpecularIntensity(0.9f, 0.8f, 0.7f, 0.6f);
    mat->setEmissionIntensity(0.25f, 0.5f, 0.75f, 1.0f);
    // GL_SHININESS is a single scalar in OpenGL, so only the first of the four values reaches it.
    mat->setShininessIntensity(32, 0, 0, 0);
    // restore runs before the read-back, which shows that it leaves the applied material on both
    // the front and the back face.
    mat->apply(nullptr);
    mat->restore(nullptr);

    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        EXPECT_EQ((Colour{0.1f, 0.2f, 0.3f, 0.4f}), material(face, GL_AMBIENT));
        EXPECT_EQ((Colour{0.5f, 0.6f, 0.7f, 0.8f}), material(face, GL_DIFFUSE));
        EXPECT_EQ((Colour{0.9f, 0.8f, 0.7f, 0.6f}), material(face, GL_SPECULAR));
        EXPECT_EQ((Colour{0.25f, 0.5f, 0.75f, 1.0f}), material(face, GL_EMISSION));
        EXPECT_EQ(32.0f, material(face, GL_SHININESS)[0]);
    }

    // Lit by nothing, the emission alone colours the pixel.
    glEnable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    float noAmbient[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    glRectf(-1, -1, 1, 1);
    glDisable(GL_LIGHTING);
    // The global ambient goes back to OpenGL's default of 0.2, 0.2, 0.2, 1 so later tests start as
    // before.
    float defaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
    unsigned char rgba[4];
    qvTestGL::readPixel(qvTestGL::width() / 2, qvTestGL::height() / 2, rgba);
    EXPECT_NEAR(64, rgba[0], 2);
    EXPECT_NEAR(128, rgba[1], 2);
    EXPECT_NEAR(191, rgba[2], 2);
    mat->unref();
}
