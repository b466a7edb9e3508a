/*
 * Saves a block of fixed-function GL state when a StateScope is built and puts it back when the
 * scope is destroyed. The saved state is the per-unit texture state, the matrix mode and sixteen
 * pixel-store values. TextureUnitsState::save visits each texture unit in turn, recording which of
 * four targets are enabled, the 2-D binding and the environment mode. It then reselects the unit
 * the caller had active. restore and disableTexturing act only after a save that found at least
 * one unit.
 */
#include "qvglstatescope.h"

#include "qvgl.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
// The index t into Unit::enabled follows this order, so enabled[1] is the 2-D target.
const GLenum kTargets[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};

// Pack and unpack alike, in the order of the saved values.
const GLenum kPixelStore[16] = {
    GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
    GL_UNPACK_SKIP_PIXELS, GL_UNPACK_ALIGNMENT, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES,
    GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
    GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES};

GLint integer(GLenum name)
{
    // Preset to 0 so that a query GL rejects still yields a defined value.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Binds the 2-D texture a unit held, unless it is bound already or was
// deleted since (binding a deleted name would make a new texture of it).
void rebind2D(GLint texture)
{
    if (integer(GL_TEXTURE_BINDING_2D) == texture)
        return;
    const GLuint name = GLuint(texture);
    glBindTexture(GL_TEXTURE_2D, name == 0 || glIsTexture(name) ? name : 0);
}
}

namespace qvGL
{
TextureUnitsState::TextureUnitsState()
    : m_bSaved(false), m_bTexturing(false), m_nActive(GL_TEXTURE0), m_nClientActive(GL_TEXTURE0),
      m_nActiveBinding2D(0)
{
}

void TextureUnitsState::save()
{
    // Cleared first so that a save finding no units leaves restore and disableTexturing doing
    // nothing.
    m_bSaved = false;
    m_bTexturing = false;
    const unsigned units = getMaxTextureUnits();
    if (units == 0)
        return;
    m_nActive = integer(GL_ACTIVE_TEXTURE);
    m_nClientActive = integer(GL_CLIENT_ACTIVE_TEXTURE);
    m_nActiveBinding2D = integer(GL_TEXTURE_BINDING_2D);
    m_Units.resize(units);
    for (unsigned u = 0; u < units; ++u)
    {
        Unit& unit = m_Units[u];
        glActiveTexture(GL_TEXTURE0 + u);
        for (int t = 0; t < 4; ++t)
        {
            unit.enabled[t] = glIsEnabled(kTargets[t]) == GL_TRUE;
            m_bTexturing = m_bTexturing || unit.enabled[t];
        }
        unit.binding2D = integer(GL_TEXTURE_BINDING_2D);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &unit.envMode);
    }
    // The loop changed the active unit, so the caller's unit is selected again.
    glActiveTexture(GLenum(m_nActive));
    m_bSaved = true;
}

void TextureUnitsState::restore() const
{
    if (!m_bSaved || !hasGLContext())
        return;
    for (unsigned u = 0; u < m_Units.size(); ++u)
    {
        const Unit& unit = m_Units[u];
        glActiveTexture(GL_TEXTURE0 + u);
        for (int t = 0; t < 4; ++t)
        {
            if (unit.enabled[t])
                glEnable(kTargets[t]);
            else
                glDisable(kTargets[t]);
        }
        rebind2D(unit.binding2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, unit.envMode);
    }
    glActiveTexture(GLenum(m_nActive));
    // An active unit outside the saved range was not rebound in the loop, so its binding is
    // rebound here. For example, with GL_TEXTURE0 + 5 active and 4 units saved, 5 >= 4 applies. A
    // value below GL_TEXTURE0 wraps to a large unsigned number and also rebinds.
    if (unsigned(m_nActive - GL_TEXTURE0) >= m_Units.size())
        rebind2D(m_nActiveBinding2D);
    glClientActiveTexture(GLenum(m_nClientActive));
}

void TextureUnitsState::disableTexturing() const
{
    if (!m_bSaved || !m_bTexturing)
        return;
    for (unsigned u = 0; u < m_Units.size(); ++u)
    {
        const Unit& unit = m_Units[u];
        // Units with no target enabled are skipped, so their unit is never selected.
        if (!(unit.enabled[0] || unit.enabled[1] || unit.enabled[2] || unit.enabled[3]))
            continue;
        glActiveTexture(GL_TEXTURE0 + u);
        for (int t = 0; t < 4; ++t)
            if (unit.enabled[t])
                glDisable(kTargets[t]);
    }
    glActiveTexture(GLenum(m_nActive));
}

// Without a context nothing is queried, and the destructor later skips every restore.
StateScope::StateScope() : m_bContext(hasGLContext()), m_nMatrixMode(GL_MODELVIEW), m_PixelStore()
{
    if (!m_bContext)
        return;
    m_Textures.save();
    m_nMatrixMode = integer(GL_MATRIX_MODE);
    for (int i = 0; i < 16; ++i)
        m_PixelStore[i] = integer(kPixelStore[i]);
}

StateScope::~StateScope()
{
    // The context the scope began in may have been released meanwhile.
    if (!m_bContext || !hasGLContext())
        return;
    m_Textures.restore();
    glMatrixMode(GLenum(m_nMatrixMode));
    for (int i = 0; i < 16; ++i)
        glPixelStorei(kPixelStore[i], m_PixelStore[i]);
}
}
