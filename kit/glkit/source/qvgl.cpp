/*
 * Thin forwarders from the kit's ARB-named multitexture and point-parameter calls to the core
 * OpenGL entry points, plus two queries that answer without a current context by checking for one
 * first.
 */
#include "qvgl.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace qvGL
{
bool hasGLContext()
{
    // Without a current context the GL library answers through its no-op
    // dispatch, which gives null here.
    return ::glGetString(GL_VERSION) != nullptr;
}

unsigned getMaxTextureUnits()
{
    if (!hasGLContext())
        return 0;
    GLint units = 0;
    ::glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // A query the driver leaves untouched keeps the initial 0, and a non-positive answer is also
    // reported as 0.
    return units > 0 ? static_cast<unsigned>(units) : 0;
}

void glActiveTextureARB(unsigned glUnit)
{
    ::glActiveTexture(glUnit);
}

void glClientActiveTextureARB(unsigned glUnit)
{
    ::glClientActiveTexture(glUnit);
}

void glMultiTexCoord2fARB(unsigned glUnit, float s, float t)
{
    ::glMultiTexCoord2f(glUnit, s, t);
}

void glPointParameterfARB(unsigned name, float value)
{
    ::glPointParameterf(name, value);
}

void glPointParameterfvARB(unsigned name, const float* values)
{
    // A null array is ignored rather than handed to the driver.
    if (values)
        ::glPointParameterfv(name, values);
}
}
