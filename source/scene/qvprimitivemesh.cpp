/*
 * Wraps a triangle-strip set over a vertex container of its own so that generated primitives can
 * refill both. reset sizes the index, vertex, normal and texture-coordinate arrays, setStrip fills
 * each index array, and then updateBoxes rebuilds the bounding boxes while draw hands the strips
 * to the strip set. qvNormalizedOr guards normalisation against zero or non-finite lengths.
 */
#include "scene/qvprimitivemesh.h"

#include "base/qvboundingboxset.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvshape.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"

#include <cmath>

qvPrimitiveMesh::qvPrimitiveMesh() : m_pGeometry(new qvTriangleStripSet), m_pContainer(new qvVertexContainer)
{
    // The strip set draws from this container, so every later reset refills exactly what draw
    // uses.
    m_pGeometry->setVertexContainer(m_pContainer);
}

qvPrimitiveMesh::~qvPrimitiveMesh()
{
}

void qvPrimitiveMesh::reset(unsigned strips, unsigned vertices, bool full)
{
    m_pContainer->initIndexArray(strips);
    m_pContainer->initVertexArray(vertices, full);
    m_pContainer->initNormalsArray(vertices, full);
    m_pContainer->initTextureCoordinateArray(vertices, full);
}

void qvPrimitiveMesh::setStrip(unsigned strip, unsigned a, unsigned b, unsigned count)
{
    qvDynamicVector<unsigned>& row = m_pContainer->m_IndexArrays[strip];
    // Two indices per vertex pair; for example a 0, b 5 and count 3 give 0, 5, 1, 6, 2, 7.
    row.resize(2 * count, true);
    unsigned* p = row.getArray();
    for (unsigned k = 0; k < count; ++k)
    {
        p[2 * k] = a + k;
        p[2 * k + 1] = b + k;
    }
}

void qvPrimitiveMesh::updateBoxes(qvBoundingBoxSet*& pSet) const
{
    if (!pSet)
        pSet = new qvBoundingBoxSet;
    pSet->updateFromGeometry(m_pContainer);
}

void qvPrimitiveMesh::draw(qvRenderAction* action) const
{
    m_pGeometry->drawGeometry(action);
}

void qvPrimitiveMesh::textureRepeat(const qvShape* pShape, float& s, float& t)
{
    s = 1.0f;
    t = 1.0f;
    // pShape is dereferenced, so it must not be null; without a set the factors stay (1, 1).
    const qvRenderPropertySet* pSet = pShape->getRenderPropertySet();
    if (!pSet)
        return;
    if (const qvRenderProperty* pProperty = pSet->getRenderProperty(QV_TEXTURE_RENDER_PROPERTY))
        static_cast<const qvTextureRenderProperty*>(pProperty)->getTexRepeatFactor(s, t);
}

qvVec3f qvNormalizedOr(const qvVec3f& v, const qvVec3f& fallback)
{
    const float length = v.length();
    // Writing !(length > 0) also rejects NaN, since every comparison with NaN is false.
    if (!(length > 0.0f) || !std::isfinite(length))
        return fallback;
    const qvVec3f n = v / length;
    // The components are checked again, so a quotient that is not finite still falls back.
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) ? n : fallback;
}
