#ifndef QVTRIANGLES_H
#define QVTRIANGLES_H

#include "scene/qvgeometry.h"

// Geometry drawn as separate triangles, three indices each.
class qvTriangles : public qvGeometry
{
public:
    qvTriangles();

    static qvObjectType getClassType() { return QV_TRIANGLES; }

    void drawGeometry(qvRenderAction* action) override;

protected:
    ~qvTriangles() override;
};

#endif
