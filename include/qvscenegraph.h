#ifndef QVSCENEGRAPH_H
#define QVSCENEGRAPH_H

// Every public header of the scene-graph library.
#include "base/qvassert.h"
#include "base/qvclassid.h"
#include "base/qvclassidgenerator.h"
#include "base/qvobject.h"
#include "base/qvobjecttypes.h"
#include "math/qvmath.h"
#include "math/qvmatrix3f.h"
#include "math/qvmatrix4f.h"
#include "math/qvquaternion.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"
#include "physics/qvpositioningproperty.h"
#include "scene/qvsginit.h"
#include "scene/qvsginterface.h"
#include "scene/qvthreadingsystem.h"

#endif
