#include "scene/qvplane.h"

#include "base/qvboundingboxset.h"
#include "scene/qvprimitivemesh.h"
#include "scene/qvvertexcontainer.h"

#include <cmath>
#include <cstdint>

namespace
{
// A unit vector across e (any of them), or the default plane's normal when
// e is zero too: the normal of a plane whose edges are parallel.
qvVec3f across(const qvVec3f& e)
{
    const float ax = std::fabs(e.x);
    const float ay = std::fabs(e.y);
    const float az = std::fabs(e.z);
    const qvVec3f axis = ax <= ay && ax <= az ? qvVec3f(1, 0, 0) : (ay <= az ? qvVec3f(0, 1, 0) : qvVec3f(0, 0, 1));
    return qvNormalizedOr(e ^ axis, qvVec3f(0.0f, 0.0f, -1.0f));
}
}

qvPlane::qvPlane(CollisionType type, ObjectState state)
    : qvPrimitive(type, state), m_vU(1.0f, 0.0f, 0.0f), m_vV(0.0f, 1.0f, 0.0f), m_pMesh(new qvPrimitiveMesh)
{
    setObjectType(QV_PLANE);
}

qvPlane::~qvPlane()
{
}

qvTriangleStripSet* qvPlane::getGeometry() const
{
    return m_pMesh->getGeometry();
}

void qvPlane::getSize(qvVec3f& u, qvVec3f& v) const
{
    u = m_vU;
    v = m_vV;
}

void qvPlane::setSize(const qvVec3f& u, const qvVec3f& v)
{
    m_vU = u;
    m_vV = v;
}

void qvPlane::setPosition(const qvVec3f& v)
{
    qvPrimitive::setPosition(v);
    load();
}

void qvPlane::load()
{
    rebuildGeometry();
}

void qvPlane::rebuildGeometry()
{
    const unsigned u = m_nTesselationU;
    const unsigned v = m_nTesselationV;
    if (u == 0 || v == 0 || std::uint64_t(u) * v > kMaxVertices)
        return;

    m_pMesh->reset(v - 1, u * v, false);
    float s = 1.0f;
    float t = 1.0f;
    qvPrimitiveMesh::textureRepeat(this, s, t);
    const float stepU = m_vU.length() / float(u);
    const float stepV = m_vV.length() / float(v);
    // V x U, not U x V: (0, 0, -1) for the default edges. Parallel edges
    // give no normal of their own.
    const qvVec3f n = qvNormalizedOr(m_vV ^ m_vU, across(m_vU.length() > 0.0f ? m_vU : m_vV));
    if (stepU != 0.0f && stepV != 0.0f)
    {
        const qvVec3f du = qvNormalizedOr(m_vU, qvVec3f()) * stepU;
        const qvVec3f dv = qvNormalizedOr(m_vV, qvVec3f()) * stepV;
        qvVertexContainer& c = m_pMesh->container();
        qvVec3f r = getPosition();
        for (unsigned e = 0; e < v; ++e)
        {
            qvVec3f cursor = r;
            for (unsigned f = 0; f < u; ++f)
            {
                cursor += du;
                c.m_pVertexArray->pushBack(cursor);
                c.m_pNormalsArray->pushBack(n);
                c.m_pTextureCoordinateArray->pushBack(float(f) * s / float(u - 1), float(e) * t / float(v - 1));
            }
            r += dv;
        }
        for (unsigned e = 0; e + 1 < v; ++e)
            m_pMesh->setStrip(e, (e + 1) * u, e * u, u);
    }
    // Also after an empty build: the set points into the index arrays.
    updateBoundingBoxSet();
}

void qvPlane::updateBoundingBoxSet()
{
    m_pMesh->updateBoxes(m_pBoundingBoxSet);
}

void qvPlane::drawShape(qvRenderAction* action)
{
    m_pMesh->draw(action);
}
