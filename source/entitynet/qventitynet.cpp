#include "entitynet/qventitynet.h"

qvEntityNet::qvEntityNet() = default;

qvEntityNet::~qvEntityNet()
{
    removeAllEntities();
}

void qvEntityNet::doRender(qvRenderAction*)
{
}

void qvEntityNet::processAI(float)
{
}

void qvEntityNet::animate(float dt)
{
    processAI(dt);
}

void qvEntityNet::removeAllEntities()
{
}

bool qvEntityNet::empty() const
{
    return true;
}

qvEntityNode* qvEntityNet::getFirstEntityByType(const std::type_info&) const
{
    return nullptr;
}
