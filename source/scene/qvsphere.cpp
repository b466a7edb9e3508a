/*
 * Builds a UV sphere as triangle strips through a qvPrimitiveMesh. load rebuilds vertices,
 * normals, texture coordinates and strips from radius, position, pivot and tesselation, and the
 * radius and position setters call it each time. Bounding boxes are rebuilt from the mesh at the
 * end of every successful load.
 */
#include "scene/qvsphere.h"

#include "base/qvboundingboxset.h"
#include "scene/qvprimitivemesh.h"
#include "scene/qvvertexcontainer.h"

#include <cmath>
#include <cstdint>

// The collision type argument is ignored: a sphere always passes BOUNDINGBOX.
qvSphere::qvSphere(CollisionType, ObjectState state)
    : qvPrimitive(BOUNDINGBOX, state), m_fRadius(1.0f), m_pMesh(new qvPrimitiveMesh)
{
    setObjectType(QV_SPHERE);
    m_nTesselationU = 20;
    m_nTesselationV = 20;
    load();
}

qvSphere::~qvSphere()
{
}

qvTriangleStripSet* qvSphere::getGeometry() const
{
    return m_pMesh->getGeometry();
}

void qvSphere::setRadius(const float& radius)
{
    m_fRadius = radius;
    load();
}

void qvSphere::setPosition(const qvVec3f& v)
{
    qvPrimitive::setPosition(v);
    load();
}

void qvSphere::load()
{
    const unsigned u = m_nTesselationU;
    const unsigned v = m_nTesselationV;
    // Fewer than 4 divisions leave the previous mesh untouched.
    if (u < 4 || v < 4)
        return;
    // Only half of v becomes rings: v 20 gives 10 rings from pole to pole, joined by 9 strips.
    const unsigned rings = v / 2;
    // The product is widened to 64 bits, so u + 1 times rings cannot wrap before the comparison.
    if (std::uint64_t(u + std::uint64_t(1)) * rings > kMaxVertices)
        return;
    // One extra column repeats longitude 0 at 2π, so the texture seam gets its own s coordinate.
    const unsigned row = u + 1;

    m_pMesh->reset(rings - 1, rings * row, true);
    // Ring i + 1 lies north of ring i: counter-clockwise from outside.
    for (unsigned i = 0; i + 1 < rings; ++i)
        m_pMesh->setStrip(i, i * row, (i + 1) * row, row);

    qvVertexContainer& c = m_pMesh->container();
    const qvVec3f centre = getPosition() + getPivot();
    const float pi = 3.1415927f;
    const float halfPi = 1.5707964f;
    const float twoPi = 6.2831855f;
    for (unsigned j = 0; j < rings; ++j)
    {
        // j 0 is the south pole at −π/2 and j rings − 1 is the north pole; with 10 rings each step
        // is π/9.
        const float latitude = float(j) * pi / float(rings - 1) - halfPi;
        for (unsigned k = 0; k <= u; ++k)
        {
            const float longitude = float(k) * twoPi / float(u);
            // y is up: latitude sets the height, and longitude turns around the y axis.
            const qvVec3f n(std::cos(longitude) * std::cos(latitude), std::sin(latitude),
                            std::sin(longitude) * std::cos(latitude));
            const unsigned index = j * row + k;
            // The unit direction is the normal and, scaled by the radius and moved to the centre,
            // the position.
            c.m_pVertexArray->set(n * m_fRadius + centre, index);
            c.m_pNormalsArray->set(n, index);
            // s runs from 1 at k 0 down to 0 at k u; t runs from 0 at the south pole to 1 at the
            // north pole.
            c.m_pTextureCoordinateArray->set(index, 0, float(u - k) / float(u));
            c.m_pTextureCoordinateArray->set(index, 1, float(j) / float(rings - 1));
        }
    }
    updateBoundingBoxSet();
}

void qvSphere::updateBoundingBoxSet()
{
    m_pMesh->updateBoxes(m_pBoundingBoxSet);
}

void qvSphere::drawShape(qvRenderAction* action)
{
    m_pMesh->draw(action);
}
