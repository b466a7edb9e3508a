#ifndef QVSCENEOBJECTFACTORY_H
#define QVSCENEOBJECTFACTORY_H

#include "base/qvobject.h"
#include "base/qvobjecttypes.h"

#include <loki/Factory.h>

// Creates scene objects by their object type, for the scene loaders (each
// owns one factory). The constructor registers one creator per concrete
// scene-object class; asking for any other type raises the factory's
// exception, whose text is "Unknown Type". A created object is new and held
// by nobody: the caller takes the first reference. The factory owns no
// products.
class qvSceneObjectFactory : public Loki::Factory<qvObject, qvObjectType>
{
public:
    qvSceneObjectFactory();
    virtual ~qvSceneObjectFactory();

    // The exception raised for an unregistered type.
    typedef Loki::DefaultFactoryError<qvObjectType, qvObject>::Exception UnknownType;
};

#endif
