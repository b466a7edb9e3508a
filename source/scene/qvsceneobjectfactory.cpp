#include "scene/qvsceneobjectfactory.h"

#include "render/qvrenderstate.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgroup.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvpointlight.h"
#include "scene/qvquads.h"
#include "scene/qvquadstripset.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvtransform.h"
#include "scene/qvtrianglefan.h"
#include "scene/qvtriangles.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"

namespace
{
template <class T>
qvObject* create()
{
    return new T;
}

qvObject* createCustomShape()
{
    return new qvCustomShape(BOUNDINGSPHERE, PASSIVE);
}
}

qvSceneObjectFactory::qvSceneObjectFactory()
{
    Register(qvCamera::getClassType(), create<qvCamera>);
    Register(qvGroup::getClassType(), create<qvGroup>);
    Register(qvSwitch::getClassType(), create<qvSwitch>);
    Register(qvCustomShape::getClassType(), createCustomShape);
    Register(qvBlendingRenderProperty::getClassType(), create<qvBlendingRenderProperty>);
    Register(qvMaterialRenderProperty::getClassType(), create<qvMaterialRenderProperty>);
    Register(qvFogRenderProperty::getClassType(), create<qvFogRenderProperty>);
    Register(qvRenderPropertySet::getClassType(), create<qvRenderPropertySet>);
    Register(qvRenderState::getClassType(), create<qvRenderState>);
    Register(qvTriangleFan::getClassType(), create<qvTriangleFan>);
    Register(qvTriangles::getClassType(), create<qvTriangles>);
    Register(qvTriangleStripSet::getClassType(), create<qvTriangleStripSet>);
    Register(qvQuads::getClassType(), create<qvQuads>);
    Register(qvQuadStripSet::getClassType(), create<qvQuadStripSet>);
    Register(qvTransform::getClassType(), create<qvTransform>);
    Register(qvVertexContainer::getClassType(), create<qvVertexContainer>);
    Register(qvPointLight::getClassType(), create<qvPointLight>);
    Register(qvSpotLight::getClassType(), create<qvSpotLight>);
    Register(qvDirectionalLight::getClassType(), create<qvDirectionalLight>);
}

qvSceneObjectFactory::~qvSceneObjectFactory()
{
}
