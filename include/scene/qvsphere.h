#ifndef QVSPHERE_H
#define QVSPHERE_H

#include "scene/qvprimitive.h"

#include <memory>

class qvPrimitiveMesh;
class qvTriangleStripSet;

// A latitude-longitude sphere of triangle strips around its position, poles
// on the y axis. The tessellation gives the vertices around (u) and from pole
// to pole before halving (v): v / 2 rings of u + 1 vertices, v / 2 - 1 strips;
// the constructor sets 20 x 20. It rebuilds on every setPosition and
// setRadius and owns its strip geometry (held by reference).
class qvSphere : public qvPrimitive
{
public:
    // The collision type is always BOUNDINGBOX, whatever is given.
    explicit qvSphere(CollisionType type = BOUNDINGBOX, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_SPHERE; }

    float getRadius() const { return m_fRadius; }
    // Stores the radius and rebuilds.
    void setRadius(const float& radius);

    // Stores the position and rebuilds.
    void setPosition(const qvVec3f& v) override;

    // Builds the mesh; a tessellation below 4 either way (or one past
    // kMaxVertices) keeps the mesh as it was.
    void load() override;
    void updateBoundingBoxSet() override;
    void drawShape(qvRenderAction* action) override;

    qvTriangleStripSet* getGeometry() const;

protected:
    ~qvSphere() override;

private:
    float m_fRadius;
    std::unique_ptr<qvPrimitiveMesh> m_pMesh;
};

#endif
