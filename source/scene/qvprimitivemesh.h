#ifndef QVPRIMITIVEMESH_H
#define QVPRIMITIVEMESH_H

#include "math/qvvec3f.h"

#include "qvrcptr.h"

class qvBoundingBoxSet;
class qvRenderAction;
class qvShape;
class qvTriangleStripSet;
class qvVertexContainer;

// The triangle-strip geometry that a generated primitive (sphere, plane,
// terrain, tube) refills whenever it rebuilds: a strip set over a container
// of its own, both held by reference for the primitive's life.
class qvPrimitiveMesh
{
public:
    qvPrimitiveMesh();
    ~qvPrimitiveMesh();

    qvTriangleStripSet* getGeometry() const { return m_pGeometry.get(); }
    qvVertexContainer& container() const { return *m_pContainer; }

    // Re-creates strips empty index arrays and room for vertices vertices in
    // the vertex, normal and texture-coordinate arrays (all in use with
    // full, else empty and filled by appending).
    void reset(unsigned strips, unsigned vertices, bool full);
    // Index array strip as the interleaving of two rows of count vertices
    // each, starting at the first indices a and b: a, b, a + 1, b + 1, ...
    void setStrip(unsigned strip, unsigned a, unsigned b, unsigned count);

    // Creates the set on first use and rebuilds it over the container; call
    // after every reset, as the set points into the index arrays.
    void updateBoxes(qvBoundingBoxSet*& pSet) const;
    void draw(qvRenderAction* action) const;

    // The repeat factors of the texture property in the shape's
    // render-property set; (1, 1) without one.
    static void textureRepeat(const qvShape* pShape, float& s, float& t);

private:
    qvPrimitiveMesh(const qvPrimitiveMesh&) = delete;
    qvPrimitiveMesh& operator=(const qvPrimitiveMesh&) = delete;

    qvRCPtr<qvTriangleStripSet> m_pGeometry;
    qvVertexContainer* m_pContainer;
};

// v scaled to length 1; fallback when v has no finite direction (a zero
// or not finite vector), so that no normal or frame comes out NaN.
qvVec3f qvNormalizedOr(const qvVec3f& v, const qvVec3f& fallback);

#endif
