/*
 * Base for tessellated primitive shapes, holding the U and V counts that subclasses build their
 * vertex grids from.
 */
#include "scene/qvprimitive.h"

qvPrimitive::qvPrimitive(CollisionType type, ObjectState state)
    : qvShape(type, state), m_nTesselationU(0), m_nTesselationV(0)
{
    setObjectType(QV_PRIMITIVE);
}

qvPrimitive::~qvPrimitive()
{
}

void qvPrimitive::getTesselation(unsigned& u, unsigned& v) const
{
    u = m_nTesselationU;
    v = m_nTesselationV;
}

void qvPrimitive::setTesselation(unsigned u, unsigned v)
{
    // Stores one more than asked, with 0 counting as 1: u 3 gives 4, and u 0 gives 2.
    m_nTesselationU = (u ? u : 1) + 1;
    m_nTesselationV = (v ? v : 1) + 1;
}
