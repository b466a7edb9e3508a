/*
 * Holds a yaw, a pitch, a moving state and the last control action for the entities registered
 * with it, and turns control actions into movement: executeAction stores the action and, for the
 * movement ones, adds a fixed offset to each registered entity's velocity. Entities register and
 * unregister themselves through their own setController, so the list follows which entities hold
 * this controller. The destructor undoes those links from this side without going back through
 * that setter.
 */
#include "entitynet/qvcontroller.h"

#include "entitynet/qventitynode.h"

qvController::qvController()
    : m_fYaw(0.0f), m_fPitch(0.0f), m_vMovingState(0.0f, 0.0f, 0.0f), m_eAction(QV_IDLE)
{
}

qvController::~qvController()
{
    // Directly: the entities' setter would release this very controller.
    for (qvSCListNode<qvEntityNode*>* pNode = m_Entities.getHead(); pNode != nullptr; pNode = pNode->getNext())
        pNode->m_Value->forgetController();
    m_Entities.clear();
}

void qvController::getOrientation(float& yaw, float& pitch) const
{
    yaw = m_fYaw;
    pitch = m_fPitch;
}

void qvController::setOrientation(const float& yaw, const float& pitch)
{
    // A yaw of a full turn or more either way resets to 0 rather than wrapping (370 gives 0, 359
    // stays). Pitch is clamped to [-80, 80], so 95 gives 80.
    m_fYaw = (yaw >= 360.0f || yaw <= -360.0f) ? 0.0f : yaw;
    m_fPitch = pitch > 80.0f ? 80.0f : (pitch < -80.0f ? -80.0f : pitch);
}

void qvController::setEnable(bool enable)
{
    for (qvSCListNode<qvEntityNode*>* pNode = m_Entities.getHead(); pNode != nullptr; pNode = pNode->getNext())
        pNode->m_Value->setEnableInteractive(enable);
}

void qvController::registerEntity(qvEntityNode* entity)
{
    // Null is ignored. The same entity pushed twice is listed twice, and unRegisterEntity removes
    // only its first entry.
    if (entity != nullptr)
        m_Entities.pushBack(entity);
}

void qvController::unRegisterEntity(qvEntityNode* entity)
{
    // By the entity itself, not by its object identifier: identifiers can be
    // set, and an entry left for an entity that shares one would outlive it.
    for (qvSCListNode<qvEntityNode*>* pNode = m_Entities.getHead(); pNode != nullptr; pNode = pNode->getNext())
        if (pNode->m_Value == entity)
        {
            // Returning straight after the removal keeps the loop from stepping on from a node
            // that is gone.
            m_Entities.removeNode(pNode);
            return;
        }
}

void qvController::clear()
{
    // Only the stored moving state is zeroed; velocity already added to the entities stays with
    // them.
    m_vMovingState = qvVec3f(0.0f, 0.0f, 0.0f);
}

void qvController::setMovingState(const float& x, const float& y, const float& z)
{
    m_vMovingState = qvVec3f(x, y, z);
    // Each entity's velocity gains the offset on top of what it had, so calls add up: two
    // runForward calls add 4 to y before the entity's own damping brakes it.
    for (qvSCListNode<qvEntityNode*>* pNode = m_Entities.getHead(); pNode != nullptr; pNode = pNode->getNext())
    {
        qvEntityNode* pEntity = pNode->m_Value;
        pEntity->setVelocity(pEntity->getVelocity() + m_vMovingState);
    }
}

void qvController::executeAction(qvControlAction action)
{
    // Stored before dispatch, including QV_IDLE and QV_DIE, which move nothing here.
    m_eAction = action;
    switch (action)
    {
    case QV_RUN_FORWARD:
        runForward();
        break;
    case QV_RUN_BACKWARD:
        runBackward();
        break;
    case QV_STRAFE_LEFT:
        strafeLeft();
        break;
    case QV_STRAFE_RIGHT:
        strafeRight();
        break;
    case QV_JUMP:
        jump();
        break;
    case QV_CROUCH:
        crouch();
        break;
    case QV_FIRE:
        fire();
        break;
    case QV_CHANGE_WEAPON:
        changeWeapon();
        break;
    case QV_PICK_ITEM:
        pickItem();
        break;
    case QV_IDLE:
    case QV_DIE:
        break;
    }
}

void qvController::runForward()
{
    // The entity's master step reads y as the distance along its heading and x as the distance
    // across it; the speeds are 2 on the ground and 10 upward for a jump.
    setMovingState(0.0f, 2.0f, 0.0f);
}

void qvController::runBackward()
{
    setMovingState(0.0f, -2.0f, 0.0f);
}

void qvController::strafeLeft()
{
    setMovingState(-2.0f, 0.0f, 0.0f);
}

void qvController::strafeRight()
{
    setMovingState(2.0f, 0.0f, 0.0f);
}

void qvController::jump()
{
    setMovingState(0.0f, 0.0f, 10.0f);
}

void qvController::crouch()
{
}

void qvController::fire()
{
}

void qvController::changeWeapon()
{
}

void qvController::pickItem()
{
}
