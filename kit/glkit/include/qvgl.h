#ifndef QVGL_H
#define QVGL_H

// OpenGL helpers of the kit: context queries and the multitexture and
// point-parameter entry points. The calls go to the OpenGL library the
// process uses (these entry points are core since OpenGL 1.3 and 1.4), into
// whatever context is current on the calling thread.
namespace qvGL
{
// True while an OpenGL context is current on this thread. Safe to call
// without one.
bool hasGLContext();
// The number of fixed-function texture units; 0 without a context.
unsigned getMaxTextureUnits();

// Selects the texture unit (GL_TEXTURE0 + i) that texture state applies to.
void glActiveTextureARB(unsigned glUnit);
// Selects the texture unit that client texture-coordinate arrays apply to.
void glClientActiveTextureARB(unsigned glUnit);
// Sets the current texture coordinate of one texture unit.
void glMultiTexCoord2fARB(unsigned glUnit, float s, float t);
// Sets a point parameter (size limits, fade threshold).
void glPointParameterfARB(unsigned name, float value);
// Sets a point parameter given by several values (distance attenuation).
void glPointParameterfvARB(unsigned name, const float* values);
}

#endif
