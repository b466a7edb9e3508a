/*
 * Hands rendering and animation to the root's first child alone, and only when that child is an
 * entity node; otherwise both calls do nothing.
 */
#include "entitynet/qventityroot.h"

#include "entitynet/qventitynode.h"

qvEntityRoot::qvEntityRoot() = default;

qvEntityRoot::~qvEntityRoot() = default;

void qvEntityRoot::doRender(qvRenderAction* action)
{
    if (qvEntityNode* pFirst = dynamic_cast<qvEntityNode*>(firstChild()))
        pFirst->doRender(action);
}

void qvEntityRoot::animate(float dt)
{
    if (qvEntityNode* pFirst = dynamic_cast<qvEntityNode*>(firstChild()))
        pFirst->animate(dt);
}
