#include "scene/qvgeometry.h"

#include "render/qvrenderaction.h"
#include "scene/qvvertexcontainer.h"

#include <GL/gl.h>

#include <vector>

namespace
{
// Points the action's scene-graph states at the container's arrays; without
// an action the caller has set the client arrays up.
void updateStates(qvRenderAction* action, qvVertexContainer* container)
{
    if (action)
        action->updateSGStates(container);
}

template <class Array>
unsigned elementsOf(const Array* a)
{
    return (a && !a->isEmpty()) ? unsigned(a->getNumberOfElements()) : 0u;
}

template <class Array>
const void* dataOf(const Array* a)
{
    return (a && !a->isEmpty()) ? static_cast<const void*>(a->getArray()) : nullptr;
}

// Elements in use of a row, never more than its storage holds.
unsigned indicesIn(const qvDynamicVector<unsigned>& row)
{
    if (row.isEmpty())
        return 0;
    const unsigned nCount = unsigned(row.getNumberOfElements());
    return nCount < row.getVectorSize() ? nCount : row.getVectorSize();
}

// Indices that make up one primitive of a mode whose primitives do not share
// vertices; 1 for the strip and fan modes.
unsigned primitiveSize(unsigned mode)
{
    switch (mode)
    {
    case GL_TRIANGLES: return 3;
    case GL_QUADS: return 4;
    default: return 1;
    }
}

// Switches off, for the draw calls of one geometry, every client array that
// OpenGL would read beyond this container's data: an array that is on but
// has fewer entries than the draw needs, or points at data that is not this
// container's (left on by an earlier shape or by the host). The scene-graph
// states' own switches stay as they are: the client state is pushed before
// the first change and popped after the draw.
class qvClientArrayGuard
{
public:
    qvClientArrayGuard(const qvVertexContainer& vc, unsigned nNeeded) : m_bPushed(false)
    {
        if (nNeeded == 0)
            return; // nothing will be read
        check(GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, vc.m_pVertexArray, nNeeded);
        check(GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_POINTER, vc.m_pNormalsArray, nNeeded);
        check(GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, vc.m_pColorArray, nNeeded);
        checkTextureUnits(vc.m_pTextureCoordinateArray, nNeeded);
    }
    ~qvClientArrayGuard()
    {
        if (m_bPushed)
            glPopClientAttrib();
    }

private:
    template <class Array>
    void check(GLenum cap, GLenum pointerName, const Array* a, unsigned nNeeded)
    {
        if (!glIsEnabled(cap))
            return;
        if (!readable(pointerName, a, nNeeded))
            switchOff(cap);
    }

    template <class Array>
    static bool readable(GLenum pointerName, const Array* a, unsigned nNeeded)
    {
        if (elementsOf(a) < nNeeded)
            return false;
        GLvoid* pCurrent = nullptr;
        glGetPointerv(pointerName, &pCurrent);
        return pCurrent == dataOf(a);
    }

    void checkTextureUnits(const qvArray2f* a, unsigned nNeeded)
    {
        GLint nUnits = 0;
        glGetIntegerv(GL_MAX_TEXTURE_COORDS, &nUnits);
        if (nUnits <= 0)
            glGetIntegerv(GL_MAX_TEXTURE_UNITS, &nUnits);
        if (nUnits <= 1)
        {
            // Without multitexturing there is one unit and no unit selection.
            if (glIsEnabled(GL_TEXTURE_COORD_ARRAY) && !readable(GL_TEXTURE_COORD_ARRAY_POINTER, a, nNeeded))
                switchOff(GL_TEXTURE_COORD_ARRAY);
            return;
        }
        GLint nActive = GL_TEXTURE0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &nActive);
        for (GLint i = 0; i < nUnits; ++i)
        {
            glClientActiveTexture(GLenum(GL_TEXTURE0 + i));
            if (glIsEnabled(GL_TEXTURE_COORD_ARRAY) && !readable(GL_TEXTURE_COORD_ARRAY_POINTER, a, nNeeded))
                switchOff(GL_TEXTURE_COORD_ARRAY);
        }
        glClientActiveTexture(GLenum(nActive));
    }

    void switchOff(GLenum cap)
    {
        if (!m_bPushed)
        {
            glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
            m_bPushed = true;
        }
        glDisableClientState(cap);
    }

    bool m_bPushed;
};

// The indices of a row that lie inside the vertex array; for triangles and
// quads a primitive with an index outside is left out whole, so that the
// primitives after it keep their corners.
void keepInside(const unsigned* pIndices, unsigned nCount, unsigned nVertices, unsigned nGroup,
    std::vector<unsigned>& kept)
{
    kept.clear();
    for (unsigned nStart = 0; nStart < nCount; nStart += nGroup)
    {
        const unsigned nEnd = (nCount - nStart < nGroup) ? nCount : nStart + nGroup;
        bool bInside = true;
        for (unsigned i = nStart; i < nEnd && bInside; ++i)
            bInside = pIndices[i] < nVertices;
        if (bInside)
            kept.insert(kept.end(), pIndices + nStart, pIndices + nEnd);
    }
}
}

qvGeometry::qvGeometry()
{
    setObjectType(QV_GEOMETRY);
}

qvGeometry::~qvGeometry()
{
    setVertexContainer(nullptr);
}

void qvGeometry::setVertexContainer(qvVertexContainer* c)
{
    m_pContainer.reset(c);
}

void qvGeometry::drawIndexArrays(qvRenderAction* action, unsigned mode)
{
    if (!m_pContainer)
        return;
    const qvVertexContainer& vc = *m_pContainer;
    updateStates(action, m_pContainer.get());

    const unsigned nVertices = elementsOf(vc.m_pVertexArray);
    const unsigned nRows = vc.m_IndexArrays.getNumberOfVectors();

    // One past the highest index that will be sent, and whether any row
    // must be filtered first.
    unsigned nNeeded = 0;
    bool bOutside = false;
    for (unsigned r = 0; r < nRows; ++r)
    {
        const qvDynamicVector<unsigned>& row = vc.m_IndexArrays[r];
        const unsigned nCount = indicesIn(row);
        const unsigned* pIndices = nCount ? row.getArray() : nullptr;
        for (unsigned i = 0; i < nCount; ++i)
        {
            if (pIndices[i] >= nVertices)
                bOutside = true;
            else if (pIndices[i] >= nNeeded)
                nNeeded = pIndices[i] + 1;
        }
    }

    qvClientArrayGuard guard(vc, nNeeded);
    std::vector<unsigned> kept;
    for (unsigned r = 0; r < nRows; ++r)
    {
        const qvDynamicVector<unsigned>& row = vc.m_IndexArrays[r];
        const unsigned nCount = indicesIn(row);
        // A row without elements still makes its (empty) draw call.
        const unsigned* pIndices = row.isNull() ? nullptr : row.getArray();
        if (bOutside && nCount > 0)
        {
            keepInside(pIndices, nCount, nVertices, primitiveSize(mode), kept);
            glDrawElements(mode, GLsizei(kept.size()), GL_UNSIGNED_INT, kept.empty() ? nullptr : kept.data());
        }
        else
        {
            glDrawElements(mode, GLsizei(nCount), GL_UNSIGNED_INT, pIndices);
        }
    }
}
