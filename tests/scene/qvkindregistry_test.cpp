/*
 * Checks the kind registry against the real classes. Each row's type must round-trip through its
 * string name and through find. Its create function must build an object of that type, and its
 * class mask must agree with dynamic_cast for every listed class. Further tests check that the
 * factory registers exactly the rows, that types without a row find nothing, and that the
 * registry's cast gives what dynamic_cast gives, even for classes derived outside the registry.
 */
#include "scene/qvkindregistry.h"

#include "render/qvrenderstate.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgroup.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvpointlight.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvprimitive.h"
#include "scene/qvquadricshape.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsceneobjectfactory.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvtransform.h"
#include "scene/qvvertexcontainer.h"
#include "scene/qvtestnode.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <functional>
#include <set>
#include <string>

namespace
{
class qvKindRegistryTest : public qvSceneGraphTest
{
};

// One listed class: its bit and the run-time test the bit stands for.
struct ClassCheck
{
    const char* name;
    qvObjectKind::ClassMask bit;
    std::function<bool(qvObject*)> is;
};

// Pairs the registry's bit for T with a dynamic_cast test, so a row's mask can be compared with
// what the built object really is.
template <class T> ClassCheck check(const char* name)
{
    return ClassCheck{name, qvKindRegistry::classBit<T>(),
                      [](qvObject* p) { return dynamic_cast<T*>(p) != nullptr; }};
}

// Only classes listed here have their bits checked against each row's object.
const ClassCheck kClasses[] = {
    check<qvNode>("qvNode"),
    check<qvHierarchy>("qvHierarchy"),
    check<qvGroup>("qvGroup"),
    check<qvSwitch>("qvSwitch"),
    check<qvDrawItem>("qvDrawItem"),
    check<qvShape>("qvShape"),
    check<qvPrimitive>("qvPrimitive"),
    check<qvCustomShape>("qvCustomShape"),
    check<qvLight>("qvLight"),
    check<qvPointLight>("qvPointLight"),
    check<qvSpotLight>("qvSpotLight"),
    check<qvDirectionalLight>("qvDirectionalLight"),
    check<qvCamera>("qvCamera"),
    check<qvRenderProperty>("qvRenderProperty"),
    check<qvBlendingRenderProperty>("qvBlendingRenderProperty"),
    check<qvMaterialRenderProperty>("qvMaterialRenderProperty"),
    check<qvFogRenderProperty>("qvFogRenderProperty"),
    check<qvRenderPropertySet>("qvRenderPropertySet"),
    check<qvGeometry>("qvGeometry"),
    check<qvTransform>("qvTransform"),
    check<qvVertexContainer>("qvVertexContainer"),
    check<qv3DFontShape>("qv3DFontShape"),
    check<qvQuadricShape>("qvQuadricShape"),
    check<qvPointSpritesParticles>("qvPointSpritesParticles"),
};
}

// A row that names the wrong type, the wrong classes or no reader would
// make the loaders build or fill the wrong object without a word.
TEST_F(qvKindRegistryTest, EveryRowMakesItsOwnKindAndRecordsItsClasses)
{
    std::set<qvObjectType> seen;
    for (const qvObjectKind* pKind = qvKindRegistry::begin(); pKind != qvKindRegistry::end(); ++pKind)
    {
        SCOPED_TRACE(getStringByObjectType(pKind->type));
        // insert returns false in second when the type is already in the set, which flags a second
        // row for the same type.
        EXPECT_TRUE(seen.insert(pKind->type).second) << "listed twice";
        EXPECT_EQ(getObjectTypeByString(getStringByObjectType(pKind->type)), pKind->type);
        EXPECT_EQ(qvKindRegistry::find(pKind->type), pKind);

        // qvRCPtr frees the built object at the end of each pass. The ASSERT stops the test before
        // a null object is used.
        qvRCPtr<qvObject> object(pKind->create());
        ASSERT_TRUE(object);
        EXPECT_EQ(object->getObjectType(), pKind->type);
        for (const ClassCheck& c : kClasses)
        {
            SCOPED_TRACE(c.name);
            // The check runs both ways: a set bit with a failed cast fails, and so does a clear
            // bit with a successful cast.
            EXPECT_EQ((pKind->classes & c.bit) != 0, c.is(object.get()));
        }
        // Only the render state, which the factory makes for the binary
        // files, has no place in an ASCII scene.
        EXPECT_EQ(pKind->readAscii == nullptr, pKind->type == QV_RENDER_STATE);
    }
    EXPECT_EQ(seen.size(), qvKindRegistry::size());
}

TEST_F(qvKindRegistryTest, FactoryRegistersEveryRowAndNothingElse)
{
    qvSceneObjectFactory factory;
    // The factory must report as many ids as there are rows, and each id must have a row.
    const std::vector<qvObjectType> ids = factory.RegisteredIds();
    EXPECT_EQ(ids.size(), qvKindRegistry::size());
    for (qvObjectType type : ids)
        EXPECT_NE(qvKindRegistry::find(type), nullptr) << getStringByObjectType(type);
}

TEST_F(qvKindRegistryTest, TypesWithoutRowFindNothing)
{
    // These types have no row, so lookup for them returns null.
    for (qvObjectType type : {QV_INVALID_OBJECT, QV_NODE, QV_SCENE_ROOT, QV_SHAPE, QV_GEOMETRY, QV_LIGHT, QV_MODEL})
        EXPECT_EQ(qvKindRegistry::find(type), nullptr) << getStringByObjectType(type);
}

// A host's own class carries the type of the class it derives from, or one
// without a row: the cast answers what the run-time search answers.
TEST_F(qvKindRegistryTest, CastAgreesWithDynamicCast)
{
    // HostGroup has no type or row of its own. The registry must still treat it as a qvGroup,
    // matching the run-time cast.
    struct HostGroup : qvGroup
    {
    };
    qvRCPtr<qvObject> hostGroup(new HostGroup);
    qvRCPtr<qvObject> hostNode(new qvTestNode);
    qvRCPtr<qvObject> shape(new qvCustomShape);
    for (qvObject* p : {hostGroup.get(), hostNode.get(), shape.get()})
    {
        SCOPED_TRACE(getStringByObjectType(p->getObjectType()));
        EXPECT_EQ(qvKindRegistry::cast<qvNode>(p), dynamic_cast<qvNode*>(p));
        EXPECT_EQ(qvKindRegistry::cast<qvHierarchy>(p), dynamic_cast<qvHierarchy*>(p));
        EXPECT_EQ(qvKindRegistry::cast<qvGroup>(p), dynamic_cast<qvGroup*>(p));
        EXPECT_EQ(qvKindRegistry::cast<qvDrawItem>(p), dynamic_cast<qvDrawItem*>(p));
        EXPECT_EQ(qvKindRegistry::cast<qvTransform>(p), dynamic_cast<qvTransform*>(p));
    }
    // A null object casts to null.
    EXPECT_EQ(qvKindRegistry::cast<qvNode>(static_cast<qvObject*>(nullptr)), nullptr);
}
