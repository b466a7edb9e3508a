/*
 * Tracks which OpenGL client arrays and texture-coordinate units are switched on, so each vertex
 * container's arrays are bound changing only the switches that differ. It also keeps a matrix
 * stack and the current render property set for the traversal. Every instance joins a process-wide
 * registry when built and leaves it when destroyed, so removeTexturePropertyFromAll can make each
 * one forget a texture property. update binds the vertex, normal and colour arrays and gives the
 * texture coordinates to each active unit of the current texture property, recording those units
 * in a 64-bit set that reset and disableTexCoords clear.
 */
#include "render/qvscenegraphstates.h"

#include "base/qvarray.h"
#include "qvgl.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvtexturerenderproperty.h"

#include <GL/gl.h>


namespace
{
// A function-local static is built on its first call, so it exists even when an instance is
// constructed during another file's static initialisation.
qvDCList<qvSceneGraphStates*>& registry()
{
    static qvDCList<qvSceneGraphStates*> s_Registry;
    return s_Registry;
}

const unsigned kSpareMatrixNodes = 64;

// Makes sure the registry exists from library load on, before any instance.
const bool g_bRegistryMade = (registry(), true);

// Calls f with the OpenGL unit of each active unit of property, in its
// active-unit order.
template <class F> void forEachActiveGLUnit(const qvTextureRenderProperty* property, F f)
{
    // A null property calls f for no unit.
    if (!property)
        return;
    const qvFixedVector<unsigned>& active = property->getActiveTextureUnits();
    const qvTextureRenderProperty::TextureUnit* table = property->getTextureUnitTable();
    const unsigned count = active.getNumberOfElements();
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned unit = active[i];
        // Active indices past the property's unit table are skipped without notice.
        if (unit < property->getNumberOfTextureUnits())
            f(table[unit].glUnit);
    }
}

// The bit of an OpenGL texture unit in a set of units; 0 for a unit no
// fixed-function implementation has.
uint64_t unitBit(unsigned glUnit)
{
    // The subtraction is unsigned, so a value below GL_TEXTURE0 wraps to a large index and, like
    // 64 and above, gets no bit. For example, GL_TEXTURE0 + 3 gives bit value 8.
    const unsigned index = glUnit - GL_TEXTURE0;
    return index < 64 ? uint64_t(1) << index : 0;
}

bool isTexCoordArrayOn()
{
    // Reads the flag of the current client-active unit, so callers select the unit first.
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_COORD_ARRAY, &on);
    return on == GL_TRUE;
}


// Brings one client-array switch in line with whether its array is present.
void switchArray(bool& bOn, bool bPresent, GLenum array)
{
    // bOn mirrors what this object last set. When it already matches, no OpenGL call is made, e.g.
    // a vertex array that is on and still present.
    if (bOn == bPresent)
        return;
    if (bPresent)
        glEnableClientState(array);
    else
        glDisableClientState(array);
    bOn = bPresent;
}
}

qvSceneGraphStates::qvSceneGraphStates()
    : m_bVertexArray(false), m_bNormalArray(false), m_bColourArray(false), m_bTexCoords(false),
      m_pCurrentTexture(nullptr), m_pPreviousTexture(nullptr), m_pCurrentSet(nullptr), m_nTexCoordUnits(0)
{
    // Groups push and pop once each per frame: keep the nodes of a deep
    // hierarchy's stack rather than allocate them every frame.
    m_MatrixStack.setSpareNodeLimit(kSpareMatrixNodes);
    // The stack always holds at least the identity; reset brings it back to exactly that one
    // entry.
    m_MatrixStack.pushFront(qvIdentityMatrix4f);
    registry().pushBack(this);
}

qvSceneGraphStates::~qvSceneGraphStates()
{
    // Leaves the registry before reset, so a sweep over the registry no longer reaches this
    // instance.
    registry().remove(this);
    reset();
}

void qvSceneGraphStates::reset()
{
    // Disabled without consulting the cached flags, so the flags set below agree with OpenGL
    // whatever changed the switches in between.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // The arrays of the other units point into containers that may be gone.
    if (m_nTexCoordUnits)
    {
        // Bit i stands for unit GL_TEXTURE0 + i. For example, a set of binary 101 disables units 0
        // and 2.
        for (unsigned i = 0; i < 64; ++i)
        {
            if (m_nTexCoordUnits & (uint64_t(1) << i))
            {
                qvGL::glClientActiveTextureARB(GL_TEXTURE0 + i);
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
        // Leaves unit 0 client-active for the code that follows.
        qvGL::glClientActiveTextureARB(GL_TEXTURE0);
        m_nTexCoordUnits = 0;
    }
    m_bVertexArray = m_bNormalArray = m_bColourArray = m_bTexCoords = false;
    m_pCurrentTexture = nullptr;
    m_pPreviousTexture = nullptr;
    m_pCurrentSet = nullptr;
    // The stack is rebuilt only when extra matrices remain.
    if (m_MatrixStack.getNumberOfElements() != 1)
    {
        m_MatrixStack.clear();
        m_MatrixStack.pushFront(qvIdentityMatrix4f);
    }
}

void qvSceneGraphStates::beginFrame()
{
    // Saved before texturing is switched off, so endFrame restores the host's own state rather
    // than the disabled one.
    m_HostTextures.save();
    m_HostTextures.disableTexturing();
}

void qvSceneGraphStates::endFrame()
{
    m_HostTextures.restore();
}

void qvSceneGraphStates::restoreRenderPropertySet(qvRenderAction* action)
{
    // With no set applied there is nothing to restore. Clearing the pointer makes a second call do
    // nothing.
    if (!m_pCurrentSet)
        return;
    m_pCurrentSet->restoreProperties(action);
    m_pCurrentSet = nullptr;
}

void qvSceneGraphStates::setCurrentTextureProperty(qvTextureRenderProperty* property)
{
    // The former property is kept so that update can turn off the units it used when the next
    // container has no coordinates.
    m_pPreviousTexture = m_pCurrentTexture;
    m_pCurrentTexture = property;
}

void qvSceneGraphStates::update(const qvArray3f* vertices, const qvArray3f* normals,
    const qvArray3f* colours, const qvArray2f* texCoords)
{
    // A null array and an empty one both count as absent.
    const bool bVertices = vertices && !vertices->isEmpty();
    const bool bNormals = normals && !normals->isEmpty();
    const bool bColours = colours && !colours->isEmpty();
    const bool bTexCoords = texCoords && !texCoords->isEmpty();

    switchArray(m_bVertexArray, bVertices, GL_VERTEX_ARRAY);
    switchArray(m_bNormalArray, bNormals, GL_NORMAL_ARRAY);
    switchArray(m_bColourArray, bColours, GL_COLOR_ARRAY);

    // Pointers are rebound on each call even when the switch is unchanged, because each container
    // has arrays of its own.
    if (bVertices)
        glVertexPointer(3, GL_FLOAT, 0, vertices->getArray());
    if (bNormals)
        glNormalPointer(GL_FLOAT, 0, normals->getArray());
    if (bColours)
        glColorPointer(3, GL_FLOAT, 0, colours->getArray());

    // Coordinates are bound only while a texture property is current. Otherwise the else branch
    // runs, even when coordinates are present.
    if (bTexCoords && m_pCurrentTexture)
    {
        forEachActiveGLUnit(m_pCurrentTexture, [this, texCoords](unsigned glUnit) {
            qvGL::glClientActiveTextureARB(glUnit);
            // Checked per unit, because the cached m_bTexCoords flag does not say which units are
            // on.
            if (!isTexCoordArrayOn())
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, texCoords->getArray());
            // Records the unit so that reset disables it later.
            m_nTexCoordUnits |= unitBit(glUnit);
        });
    }
    else if (m_pPreviousTexture)
    {
        disableTexCoords(m_pPreviousTexture);
    }
    // Records whether coordinates were present, not whether any unit received them.
    m_bTexCoords = bTexCoords;
}

void qvSceneGraphStates::disableTexCoords(const qvTextureRenderProperty* property)
{
    forEachActiveGLUnit(property, [this](unsigned glUnit) {
        qvGL::glClientActiveTextureARB(glUnit);
        if (isTexCoordArrayOn())
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        m_nTexCoordUnits &= ~unitBit(glUnit);
    });
}

void qvSceneGraphStates::removeTextureProperty(qvTextureRenderProperty* property)
{
    if (!property)
        return;
    // Both are checked because one property can be current and previous at once. The second
    // disabling then finds the arrays already off and makes no OpenGL call for them.
    if (property == m_pPreviousTexture)
    {
        disableTexCoords(property);
        m_pPreviousTexture = nullptr;
    }
    if (property == m_pCurrentTexture)
    {
        disableTexCoords(property);
        m_pCurrentTexture = nullptr;
    }
}

void qvSceneGraphStates::removeTexturePropertyFromAll(qvTextureRenderProperty* property)
{
    // Every registered instance forgets the property.
    for (qvDCListNode<qvSceneGraphStates*>* p = registry().getHead(); p; p = p->getNext())
        p->m_Value->removeTextureProperty(property);
}

const qvDCList<qvSceneGraphStates*>& qvSceneGraphStates::getRegistry()
{
    return registry();
}
