#ifndef QVTRIANGLESTRIPSET_H
#define QVTRIANGLESTRIPSET_H

#include "scene/qvgeometry.h"

// Geometry drawn as triangle strips, one strip per index array.
class qvTriangleStripSet : public qvGeometry
{
public:
    qvTriangleStripSet();

    static qvObjectType getClassType() { return QV_TRIANGLE_STRIP_SET; }

    void drawGeometry(qvRenderAction* action) override;

protected:
    ~qvTriangleStripSet() override;
};

#endif
