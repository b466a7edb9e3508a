/*
 * Checks qvGL's context queries and its multitexture and point-parameter wrappers against what
 * OpenGL itself reports on the OSMesa test context. Each test reads the state back with
 * glGetIntegerv or glGetFloatv and compares it with the wrapper's answer or effect. All tests
 * share one context, so each puts back what it changed (active unit 0, default point parameters)
 * for the tests after it.
 */
#include "qvgl.h"

#include "support/qvtestsupport.h"

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

namespace
{
// Runs body with no OpenGL context current, then makes the test context
// current again.
template <class Body>
void withoutContext(Body body)
{
    // A null context releases the current one; if this fails, ASSERT_TRUE returns from this
    // helper, skipping both the body and the restore.
    ASSERT_TRUE(OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0));
    body();
    qvTestGL::resize(qvTestGL::width(), qvTestGL::height());
}

GLint getInteger(GLenum name)
{
    // glGetIntegerv leaves the value alone on error, so -1 makes a failed query fail the
    // comparison rather than pass by chance.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}
}

TEST(qvGLTest, ContextQueries)
{
    EXPECT_TRUE(qvGL::hasGLContext());
    // The cast avoids a signed/unsigned mismatch between GLint and the wrapper's unsigned result.
    EXPECT_EQ(static_cast<unsigned>(getInteger(GL_MAX_TEXTURE_UNITS)), qvGL::getMaxTextureUnits());
    // At least two units are needed, since the tests use GL_TEXTURE1.
    EXPECT_GE(qvGL::getMaxTextureUnits(), 2u);

    withoutContext([] {
        EXPECT_FALSE(qvGL::hasGLContext());
        EXPECT_EQ(0u, qvGL::getMaxTextureUnits());
        // Calls without a context go nowhere.
        qvGL::glActiveTextureARB(GL_TEXTURE1);
        qvGL::glMultiTexCoord2fARB(GL_TEXTURE1, 1, 1);
    });
    EXPECT_TRUE(qvGL::hasGLContext());
    // The calls made without a context never reached this one: unit 0 is still active.
    EXPECT_EQ(GL_TEXTURE0, getInteger(GL_ACTIVE_TEXTURE));
}

TEST(qvGLTest, MultitextureCallsChangeTheContextsState)
{
    qvGL::glActiveTextureARB(GL_TEXTURE1);
    EXPECT_EQ(GL_TEXTURE1, getInteger(GL_ACTIVE_TEXTURE));

    qvGL::glClientActiveTextureARB(GL_TEXTURE1);
    EXPECT_EQ(GL_TEXTURE1, getInteger(GL_CLIENT_ACTIVE_TEXTURE));
    qvGL::glClientActiveTextureARB(GL_TEXTURE0);
    EXPECT_EQ(GL_TEXTURE0, getInteger(GL_CLIENT_ACTIVE_TEXTURE));

    // The coordinate goes to unit 1 only.
    qvGL::glActiveTextureARB(GL_TEXTURE0);
    // Zeroing unit 0's coordinate first makes any leak of the later call into unit 0 show up in
    // coords[0].
    glTexCoord2f(0, 0);
    qvGL::glMultiTexCoord2fARB(GL_TEXTURE1, 0.25f, 0.75f);
    GLfloat coords[4] = {};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
    EXPECT_FLOAT_EQ(0, coords[0]);
    qvGL::glActiveTextureARB(GL_TEXTURE1);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
    EXPECT_FLOAT_EQ(0.25f, coords[0]);
    EXPECT_FLOAT_EQ(0.75f, coords[1]);
    EXPECT_FLOAT_EQ(0, coords[2]);
    // glMultiTexCoord2f leaves r at 0 and q at 1.
    EXPECT_FLOAT_EQ(1, coords[3]);
    // Resets unit 1's coordinate and makes unit 0 active again, so later tests start from the
    // defaults.
    glTexCoord2f(0, 0);
    qvGL::glActiveTextureARB(GL_TEXTURE0);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST(qvGLTest, PointParameterCallsChangeTheContextsState)
{
    qvGL::glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, 2);
    qvGL::glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 60);
    const float attenuation[3] = {1, 0, 0.6f};
    qvGL::glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    // A null array must not fault; the reads below still show the attenuation set just before.
    qvGL::glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, nullptr);

    GLfloat value = 0;
    glGetFloatv(GL_POINT_SIZE_MIN, &value);
    EXPECT_FLOAT_EQ(2, value);
    glGetFloatv(GL_POINT_FADE_THRESHOLD_SIZE, &value);
    EXPECT_FLOAT_EQ(60, value);
    GLfloat read[3] = {};
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, read);
    EXPECT_FLOAT_EQ(1, read[0]);
    EXPECT_FLOAT_EQ(0, read[1]);
    EXPECT_FLOAT_EQ(0.6f, read[2]);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // Back to the defaults for the tests that follow.
    const float noAttenuation[3] = {1, 0, 0};
    qvGL::glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, noAttenuation);
    qvGL::glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, 0);
    // 0 and 1 are OpenGL's defaults for the minimum point size and the fade threshold.
    qvGL::glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1);
}
