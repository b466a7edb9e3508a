/*
 * Draws a shape and computes its bounds through the geometry object it holds. Drawing is passed on
 * to the geometry, and the bounding box set is rebuilt from the geometry's vertex container.
 */
#include "scene/qvcustomshape.h"

#include "base/qvboundingboxset.h"
#include "scene/qvgeometry.h"
#include "scene/qvvertexcontainer.h"

qvCustomShape::qvCustomShape(CollisionType type, ObjectState state)
    : qvShape(type, state)
{
    setObjectType(QV_CUSTOM_SHAPE);
}

qvCustomShape::~qvCustomShape()
{
}

void qvCustomShape::load()
{
}

void qvCustomShape::setGeometry(qvGeometry* g)
{
    m_pGeometry.reset(g);
}

void qvCustomShape::drawShape(qvRenderAction* action)
{
    if (m_pGeometry)
        m_pGeometry->drawGeometry(action);
}

void qvCustomShape::updateBoundingBoxSet()
{
    if (!m_pBoundingBoxSet)
        m_pBoundingBoxSet = new qvBoundingBoxSet;
    // The set is emptied on every update, so a shape with no geometry or no container ends up with
    // an empty set rather than old boxes.
    m_pBoundingBoxSet->clear();
    qvVertexContainer* pContainer = m_pGeometry ? m_pGeometry->getVertexContainer() : nullptr;
    if (pContainer)
        m_pBoundingBoxSet->updateFromGeometry(pContainer);
}
