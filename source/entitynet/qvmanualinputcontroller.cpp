/*
 * Maps key codes to control actions. A key with an assigned action runs it on both press and
 * release, and an unassigned key does nothing. Idle runs the idle action, mouse movement sets the
 * orientation, and mouse buttons are ignored.
 */
#include "entitynet/qvmanualinputcontroller.h"

qvManualInputController::qvManualInputController() = default;

qvManualInputController::~qvManualInputController()
{
    clearKeys();
}

void qvManualInputController::assignKey(unsigned key, qvControlAction action)
{
    // Assigning a key again replaces its earlier action.
    m_Keys[key] = action;
}

void qvManualInputController::clearKeys()
{
    m_Keys.clear();
}

bool qvManualInputController::getAssignedAction(unsigned key, qvControlAction& action) const
{
    const auto found = m_Keys.find(key);
    if (found == m_Keys.end())
        return false;
    action = found->second;
    return true;
}

void qvManualInputController::executeKey(unsigned key)
{
    // QV_IDLE is only a starting value: for an unassigned key nothing is executed.
    qvControlAction action = QV_IDLE;
    if (getAssignedAction(key, action))
        executeAction(action);
}

void qvManualInputController::onKeyDown(unsigned key)
{
    executeKey(key);
}

void qvManualInputController::onKeyUp(unsigned key)
{
    executeKey(key);
}

void qvManualInputController::onIdle()
{
    executeAction(QV_IDLE);
}

void qvManualInputController::onMouseMovement(float x, float y)
{
    setOrientation(x, y);
}

void qvManualInputController::onButtonDown(int)
{
}

void qvManualInputController::onButtonUp(int)
{
}
