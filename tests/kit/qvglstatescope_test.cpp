#include "qvglstatescope.h"

#include "qvgl.h"
#include "support/qvtestsupport.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

namespace
{
GLint integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint environment()
{
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    return env;
}
}

// Whatever the body does to the texture units, the pixel store and the
// matrix mode is undone when the scope ends, unit by unit.
TEST(qvGLStateScopeTest, PutsBackWhatItsBodyChanged)
{
    GLuint textures[3] = {};
    glGenTextures(3, textures);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glClientActiveTexture(GL_TEXTURE1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 3);
    glMatrixMode(GL_PROJECTION);
    {
        const qvGL::StateScope scope;
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1})
        {
            glActiveTexture(unit);
            glBindTexture(GL_TEXTURE_2D, textures[2]);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_TEXTURE_1D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        }
        glDisable(GL_TEXTURE_2D);
        glClientActiveTexture(GL_TEXTURE0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glMatrixMode(GL_MODELVIEW);
    }
    EXPECT_EQ(GL_TEXTURE1, integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(GL_TEXTURE1, integer(GL_CLIENT_ACTIVE_TEXTURE));
    EXPECT_EQ(8, integer(GL_UNPACK_ALIGNMENT));
    EXPECT_EQ(3, integer(GL_PACK_ROW_LENGTH));
    EXPECT_EQ(GL_PROJECTION, integer(GL_MATRIX_MODE));
    EXPECT_EQ(GLint(textures[0]), integer(GL_TEXTURE_BINDING_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_EQ(GL_DECAL, environment());
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_EQ(GL_MODULATE, environment());
    glDeleteTextures(3, textures);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A texture the host had bound and that the body deleted is not made again
// by binding its name; the unit is left with none.
TEST(qvGLStateScopeTest, ATextureDeletedMeanwhileIsNotBoundAgain)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    {
        const qvGL::StateScope scope;
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));
    EXPECT_FALSE(glIsTexture(texture));
}

// Texturing the save found is switched off on every unit and comes back
// with the restore; without a context nothing is read or written.
TEST(qvGLStateScopeTest, TexturingIsSwitchedOffUntilTheRestore)
{
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_CUBE_MAP);
    qvGL::TextureUnitsState state;
    state.save();
    EXPECT_TRUE(state.wasTexturing());
    state.disableTexturing();
    EXPECT_EQ(GL_TEXTURE1, integer(GL_ACTIVE_TEXTURE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    state.restore();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));

    ASSERT_TRUE(OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0));
    qvGL::TextureUnitsState none;
    none.save();
    EXPECT_FALSE(none.isSaved());
    {
        const qvGL::StateScope scope;
    }
    state.restore();
    qvTestGL::resize(qvTestGL::width(), qvTestGL::height());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
