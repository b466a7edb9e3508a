/*
 * Tests qvCamera against an offscreen OSMesa context: its defaults, which setter values it
 * accepts, how animate clamps angles and moves by a damped velocity, the modelview matrix doRender
 * loads, and the axis cross it draws in a view port corner with its shared bitmap font. The
 * fixture clears the frame and resets both matrices around each test so GL state does not carry
 * over. Pixel checks read back the whole colour buffer and count lit pixels against an expected
 * rectangle. The shut-down and font tests skip the fixture and handle the scene graph, font and
 * context themselves.
 */
#include "scene/qvcamera.h"

#include "render/qvviewport.h"
#include "scene/qvsginit.h"
#include "scene/qvsginterface.h"
#include "scene/qvheld.h"
#include "support/qvtestsupport.h"

#include "qvglbitmapfont.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <cmath>
#include <vector>

namespace
{
using HeldCamera = qvHeld<qvCamera>;

// Compares each component within the tolerance; the drift test passes 0 to demand exact equality.
void expectVec(const qvVec3f& expected, const qvVec3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Ends with GL_MODELVIEW current, the mode later tests expect doRender and drawAxisCross to leave
// behind.
void resetMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void clearFrame()
{
    // The full-buffer viewport set here is what the cross test later expects to find again after
    // drawAxisCross.
    glViewport(0, 0, qvTestGL::width(), qvTestGL::height());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Pixels that are not black inside and outside a rectangle. The white labels
// are bitmaps, which the view port does not clip: a label may reach past the
// rectangle, but not further than a label's size.
void countLit(int x0, int y0, int w, int h, int& inside, int& outside)
{
    // Waits for queued drawing, then reads the whole RGBA buffer; GL returns rows bottom first, so
    // y counts up from the lower edge like window coordinates.
    glFinish();
    const int W = qvTestGL::width(), H = qvTestGL::height();
    std::vector<unsigned char> px(size_t(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    inside = outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const unsigned char* p = &px[(size_t(y) * W + x) * 4];
            // Only the colour channels decide whether a pixel is lit; alpha is ignored.
            if (p[0] + p[1] + p[2] == 0)
                continue;
            // Only pure white pixels count as label pixels and get a 20 pixel margin, so for the
            // rectangle (35, 50, 50, 50) a white pixel counts inside for any x from 15 up to 104.
            const bool label = p[0] == 255 && p[1] == 255 && p[2] == 255;
            const int margin = label ? 20 : 0;
            if (x >= x0 - margin && x < x0 + w + margin && y >= y0 - margin && y < y0 + h + margin)
                ++inside;
            else
                ++outside;
        }
}
}

// Builds on qvSceneGraphTest, and calls its SetUp before drawing and its TearDown last.
class qvCameraTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        clearFrame();
        resetMatrices();
    }
    void TearDown() override
    {
        resetMatrices();
        qvSceneGraphTest::TearDown();
    }
};

TEST_F(qvCameraTest, InitialValues)
{
    HeldCamera camera;
    EXPECT_EQ(QV_CAMERA, camera->getObjectType());
    EXPECT_EQ(QV_CAMERA, qvCamera::getClassType());
    EXPECT_EQ(qvCamera::QV_STD_MODE, camera->getRotationMode());
    expectVec(qvVec3f(0, 0.5f, 0), camera->getPosition());
    expectVec(qvVec3f(1, 1, 1), camera->getPivot());
    double fov = 0, nearDist = 0, farDist = 0;
    camera->getFieldOfView(fov);
    camera->getClippingPlane(nearDist, farDist);
    EXPECT_EQ(60.0, fov);
    // The expected near distance is 0.01 rounded through float, which is not equal to the double
    // 0.01, so an exact check against plain 0.01 would fail.
    EXPECT_EQ(double(0.01f), nearDist);
    EXPECT_EQ(300.0, farDist);
    float yaw = 1, pitch = 1;
    camera->getOrientation(yaw, pitch);
    EXPECT_EQ(0.0f, yaw);
    EXPECT_EQ(0.0f, pitch);
}

TEST_F(qvCameraTest, SettersKeepOnlyValidValues)
{
    HeldCamera camera;
    const struct
    {
        qvCamera::qvCameraRotationMode mode;
        qvVec3f pivot;
        bool first, third;
    } modes[] = {
        {qvCamera::QV_FIRST_PERSON_MODE, qvVec3f(-0.15f, -0.15f, 1.0f), true, false},
        {qvCamera::QV_THIRD_PERSON_MODE, qvVec3f(1, 1, 1), false, true},
        {qvCamera::QV_STD_MODE, qvVec3f(0, 0, 0), false, false},
        {qvCamera::qvCameraRotationMode(7), qvVec3f(0, 0, 0), false, false}, // pivot kept
    };
    // Rows run in order on one camera; the out-of-range mode 7 reads back as set but leaves the
    // pivot of the row before it.
    for (const auto& m : modes)
    {
        camera->setRotationMode(m.mode);
        EXPECT_EQ(m.mode, camera->getRotationMode());
        expectVec(m.pivot, camera->getPivot());
        EXPECT_EQ(m.first, camera->is1stPersonMode());
        EXPECT_EQ(m.third, camera->is3rdPersonMode());
    }

    const struct
    {
        double fov;
        double expected;
    } fovs[] = {{90, 90}, {180, 90}, {0, 90}, {-5, 90}, {179.5, 179.5}};
    // Rows run in order, so a rejected angle (180, 0, -5) leaves the last accepted 90; 179.5 shows
    // values just under 180 are taken.
    for (const auto& f : fovs)
    {
        camera->setFieldOfView(f.fov);
        double fov = 0;
        camera->getFieldOfView(fov);
        EXPECT_EQ(f.expected, fov) << "set " << f.fov;
    }

    const struct
    {
        double nearIn, farIn, nearOut, farOut;
    } planes[] = {{1, 100, 1, 100}, {-1, 100, 1, 100}, {2, 0, 1, 100}, {50, 10, 50, 10}, {0, 5, 0, 5}};
    // Rows run in order on one camera, so each rejected pair reads back as the last accepted pair,
    // 1 and 100.
    for (const auto& c : planes)
    {
        camera->setClippingPlane(c.nearIn, c.farIn);
        double n = -1, f = -1;
        camera->getClippingPlane(n, f);
        EXPECT_EQ(c.nearOut, n) << "set " << c.nearIn << ", " << c.farIn;
        EXPECT_EQ(c.farOut, f) << "set " << c.nearIn << ", " << c.farIn;
    }

    camera->setOrientation(30, 10);
    float yaw = 0, pitch = 0;
    camera->getOrientation(yaw, pitch);
    // The yaw reads back negated, while the pitch reads back as set.
    EXPECT_EQ(-30.0f, yaw);
    EXPECT_EQ(10.0f, pitch);

    camera->setHeight(10);
    expectVec(qvVec3f(0, 0.5f, 0.5f), camera->getPosition());
}

TEST_F(qvCameraTest, AnimateKeepsTheAnglesInRange)
{
    const struct
    {
        float yaw, pitch, yawAfter, pitchAfter;
    } cases[] = {
        {359, 0, 359, 0}, {360, 0, 0, 0}, {-360, 0, 0, 0}, {400, 0, 0, 0}, // a reset, not a modulo
        {-359, 95, -359, 80}, {0, -95, 0, -80}, {0, 80, 0, 80},
    };
    // Each case uses a fresh camera; yaw at or beyond a full turn becomes 0 (400 gives 0, not 40)
    // and pitch is clamped to plus or minus 80 after one step.
    for (const auto& c : cases)
    {
        HeldCamera camera;
        camera->setOrientation(c.yaw, c.pitch);
        camera->animate(0.1f);
        float yaw = 0, pitch = 0;
        camera->getOrientation(yaw, pitch);
        // The expected yaw is negated because getOrientation returns the yaw with its sign
        // flipped.
        EXPECT_EQ(-c.yawAfter, yaw) << "yaw " << c.yaw;
        EXPECT_EQ(c.pitchAfter, pitch) << "pitch " << c.pitch;
        EXPECT_FLOAT_EQ(0.1f, camera->getLastTimeStep());
    }

    // A disabled camera ignores animate entirely: pitch 95 stays unclamped and the last time step
    // stays 0.
    HeldCamera disabled;
    disabled->setEnable(false);
    disabled->setOrientation(0, 95);
    disabled->animate(0.1f);
    float yaw = 0, pitch = 0;
    disabled->getOrientation(yaw, pitch);
    EXPECT_EQ(95.0f, pitch);
    EXPECT_EQ(0.0f, disabled->getLastTimeStep());
}

TEST_F(qvCameraTest, AnimateMovesByTheDampedVelocity)
{
    const struct
    {
        float yaw;
        qvVec3f velocity;
        float dt;
        qvVec3f move, velocityAfter;
    } cases[] = {
        {0, qvVec3f(0, 2, 0), 0.1f, qvVec3f(0, 0.2f, 0), qvVec3f(0, 1.2f, 0)},
        {90, qvVec3f(0, 2, 0), 0.1f, qvVec3f(0.2f, 0, 0), qvVec3f(0, 1.2f, 0)},
        {0, qvVec3f(1, 0, 0), 0.1f, qvVec3f(0.1f, 0, 0), qvVec3f(0.6f, 0, 0)},
        {90, qvVec3f(1, 0, 0), 0.1f, qvVec3f(0, -0.1f, 0), qvVec3f(0.6f, 0, 0)},
        // steps are clamped to 5; the damping is not
        {0, qvVec3f(0, 5, 0), 2.0f, qvVec3f(0, 5, 0), qvVec3f(0, -35, 0)},
        {0, qvVec3f(-5, 0, 0), 2.0f, qvVec3f(-5, 0, 0), qvVec3f(35, 0, 0)},
        {0, qvVec3f(0, 0, 3), 0.1f, qvVec3f(0, 0, 0), qvVec3f(0, 0, 1.8f)}, // only x and y move
    };
    // Worked case: velocity (0, 2, 0), dt 0.1 moves by 2 * 0.1 = 0.2, acceleration is -4 * 2 = -8,
    // and velocity becomes 2 - 8 * 0.1 = 1.2. With yaw 90, forward y motion turns into +x and x
    // motion into -y. With dt 2, the step of 10 is clamped to 5 but velocity becomes 5 - 20 * 2 =
    // -35. A z velocity moves nothing yet still damps, 3 - 12 * 0.1 = 1.8.
    for (const auto& c : cases)
    {
        HeldCamera camera;
        camera->setOrientation(c.yaw, 0);
        camera->setVelocity(c.velocity);
        camera->animate(c.dt);
        expectVec(qvVec3f(0, 0.5f, 0) + c.move, camera->getPosition());
        expectVec(c.velocityAfter, camera->getVelocity());
        // The acceleration is taken from the velocity before the step, not after the damping.
        expectVec(c.velocity * -4.0f, camera->getAcceleration());
    }
}

TEST_F(qvCameraTest, CameraAtRestDoesNotDrift)
{
    HeldCamera camera;
    camera->setVelocity(qvVec3f(1, 2, 0));
    for (int i = 0; i < 3; ++i)
        camera->animate(0.1f);
    // Once velocity is zeroed, ten more steps must leave position and velocity exactly unchanged,
    // with no residual motion.
    camera->setVelocity(qvVec3f(0, 0, 0));
    const qvVec3f rest = camera->getPosition();
    for (int i = 0; i < 10; ++i)
        camera->animate(0.1f);
    expectVec(rest, camera->getPosition(), 0);
    expectVec(qvVec3f(0, 0, 0), camera->getVelocity(), 0);
}

// A camera draws the view its yaw asks for from its very first frame; a
// red quad five units along the view direction fills the centre pixel.
TEST_F(qvCameraTest, FirstFrameLooksAlongTheYaw)
{
    const struct
    {
        const char* name;
        float yaw;
        bool animateFirst;
        qvVec3f eye, target;
    } cases[] = {
        {"new camera", 0, false, qvVec3f(0, -0.5f, 1), qvVec3f(0, 1.5f, 1)},
        {"yaw 90", 90, true, qvVec3f(-1, 0.5f, 1), qvVec3f(1, 0.5f, 1)},
    };
    // The expected eye sits one unit behind the position along the view and one unit up, and the
    // target one unit ahead and one up, with z as the up axis; for yaw 0 that is eye (0, -0.5, 1),
    // target (0, 1.5, 1) from position (0, 0.5, 0).
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeldCamera camera;
        camera->setOrientation(c.yaw, 0);
        // Only the yaw 90 case animates first; the new camera case checks that construction alone
        // yields the matching view.
        if (c.animateFirst)
            camera->animate(0);
        clearFrame();
        resetMatrices();
        camera->doRender(nullptr);

        float actual[16], expected[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, actual);
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, 0, 0, 1);
        glGetFloatv(GL_MODELVIEW_MATRIX, expected);
        glPopMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "element " << i;
        // The view rotation matches the first 12 loaded matrix elements, and its translation
        // elements 12 to 14 are zero, so it holds orientation only.
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(expected[i], camera->getViewRotation()[i], 1e-5f) << "element " << i;
        for (int i = 12; i < 15; ++i)
            EXPECT_EQ(0.0f, camera->getViewRotation()[i]);

        qvVec3f position, lookAt;
        camera->getLookAt(position, lookAt);
        expectVec(camera->getPosition(), position);
        // The look-at point is the position plus the unit view direction, e.g. (0, 1.5, 0) for yaw
        // 0.
        expectVec(c.target - qvVec3f(0, 0, 1), lookAt);

        int matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(GL_MODELVIEW, matrixMode);

        // A quad across the view direction, five units ahead of the eye.
        const qvVec3f dir = (c.target - c.eye).normalize();
        const qvVec3f centre = c.eye + dir * 5.0f;
        // The cross product with the up axis gives a horizontal vector across the view, so the
        // quad spans two units each way around the view line.
        const qvVec3f side = dir ^ qvVec3f(0, 0, 1);
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        for (const qvVec3f& corner : {centre - side - qvVec3f(0, 0, 1), centre + side - qvVec3f(0, 0, 1),
                                      centre + side + qvVec3f(0, 0, 1), centre - side + qvVec3f(0, 0, 1)})
            glVertex3f(corner.x, corner.y, corner.z);
        glEnd();
        unsigned char rgba[4];
        // A red centre pixel shows the view direction passes through the middle of the frame.
        qvTestGL::readPixel(qvTestGL::width() / 2, qvTestGL::height() / 2, rgba);
        EXPECT_EQ(255, rgba[0]);
        EXPECT_EQ(0, rgba[1]);
    }
}

TEST_F(qvCameraTest, DisabledCameraLeavesTheMatricesAlone)
{
    HeldCamera camera;
    camera->setEnable(false);
    glTranslatef(1, 2, 3);
    camera->doRender(nullptr);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // In the column-major matrix, elements 12 and 14 are the x and z translation from
    // glTranslatef, so they survive only if doRender loaded nothing.
    EXPECT_EQ(1.0f, m[12]);
    EXPECT_EQ(3.0f, m[14]);
}

// The cross fills the 50 by 50 pixels at (x + 5, y + 10) and leaves the
// OpenGL state as it was.
TEST_F(qvCameraTest, AxisCrossDrawsInTheViewPortCornerAndRestoresTheState)
{
    HeldCamera camera;
    // A frame is animated and rendered before the cross is drawn.
    camera->animate(0);
    camera->doRender(nullptr);
    qvViewPort viewPort;
    // With the view port at (30, 40) the cross should fill (35, 50) to (84, 99), the counted
    // rectangle below.
    viewPort.setViewPort(30, 40, 90, 80);
    clearFrame();

    // A non-default projection, blend and depth off and line width 1 are set first, so the checks
    // after the draw show drawAxisCross restores them.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1);
    float projBefore[16], viewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, viewBefore);

    camera->drawAxisCross(viewPort);

    int inside = 0, outside = 0;
    countLit(35, 50, 50, 50, inside, outside);
    EXPECT_GT(inside, 50);
    EXPECT_EQ(0, outside);

    int vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // Only the origin and width are checked to show the full-buffer viewport was restored.
    EXPECT_EQ(0, vp[0]);
    EXPECT_EQ(qvTestGL::width(), vp[2]);
    int matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(GL_MODELVIEW, matrixMode);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(1.0f, width);
    float projAfter[16], viewAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, viewAfter);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(projBefore[i], projAfter[i]);
        EXPECT_EQ(viewBefore[i], viewAfter[i]);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A view port held by pointer draws the same corner; null draws nothing.
TEST_F(qvCameraTest, AxisCrossForAViewPortPointer)
{
    HeldCamera camera;
    camera->animate(0);
    camera->doRender(nullptr);
    qvViewPort viewPort;
    viewPort.setViewPort(20, 30, 90, 80);
    // The counted rectangle (25, 40) is this view port's corner (20, 30) shifted by (5, 10); the
    // null entry must leave the frame unlit.
    const qvViewPort* const viewPorts[] = {&viewPort, nullptr};
    for (const qvViewPort* pViewPort : viewPorts)
    {
        SCOPED_TRACE(pViewPort != nullptr);
        clearFrame();
        camera->drawAxisCross(pViewPort);
        int inside = 0, outside = 0;
        countLit(25, 40, 50, 50, inside, outside);
        EXPECT_EQ(pViewPort != nullptr, inside > 50);
        EXPECT_EQ(0, outside);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The host's flag switches the cross of every frame on and off.
TEST_F(qvCameraTest, FrameDrawsTheCrossWhileTheHostAsksForIt)
{
    HeldCamera camera;
    camera->animate(0);
    for (bool show : {true, false})
    {
        SCOPED_TRACE(show);
        // The same camera draws both frames; only the host flag changes between them.
        qvSGInterface::getInterface().showAxisCross(show);
        clearFrame();
        resetMatrices();
        camera->doRender(nullptr);
        // The counted rectangle starts at the unset corner shifted by the cross offset: (-1 + 5,
        // -1 + 10) = (4, 9).
        int inside = 0, outside = 0;
        // An unset view port has its corner at (-1, -1).
        countLit(4, 9, 50, 50, inside, outside);
        EXPECT_EQ(show, inside > 50);
        EXPECT_EQ(0, outside);
    }
}

// After shut-down no host interface is installed: nobody asked for the
// cross, and a frame must not reach for the missing interface.
TEST(qvCameraShutDownTest, FrameAfterShutDownDrawsNoCross)
{
    // The camera is created and referenced before finishSceneGraph, so it outlives the shut-down
    // and is drawn without any host interface.
    initSceneGraph(new qvRecordingInterface);
    qvSGInterface::getInterface().showAxisCross(true);
    qvCamera* camera = new qvCamera;
    camera->ref();
    finishSceneGraph();
    // Stops here if an interface is still installed, since the frame below would then not test the
    // missing-interface case.
    ASSERT_FALSE(qvSGInterface::hasInterface());

    clearFrame();
    resetMatrices();
    camera->animate(0);
    camera->doRender(nullptr);
    int inside = 0, outside = 0;
    countLit(4, 9, 50, 50, inside, outside);
    EXPECT_EQ(0, inside);
    camera->unref();
    resetMatrices();
}

TEST(qvCameraFontTest, OneFontForAllCamerasUntilReleased)
{
    // Releasing first makes the test independent of fonts made by earlier tests; the first camera
    // then creates the one shared font.
    releaseCameraFont();
    EXPECT_EQ(nullptr, qvCamera::getCameraFont());
    HeldCamera first;
    qvGLBitmapFont* font = qvCamera::getCameraFont();
    ASSERT_NE(nullptr, font);
    {
        HeldCamera second;
        EXPECT_EQ(font, qvCamera::getCameraFont());
    }
    EXPECT_EQ(font, qvCamera::getCameraFont()); // a camera's death keeps it
    releaseCameraFont();
    EXPECT_EQ(nullptr, qvCamera::getCameraFont());
    // A second release with no font is allowed and leaves the font null.
    releaseCameraFont(); // nothing left to delete
    EXPECT_EQ(nullptr, qvCamera::getCameraFont());
}

// A camera may be built before the host has a context (a scene loaded at
// start-up); its font must still label the cross once frames are drawn.
TEST(qvCameraFontTest, FontIsMadeWithoutAContext)
{
    releaseCameraFont();
    OSMesaContext context = OSMesaGetCurrentContext();
    ASSERT_NE(nullptr, context);
    // Detaches the current context so the camera is constructed with no context; the saved context
    // is made current again right after.
    ASSERT_TRUE(OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0));
    ASSERT_EQ(nullptr, OSMesaGetCurrentContext());
    qvCamera* camera = new qvCamera;
    camera->ref();
    ASSERT_TRUE(OSMesaMakeCurrent(context, qvTestGL::colorBuffer(), GL_UNSIGNED_BYTE, qvTestGL::width(),
                                  qvTestGL::height()));
    ASSERT_NE(nullptr, qvCamera::getCameraFont());

    // The labels are white; the cross itself has none.
    clearFrame();
    resetMatrices();
    camera->animate(0);
    camera->doRender(nullptr);
    qvViewPort viewPort;
    viewPort.setViewPort(30, 40, 90, 80);
    camera->drawAxisCross(viewPort);
    glFinish();
    int white = 0;
    std::vector<unsigned char> px(size_t(qvTestGL::width()) * qvTestGL::height() * 4);
    glReadPixels(0, 0, qvTestGL::width(), qvTestGL::height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Pixels above 200 in all three channels count as label pixels, so any such pixel shows the
    // font drew text once a context was back.
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200)
            ++white;
    EXPECT_GT(white, 0);
    camera->unref();
    releaseCameraFont();
    resetMatrices();
}
