/*
 * Owns a tree of entities under a root node and a list of automatic controllers. animate first
 * runs each controller's AI step, then animates the tree from the root, and doRender draws the
 * tree. Entities are attached under the root and deleted when removed, while controllers are only
 * listed, not owned. Type queries walk the whole tree with a visitor that collects every match or
 * stops at the first.
 */
#include "entitynet/qventitynet.h"

#include "base/qvassert.h"
#include "entitynet/qventitynetutils.h"
#include "entitynet/qventitynode.h"
#include "entitynet/qviacontroller.h"

qvEntityNet::qvEntityNet() = default;

qvEntityNet::~qvEntityNet()
{
    // Entities release their controllers as they go; automatic controllers
    // that die then leave the list themselves. Those still alive are held by
    // someone else and must not reach back into this network.
    removeAllEntities();
    for (qvDCListNode<qvIAController*>* pNode = m_AIControllers.getHead(); pNode != nullptr; pNode = pNode->getNext())
        pNode->m_Value->forgetEntityNet();
    m_AIControllers.clear();
}

void qvEntityNet::doRender(qvRenderAction* action)
{
    m_Root.doRender(action);
}

void qvEntityNet::processAI(float dt)
{
    for (qvDCListNode<qvIAController*>* pNode = m_AIControllers.getHead(); pNode != nullptr;)
    {
        // The next entry is read before the step, so an entry removed during the step does not
        // break the walk.
        qvDCListNode<qvIAController*>* pNext = pNode->getNext();
        pNode->m_Value->processAI(dt);
        pNode = pNext;
    }
}

void qvEntityNet::animate(float dt)
{
    processAI(dt);
    m_Root.animate(dt);
}

bool qvEntityNet::addEntity(qvEntityNode* entity)
{
    QV_ASSERT(entity != NULL);
    // When the assertion is compiled out, a null entity is refused with false.
    if (entity == nullptr)
        return false;
    return m_Root.attach(entity);
}

void qvEntityNet::removeAllEntities()
{
    // Deleting a child detaches it from the root, so firstChild yields the next one until none is
    // left.
    while (qvNetworkNode* pFirst = m_Root.firstChild())
        delete pFirst;
}

bool qvEntityNet::empty() const
{
    // The count includes the root itself, so fewer than two nodes means no entity is attached.
    return m_Root.countNodes() < 2;
}

qvDCList<qvEntityNode*> qvEntityNet::getEntitiesByType(const std::type_info& type) const
{
    qvDCList<qvEntityNode*> found;
    qvCollectEntitiesByType collect(type, found);
    // The traversal takes a non-const root, so the cast lets this const query use it.
    traverseEntityNet(const_cast<qvEntityRoot*>(&m_Root), collect);
    return found;
}

qvEntityNode* qvEntityNet::getFirstEntityByType(const std::type_info& type) const
{
    qvFindFirstEntityByType find(type);
    traverseEntityNet(const_cast<qvEntityRoot*>(&m_Root), find);
    return find.getFound();
}

void qvEntityNet::addAIController(qvIAController* controller)
{
    m_AIControllers.pushBack(controller);
}

void qvEntityNet::removeAIController(qvIAController* controller)
{
    for (qvDCListNode<qvIAController*>* pNode = m_AIControllers.getHead(); pNode != nullptr; pNode = pNode->getNext())
        if (pNode->m_Value == controller)
        {
            m_AIControllers.removeNode(pNode);
            return;
        }
}
