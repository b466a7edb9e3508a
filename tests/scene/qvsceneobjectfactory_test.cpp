/*
 * Checks qvSceneObjectFactory, which maps object type codes to creator functions. The tests walk
 * both the kind registry and a fixed table of codes, create each product, check its type and its
 * zero reference count, and dispose of it. Types without a creator must throw UnknownType. Other
 * tests check the collision settings that created draw items receive, and that Register and
 * Unregister on one factory leave another untouched.
 */
#include "scene/qvsceneobjectfactory.h"

#include "physics/qvcollisionproperty.h"
#include "scene/qvdrawitem.h"
#include "scene/qvkindregistry.h"
#include "support/qvtestsupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class qvSceneObjectFactoryTest : public qvSceneGraphTest
{
};

// Takes the first reference on a product and lets go of it again, which
// destroys it.
qvObject* createNothing()
{
    // A creator that makes nothing, used only to try registering over a code that already has a
    // creator.
    return nullptr;
}

void dispose(qvObject* pObject)
{
    // Relies on products starting with a reference count of zero, which the first test checks.
    pObject->ref();
    pObject->unref();
}

// Base and abstract classes, the scene root, entity kinds, and the kinds
// that have no class yet.
const qvObjectType kUnregistered[] = {
    QV_INVALID_OBJECT, QV_OBJECT, QV_NODE, QV_SCENE_ROOT, QV_DRAW_ITEM, QV_SHAPE, QV_HIERARCHY,
    QV_GEOMETRY, QV_RENDER_PROPERTY, QV_LIGHT, QV_PRIMITIVE, QV_MODEL, QV_ENTITY_NODE, QV_PLAYER_NODE,
    QV_CGFX_RENDER_PROPERTY, QV_LOD, QV_COLLISION_OBJECT,
};
}

// Every kind of the kind registry; the factory's product carries the type it
// was made for.
TEST_F(qvSceneObjectFactoryTest, CreatesEachRegisteredKindWithItsType)
{
    qvSceneObjectFactory factory;
    // Guards against an empty registry, which would let the loop pass without checking anything.
    ASSERT_NE(qvKindRegistry::begin(), qvKindRegistry::end());
    for (const qvObjectKind* pKind = qvKindRegistry::begin(); pKind != qvKindRegistry::end(); ++pKind)
    {
        const qvObjectType type = pKind->type;
        SCOPED_TRACE(getStringByObjectType(type));
        // CreateObject returns an object with no reference; the caller takes the first one.
        qvObject* pObject = factory.CreateObject(type);
        ASSERT_NE(pObject, nullptr);
        EXPECT_EQ(pObject->getObjectType(), type);
        EXPECT_EQ(pObject->getRefCount(), 0u);
        dispose(pObject);
    }
}

TEST_F(qvSceneObjectFactoryTest, UnregisteredTypesThrowUnknownType)
{
    qvSceneObjectFactory factory;
    for (qvObjectType type : kUnregistered)
    {
        SCOPED_TRACE(getStringByObjectType(type));
        // Each unregistered type must throw. If CreateObject returns instead, the next line
        // records a failure.
        try
        {
            factory.CreateObject(type);
            ADD_FAILURE() << "no exception";
        }
        catch (const qvSceneObjectFactory::UnknownType& e)
        {
            // The exception carries fixed message text.
            EXPECT_STREQ(e.what(), "Unknown Type");
        }
    }
}

TEST_F(qvSceneObjectFactoryTest, RegistersExactlyTheKindsBuiltUnderTheirCodes)
{
    // The codes as the scene files carry them, in the order the constructor
    // registers them.
    const struct
    {
        unsigned code;
        const char* name;
    } kCodes[] = {
        {0x301, "qvCamera"},
        {0x1002, "qvGroup"},
        {0x1003, "qvSwitch"},
        {0x2202, "qvCustomShape"},
        {0x2304, "qvCube"},
        {0x2301, "qvSphere"},
        {0x2306, "qvTube"},
        {0x2303, "qvPlane"},
        {0x2305, "qvTerrain"},
        {0x2302, "qv3DFontShape"},
        {0x2203, "qvQuadricShape"},
        {0x2401, "qvMD2Model"},
        {0x2402, "qvMD3Model"},
        {0x2204, "qvPointSpritesParticles"},
        {0x201, "qvBlendingRenderProperty"},
        {0x203, "qvMaterialRenderProperty"},
        {0x202, "qvTextureRenderProperty"},
        {0x205, "qvFogRenderProperty"},
        {0x16, "qvRenderPropertySet"},
        {0x14, "qvRenderState"},
        {0x103, "qvTriangleFan"},
        {0x101, "qvTriangles"},
        {0x102, "qvTriangleStripSet"},
        {0x104, "qvQuads"},
        {0x105, "qvQuadStripSet"},
        {0x13, "qvTransform"},
        {0x12, "qvVertexContainer"},
        {0x3003, "qvPointLight"},
        {0x3002, "qvSpotLight"},
        {0x3001, "qvDirectionalLight"},
    };
    qvSceneObjectFactory factory;
    std::vector<qvObjectType> ids = factory.RegisteredIds();
    // The list has as many entries as the table's 30 distinct codes, and each code is found below,
    // so the factory registers exactly these codes and no others.
    EXPECT_EQ(ids.size(), sizeof(kCodes) / sizeof(kCodes[0]));
    for (const auto& c : kCodes)
    {
        SCOPED_TRACE(c.name);
        const qvObjectType type = static_cast<qvObjectType>(c.code);
        // Name and code must map to each other in both directions.
        EXPECT_EQ(getStringByObjectType(type), c.name);
        EXPECT_EQ(getObjectTypeByString(c.name), type);
        EXPECT_NE(std::find(ids.begin(), ids.end(), type), ids.end());
        qvObject* pObject = factory.CreateObject(type);
        ASSERT_NE(pObject, nullptr);
        EXPECT_EQ(static_cast<unsigned>(pObject->getObjectType()), c.code);
        dispose(pObject);
    }
}

TEST_F(qvSceneObjectFactoryTest, CustomShapeIsPassiveBoundingSphere)
{
    qvSceneObjectFactory factory;
    qvObject* pObject = factory.CreateObject(QV_CUSTOM_SHAPE);
    // dynamic_cast gives null if the product is not a draw item, and the ASSERT stops the test
    // there.
    qvDrawItem* pItem = dynamic_cast<qvDrawItem*>(pObject);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->getDetectionType(), BOUNDINGSPHERE);
    EXPECT_EQ(pItem->getDetectionState(), PASSIVE);
    dispose(pObject);
}

TEST_F(qvSceneObjectFactoryTest, PrimitivesArePassiveWithTheirCollisionTypes)
{
    const struct
    {
        qvObjectType type;
        CollisionType collision;
    } kCases[] = {
        {QV_CUBE, BOUNDINGBOX}, {QV_SPHERE, BOUNDINGBOX}, {QV_TUBE, BOUNDINGBOX},
        {QV_PLANE, BOUNDINGBOX}, {QV_TERRAIN, TERRAINCOLLISIONSET},
        {QV_3D_FONT_SHAPE, BOUNDINGBOX}, {QV_QUADRIC_SHAPE, BOUNDINGSPHERE},
        {QV_POINT_SPRITES_PARTICLES, BOUNDINGSPHERE},
    };
    // Terrain uses its own collision set, and the quadric and particle shapes use a bounding
    // sphere. The other primitives use a bounding box, and all of them start passive.
    qvSceneObjectFactory factory;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(getStringByObjectType(c.type));
        qvObject* pObject = factory.CreateObject(c.type);
        qvDrawItem* pItem = dynamic_cast<qvDrawItem*>(pObject);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->getDetectionType(), c.collision);
        EXPECT_EQ(pItem->getDetectionState(), PASSIVE);
        dispose(pObject);
    }
}

TEST_F(qvSceneObjectFactoryTest, FactoriesAreIndependent)
{
    qvSceneObjectFactory first;
    {
        qvSceneObjectFactory second;
        // After QV_GROUP is unregistered, the second factory throws for that type.
        EXPECT_TRUE(second.Unregister(QV_GROUP));
        EXPECT_THROW(second.CreateObject(QV_GROUP), qvSceneObjectFactory::UnknownType);
        // Register refuses a code that already has a creator and returns false.
        EXPECT_FALSE(second.Register(QV_CAMERA, createNothing));
    }
    // The first factory still creates a group, so the second factory's changes stayed local to it.
    qvObject* pGroup = first.CreateObject(QV_GROUP);
    EXPECT_EQ(pGroup->getObjectType(), QV_GROUP);
    dispose(pGroup);
}
