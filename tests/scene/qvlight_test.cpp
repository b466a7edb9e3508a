/*
 * Tests the light nodes and the shared pool of OpenGL light numbers. initLightPool fills the pool
 * once, and resetLightPool starts each frame by switching all eight lights off and making the
 * numbers available again. Each enabled light then takes the next free number in drawing order
 * when its doRender runs. The helpers read the state back from GL rather than from the nodes, so
 * every check sees what a light actually sent. drawOddSpotOnLight0 leaves GL_LIGHT0 away from its
 * defaults, which proves that a later light overwrites every parameter.
 */
#include "scene/qvdirectionallight.h"
#include "scene/qvlight.h"
#include "scene/qvpointlight.h"
#include "scene/qvspotlight.h"

#include "scene/qvheld.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace
{
template <class T>
using Held = qvHeld<T>;

// Parameters read back for one light, in the field order used by the brace-initialised
// expectations: cutoff, exponent, then constant, linear and quadratic attenuation.
struct LightState
{
    float cutoff;
    float exponent;
    float constant;
    float linear;
    float quadratic;
};

// Takes a GL_LIGHTi enum. It queries the current GL state, so it reports whatever the last draw
// left on that number.
LightState readLight(unsigned light)
{
    LightState s;
    glGetLightfv(light, GL_SPOT_CUTOFF, &s.cutoff);
    glGetLightfv(light, GL_SPOT_EXPONENT, &s.exponent);
    glGetLightfv(light, GL_CONSTANT_ATTENUATION, &s.constant);
    glGetLightfv(light, GL_LINEAR_ATTENUATION, &s.linear);
    glGetLightfv(light, GL_QUADRATIC_ATTENUATION, &s.quadratic);
    return s;
}

// Probes GL_LIGHT0 to GL_LIGHT0 + 7 in ascending order, so comparing the result with {GL_LIGHT0}
// means light 0 and no other is on.
std::vector<unsigned> enabledLights()
{
    std::vector<unsigned> on;
    for (unsigned i = 0; i < 8; ++i)
        if (glIsEnabled(GL_LIGHT0 + i))
            on.push_back(GL_LIGHT0 + i);
    return on;
}

// With both matrices at identity, positions read back equal the values passed. Quads drawn at z =
// -0.5 also stay inside the default clip volume.
void identityView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A spot light that leaves every parameter of its number away from the defaults.
void drawOddSpotOnLight0()
{
    // The setters are applied before the pool reset below. The reset only decides which number the
    // spot takes when it renders.
    Held<qvSpotLight> spot;
    spot->setCutOffAngle(10.0f);
    spot->setExponent(7.0f);
    spot->setLightAttenuation(3.0f, qvLight::QUADRATIC);
    // The reset makes the spot take GL_LIGHT0. The assertion confirms that, so the next light
    // drawn after another reset reuses that dirty number.
    resetLightPool();
    spot->doRender(nullptr);
    ASSERT_EQ(std::vector<unsigned>{GL_LIGHT0}, enabledLights());
}

// glFinish completes pending drawing before the read. The buffer holds 4 bytes per pixel, so a 64
// x 64 target gives 16384 bytes and 4096 calls to match.
int countPixels(bool (*match)(const unsigned char*))
{
    glFinish();
    std::vector<unsigned char> pixels(size_t(qvTestGL::width()) * qvTestGL::height() * 4);
    glReadPixels(0, 0, qvTestGL::width(), qvTestGL::height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (match(&pixels[i]))
            ++n;
    return n;
}

// Thresholds allow for shading: a channel above 200 counts as full and one below 50 as empty.
bool isWhite(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool isRed(const unsigned char* p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; }
}

class qvLightTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // Fills the pool for every test; the PoolHoldsTheEightLightsOnceAfterEveryFill test relies
        // on refilling being repeatable.
        initLightPool();
        identityView();
        glClearColor(0, 0, 0, 0);
        // Starts every test from black, so pixel counts only see what the test itself draws.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        // Switches every light number off and disables lighting, which some tests enable, so no GL
        // state carries into the next test.
        resetLightPool();
        glDisable(GL_LIGHTING);
        qvSceneGraphTest::TearDown();
    }
};

TEST_F(qvLightTest, PoolHoldsTheEightLightsOnceAfterEveryFill)
{
    // Filling three times checks that a refill replaces the pool rather than appending to it:
    // always 8 nodes, GL_LIGHT0 to GL_LIGHT0 + 7 in order.
    for (int fill = 0; fill < 3; ++fill)
    {
        initLightPool();
        const qvDCList<unsigned>& pool = getLightPool();
        ASSERT_EQ(8u, pool.getNumberOfElements());
        unsigned expected = GL_LIGHT0;
        for (const qvDCListNode<unsigned>* n = pool.getHead(); n; n = n->getNext())
            EXPECT_EQ(expected++, n->m_Value);
    }
    // Nothing is handed out until the first reset of a frame.
    unsigned light = 0;
    EXPECT_FALSE(takeLightNumber(light));
    resetLightPool();
    // After a reset the eight numbers come out in ascending order, and a ninth request fails.
    for (unsigned i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(takeLightNumber(light));
        EXPECT_EQ(GL_LIGHT0 + i, light);
    }
    EXPECT_FALSE(takeLightNumber(light));
}

TEST_F(qvLightTest, ResetSwitchesEveryLightOff)
{
    for (unsigned i = 0; i < 8; ++i)
        glEnable(GL_LIGHT0 + i);
    resetLightPool();
    EXPECT_TRUE(enabledLights().empty());
}

TEST_F(qvLightTest, InitialValues)
{
    Held<qvDirectionalLight> dir;
    Held<qvPointLight> point;
    Held<qvSpotLight> spot;
    EXPECT_EQ(QV_DIRECTIONAL_LIGHT, dir->getObjectType());
    EXPECT_EQ(QV_POINT_LIGHT, point->getObjectType());
    EXPECT_EQ(QV_SPOT_LIGHT, spot->getObjectType());
    EXPECT_TRUE(spot->isKindOf<qvLight>());

    float r, g, b, a;
    point->getAmbientIntensity(r, g, b, a);
    EXPECT_FLOAT_EQ(0.2f, r); EXPECT_FLOAT_EQ(0.2f, g); EXPECT_FLOAT_EQ(0.2f, b); EXPECT_FLOAT_EQ(1.0f, a);
    point->getDiffuseIntensity(r, g, b, a);
    EXPECT_FLOAT_EQ(0.8f, r); EXPECT_FLOAT_EQ(1.0f, a);
    point->getSpecularIntensity(r, g, b, a);
    EXPECT_FLOAT_EQ(0.1f, r); EXPECT_FLOAT_EQ(1.0f, a);
    EXPECT_FALSE(point->getEnableShape());

    EXPECT_EQ(qvVec3f(0, 0, 1), dir->getDirection());
    EXPECT_EQ(qvVec3f(0, 0, 1), spot->getDirection());
    EXPECT_FLOAT_EQ(45.0f, spot->getCutOffAngle());
    EXPECT_FLOAT_EQ(0.0f, spot->getExponent());
    float factor = -1;
    qvLight::qvLightAttenuation kind = qvLight::QUADRATIC;
    point->getLightAttenuation(factor, kind);
    EXPECT_FLOAT_EQ(0.0f, factor);
    EXPECT_EQ(qvLight::NONE, kind);
    EXPECT_NE(nullptr, point->getQuadric());
}

TEST_F(qvLightTest, NumbersGoToEnabledLightsInDrawingOrder)
{
    // Nine enabled lights with a disabled one between the first two.
    std::vector<qvDirectionalLight*> lights;
    for (int i = 0; i < 10; ++i)
    {
        lights.push_back(new qvDirectionalLight);
        lights.back()->ref();
        // Red diffuse of 0.05 * i tags each light, so reading GL_DIFFUSE back tells which node got
        // each number.
        lights.back()->setDiffuseIntensity(0.05f * float(i), 0, 0, 1);
    }
    // A disabled light must take no number, so the second enabled light gets GL_LIGHT1.
    lights[1]->setEnable(false);

    resetLightPool();
    for (qvDirectionalLight* l : lights)
        l->doRender(nullptr);

    EXPECT_EQ(8u, enabledLights().size());
    // Light 1 is skipped and light 9 finds no number left.
    const int owner[8] = {0, 2, 3, 4, 5, 6, 7, 8};
    for (unsigned n = 0; n < 8; ++n)
    {
        float diffuse[4];
        glGetLightfv(GL_LIGHT0 + n, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(0.05f * float(owner[n]), diffuse[0]) << "GL_LIGHT" << n;
    }

    // The next frame hands the numbers out from the start again.
    resetLightPool();
    lights[9]->doRender(nullptr);
    EXPECT_EQ(std::vector<unsigned>{GL_LIGHT0}, enabledLights());
    float diffuse[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // 0.05 * 9 = 0.45: light 9, unnumbered last frame, now owns GL_LIGHT0.
    EXPECT_FLOAT_EQ(0.45f, diffuse[0]);

    for (qvDirectionalLight* l : lights)
        l->unref();
}

// A light number that lit an attenuated narrow spot last frame must carry
// none of it over to the light that gets it next.
TEST_F(qvLightTest, EveryLightSendsAllItsParameters)
{
    struct Case
    {
        const char* name;
        qvLight* light;
        LightState expected;
    };
    auto* dir = new qvDirectionalLight;
    auto* plain = new qvPointLight;
    auto* linear = new qvPointLight;
    linear->setLightAttenuation(0.5f, qvLight::LINEAR);
    auto* constant = new qvPointLight;
    constant->setLightAttenuation(2.0f, qvLight::CONSTANT);
    auto* spot = new qvSpotLight;
    spot->setCutOffAngle(20.0f);
    spot->setExponent(3.0f);
    spot->setLightAttenuation(0.25f, qvLight::QUADRATIC);
    auto* spotNone = new qvSpotLight;
    // 180, then 1, 0, 0, are GL's defaults for cutoff and attenuation. The attenuation kind puts
    // the factor in one slot and leaves the others at default, so linear 0.5 gives {1, 0.5, 0} and
    // constant 2 replaces the 1.
    const Case cases[] = {
        {"directional", dir, {180, 7, 1, 0, 0}},
        {"point without attenuation", plain, {180, 7, 1, 0, 0}},
        {"point linear", linear, {180, 7, 1, 0.5f, 0}},
        {"point constant", constant, {180, 7, 2, 0, 0}},
        {"spot quadratic", spot, {20, 3, 1, 0, 0.25f}},
        {"spot without attenuation", spotNone, {45, 0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.light->ref();
        // Each case starts with GL_LIGHT0 holding cutoff 10, exponent 7 and quadratic 3, so a
        // missing parameter shows up as a leftover value.
        drawOddSpotOnLight0();
        resetLightPool();
        c.light->doRender(nullptr);
        ASSERT_TRUE(glIsEnabled(GL_LIGHT0));
        const LightState s = readLight(GL_LIGHT0);
        EXPECT_FLOAT_EQ(c.expected.cutoff, s.cutoff);
        // The exponent does not matter without a cone; a spot sends its own.
        if (c.expected.cutoff != 180.0f)
        {
            EXPECT_FLOAT_EQ(c.expected.exponent, s.exponent);
        }
        EXPECT_FLOAT_EQ(c.expected.constant, s.constant);
        EXPECT_FLOAT_EQ(c.expected.linear, s.linear);
        EXPECT_FLOAT_EQ(c.expected.quadratic, s.quadratic);
        c.light->unref();
    }
}

// The same fault seen in a frame: a narrow, strongly attenuated spot pointing
// away leaves the quad dark; a plain point light above the quad that takes
// its number next frame must light it fully.
TEST_F(qvLightTest, LightNumberTakenOverLightsTheQuad)
{
    Held<qvSpotLight> spot;
    spot->setDirection(0, 0, 1);
    spot->setCutOffAngle(5.0f);
    spot->setLightAttenuation(50.0f, qvLight::QUADRATIC);
    Held<qvPointLight> point;
    point->setPosition(qvVec3f(0, 0, 1));

    // Zero ambient and specular, plus the black global ambient below, make the centre pixel's red
    // come from diffuse light alone.
    for (qvLight* l : {static_cast<qvLight*>(spot.p), static_cast<qvLight*>(point.p)})
    {
        l->setAmbientIntensity(0, 0, 0, 1);
        l->setDiffuseIntensity(1, 1, 1, 1);
        l->setSpecularIntensity(0, 0, 0, 1);
    }
    const float black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glEnable(GL_LIGHTING);
    // Draws one frame with the given light on a quad facing +z at z = -0.5 and returns the centre
    // pixel's red channel.
    auto frame = [](qvLight* light) {
        glClear(GL_COLOR_BUFFER_BIT);
        resetLightPool();
        light->doRender(nullptr);
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex3f(-0.5f, -0.5f, -0.5f);
        glVertex3f(0.5f, -0.5f, -0.5f);
        glVertex3f(0.5f, 0.5f, -0.5f);
        glVertex3f(-0.5f, 0.5f, -0.5f);
        glEnd();
        unsigned char rgba[4];
        qvTestGL::readPixel(qvTestGL::width() / 2, qvTestGL::height() / 2, rgba);
        return int(rgba[0]);
    };
    // The spot must leave the quad near black (below 10) and the point light must then light it
    // above 150 on the same light number.
    EXPECT_LT(frame(spot.p), 10);
    EXPECT_GT(frame(point.p), 150);
}

TEST_F(qvLightTest, PositionsFollowTheModelviewAndTheSetters)
{
    Held<qvPointLight> point;
    Held<qvSpotLight> spot;
    Held<qvDirectionalLight> dir;
    // Through the base, as collision handlers and loaders move objects.
    qvPositioningProperty& pointPlace = *point.p;
    pointPlace.setPosition(qvVec3f(1, 2, 3));
    qvPositioningProperty& spotPlace = *spot.p;
    spotPlace.setPosition(qvVec3f(-1, 0, 2));
    spot->setDirection(qvVec3f(0, 1, 0));
    dir->setDirection(qvVec3f(0, 0.6f, 0.8f));
    EXPECT_EQ(qvVec3f(0, 0.6f, 0.8f), dir->getPosition());
    EXPECT_EQ(qvVec3f(1, 2, 3), point->getPosition());

    // GL transforms a light position by the modelview current at the time it is set. So (1, 2, 3)
    // becomes (11, 2, 3) and (-1, 0, 2) becomes (9, 0, 2), while a w = 0 direction ignores the
    // translation.
    glTranslatef(10, 0, 0);
    resetLightPool();
    point->doRender(nullptr);
    spot->doRender(nullptr);
    dir->doRender(nullptr);
    // Resetting the matrix after drawing leaves the stored light positions as they were.
    glLoadIdentity();

    struct Expect
    {
        unsigned light;
        float position[4];
    };
    const Expect expected[] = {
        {GL_LIGHT0, {11, 2, 3, 1}},
        {GL_LIGHT1, {9, 0, 2, 1}},
        {GL_LIGHT2, {0, 0.6f, 0.8f, 0}}, // a direction is not translated
    };
    for (const Expect& e : expected)
    {
        float p[4];
        glGetLightfv(e.light, GL_POSITION, p);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(e.position[i], p[i], 1e-5f) << "light " << (e.light - GL_LIGHT0) << " [" << i << "]";
    }
    float d[4];
    glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, d);
    // The spot direction (0, 1, 0) stays unchanged under a pure translation.
    EXPECT_NEAR(1.0f, d[1], 1e-5f);
}

TEST_F(qvLightTest, PointLightKeepsOneQuadricThroughRepeatedLoads)
{
    Held<qvPointLight> point;
    GLUquadric* first = point->getQuadric();
    ASSERT_NE(nullptr, first);
    // Repeated loads must keep the quadric created at construction instead of replacing it.
    point->load();
    point->load();
    EXPECT_EQ(first, point->getQuadric());
}

// Markers are drawn whatever the light's state; a spot marker built along
// (1, 1, 1) uses its second reference point and still draws its cone.
TEST_F(qvLightTest, MarkersAreDrawnForEnabledDisabledAndUnnumberedLights)
{
    glMatrixMode(GL_PROJECTION);
    // The orthographic box from -1.5 to 1.5 keeps markers near the origin on screen.
    glOrtho(-1.5, 1.5, -1.5, 1.5, -5, 5);
    glMatrixMode(GL_MODELVIEW);

    Held<qvPointLight> point;
    Held<qvSpotLight> spot;
    Held<qvSpotLight> diagonal;
    point->setEnableShape(true);
    spot->setEnableShape(true);
    spot->setDirection(0, 1, 0);
    diagonal->setEnableShape(true);
    diagonal->setDirection(1, 1, 1);

    struct Case
    {
        const char* name;
        qvLight* light;
        bool enabled;
        bool poolUsedUp;
        bool hasRedLine;
    };
    const Case cases[] = {
        {"point", point.p, true, false, false},
        {"point disabled", point.p, false, false, false},
        {"point without a number", point.p, true, true, false},
        {"spot", spot.p, true, false, true},
        {"spot disabled", spot.p, false, true, true},
        {"spot along the diagonal", diagonal.p, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        resetLightPool();
        unsigned n;
        if (c.poolUsedUp)
        {
            // Drains every number, so the light that follows renders with none.
            while (takeLightNumber(n))
            {
            }
        }
        c.light->setEnable(c.enabled);
        c.light->doRender(nullptr);
        EXPECT_GT(countPixels(isWhite), 10);
        // Only spot markers draw red lines, including the diagonal one.
        EXPECT_EQ(c.hasRedLine, countPixels(isRed) > 3);
        // A number is taken only when the light is enabled and one is left.
        EXPECT_EQ(c.enabled && !c.poolUsedUp, glIsEnabled(GL_LIGHT0) == GL_TRUE);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        // The same nodes recur across cases, so each one is re-enabled for the next case.
        c.light->setEnable(true);
    }
}

// A marker switches lighting and texturing off only for itself and leaves
// the host's matrices and enable bits as they were.
TEST_F(qvLightTest, MarkersLeaveTheHostStateAsTheyFoundIt)
{
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1.5, 1.5, -1.5, 1.5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    // The translation makes the modelview non-identity, so the bitwise matrix comparison below
    // catches any change the marker leaves.
    glTranslatef(0.25f, 0.0f, 0.0f);

    Held<qvPointLight> point;
    Held<qvSpotLight> spot;
    point->setPosition(qvVec3f(0.5f, 0.5f, 0.0f));
    spot->setPosition(qvVec3f(-0.5f, 0.0f, 0.0f));
    spot->setDirection(0, 1, 0);
    qvLight* lights[] = {point.p, spot.p};
    for (qvLight* light : lights)
    {
        SCOPED_TRACE(light->getObjectType());
        light->setEnableShape(true);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        GLint depthBefore = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        float before[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);

        resetLightPool();
        light->doRender(nullptr);

        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthBefore, depthAfter);
        float after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        // memcmp compares all 16 floats bitwise, so even rounding drift from a push and pop
        // mismatch fails.
        EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        // Drawn unlit and untextured: its white shows.
        EXPECT_GT(countPixels(isWhite), 10);
        // Any invalid enum or a push and pop imbalance inside doRender would show up here.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}
