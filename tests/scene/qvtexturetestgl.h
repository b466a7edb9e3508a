#ifndef QVTEXTURETESTGL_H
#define QVTEXTURETESTGL_H

#include "qvgl.h"

#include <GL/gl.h>

// Texturing state of the test context, per texture unit.
namespace qvTextureTestGL
{
inline unsigned units()
{
    return qvGL::getMaxTextureUnits();
}

// Every unit back to no texture, 2-D texturing and texture-coordinate
// arrays off, environment GL_MODULATE; unit 0 selected.
inline void clear()
{
    for (unsigned i = 0; i < units(); ++i)
    {
        glActiveTexture(GL_TEXTURE0 + i);
        glClientActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

struct UnitState
{
    GLint binding;
    bool texture2D;
    GLint environment;
    bool texCoordArray;
};

// The state of one unit; the selected units stay as they were.
inline UnitState unitState(unsigned unit)
{
    GLint active = GL_TEXTURE0, clientActive = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
    glActiveTexture(GL_TEXTURE0 + unit);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    UnitState s{};
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding);
    s.texture2D = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.environment);
    s.texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE;
    glActiveTexture(GLenum(active));
    glClientActiveTexture(GLenum(clientActive));
    return s;
}

inline GLint activeUnit()
{
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    return active;
}
}

#endif
