#ifndef QVSHAPETESTSCENE_H
#define QVSHAPETESTSCENE_H

#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvtransform.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"

// Building blocks of the shape tests' scenes: square custom meshes in the
// z = 0 plane and groups that place them.
namespace qvShapeTestScene
{
// A container holding the square [x0, x1] x [y0, y1] as two triangles wound
// counter-clockwise seen from +z, in one colour (no colour array when rgb is
// null), with texture coordinates when asked.
inline qvVertexContainer* square(float x0, float y0, float x1, float y1, const float* rgb = nullptr,
    bool texCoords = false)
{
    qvVertexContainer* vc = new qvVertexContainer;
    vc->initVertexArray(4, false);
    vc->m_pVertexArray->pushBack(x0, y0, 0.0f);
    vc->m_pVertexArray->pushBack(x1, y0, 0.0f);
    vc->m_pVertexArray->pushBack(x1, y1, 0.0f);
    vc->m_pVertexArray->pushBack(x0, y1, 0.0f);
    vc->initNormalsArray(4, false);
    for (int i = 0; i < 4; ++i)
        vc->m_pNormalsArray->pushBack(0.0f, 0.0f, 1.0f);
    if (rgb)
    {
        vc->initColorArray(4, false);
        for (int i = 0; i < 4; ++i)
            vc->m_pColorArray->pushBack(rgb[0], rgb[1], rgb[2]);
    }
    if (texCoords)
    {
        vc->initTextureCoordinateArray(4, false);
        vc->m_pTextureCoordinateArray->pushBack(0.0f, 0.0f);
        vc->m_pTextureCoordinateArray->pushBack(1.0f, 0.0f);
        vc->m_pTextureCoordinateArray->pushBack(1.0f, 1.0f);
        vc->m_pTextureCoordinateArray->pushBack(0.0f, 1.0f);
    }
    vc->initIndexArray(1);
    qvDynamicVector<unsigned>& row = vc->m_IndexArrays.initVector(0, 6);
    const unsigned indices[6] = {0, 1, 2, 0, 2, 3};
    for (unsigned i = 0; i < 6; ++i)
        row[i] = indices[i];
    return vc;
}

// A custom shape drawing the container as triangles (not yet referenced).
inline qvCustomShape* shapeOf(qvVertexContainer* vc)
{
    qvTriangles* triangles = new qvTriangles;
    triangles->setVertexContainer(vc);
    qvCustomShape* shape = new qvCustomShape;
    shape->setGeometry(triangles);
    return shape;
}

// A group that moves its children by (x, y, z) (not yet referenced).
inline qvGroup* translated(float x, float y, float z)
{
    qvTransform* transform = new qvTransform;
    qvMatrix4f m = qvIdentityMatrix4f;
    m.translate(qvVec3f(x, y, z));
    transform->setMatrix(m);
    qvGroup* group = new qvGroup;
    group->setTransform(transform);
    return group;
}
}

#endif
