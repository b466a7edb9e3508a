/*
 * Keeps, as a process-wide singleton, the active and passive collision properties in two lists and
 * runs collision detection for one active property against them. Registering lists a property and
 * hands it to the broad phase with a key that follows registration order, marked for active ones.
 * A property listed more than once turns the broad phase off until its extra entries go, and
 * detection then tests every listed pair. Each property carries a node pointer and a registration
 * count that this class updates. Notes from properties pass changes to the broad phase, but cursor
 * and algorithm notes are dropped during a run.
 */
#include "physics/qvcollisionobjectmanager.h"

#include "qvcollisionbroadphase.h"

#include "base/qvflagscope.h"
#include "physics/qvcollisionfactory.h"
#include "physics/qvcollisionproperty.h"

#include <loki/Singleton.h>

namespace
{
typedef Loki::SingletonHolder<qvCollisionObjectManager> ManagerHolder;
}

qvCollisionObjectManager::qvCollisionObjectManager()
    : m_bEnabled(true), m_nIdCounter(0), m_pFactory(new qvCollisionFactory),
      m_pBroadPhase(new qvCollisionBroadPhase), m_nExtraRegistrations(0), m_nRegistrationCounter(0), m_bInRun(false)
{
}

qvCollisionObjectManager::~qvCollisionObjectManager()
{
    delete m_pFactory;
    m_pFactory = nullptr;
    delete m_pBroadPhase;
    m_pBroadPhase = nullptr;
    // A property that outlives the manager must not reach for its entry.
    for (qvDCList<qvCollisionProperty*>* pList : {&m_ActiveObjects, &m_PassiveObjects})
        for (qvDCListNode<qvCollisionProperty*>* pNode = pList->getHead(); pNode != nullptr; pNode = pNode->getNext())
        {
            pNode->m_Value->m_pRegistration = nullptr;
            pNode->m_Value->m_nRegistrations = 0;
        }
    m_ActiveObjects.clear();
    m_PassiveObjects.clear();
}

qvCollisionObjectManager& qvCollisionObjectManager::instance()
{
    return ManagerHolder::Instance();
}

qvDCList<qvCollisionProperty*>* qvCollisionObjectManager::listFor(const qvCollisionProperty* property)
{
    // A state other than ACTIVE or PASSIVE has no list, so register and unregister then do
    // nothing.
    if (property->getDetectionState() == ACTIVE)
        return &m_ActiveObjects;
    if (property->getDetectionState() == PASSIVE)
        return &m_PassiveObjects;
    return nullptr;
}

void qvCollisionObjectManager::registerObject(qvCollisionProperty* property)
{
    if (property == nullptr)
        return;
    qvDCList<qvCollisionProperty*>* pList = listFor(property);
    if (pList == nullptr)
        return;
    pList->pushBack(property);
    ++property->m_nRegistrations;
    // The node is kept only while the property is listed once; from a second entry on it is null,
    // so unregisterObject has to search the list.
    property->m_pRegistration = property->m_nRegistrations == 1 ? pList->getTail() : nullptr;
    if (property->m_nRegistrations == 1)
    {
        // Keys rise with each first registration, matching the push to the tail, so they follow
        // list order until reKey renumbers them.
        const uint64_t key = m_nRegistrationCounter++;
        m_pBroadPhase->add(property, pList == &m_ActiveObjects ? key | qvCollisionBroadPhase::kActiveKey : key);
    }
    else
    {
        // While this is above zero, processCollisions skips the broad phase and reKey does
        // nothing.
        ++m_nExtraRegistrations;
    }
}

void qvCollisionObjectManager::unregisterObject(qvCollisionProperty* property)
{
    if (property == nullptr)
        return;
    // The state must still be the one the property was registered under, which is why
    // setDetectionState unregisters before changing it.
    qvDCList<qvCollisionProperty*>* pList = listFor(property);
    if (pList == nullptr)
        return;
    if (property->m_pRegistration != nullptr)
    {
        // Its one and only entry.
        pList->removeNode(property->m_pRegistration);
        property->m_pRegistration = nullptr;
        property->m_nRegistrations = 0;
        m_pBroadPhase->remove(property);
        return;
    }
    // The first entry from the front: the list's own remove would take the
    // tail first, which reorders a list that holds the pointer twice.
    for (qvDCListNode<qvCollisionProperty*>* pNode = pList->getHead(); pNode != nullptr; pNode = pNode->getNext())
    {
        if (pNode->m_Value == property)
        {
            pList->removeNode(pNode);
            if (property->m_nRegistrations > 1 && m_nExtraRegistrations > 0)
                --m_nExtraRegistrations;
            if (property->m_nRegistrations > 0)
                --property->m_nRegistrations;
            if (property->m_nRegistrations == 0)
                m_pBroadPhase->remove(property);
            else
                reKey(); // the entry left may stand elsewhere in the order
            return;
        }
    }
}

void qvCollisionObjectManager::reKey()
{
    // Only while no property is listed twice does every property have one
    // place in the order.
    if (m_nExtraRegistrations > 0)
        return;
    // Renumbers from 0: passive entries first, then active ones with the active mark, the same
    // order runAllPairs walks. E.g. passives P1, P2 and active A1 get 0, 1 and 2 with the mark.
    m_nRegistrationCounter = 0;
    for (qvDCListNode<qvCollisionProperty*>* pNode = m_PassiveObjects.getHead(); pNode != nullptr;
         pNode = pNode->getNext())
        m_pBroadPhase->setKey(pNode->m_Value, m_nRegistrationCounter++);
    for (qvDCListNode<qvCollisionProperty*>* pNode = m_ActiveObjects.getHead(); pNode != nullptr;
         pNode = pNode->getNext())
        m_pBroadPhase->setKey(pNode->m_Value, m_nRegistrationCounter++ | qvCollisionBroadPhase::kActiveKey);
}

uint64_t qvCollisionObjectManager::getNextCollisionId()
{
    // Pre-increment: the first id is 1, so 0, the value a property holds before it gets one, is
    // never handed out.
    return ++m_nIdCounter;
}

void qvCollisionObjectManager::processCollisions(qvCollisionProperty* property, float dt)
{
    if (property == nullptr || !m_bEnabled || !property->isDetectionEnable())
        return;

    // Reset on each call so that flags from the previous property's run do not carry over.
    m_States = qvCollisionStates();
    m_States.dt = dt;

    {
        qvFlagScope scope(m_bInRun);
        // The broad phase is tried only while no property is listed twice; a false result from it
        // also falls back to testing every pair.
        const bool served = m_nExtraRegistrations == 0 &&
            m_pBroadPhase->run(property, m_States, m_PassiveObjects, m_ActiveObjects);
        if (!served)
        {
            m_pBroadPhase->prepareAllPairs();
            runAllPairs(property);
            m_pBroadPhase->ranAllPairs();
        }
    }

    // Outside the scope, so cursor and algorithm notes raised by the handlers are passed on.
    property->callHandlersPost(m_States);
    // The handlers may have moved it.
    m_pBroadPhase->changed(property);
}

void qvCollisionObjectManager::runAllPairs(qvCollisionProperty* property)
{
    for (qvDCListNode<qvCollisionProperty*>* pNode = m_PassiveObjects.getHead(); pNode != nullptr;
         pNode = pNode->getNext())
    {
        if (pNode->m_Value->isDetectionEnable())
            property->detectCollisionWith(pNode->m_Value, m_States);
    }
    for (qvDCListNode<qvCollisionProperty*>* pNode = m_ActiveObjects.getHead(); pNode != nullptr;
         pNode = pNode->getNext())
    {
        qvCollisionProperty* pOther = pNode->m_Value;
        // The property itself is skipped by id, so every entry of a property listed twice is
        // skipped.
        if (pOther->isDetectionEnable() && pOther->getCollisionId() != property->getCollisionId())
            property->detectCollisionWith(pOther, m_States);
    }
}

void qvCollisionObjectManager::noteChanged(qvCollisionProperty* property)
{
    if (m_pBroadPhase != nullptr)
        m_pBroadPhase->changed(property);
}

void qvCollisionObjectManager::noteCursorMoved(qvCollisionProperty* property)
{
    // During a run the collision tests walk paths and reach algorithms themselves; those notes are
    // dropped.
    if (m_pBroadPhase != nullptr && !m_bInRun)
        m_pBroadPhase->cursorMoved(property);
}

void qvCollisionObjectManager::noteAlgorithmReached(const qvCollisionProperty* property)
{
    if (m_pBroadPhase != nullptr && !m_bInRun)
        m_pBroadPhase->algorithmReached(const_cast<qvCollisionProperty*>(property));
}
