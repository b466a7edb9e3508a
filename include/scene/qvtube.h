#ifndef QVTUBE_H
#define QVTUBE_H

#include "math/qvvec3f.h"
#include "scene/qvprimitive.h"

#include <memory>
#include <vector>

class qvHermiteSpline;
class qvPrimitiveMesh;
class qvTriangleStripSet;

// A circle swept along a cubic Hermite spline through the tube's control
// points (knots). The tessellation means segments around the circle (u) and
// rings per unit of arc length (v), stored as given (0 counts as 1); the
// constructor sets 8 and 1. Every change of the knots or of the tessellation
// rebuilds at once; the radius and the render-property set take effect at
// the next rebuild, and load does nothing. The tube owns its spline and its
// strip geometry (held by reference).
class qvTube : public qvPrimitive
{
public:
    // The longest spline a tube is built along; a longer one, or one whose
    // length is not finite (two equal neighbouring knots), builds nothing.
    static constexpr float kMaxArcLength = 1.0e6f;

    explicit qvTube(CollisionType type = BOUNDINGBOX, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_TUBE; }

    // Appends p; true.
    bool appendKnot(qvVec3f p);
    // Inserts p before knot i, or appends it when i is past the last knot;
    // false, changing nothing, for a negative i.
    bool insertKnot(qvVec3f p, int i);
    // Replaces knot i; false, changing nothing, for an index that names no
    // knot (-1 among them).
    bool replaceKnot(qvVec3f p, int i);
    // Removes knot i; nothing for an index that names no knot (-1 among
    // them).
    void deleteKnot(int i);
    // Replaces all knots at once and rebuilds once (what the scene readers
    // use: a rebuild at every knot would cost the square of their number).
    void setControlPoints(const std::vector<qvVec3f>& points);
    int getNumControlPoints() const { return m_nKnotCount; }
    const std::vector<qvVec3f>& getControlPoints() const { return m_Knots; }

    // Stores the segments and rings per unit as given (a 0 counts as 1) and
    // rebuilds.
    void setTesselation(unsigned segments, unsigned ringsPerUnit) override;

    float getRadius() const { return m_fRadius; }
    // Only stores: the next rebuild uses it.
    void setRadius(float radius) { m_fRadius = radius; }

    // The arc length of the segment between knots a and b when they are
    // neighbours; -1 otherwise.
    float getArcSegmentLength(int a, int b);
    // The spline's total arc length at the last rebuild.
    float getArcLength() const { return m_fArcLength; }

    // Does nothing: the tube is rebuilt by its changes.
    void load() override;
    void updateBoundingBoxSet() override;
    void drawShape(qvRenderAction* action) override;
    // Rings of u + 1 vertices (the last closing the circle) every 1 / v of
    // arc length, oriented by a frame carried from ring to ring; strips
    // between neighbouring rings. Fewer than two knots, a spline shorter
    // than one unit, or one past the limits (kMaxArcLength, kMaxVertices)
    // leave it empty, without boxes.
    virtual void rebuildGeometry();

    qvTriangleStripSet* getGeometry() const;

protected:
    ~qvTube() override;

private:
    float m_fAngleStep;
    std::unique_ptr<qvHermiteSpline> m_pSpline;
    std::vector<qvVec3f> m_Knots;
    float m_fRadius;
    float m_fArcLength;
    int m_nKnotCount;
    std::unique_ptr<qvPrimitiveMesh> m_pMesh;
};

#endif
