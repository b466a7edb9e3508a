/*
 * Base scene node holding an enabled flag, the last time step, a cached-data flag and its set of
 * parent hierarchies. animate only records dt, for subclasses that call it first.
 */
#include "scene/qvnode.h"

#include "scene/qvhierarchy.h"

qvNode::qvNode()
    : m_bEnabled(true), m_fLastTimeStep(0.0f), m_bCachedDataValid(false), m_nChains(1)
{
    setObjectType(QV_NODE);
}

qvNode::~qvNode()
{
    m_Parents.clear();
}

void qvNode::animate(float dt)
{
    m_fLastTimeStep = dt;
}

void qvNode::invalidateCachedData()
{
    m_bCachedDataValid = false;
}

void qvNode::validateCachedData()
{
    m_bCachedDataValid = true;
}

void qvNode::addParent(qvHierarchy* parent)
{
    // A set, so adding the same parent twice keeps one entry.
    m_Parents.insert(parent);
}

void qvNode::removeParent(qvHierarchy* parent)
{
    m_Parents.erase(parent);
}
