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
    m_ActiveObjects.clear();
    m_PassiveObjects.clear();
}

qvCollisionObjectManager& qvCollisionObjectManager::instance()
{
    return ManagerHolder::Instance();
}

void qvCollisionObjectManager::registerObject(qvCollisionProperty* property)
{
    if (property == nullptr)
        return;
    if (property->getDetectionState() == ACTIVE)
        m_ActiveObjects.pushBack(property);
    else if (property->getDetectionState() == PASSIVE)
        m_PassiveObjects.pushBack(property);
}

void qvCollisionObjectManager::unregisterObject(qvCollisionProperty* property)
{
    if (property == nullptr)
        return;
    qvDCList<qvCollisionProperty*>* pList = nullptr;
    if (property->getDetectionState() == ACTIVE)
        pList = &m_ActiveObjects;
    else if (property->getDetectionState() == PASSIVE)
        pList = &m_PassiveObjects;
    if (pList == nullptr)
        return;
    // The first entry from the front: the list's own remove would take the
    // tail first, which reorders a list that holds the pointer twice.
    for (qvDCListNode<qvCollisionProperty*>* pNode = pList->getHead(); pNode != nullptr; pNode = pNode->getNext())
    {
        if (pNode->m_Value == property)
        {
            pList->removeNode(pNode);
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
