/*
 * Keeps one entry per texture unit of the OpenGL context, each holding an optional image, plus a
 * list of the units in use. setTexture and setTextureImage fill a unit, mark it active and bind it
 * at once. apply later binds every active unit's texture in list order and registers this property
 * as current with the render action's states. restore disables 2D texturing where an image sits
 * and clears that registration. Without a GL context at construction no unit is accepted.
 */
#include "scene/qvtexturerenderproperty.h"

#include "base/qvassert.h"
#include "render/qvrenderaction.h"
#include "render/qvscenegraphstates.h"
#include "render/qvtexturestorage.h"

#include "qvgl.h"

#include <GL/gl.h>

namespace
{
bool isTexture2DOn()
{
    // Starts false, so a failed query reads as texturing off.
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_2D, &on);
    return on == GL_TRUE;
}

bool isEnvironmentMode(unsigned mode)
{
    // The four fixed-function environment modes; any other value leaves the unit's mode untouched
    // in apply.
    return mode == GL_MODULATE || mode == GL_REPLACE || mode == GL_DECAL || mode == GL_BLEND;
}
}

qvTextureRenderProperty::qvTextureRenderProperty() : m_pUnits(nullptr), m_nUnits(0), m_RepeatFactor{1.0f, 1.0f}
{
    setObjectType(QV_TEXTURE_RENDER_PROPERTY);
    if (qvGL::hasGLContext())
    {
        // Each unit's glUnit is GL_TEXTURE0 plus its index; with zero units the array stays null.
        m_nUnits = getContextTextureUnits();
        if (m_nUnits > 0)
        {
            m_pUnits = new TextureUnit[m_nUnits];
            for (unsigned i = 0; i < m_nUnits; ++i)
                m_pUnits[i].glUnit = GL_TEXTURE0 + i;
        }
        m_ActiveUnits.init(m_nUnits);
    }
}

unsigned qvTextureRenderProperty::getContextTextureUnits()
{
    return qvGL::hasGLContext() ? qvGL::getMaxTextureUnits() : 0u;
}

qvTextureRenderProperty::~qvTextureRenderProperty()
{
    // Unregistered first, so no scene-graph state keeps pointing at this property once it is gone.
    qvSceneGraphStates::removeTexturePropertyFromAll(this);
    m_ActiveUnits.clear();
    delete[] m_pUnits;
}

bool qvTextureRenderProperty::acceptsUnit(unsigned unit) const
{
    // Debug builds stop here; otherwise an out-of-range unit is just refused.
    QV_ASSERT(unit < m_nUnits);
    return unit < m_nUnits;
}

void qvTextureRenderProperty::activate(unsigned unit)
{
    // A unit already listed is not added twice.
    if (m_ActiveUnits.find(unit) >= 0)
        return;
    // A unit below the list's length goes through insert; any other is appended at the end.
    if (unit < m_ActiveUnits.getNumberOfElements())
        m_ActiveUnits.insert(unit, unit);
    else
        m_ActiveUnits.pushBack(unit);
}

void qvTextureRenderProperty::bind(const TextureUnit& entry) const
{
    qvGL::glActiveTextureARB(entry.glUnit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, entry.image ? entry.image->getTexture() : 0);
}

bool qvTextureRenderProperty::setTextureImage(qvTextureImage* image, unsigned unit)
{
    if (!acceptsUnit(unit))
        return false;
    activate(unit);
    TextureUnit& entry = m_pUnits[unit];
    // A null image clears the unit but leaves it active, so apply binds texture 0 there.
    entry.image.reset(image);
    if (image)
        bind(entry);
    return true;
}

bool qvTextureRenderProperty::setTexture(const std::string& file, const std::string& lookUpName, TextureType type,
    unsigned unit)
{
    if (!acceptsUnit(unit))
        return false;
    activate(unit);
    TextureUnit& entry = m_pUnits[unit];
    entry.image.reset();
    // A texture already stored under lookUpName is reused instead of being read from the file
    // again.
    if (qvTextureImage* pShared = qvTextureStorage::instance().find(lookUpName))
        entry.image.reset(pShared);
    else
    {
        entry.image.reset(new qvTextureImage);
        // Only the mipmapped type gets a mipmap minification filter; magnification is always
        // linear.
        const unsigned minFilter = type == QV_TEXTURE_MIPMAPPED ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        // Kept on the unit also when it fails: it then holds texture 0.
        entry.image->createImage(file, lookUpName, GL_LINEAR, minFilter, GL_REPEAT, GL_MODULATE);
    }
    bind(entry);
    return true;
}

void qvTextureRenderProperty::removeTexture(unsigned unit)
{
    if (!acceptsUnit(unit))
        return;
    // Dropping the unit from the list keeps apply and restore from touching it.
    const int position = m_ActiveUnits.find(unit);
    if (position >= 0)
        m_ActiveUnits.removeAt(static_cast<unsigned>(position));
    m_pUnits[unit].image.reset();
}

qvTextureImage* qvTextureRenderProperty::getTextureImage(unsigned unit) const
{
    // Out-of-range units give null without asserting, unlike the setters.
    return unit < m_nUnits ? m_pUnits[unit].image.get() : nullptr;
}

void qvTextureRenderProperty::apply(qvRenderAction* action)
{
    const unsigned count = m_ActiveUnits.getNumberOfElements();
    for (unsigned i = 0; i < count; ++i)
    {
        const TextureUnit& entry = m_pUnits[m_ActiveUnits[i]];
        qvGL::glActiveTextureARB(entry.glUnit);
        // Checks the GL state so texturing is not enabled twice.
        if (!isTexture2DOn())
            glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, entry.image ? entry.image->getTexture() : 0);
        // The environment belongs to the unit, not to the texture: each
        // image's own mode is set where it is drawn.
        if (entry.image && isEnvironmentMode(entry.image->getTexEnvironmentMode()))
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(entry.image->getTexEnvironmentMode()));
    }
    // With nothing active, whatever unit is current is left with texture 0 bound.
    if (count == 0)
        glBindTexture(GL_TEXTURE_2D, 0);
    if (action)
        action->getSceneGraphStates().setCurrentTextureProperty(this);
}

void qvTextureRenderProperty::restore(qvRenderAction* action)
{
    const unsigned count = m_ActiveUnits.getNumberOfElements();
    for (unsigned i = 0; i < count; ++i)
    {
        const TextureUnit& entry = m_pUnits[m_ActiveUnits[i]];
        // Units without an image are passed over.
        if (!entry.image)
            continue;
        qvGL::glActiveTextureARB(entry.glUnit);
        if (isTexture2DOn())
            glDisable(GL_TEXTURE_2D);
    }
    if (action)
        action->getSceneGraphStates().setCurrentTextureProperty(nullptr);
}
