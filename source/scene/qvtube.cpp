#include "scene/qvtube.h"

#include "base/qvboundingboxset.h"
#include "math/qvhermitespline.h"
#include "math/qvmath.h"
#include "scene/qvprimitivemesh.h"
#include "scene/qvvertexcontainer.h"

#include <cmath>
#include <cstdint>

namespace
{
const float kEpsilon = 1.1920929e-7f;

bool degenerate(const qvVec3f& v)
{
    const float length = v.length();
    return !(length > kEpsilon) || !std::isfinite(length);
}

// The frame of the first ring. The tube's own rule crosses the first point
// offset by a reference direction with the ring's direction D; where that
// gives no direction (the offset point lies on D's line, for example a tube
// that starts at (-1, -1, -1)) the reference direction itself is crossed,
// or (1, 0, 1) when D is parallel to it.
void firstFrame(const qvVec3f& P, const qvVec3f& D, qvVec3f& A, qvVec3f& B)
{
    const qvVec3f ones(1.0f, 1.0f, 1.0f);
    const qvVec3f h = qvNormalizedOr(D, qvVec3f()) == qvNormalizedOr(ones, qvVec3f()) ? qvVec3f(1.0f, 0.0f, 1.0f) : ones;
    A = (P + h) ^ D;
    if (degenerate(A))
        A = h ^ D;
    if (degenerate(A))
        A = qvVec3f(1.0f, 0.0f, 1.0f) ^ D;
    // No direction at all: any frame will do.
    A = qvNormalizedOr(A, qvVec3f(1.0f, 0.0f, 0.0f));
    B = qvNormalizedOr(D ^ A, qvVec3f(0.0f, 1.0f, 0.0f));
}
}

qvTube::qvTube(CollisionType type, ObjectState state)
    : qvPrimitive(type, state), m_fAngleStep(45.0f), m_pSpline(new qvHermiteSpline(&m_Knots)), m_fRadius(1.0f),
      m_fArcLength(0.0f), m_nKnotCount(0), m_pMesh(new qvPrimitiveMesh)
{
    setObjectType(QV_TUBE);
    m_nTesselationU = 8;
    m_nTesselationV = 1;
}

qvTube::~qvTube()
{
}

qvTriangleStripSet* qvTube::getGeometry() const
{
    return m_pMesh->getGeometry();
}

bool qvTube::appendKnot(qvVec3f p)
{
    return insertKnot(p, m_nKnotCount);
}

bool qvTube::insertKnot(qvVec3f p, int i)
{
    if (i < 0)
        return false;
    if (i < m_nKnotCount)
        m_Knots.insert(m_Knots.begin() + i, p);
    else
        m_Knots.push_back(p);
    m_nKnotCount = static_cast<int>(m_Knots.size());
    rebuildGeometry();
    return true;
}

bool qvTube::replaceKnot(qvVec3f p, int i)
{
    if (i < 0 || i >= m_nKnotCount)
        return false;
    m_Knots[i] = p;
    rebuildGeometry();
    return true;
}

void qvTube::deleteKnot(int i)
{
    if (i < 0 || i >= m_nKnotCount)
        return;
    m_Knots.erase(m_Knots.begin() + i);
    m_nKnotCount = static_cast<int>(m_Knots.size());
    rebuildGeometry();
}

void qvTube::setControlPoints(const std::vector<qvVec3f>& points)
{
    m_Knots = points;
    m_nKnotCount = static_cast<int>(m_Knots.size());
    rebuildGeometry();
}

void qvTube::setTesselation(unsigned segments, unsigned ringsPerUnit)
{
    m_nTesselationU = segments ? segments : 1;
    m_nTesselationV = ringsPerUnit ? ringsPerUnit : 1;
    m_fAngleStep = 360.0f / float(m_nTesselationU);
    rebuildGeometry();
}

float qvTube::getArcSegmentLength(int a, int b)
{
    if (a - b != 1 && b - a != 1)
        return -1.0f;
    return m_pSpline->getSegmentsArcLength(a < b ? a : b);
}

void qvTube::load()
{
}

void qvTube::rebuildGeometry()
{
    m_pSpline->createHermiteSpline();
    float arc = 0.0f;
    for (int k = 0; k < m_nKnotCount; ++k)
        arc += m_pSpline->getSegmentsArcLength(k);
    m_fArcLength = arc;
    // Fewer than two knots make no tube: the rings of the knots it had
    // would otherwise go on being drawn and collided with, while the same
    // tube saved and loaded again has none.
    if (m_nKnotCount < 2)
    {
        m_pMesh->reset(0, 0, false);
        updateBoundingBoxSet();
        return;
    }

    float s = 1.0f;
    float t = 1.0f;
    qvPrimitiveMesh::textureRepeat(this, s, t);
    const unsigned u = m_nTesselationU;
    const std::uint64_t row = std::uint64_t(u) + 1;
    // A length that is no number, or too long, gives no ring count.
    std::uint64_t rings = 0;
    if (std::isfinite(arc) && arc <= kMaxArcLength)
        rings = std::uint64_t(arc) * m_nTesselationV;
    if (rings > kMaxVertices || rings * row > kMaxVertices)
        rings = 0;
    const unsigned N = static_cast<unsigned>(rings);
    const unsigned S = N > 1 ? N - 1 : 0;
    m_pMesh->reset(S, static_cast<unsigned>(row * N), false);

    if (S > 0)
    {
        qvVertexContainer& c = m_pMesh->container();
        qvVec3f A;
        qvVec3f B;
        qvVec3f R;
        for (unsigned i = 0; i <= S; ++i)
        {
            const qvVec3f P = m_pSpline->getPoint3D(float(i) / float(N - 1));
            const qvVec3f Q = m_pSpline->getPoint3D(float(i + 1) / float(N - 1));
            const qvVec3f D = Q - P;
            if (i == 0)
                firstFrame(P, D, A, B);
            else if (i < S)
            {
                qvVec3f a = B ^ D;
                if (a.length() <= kEpsilon)
                    a = D ^ R;
                // A ring without a direction of its own keeps the frame.
                if (!degenerate(a))
                {
                    A = qvNormalizedOr(a, A);
                    B = qvNormalizedOr(D ^ A, B);
                }
            }
            const float ts = float(i) * s / float(S);
            float alpha = 0.0f;
            for (unsigned j = 0; j < u; ++j)
            {
                const float rad = qvMath::deg2Rad(alpha);
                const qvVec3f w = A * std::cos(rad) + B * std::sin(rad);
                const qvVec3f vertex = P + w * m_fRadius;
                c.m_pVertexArray->pushBack(vertex);
                c.m_pNormalsArray->pushBack(qvNormalizedOr(vertex - P, w));
                c.m_pTextureCoordinateArray->pushBack(ts, t - float(j) * t / float(u));
                alpha += m_fAngleStep;
            }
            c.m_pVertexArray->pushBack(P + A * m_fRadius);
            c.m_pNormalsArray->pushBack(qvNormalizedOr(A * m_fRadius, A));
            c.m_pTextureCoordinateArray->pushBack(ts, 0.0f);
            R = D;
        }
        const unsigned r = static_cast<unsigned>(row);
        for (unsigned d = 0; d < S; ++d)
            m_pMesh->setStrip(d, (d + 1) * r, d * r, r);
    }
    updateBoundingBoxSet();
}

void qvTube::updateBoundingBoxSet()
{
    m_pMesh->updateBoxes(m_pBoundingBoxSet);
}

void qvTube::drawShape(qvRenderAction* action)
{
    m_pMesh->draw(action);
}
