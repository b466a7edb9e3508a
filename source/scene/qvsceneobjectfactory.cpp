/*
 * Registers each kind from qvKindRegistry with its create function, so that the factory can make
 * scene objects by type.
 */
#include "scene/qvsceneobjectfactory.h"

#include "scene/qvkindregistry.h"

qvSceneObjectFactory::qvSceneObjectFactory()
{
    for (const qvObjectKind* pKind = qvKindRegistry::begin(); pKind != qvKindRegistry::end(); ++pKind)
        Register(pKind->type, pKind->create);
}

qvSceneObjectFactory::~qvSceneObjectFactory()
{
}
