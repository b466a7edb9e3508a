/*
 * Before detection it sets the downward force gravity gives for the step; after detection it holds
 * the object back on collided axes and lets it fall, no lower than the contact height, when z is
 * free.
 */
#include "physics/qvdefaultcollisionhandler.h"

#include "physics/qvcollisionproperty.h"

namespace
{
const float kGravity = 9.81f;
}

qvDefaultCollisionHandler::qvDefaultCollisionHandler()
    : m_fHeight(0.0f), m_bPerformGravity(true)
{
}

qvDefaultCollisionHandler::~qvDefaultCollisionHandler()
{
}

void qvDefaultCollisionHandler::handleCollisionPre(qvCollisionProperty* property, float dt)
{
    if (!isEnabled() || property == nullptr)
        return;
    // E.g. dt 0.02 gives a force of -0.1962 along z.
    property->setEnvironmentForces(qvVec3f(0.0f, 0.0f, -kGravity * dt));
}

void qvDefaultCollisionHandler::handleCollisionPost(qvCollisionProperty* property, qvCollisionStates& states)
{
    if (!isEnabled() || property == nullptr)
        return;
    qvVec3f pos = property->getPosition();
    qvVec3f last = property->getLastPosition();

    // A collided axis goes back to the last position; on a free one the move becomes the new last
    // position.
    if (states.collidedX)
        pos.x = last.x;
    else
        last.x = pos.x;

    if (states.collidedY)
        pos.y = last.y;
    else
        last.y = pos.y;

    if (states.collidedZ)
    {
        // Last z is left as it was, so the object sits on the contact height.
        m_fHeight = states.contact.z;
    }
    else
    {
        m_fHeight = pos.z;
        last.z = pos.z;
        performGravityWorker(property, states);
    }

    pos.z = m_fHeight;
    property->setPosition(pos);
    property->setLastPosition(last);
}

void qvDefaultCollisionHandler::performGravityWorker(qvCollisionProperty* property, qvCollisionStates& states)
{
    if (!m_bPerformGravity || property == nullptr)
        return;
    m_fHeight += property->getEnvironmentForces().z;
    // E.g. height 2.0, force -0.1962, contact 1.9: 1.8038 is below 1.9, so the object lands at
    // 1.9.
    if (m_fHeight < states.contact.z)
        m_fHeight = states.contact.z;
}
