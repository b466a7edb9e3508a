/*
 * A box primitive centred on its position. load computes the eight corners from the dimensions, a
 * normal for each face and an axis-aligned collision box. Changing the dimension or the position
 * reruns load. drawShape draws each face as a triangle strip, giving every active texture unit the
 * same texture coordinates scaled by the current texture's repeat factors.
 */
#include "scene/qvcube.h"

#include "base/qvboundingboxset.h"
#include "render/qvrenderaction.h"
#include "render/qvscenegraphstates.h"
#include "scene/qvprimitivemesh.h"
#include "scene/qvtexturerenderproperty.h"

#include "qvgl.h"

#include <GL/gl.h>

// Corner indices of each face: load takes the first three for the normal, and drawShape reorders
// all four into a strip.
const unsigned qvCube::kFaces[6][4] = {
    {2, 3, 0, 1}, {5, 4, 7, 6}, {1, 0, 4, 5}, {1, 5, 6, 2}, {6, 7, 3, 2}, {3, 7, 4, 0},
};

namespace
{
// Per corner, the side of each axis: -1 below the centre, +1 above.
const float kCornerSigns[8][3] = {
    {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1},
};

// The outward normals of a cube of positive size, for faces whose corners
// coincide (a zero edge) and so give no direction of their own.
const qvVec3f kAxisNormals[6] = {
    qvVec3f(0, -1, 0), qvVec3f(0, 1, 0), qvVec3f(-1, 0, 0), qvVec3f(0, 0, -1), qvVec3f(1, 0, 0), qvVec3f(0, 0, 1),
};
}

// The collision type argument is ignored: a cube always uses BOUNDINGBOX.
qvCube::qvCube(CollisionType, ObjectState state) : qvPrimitive(BOUNDINGBOX, state), m_Dimension{1.0f, 1.0f, 1.0f}
{
    setObjectType(QV_CUBE);
    load();
}

qvCube::~qvCube()
{
}

void qvCube::getDimension(float& x, float& y, float& z) const
{
    x = m_Dimension[0];
    y = m_Dimension[1];
    z = m_Dimension[2];
}

void qvCube::setDimension(float x, float y, float z)
{
    m_Dimension[0] = x;
    m_Dimension[1] = y;
    m_Dimension[2] = z;
    load();
}

void qvCube::setPosition(const qvVec3f& v)
{
    qvPrimitive::setPosition(v);
    load();
}

void qvCube::load()
{
    const qvVec3f& P = getPosition();
    // E.g. position (0,0,0) and dimension (2,4,6): corner 0 is (-1,-2,3) and corner 6 is (1,2,-3).
    for (unsigned c = 0; c < 8; ++c)
        m_Corners[c] = qvVec3f(P.x + kCornerSigns[c][0] * m_Dimension[0] / 2.0f,
                               P.y + kCornerSigns[c][1] * m_Dimension[1] / 2.0f,
                               P.z + kCornerSigns[c][2] * m_Dimension[2] / 2.0f);
    for (unsigned f = 0; f < 6; ++f)
    {
        const qvVec3f& a = m_Corners[kFaces[f][0]];
        const qvVec3f& b = m_Corners[kFaces[f][1]];
        const qvVec3f& c = m_Corners[kFaces[f][2]];
        // Cross product of edges a-b and b-c: for face 0 of a unit cube, (0,0,-1) ^ (1,0,0) gives
        // (0,-1,0), its axis normal.
        m_FaceNormals[f] = qvNormalizedOr((a - b) ^ (b - c), kAxisNormals[f]);
    }
    updateBoundingBoxSet();
}

void qvCube::updateBoundingBoxSet()
{
    if (!m_pBoundingBoxSet)
        m_pBoundingBoxSet = new qvBoundingBoxSet;
    m_pBoundingBoxSet->clear();
    qvBoundingBox* pBox = new qvBoundingBox;
    // Takes position plus pivot and the three dimensions.
    pBox->setBoundingBox(getPosition() + getPivot(), m_Dimension[0], m_Dimension[1], m_Dimension[2]);
    m_pBoundingBoxSet->addBox(pBox);
}

void qvCube::drawShape(qvRenderAction* action)
{
    float s = 1.0f;
    float t = 1.0f;
    // Without an action or a texture property, coordinates go to unit 0 only, with a repeat of 1.
    static const unsigned kUnitZero[1] = {0};
    const unsigned* pUnits = kUnitZero;
    unsigned nUnits = 1;
    const qvTextureRenderProperty* pTexture = action ? action->getSceneGraphStates().getCurrentTextureProperty() : nullptr;
    if (pTexture)
    {
        pTexture->getTexRepeatFactor(s, t);
        const qvFixedVector<unsigned>& units = pTexture->getActiveTextureUnits();
        nUnits = units.getNumberOfElements();
        // An empty unit list sends no texture coordinates at all.
        pUnits = nUnits ? &units[0] : nullptr;
    }
    // Strip vertices a, b, d, c get (s,0), (s,t), (0,0), (0,t), so the repeat factors stretch the
    // texture across the face.
    const float coords[4][2] = {{s, 0.0f}, {s, t}, {0.0f, 0.0f}, {0.0f, t}};
    for (unsigned f = 0; f < 6; ++f)
    {
        // Corners a, b, d, c: the strip's two triangles cover the face.
        const unsigned order[4] = {kFaces[f][0], kFaces[f][1], kFaces[f][3], kFaces[f][2]};
        glBegin(GL_TRIANGLE_STRIP);
        glNormal3f(m_FaceNormals[f].x, m_FaceNormals[f].y, m_FaceNormals[f].z);
        for (unsigned k = 0; k < 4; ++k)
        {
            // Every active unit gets the same coordinates before the vertex is sent.
            for (unsigned u = 0; u < nUnits; ++u)
                qvGL::glMultiTexCoord2fARB(GL_TEXTURE0 + pUnits[u], coords[k][0], coords[k][1]);
            const qvVec3f& v = m_Corners[order[k]];
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
}
