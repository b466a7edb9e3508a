/*
 * A geometry node that draws its index arrays as separate quads, four indices each.
 */
#include "scene/qvquads.h"

#include <GL/gl.h>

qvQuads::qvQuads()
{
    setObjectType(QV_QUADS);
}

qvQuads::~qvQuads()
{
}

void qvQuads::drawGeometry(qvRenderAction* action)
{
    drawIndexArrays(action, GL_QUADS);
}
