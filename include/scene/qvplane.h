#ifndef QVPLANE_H
#define QVPLANE_H

#include "math/qvvec3f.h"
#include "scene/qvprimitive.h"

#include <memory>

class qvPrimitiveMesh;
class qvTriangleStripSet;

// A flat grid of triangle strips spanned by two edge vectors U and V from
// its position. The tessellation gives the vertices along U (u) and along V
// (v); it stays 0 x 0, and the plane empty, until setTesselation. Every
// setPosition and load rebuilds it; setSize only stores. It owns its strip
// geometry (held by reference).
class qvPlane : public qvPrimitive
{
public:
    explicit qvPlane(CollisionType type = BOUNDINGBOX, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_PLANE; }

    void getSize(qvVec3f& u, qvVec3f& v) const;
    // Stores the two edge vectors; the next load rebuilds.
    void setSize(const qvVec3f& u, const qvVec3f& v);

    // Stores the position and rebuilds.
    void setPosition(const qvVec3f& v) override;

    void load() override;
    void updateBoundingBoxSet() override;
    void drawShape(qvRenderAction* action) override;
    // Builds the grid: vertex (e, f) at P + e * V / v + (f + 1) * U / u with
    // the normal of V x U. A tessellation never set, or one past
    // kMaxVertices, keeps the grid as it was; a zero edge leaves it empty.
    virtual void rebuildGeometry();

    qvTriangleStripSet* getGeometry() const;

protected:
    ~qvPlane() override;

private:
    qvVec3f m_vU;
    qvVec3f m_vV;
    std::unique_ptr<qvPrimitiveMesh> m_pMesh;
};

#endif
