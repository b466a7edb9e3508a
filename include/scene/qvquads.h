#ifndef QVQUADS_H
#define QVQUADS_H

#include "scene/qvgeometry.h"

// Geometry drawn as separate quads, four indices each.
class qvQuads : public qvGeometry
{
public:
    qvQuads();

    static qvObjectType getClassType() { return QV_QUADS; }

    void drawGeometry(qvRenderAction* action) override;

protected:
    ~qvQuads() override;
};

#endif
