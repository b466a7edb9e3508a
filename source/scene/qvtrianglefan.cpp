/*
 * Draws the indexed arrays as an OpenGL triangle fan through drawIndexArrays.
 */
#include "scene/qvtrianglefan.h"

#include <GL/gl.h>

qvTriangleFan::qvTriangleFan()
{
    setObjectType(QV_TRIANGLE_FAN);
}

qvTriangleFan::~qvTriangleFan()
{
}

void qvTriangleFan::drawGeometry(qvRenderAction* action)
{
    drawIndexArrays(action, GL_TRIANGLE_FAN);
}
