/*
 * A geometry node that draws its index arrays as GL quad strips, where each further pair of
 * indices adds a quad.
 */
#include "scene/qvquadstripset.h"

#include <GL/gl.h>

qvQuadStripSet::qvQuadStripSet()
{
    setObjectType(QV_QUAD_STRIP_SET);
}

qvQuadStripSet::~qvQuadStripSet()
{
}

void qvQuadStripSet::drawGeometry(qvRenderAction* action)
{
    drawIndexArrays(action, GL_QUAD_STRIP);
}
