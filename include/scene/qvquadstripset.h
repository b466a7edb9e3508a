#ifndef QVQUADSTRIPSET_H
#define QVQUADSTRIPSET_H

#include "scene/qvgeometry.h"

// Geometry drawn as quad strips, one strip per index array.
class qvQuadStripSet : public qvGeometry
{
public:
    qvQuadStripSet();

    static qvObjectType getClassType() { return QV_QUAD_STRIP_SET; }

    void drawGeometry(qvRenderAction* action) override;

protected:
    ~qvQuadStripSet() override;
};

#endif
