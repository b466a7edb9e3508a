/*
 * Registers itself with its entity net for its whole lifetime; each AI step sets the same fixed
 * moving state, whatever time has passed.
 */
#include "entitynet/qviacontroller.h"

#include "entitynet/qventitynet.h"

qvIAController::qvIAController(qvEntityNet& net)
    : m_pNet(&net)
{
    net.addAIController(this);
}

qvIAController::~qvIAController()
{
    if (m_pNet != nullptr)
        m_pNet->removeAIController(this);
}

void qvIAController::processAI(float)
{
    setMovingState(0.01f, 0.02f, 0.0f);
}
