/*
 * Ties an object's position to collision detection: it is registered with the manager singleton
 * for its whole life, owns its collision algorithm object, bounding box set and handlers, and
 * tells the manager whenever something the broad phase depends on changes. An active property's
 * processCollision runs its handlers' pre step, then the manager tests it against the listed
 * properties and runs the post step. Handlers are kept one per dynamic type. The detection state
 * picks the manager's list, so changing it re-registers the property.
 */
#include "physics/qvcollisionproperty.h"

#include "base/qvassert.h"
#include "base/qvboundingboxset.h"
#include "physics/qvcollisionfactory.h"
#include "physics/qvcollisionhandler.h"
#include "physics/qvcollisionobjectmanager.h"

#include <cmath>

qvCollisionProperty::qvCollisionProperty()
    : qvCollisionProperty(BOUNDINGSPHERE, PASSIVE)
{
}

qvCollisionProperty::qvCollisionProperty(CollisionType type, ObjectState state)
    : m_pBoundingBoxSet(nullptr),
      m_eDetectionType(type),
      m_eDetectionState(state),
      m_bDetectionEnabled(true),
      m_nCollisionId(0),
      m_vEnvironmentForces(0.0f, 0.0f, 0.0f),
      m_pCollisionData(nullptr)
{
    // Paths report cursor moves and clears to the manager through this owner.
    m_CollisionPaths.m_pOwner = this;
    qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
    // Registration comes before the algorithm object is made, so a failure in making it must be
    // undone in the catch below.
    manager.registerObject(this);
    m_nCollisionId = manager.getNextCollisionId();
    qvCollisionFactory* pCollisionFactory = manager.getCollisionFactory();
    QV_ASSERT(pCollisionFactory != NULL);
    // With no factory the property stays registered without an algorithm; detectCollisionWith then
    // returns early.
    if (pCollisionFactory == nullptr)
        return;
    try
    {
        m_pCollisionData = pCollisionFactory->CreateObject(type);
    }
    catch (...)
    {
        // The destructor will not run: no registration may outlive us.
        manager.unregisterObject(this);
        throw;
    }
}

qvCollisionProperty::~qvCollisionProperty()
{
    // Unregistered first, so the manager and broad phase no longer reach it while its parts are
    // deleted.
    qvCollisionObjectManager::instance().unregisterObject(this);
    delete m_pCollisionData;
    m_pCollisionData = nullptr;
    delete m_pBoundingBoxSet;
    m_pBoundingBoxSet = nullptr;
    // Handlers are owned: each is taken off the list before it is deleted.
    while (!m_Handlers.isEmpty())
    {
        qvCollisionHandler* pCollisionHandler = m_Handlers.getFirst();
        QV_ASSERT(pCollisionHandler != NULL);
        m_Handlers.popFront();
        delete pCollisionHandler;
    }
}

void qvCollisionProperty::processCollision(float dt)
{
    // Only an active property runs detection; a passive one is only tested against.
    if (m_eDetectionState != ACTIVE)
        return;
    callHandlersPre(dt);
    // The manager calls the post handlers at the end of this.
    qvCollisionObjectManager::instance().processCollisions(this, dt);
}

void qvCollisionProperty::setDetectionType(CollisionType type)
{
    qvCollisionFactory* pCollisionFactory = qvCollisionObjectManager::instance().getCollisionFactory();
    QV_ASSERT(pCollisionFactory != NULL);
    if (pCollisionFactory == nullptr)
        return;
    // Made before the old object goes, so that a refused type leaves the
    // property whole.
    qvCollisionBase* pNewData = pCollisionFactory->CreateObject(type);
    delete m_pCollisionData;
    m_pCollisionData = pNewData;
    // The type changes only once the new object exists.
    m_eDetectionType = type;
    QV_ASSERT(m_pCollisionData != NULL);
    qvCollisionObjectManager::instance().noteChanged(this);
}

void qvCollisionProperty::setDetectionState(ObjectState state)
{
    qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
    // Unregistering must come before the state changes, since the manager picks the list by the
    // current state. Even an unchanged state moves the property to its list's tail with a new key.
    manager.unregisterObject(this);
    m_eDetectionState = state;
    manager.registerObject(this);
}

void qvCollisionProperty::setEnableDetection(bool enable)
{
    m_bDetectionEnabled = enable;
    qvCollisionObjectManager::instance().noteChanged(this);
}

qvCollisionBase*& qvCollisionProperty::getCollisionData()
{
    // The caller may change the blocked flags or put another object in place.
    qvCollisionObjectManager::instance().noteAlgorithmReached(this);
    return m_pCollisionData;
}

qvCollisionBase* const& qvCollisionProperty::getCollisionData() const
{
    // The const overload notes the same, since the algorithm object's flags can still be changed
    // through the pointer.
    qvCollisionObjectManager::instance().noteAlgorithmReached(this);
    return m_pCollisionData;
}

void qvCollisionProperty::setPosition(const qvVec3f& v)
{
    // The broad phase is told after the base has stored the value.
    qvPositioningProperty::setPosition(v);
    qvCollisionObjectManager::instance().noteChanged(this);
}

void qvCollisionProperty::setPivot(const qvVec3f& v)
{
    qvPositioningProperty::setPivot(v);
    qvCollisionObjectManager::instance().noteChanged(this);
}

qvBoundingBoxSet* qvCollisionProperty::getBoundingBoxSet()
{
    return m_pBoundingBoxSet;
}

void qvCollisionProperty::addCollisionHandler(qvCollisionHandler* handler)
{
    if (handler == nullptr)
        return;
    for (qvDCListNode<qvCollisionHandler*>* pNode = m_Handlers.getHead(); pNode != nullptr; pNode = pNode->getNext())
    {
        qvCollisionHandler* pHeld = pNode->m_Value;
        // Adding the same handler twice does nothing.
        if (pHeld == handler)
            return;
        // At most one handler per dynamic type: a new one of a held type takes its place in the
        // list and the old one is deleted. The property owns every handler it holds.
        if (pHeld != nullptr && typeid(*pHeld) == typeid(*handler))
        {
            pNode->m_Value = handler;
            delete pHeld;
            return;
        }
    }
    m_Handlers.pushBack(handler);
}

qvCollisionHandler* qvCollisionProperty::getCollisionHandler(const std::type_info& type) const
{
    for (const qvDCListNode<qvCollisionHandler*>* pNode = m_Handlers.getHead(); pNode != nullptr;
         pNode = pNode->getNext())
    {
        // Exact dynamic type only: a handler derived from the asked type does not match.
        if (pNode->m_Value != nullptr && typeid(*pNode->m_Value) == type)
            return pNode->m_Value;
    }
    return nullptr;
}

void qvCollisionProperty::removeCollisionHandler(const std::type_info& type)
{
    for (qvDCListNode<qvCollisionHandler*>* pNode = m_Handlers.getHead(); pNode != nullptr; pNode = pNode->getNext())
    {
        qvCollisionHandler* pHandler = pNode->m_Value;
        if (pHandler != nullptr && typeid(*pHandler) == type)
        {
            // Returns right after removing, so the loop never steps on from a removed node and
            // only the first match goes.
            m_Handlers.removeNode(pNode);
            delete pHandler;
            return;
        }
    }
}

bool qvCollisionProperty::isUpdateNeeded() const
{
    // E.g. a delta of (0.0005, 0, 0.002) counts as moved through z; a move of 0.001 or less on
    // every axis does not.
    const qvVec3f delta = m_vLastPosition - m_vPosition;
    return std::fabs(delta.x) > 0.001f || std::fabs(delta.y) > 0.001f || std::fabs(delta.z) > 0.001f;
}

void qvCollisionProperty::detectCollisionWith(qvCollisionProperty* other, qvCollisionStates& states)
{
    QV_ASSERT(m_pCollisionData != NULL);
    // Whether the pair can be tested at all (box sets, finite boxes) is the
    // algorithm's business: it knows how it shapes the other object.
    if (other == nullptr || m_pCollisionData == nullptr)
        return;
    // Outside a run the test may leave other's blocked flags and paths as
    // no run would.
    qvCollisionObjectManager::instance().noteAlgorithmReached(other);
    // This object's algorithm decides what to test by the other's detection type.
    m_pCollisionData->detectCollision(this, other, states);
}

void qvCollisionProperty::callHandlersPre(float dt)
{
    // Handlers run in list order; a replacing handler keeps its predecessor's place.
    for (qvDCListNode<qvCollisionHandler*>* childIt = m_Handlers.getHead(); childIt != nullptr;
         childIt = childIt->getNext())
    {
        QV_ASSERT(childIt->m_Value != NULL);
        if (childIt->m_Value != nullptr)
            childIt->m_Value->handleCollisionPre(this, dt);
    }
}

void qvCollisionProperty::callHandlersPost(qvCollisionStates& states)
{
    for (qvDCListNode<qvCollisionHandler*>* childIt = m_Handlers.getHead(); childIt != nullptr;
         childIt = childIt->getNext())
    {
        QV_ASSERT(childIt->m_Value != NULL);
        if (childIt->m_Value != nullptr)
            childIt->m_Value->handleCollisionPost(this, states);
    }
}
