#include "physics/qvcollisionobjectmanager.h"

#include "physics/qvcollisionfactory.h"
#include "physics/qvcollisionproperty.h"

#include <loki/Singleton.h>

namespace
{
typedef Loki::SingletonHolder<qvCollisionObjectManager> ManagerHolder;
}

qvCollisionObjectManager::qvCollisionObjectManager()
    : m_bEnabled(true), m_nIdCounter(0), m_pFactory(new qvCollisionFactory)
{
}

qvCollisionObjectManager::~qvCollisionObjectManager()
{
    delete m_pFactory;
    m_pFactory = nullptr;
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
    property->m_pRegistration = property->m_nRegistrations == 1 ? pList->getTail() : nullptr;
}

void qvCollisionObjectManager::unregisterObject(qvCollisionProperty* property)
{
    if (property == nullptr)
        return;
    qvDCList<qvCollisionProperty*>* pList = listFor(property);
    if (pList == nullptr)
        return;
    if (property->m_pRegistration != nullptr)
    {
        // Its one and only entry.
        pList->removeNode(property->m_pRegistration);
        property->m_pRegistration = nullptr;
        property->m_nRegistrations = 0;
        return;
    }
    // The first entry from the front: the list's own remove would take the
    // tail first, which reorders a list that holds the pointer twice.
    for (qvDCListNode<qvCollisionProperty*>* pNode = pList->getHead(); pNode != nullptr; pNode = pNode->getNext())
    {
        if (pNode->m_Value == property)
        {
            pList->removeNode(pNode);
            if (property->m_nRegistrations > 0)
                --property->m_nRegistrations;
            return;
        }
    }
}

uint64_t qvCollisionObjectManager::getNextCollisionId()
{
    return ++m_nIdCounter;
}

void qvCollisionObjectManager::processCollisions(qvCollisionProperty* property, float dt)
{
    if (property == nullptr || !m_bEnabled || !property->isDetectionEnable())
        return;

    m_States = qvCollisionStates();
    m_States.dt = dt;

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
        if (pOther->isDetectionEnable() && pOther->getCollisionId() != property->getCollisionId())
            property->detectCollisionWith(pOther, m_States);
    }

    property->callHandlersPost(m_States);
}
