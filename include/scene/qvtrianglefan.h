#ifndef QVTRIANGLEFAN_H
#define QVTRIANGLEFAN_H

#include "scene/qvgeometry.h"

// Geometry drawn as triangle fans, one fan per index array.
class qvTriangleFan : public qvGeometry
{
public:
    qvTriangleFan();

    static qvObjectType getClassType() { return QV_TRIANGLE_FAN; }

    void drawGeometry(qvRenderAction* action) override;

protected:
    ~qvTriangleFan() override;
};

#endif
