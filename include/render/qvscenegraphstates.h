#ifndef QVSCENEGRAPHSTATES_H
#define QVSCENEGRAPHSTATES_H

#include "container/qvdclist.h"
#include "math/qvmatrix4f.h"

#include "qvglstatescope.h"

#include <cstdint>

class qvArray2f;
class qvArray3f;
class qvRenderAction;
class qvRenderPropertySet;
class qvTextureRenderProperty;

// The OpenGL state cache of one render action, kept for a whole frame: which
// client arrays are on, which texture property and render-property set were
// applied last, and the software matrix stack that hierarchies push their
// transforms onto. For the length of a frame it also keeps the host's
// texturing aside, so that a shape without a texture property draws
// untextured whatever the host or anything drawn before left switched on.
// Its pointers hold no references. Every live instance is
// listed in a process-wide registry so that a dying texture property can be
// forgotten by all of them.
class qvSceneGraphStates
{
public:
    qvSceneGraphStates();
    // Issues OpenGL calls (reset): the context must be current.
    ~qvSceneGraphStates();

    qvSceneGraphStates(const qvSceneGraphStates&) = delete;
    qvSceneGraphStates& operator=(const qvSceneGraphStates&) = delete;

    // Disables the four client arrays (the texture-coordinate array on every
    // unit that update fed), forgets the properties and set, and leaves one
    // matrix on the stack (an identity unless it already held one).
    void reset();

    // Around one frame: the first saves the texture units' state as the
    // host left it and switches texturing off on every unit; the second
    // puts the host's state back. Texture properties switch texturing on
    // for their own units in between.
    void beginFrame();
    void endFrame();

    // The first element is the top.
    qvDCList<qvMatrix4f>& getMatrixStack() { return m_MatrixStack; }

    qvRenderPropertySet* getCurrentRenderPropertySet() const { return m_pCurrentSet; }
    void setCurrentRenderPropertySet(qvRenderPropertySet* set) { m_pCurrentSet = set; }
    // Restores the current set, if any, and leaves none current.
    void restoreRenderPropertySet(qvRenderAction* action);

    // The current property becomes the previous one.
    void setCurrentTextureProperty(qvTextureRenderProperty* property);
    qvTextureRenderProperty* getCurrentTextureProperty() const { return m_pCurrentTexture; }
    qvTextureRenderProperty* getPreviousTextureProperty() const { return m_pPreviousTexture; }

    // Sets up the client arrays for one vertex container; unchanged switches
    // make no OpenGL call.
    void update(const qvArray3f* vertices, const qvArray3f* normals, const qvArray3f* colours,
        const qvArray2f* texCoords);

    // Forgets a texture property that is being destroyed.
    void removeTextureProperty(qvTextureRenderProperty* property);
    static void removeTexturePropertyFromAll(qvTextureRenderProperty* property);

    // The live instances in creation order.
    static const qvDCList<qvSceneGraphStates*>& getRegistry();

    bool isVertexArrayOn() const { return m_bVertexArray; }
    bool isNormalArrayOn() const { return m_bNormalArray; }
    bool isColourArrayOn() const { return m_bColourArray; }
    bool hasTexCoords() const { return m_bTexCoords; }

private:
    // Switches the texture-coordinate array off on every active unit of property.
    void disableTexCoords(const qvTextureRenderProperty* property);

    bool m_bVertexArray;
    bool m_bNormalArray;
    bool m_bColourArray;
    bool m_bTexCoords;
    qvTextureRenderProperty* m_pCurrentTexture;
    qvTextureRenderProperty* m_pPreviousTexture;
    qvRenderPropertySet* m_pCurrentSet;
    // Bit i: update fed texture coordinates to unit GL_TEXTURE0 + i.
    uint64_t m_nTexCoordUnits;
    qvDCList<qvMatrix4f> m_MatrixStack;
    qvGL::TextureUnitsState m_HostTextures;
};

#endif
