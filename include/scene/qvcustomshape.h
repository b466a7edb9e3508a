#ifndef QVCUSTOMSHAPE_H
#define QVCUSTOMSHAPE_H

#include "scene/qvgeometry.h"
#include "scene/qvshape.h"

#include "qvrcptr.h"

// A shape that draws an arbitrary geometry filled by a loader or the host.
// It holds the geometry by reference. Its bounding-box set is built only when
// its owner calls updateBoundingBoxSet after setting the geometry.
class qvCustomShape : public qvShape
{
public:
    explicit qvCustomShape(CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_CUSTOM_SHAPE; }

    void load() override;

    // Takes a reference on g before it releases the old geometry; null
    // releases the old one and keeps none.
    void setGeometry(qvGeometry* g);
    qvGeometry* getGeometry() const { return m_pGeometry.get(); }

    void drawShape(qvRenderAction* action) override;
    // One box per index array of the geometry's container and their union;
    // an empty set without a geometry or container.
    void updateBoundingBoxSet() override;

protected:
    ~qvCustomShape() override;

private:
    qvRCPtr<qvGeometry> m_pGeometry;
};

#endif
