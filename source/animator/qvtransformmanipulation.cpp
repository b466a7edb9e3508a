/*
 * Applies a stored matrix, identity at first, around drawing: the pre step pushes the GL matrix
 * and multiplies m_Matrix in, and the post step pops it.
 */
#include "animator/qvtransformmanipulation.h"

#include <GL/gl.h>

qvTransformManipulation::qvTransformManipulation()
    : m_Matrix(qvIdentityMatrix4f)
{
}

qvTransformManipulation::~qvTransformManipulation() = default;

void qvTransformManipulation::handleManipulationPre()
{
    glPushMatrix();
    glMultMatrixf(m_Matrix.getMatrix());
}

void qvTransformManipulation::handleManipulationPost()
{
    glPopMatrix();
}
