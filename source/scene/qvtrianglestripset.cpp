/*
 * Draws the indexed arrays as OpenGL triangle strips through drawIndexArrays, with one primitive
 * mode for all.
 */
#include "scene/qvtrianglestripset.h"

#include <GL/gl.h>

qvTriangleStripSet::qvTriangleStripSet()
{
    setObjectType(QV_TRIANGLE_STRIP_SET);
}

qvTriangleStripSet::~qvTriangleStripSet()
{
}

void qvTriangleStripSet::drawGeometry(qvRenderAction* action)
{
    drawIndexArrays(action, GL_TRIANGLE_STRIP);
}
