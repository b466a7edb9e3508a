/*
 * Owns four attribute arrays (positions, normals, colours and texture coordinates) that are
 * created in the constructor and deleted in the destructor, plus a list of index rows. getFaces
 * reads an index row as packed faces of three indices each.
 */
#include "scene/qvvertexcontainer.h"

#include "base/qvassert.h"

#include <cstdint>

// getFaces casts an unsigned array to qvFace, so a face must be exactly three unsigned values with
// no padding.
static_assert(sizeof(qvFace) == 3 * sizeof(unsigned), "a face is three packed indices");

qvVertexContainer::qvVertexContainer()
    : m_pVertexArray(new qvArray3f),
      m_pNormalsArray(new qvArray3f),
      m_pColorArray(new qvArray3f),
      m_pTextureCoordinateArray(new qvArray2f)
{
    setObjectType(QV_VERTEX_CONTAINER);
}

qvVertexContainer::~qvVertexContainer()
{
    m_IndexArrays.clear();
    delete m_pVertexArray;
    delete m_pNormalsArray;
    delete m_pColorArray;
    delete m_pTextureCoordinateArray;
}

void qvVertexContainer::initIndexArray(unsigned n)
{
    m_IndexArrays.clear();
    // Seen as signed, a count with the top bit set is not positive. Such a count, or zero, leaves
    // no rows.
    if (static_cast<int32_t>(n) > 0)
        m_IndexArrays.resize(n);
}

void qvVertexContainer::initVertexArray(unsigned n, bool bFull)
{
    m_pVertexArray->init(n, bFull);
}

void qvVertexContainer::initNormalsArray(unsigned n, bool bFull)
{
    m_pNormalsArray->init(n, bFull);
}

void qvVertexContainer::initColorArray(unsigned n, bool bFull)
{
    m_pColorArray->init(n, bFull);
}

void qvVertexContainer::initTextureCoordinateArray(unsigned n, bool bFull)
{
    m_pTextureCoordinateArray->init(n, bFull);
}

void qvVertexContainer::getFaces(unsigned i, const qvFace*& faces, unsigned& count) const
{
    // Null and zero are the answer for an out-of-range index or a null row.
    faces = nullptr;
    count = 0;
    QV_ASSERT(i < m_IndexArrays.getNumberOfVectors());
    if (i >= m_IndexArrays.getNumberOfVectors())
        return;
    const qvDynamicVector<unsigned>& row = m_IndexArrays[i];
    if (row.isNull())
        return;
    // With seven indices in use, count is 2; the seventh index belongs to no face.
    faces = reinterpret_cast<const qvFace*>(row.getArray());
    // Slots past the last element in use hold leftovers, not faces.
    count = unsigned(row.getNumberOfElements()) / 3;
}
