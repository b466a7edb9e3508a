#ifndef QVSCENEGRAPH_H
#define QVSCENEGRAPH_H

// Every public header of the scene-graph library.
#include "base/qvassert.h"
#include "base/qvclassid.h"
#include "base/qvclassidgenerator.h"
#include "base/qvobject.h"
#include "base/qvobjecttypes.h"
#include "scene/qvsginit.h"
#include "scene/qvsginterface.h"
#include "scene/qvthreadingsystem.h"

#endif
