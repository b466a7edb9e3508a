#ifndef QVVERTEXCONTAINER_H
#define QVVERTEXCONTAINER_H

#include "base/qvarray.h"
#include "base/qvobject.h"
#include "container/qvdynamicvector.h"
#include "container/qvdynamicvector2d.h"

// Three vertex indices: an index array viewed as a sequence of triangles.
struct qvFace
{
    unsigned m_nIndex[3];
};

// The per-vertex arrays of a mesh (positions, normals, colours, texture
// coordinates) and its face sets, one row of vertex indices per face set.
// One vertex is the same position in all four arrays. The container owns the
// four arrays (never null while it lives) and the rows; the primitives and the
// scene loaders fill the public members directly. An empty array means that
// the attribute is absent and the container is drawn without it. Geometries
// hold the container by reference.
class qvVertexContainer : public qvObject
{
public:
    qvVertexContainer();

    static qvObjectType getClassType() { return QV_VERTEX_CONTAINER; }

    // Frees every row, then creates n empty rows when n, read as a signed
    // 32-bit count, is positive (so a count computed as 0 - 1 makes none).
    void initIndexArray(unsigned n);
    // Each re-creates its array with room for n tuples: all in use with
    // bFull, otherwise empty and filled by appending or inserting.
    void initVertexArray(unsigned n, bool bFull);
    void initNormalsArray(unsigned n, bool bFull);
    void initColorArray(unsigned n, bool bFull);
    void initTextureCoordinateArray(unsigned n, bool bFull);

    // Row i viewed as triangles: the row's elements as qvFace records and the
    // number of whole triangles among the elements in use. A row without
    // storage, or a row that does not exist, gives null and 0.
    void getFaces(unsigned i, const qvFace*& faces, unsigned& count) const;

    qvDynamicVector2D<unsigned> m_IndexArrays;
    qvArray3f* m_pVertexArray;
    qvArray3f* m_pNormalsArray;
    qvArray3f* m_pColorArray;
    qvArray2f* m_pTextureCoordinateArray;

protected:
    ~qvVertexContainer() override;

private:
    qvVertexContainer(const qvVertexContainer&) = delete;
    qvVertexContainer& operator=(const qvVertexContainer&) = delete;
};

#endif
