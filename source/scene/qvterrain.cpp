#include "scene/qvterrain.h"

#include "base/qvboundingboxset.h"
#include "base/qvutilities.h"
#include "scene/qvprimitivemesh.h"
#include "scene/qvvertexcontainer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

qvTerrain::qvTerrain(CollisionType type, ObjectState state)
    : qvPrimitive(type, state), m_strTerrainMap("none"), m_fMinHeight(0.0f), m_fMaxHeight(1.0f), m_fSizeX(0.0f),
      m_fSizeY(0.0f), m_pMesh(new qvPrimitiveMesh)
{
    setObjectType(QV_TERRAIN);
}

qvTerrain::~qvTerrain()
{
}

qvTriangleStripSet* qvTerrain::getGeometry() const
{
    return m_pMesh->getGeometry();
}

void qvTerrain::getScaledHeight(float& min, float& max) const
{
    min = m_fMinHeight;
    max = m_fMaxHeight;
}

void qvTerrain::scaleHeight(float min, float max)
{
    m_fMinHeight = min;
    m_fMaxHeight = max;
}

void qvTerrain::getSize(unsigned int& x, unsigned int& y) const
{
    // Sizes past the unsigned range (or not numbers) answer 0, not an
    // undefined conversion.
    x = m_fSizeX >= 0.0f && m_fSizeX < 4294967296.0f ? static_cast<unsigned>(m_fSizeX) : 0u;
    y = m_fSizeY >= 0.0f && m_fSizeY < 4294967296.0f ? static_cast<unsigned>(m_fSizeY) : 0u;
}

void qvTerrain::setSize(unsigned int x, unsigned int y)
{
    m_fSizeX = static_cast<float>(x);
    m_fSizeY = static_cast<float>(y);
}

void qvTerrain::load()
{
    // Heights, scaling and normals read every one of the u x v vertices:
    // without a whole grid there is nothing for them to do.
    const bool grid = buildGrid();
    // Without a map name the heights stay at the position's.
    if (!m_strTerrainMap.empty())
    {
        if (m_fMinHeight > m_fMaxHeight)
            std::swap(m_fMinHeight, m_fMaxHeight);
        if (grid)
        {
            readHeights();
            scaleHeights();
        }
    }
    if (grid)
        calcNormals();
    updateBoundingBoxSet();
}

bool qvTerrain::buildGrid()
{
    const unsigned u = m_nTesselationU;
    const unsigned v = m_nTesselationV;
    if (u == 0 || v == 0)
        return false;
    if (std::uint64_t(u) * v > kMaxVertices)
        return false;
    m_pMesh->reset(v - 1, u * v, false);
    float s = 1.0f;
    float t = 1.0f;
    qvPrimitiveMesh::textureRepeat(this, s, t);
    const float stepX = m_fSizeX / float(u);
    const float stepY = m_fSizeY / float(v);
    if (stepX == 0.0f || stepY == 0.0f)
        return false;

    qvVertexContainer& c = m_pMesh->container();
    qvVec3f r = getPosition() - qvVec3f(m_fSizeX / 2.0f, m_fSizeY / 2.0f, 0.0f);
    for (unsigned e = 0; e < v; ++e)
    {
        qvVec3f cursor = r;
        for (unsigned f = 0; f < u; ++f)
        {
            cursor.x += stepX;
            c.m_pVertexArray->pushBack(cursor);
            // A placeholder: the normals follow the heights.
            c.m_pNormalsArray->pushBack(1.0f, 0.0f, 0.0f);
            c.m_pTextureCoordinateArray->pushBack(float(f) * s / float(u - 1), float(e) * t / float(v - 1));
        }
        r.y += stepY;
    }
    for (unsigned e = 0; e + 1 < v; ++e)
        m_pMesh->setStrip(e, (e + 1) * u, e * u, u);
    return c.m_pVertexArray->getNumberOfElements() == u * v;
}

void qvTerrain::readHeights()
{
    const unsigned u = m_nTesselationU;
    const unsigned v = m_nTesselationV;
    unsigned char* data = nullptr;
    // The map comes back scaled to u x v, or not at all.
    qvUtilities::readHighMapData(m_strTerrainMap, u, v, data);
    if (!data)
        return;
    float* p = m_pMesh->container().m_pVertexArray->getArray();
    const std::size_t count = std::size_t(u) * v;
    for (std::size_t i = 0; i < count; ++i)
        p[3 * i + 2] = float(data[i]) / 255.0f;
    std::free(data);
}

void qvTerrain::scaleHeights()
{
    float* p = m_pMesh->container().m_pVertexArray->getArray();
    const std::size_t count = std::size_t(m_nTesselationU) * m_nTesselationV;
    float lo = p[2];
    float hi = p[2];
    for (std::size_t i = 1; i < count; ++i)
    {
        lo = std::fmin(lo, p[3 * i + 2]);
        hi = std::fmax(hi, p[3 * i + 2]);
    }
    const float range = hi - lo;
    // One height everywhere (a map of one grey, or none read) has no range
    // to stretch: the terrain lies flat at the minimum.
    const bool flat = !(range > 0.0f) || !std::isfinite(range);
    for (std::size_t i = 0; i < count; ++i)
        p[3 * i + 2] = flat ? m_fMinHeight : m_fMinHeight + (p[3 * i + 2] - lo) / range * (m_fMaxHeight - m_fMinHeight);
}

void qvTerrain::calcNormals()
{
    const unsigned u = m_nTesselationU;
    const unsigned v = m_nTesselationV;
    qvVertexContainer& c = m_pMesh->container();
    const qvArray3f& V = *c.m_pVertexArray;
    const qvVec3f up(0.0f, 0.0f, 1.0f);
    auto at = [&](unsigned e, unsigned f) { return V.get(e * u + f); };
    for (unsigned e = 0; e < v; ++e)
    {
        for (unsigned f = 0; f < u; ++f)
        {
            const qvVec3f p = at(e, f);
            qvVec3f n;
            // Two edges of a triangle that touches the vertex, ordered so
            // that a flat grid gets (0, 0, 1).
            if (e + 1 < v && f + 1 < u)
                n = (at(e, f + 1) - p) ^ (at(e + 1, f) - p);
            else if (e + 1 < v)
                n = (at(e + 1, f) - p) ^ (at(e + 1, f - 1) - p);
            else if (f == 0)
                n = (at(e - 1, f) - p) ^ (at(e - 1, f + 1) - p);
            else
                n = (at(e, f - 1) - p) ^ (at(e - 1, f) - p);
            c.m_pNormalsArray->set(qvNormalizedOr(n, up), e * u + f);
        }
    }
}

void qvTerrain::updateBoundingBoxSet()
{
    m_pMesh->updateBoxes(m_pBoundingBoxSet);
}

void qvTerrain::drawShape(qvRenderAction* action)
{
    m_pMesh->draw(action);
}
