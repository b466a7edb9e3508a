/*
 * Base object whose constructor stamps every instance with the type QV_OBJECT.
 */
#include "base/qvobject.h"

qvObject::qvObject()
{
    setObjectType(QV_OBJECT);
}

qvObject::~qvObject() = default;
