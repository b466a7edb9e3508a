/*
 * Draws the indexed arrays as separate OpenGL triangles through drawIndexArrays.
 */
#include "scene/qvtriangles.h"

#include <GL/gl.h>

qvTriangles::qvTriangles()
{
    setObjectType(QV_TRIANGLES);
}

qvTriangles::~qvTriangles()
{
}

void qvTriangles::drawGeometry(qvRenderAction* action)
{
    drawIndexArrays(action, GL_TRIANGLES);
}
