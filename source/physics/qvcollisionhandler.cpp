/*
 * Base for collision handlers, holding an enabled flag that starts on.
 */
#include "physics/qvcollisionhandler.h"

qvCollisionHandler::qvCollisionHandler()
    : m_bEnabled(true)
{
}

qvCollisionHandler::~qvCollisionHandler()
{
}

void qvCollisionHandler::setEnable(bool enable)
{
    m_bEnabled = enable;
}
