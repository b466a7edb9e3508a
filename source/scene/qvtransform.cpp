/*
 * Holds a matrix that is multiplied onto the OpenGL matrix stack around a draw, plus the
 * hierarchies that own it. handleTransformPre and handleTransformPost must come in pairs.
 */
#include "scene/qvtransform.h"

#include "scene/qvhierarchy.h"

#include <GL/gl.h>

qvTransform::qvTransform()
    : m_Matrix(qvIdentityMatrix4f)
{
    setObjectType(QV_TRANSFORM);
}

qvTransform::~qvTransform()
{
    m_Owners.clear();
}

void qvTransform::setMatrix(const qvMatrix4f& matrix)
{
    m_Matrix = matrix;
    // Every owner drops its cached data, since its values rest on the old matrix.
    invalidateCachedData();
}

void qvTransform::invalidateCachedData()
{
    for (qvHierarchy* owner : m_Owners)
        owner->invalidateCachedData();
}

void qvTransform::addOwner(qvHierarchy* owner)
{
    m_Owners.insert(owner);
}

void qvTransform::removeOwner(qvHierarchy* owner)
{
    m_Owners.erase(owner);
}

void qvTransform::handleTransformPre() const
{
    glPushMatrix();
    glMultMatrixf(m_Matrix.getMatrix());
}

void qvTransform::handleTransformPost() const
{
    glPopMatrix();
}
