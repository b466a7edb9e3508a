#ifndef QVSCENEGRAPH_H
#define QVSCENEGRAPH_H

// Every public header of the scene-graph library.
#include "base/qvarray.h"
#include "base/qvassert.h"
#include "base/qvclassid.h"
#include "base/qvclassidgenerator.h"
#include "base/qvobject.h"
#include "base/qvobjecttypes.h"
#include "container/qvbasetypehandlingpolicy.h"
#include "container/qvclasstypehandlingpolicy.h"
#include "container/qvcontainerdetail.h"
#include "container/qvdclist.h"
#include "container/qvdynamicvector.h"
#include "container/qvdynamicvector2d.h"
#include "container/qvelementpolicies.h"
#include "container/qvfixedvector.h"
#include "container/qvsclist.h"
#include "container/qvtuple.h"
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
