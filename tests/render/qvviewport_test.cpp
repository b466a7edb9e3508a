/*
 * Tests qvViewPort: an unset port reports -1 and aspect 1, set rectangles are clamped (negative
 * origin to 0, size below 1 to 1), the aspect is width over height, and rendering applies the
 * rectangle to GL and leaves projection mode with an identity matrix.
 */
#include "render/qvviewport.h"

#include "support/qvtestsupport.h"

#include <GL/gl.h>

TEST(qvViewPortTest, RectangleIsKeptWithinSensibleBounds)
{
    qvViewPort unset;
    int x, y, w, h;
    unset.getViewPort(x, y, w, h);
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, h);
    EXPECT_EQ(1.0, unset.getAspectRatio());

    const struct
    {
        int in[4];
        int out[4];
        double aspect;
    } cases[] = {
        {{10, 20, 640, 480}, {10, 20, 640, 480}, 640.0 / 480.0},
        {{-5, -7, 0, -3}, {0, 0, 1, 1}, 1.0},
        {{0, 0, 100, 0}, {0, 0, 100, 1}, 100.0},
    };
    for (const auto& c : cases)
    {
        qvViewPort vp;
        vp.setViewPort(c.in[0], c.in[1], c.in[2], c.in[3]);
        vp.getViewPort(x, y, w, h);
        EXPECT_EQ(c.out[0], x);
        EXPECT_EQ(c.out[1], y);
        EXPECT_EQ(c.out[2], w);
        EXPECT_EQ(c.out[3], h);
        EXPECT_DOUBLE_EQ(c.aspect, vp.getAspectRatio());
    }
}

TEST(qvViewPortTest, RenderAppliesTheRectangleAndLeavesAnIdentityProjection)
{
    glMatrixMode(GL_PROJECTION);
    // A non-identity projection first, so an identity afterwards shows that renderViewPort
    // replaced it.
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    qvViewPort vp;
    vp.setViewPort(3, 4, 50, 60);
    vp.renderViewPort();
    int box[4], mode = 0;
    glGetIntegerv(GL_VIEWPORT, box);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(3, box[0]);
    EXPECT_EQ(4, box[1]);
    EXPECT_EQ(50, box[2]);
    EXPECT_EQ(60, box[3]);
    EXPECT_EQ(GL_PROJECTION, mode);
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // This ortho gives m[0] = 0.5 and m[10] = -0.5; both are 1 only after a reset.
    EXPECT_EQ(1.0f, m[0]);
    EXPECT_EQ(1.0f, m[10]);
    // Restores the modelview mode and full viewport for the tests that follow.
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, qvTestGL::width(), qvTestGL::height());
}
