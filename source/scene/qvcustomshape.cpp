#include "scene/qvcustomshape.h"

#include "base/qvboundingboxset.h"
#include "scene/qvgeometry.h"
#include "scene/qvvertexcontainer.h"

qvCustomShape::qvCustomShape(CollisionType type, ObjectState state)
    : qvShape(type, state), m_pGeometry(nullptr)
{
    setObjectType(QV_CUSTOM_SHAPE);
}

qvCustomShape::~qvCustomShape()
{
    setGeometry(nullptr);
}

void qvCustomShape::load()
{
}

void qvCustomShape::setGeometry(qvGeometry* g)
{
    if (g)
        g->ref();
    if (m_pGeometry)
        m_pGeometry->unref();
    m_pGeometry = g;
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
    m_pBoundingBoxSet->clear();
    qvVertexContainer* pContainer = m_pGeometry ? m_pGeometry->getVertexContainer() : nullptr;
    if (pContainer)
        m_pBoundingBoxSet->updateFromGeometry(pContainer);
}
