/*
 * Tests qvQuadricShape, whose factories pair a kind with a matching parameter object and build one
 * accumulated bounding box for it. Drawing goes through GLU; the triangles are captured by OpenGL
 * feedback in object coordinates, or rendered into a frame by the fixture and sampled at points. A
 * shape draws and boxes only while its own kind and its data's kind agree. setQuadricData rejects
 * null through qvAssert and otherwise adopts the data's kind. The tests also check the defaults of
 * the parameter objects and the effect of the GLU draw style.
 */
#include "scene/qvquadricshape.h"

#include "base/qvassert.h"
#include "base/qvboundingboxset.h"
#include "scene/qvshapetestfixture.h"
#include "support/qvglfeedback.h"

#include "qvrcptr.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// The quadric tests render with the shape fixture under their own name.
typedef qvShapeFrameTest qvQuadricShapeTest;

// The shape's only box; fails the test when it has another number.
const qvBoundingBox* onlyBox(qvQuadricShape* pShape)
{
    qvBoundingBoxSet* pSet = pShape->getBoundingBoxSet();
    EXPECT_NE(pSet, nullptr);
    if (!pSet)
        return nullptr;
    EXPECT_EQ(pSet->getNumberOfBoxes(), 1u);
    // Returns null when the count is not one, so callers' ASSERT_NE stops the test instead of
    // dereferencing a missing box.
    return pSet->getNumberOfBoxes() == 1 ? pSet->getAccumulatedBox() : nullptr;
}

void expectNear(const qvVec3f& actual, const qvVec3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

std::vector<qvFedVertex> fed(qvQuadricShape* pShape)
{
    // Draws with a null render action, so the draw must not depend on one.
    return qvFeedbackTriangles([pShape] { pShape->drawShape(nullptr); }, 20000);
}
}

// Each factory makes the data of its kind with the values and subdivisions
// given, and a box around what it draws (a partial disk's angles left out).
TEST_F(qvQuadricShapeTest, FactoriesMakeTheirKindWithItsBox)
{
    const struct
    {
        const char* what;
        std::function<qvQuadricShape*()> make;
        qvQuadricShape::QuadricType type;
        int slices, stacks;
        // Disks get a thin slab of ±0.01 in z. A cone's box runs from z 0 to its height, with the
        // larger of its two radii.
        qvVec3f min, max;
    } kCases[] = {
        {"sphere", [] { return qvQuadricShape::createSphere(2, 16, 16, BOUNDINGSPHERE, PASSIVE); },
         qvQuadricShape::SPHERE, 16, 16, qvVec3f(-2, -2, -2), qvVec3f(2, 2, 2)},
        {"disk", [] { return qvQuadricShape::createDisk(0.5f, 3, 32, 4, BOUNDINGSPHERE, PASSIVE); },
         qvQuadricShape::DISK, 32, 4, qvVec3f(-3, -3, -0.01f), qvVec3f(3, 3, 0.01f)},
        {"partial disk",
         [] { return qvQuadricShape::createPartialDisk(0.5f, 3, 45, 90, 32, 4, BOUNDINGBOX, ACTIVE); },
         qvQuadricShape::PARTIAL_DISK, 32, 4, qvVec3f(-3, -3, -0.01f), qvVec3f(3, 3, 0.01f)},
        {"cone narrowing upwards",
         [] { return qvQuadricShape::createCylinder(1, 0.5f, 2, 12, 3, BOUNDINGSPHERE, PASSIVE); },
         qvQuadricShape::CYLINDER, 12, 3, qvVec3f(-1, -1, 0), qvVec3f(1, 1, 2)},
        {"cone widening upwards",
         [] { return qvQuadricShape::createCylinder(0.5f, 1.5f, 1, 12, 3, BOUNDINGSPHERE, PASSIVE); },
         qvQuadricShape::CYLINDER, 12, 3, qvVec3f(-1.5f, -1.5f, 0), qvVec3f(1.5f, 1.5f, 1)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        qvRCPtr<qvQuadricShape> shape(c.make());
        // While the qvRCPtr holds the shape, the count is exactly one.
        EXPECT_EQ(shape->getRefCount(), 1u);
        EXPECT_EQ(shape->getQuadricType(), c.type);
        ASSERT_NE(shape->getQuadricData(), nullptr);
        EXPECT_EQ(shape->getQuadricData()->getType(), c.type);
        EXPECT_EQ(shape->getQuadricData()->m_nSlices, c.slices);
        EXPECT_EQ(shape->getQuadricData()->m_nStacks, c.stacks);
        const qvBoundingBox* pBox = onlyBox(shape.get());
        ASSERT_NE(pBox, nullptr);
        expectNear(pBox->getMinPoint(), c.min);
        expectNear(pBox->getMaxPoint(), c.max);
    }

    // Without collision arguments, the shape takes BOUNDINGSPHERE and PASSIVE, unlike the cube.
    qvRCPtr<qvQuadricShape> partial(qvQuadricShape::createPartialDisk(0.5f, 3, 45, 90, 32, 4));
    // The factory's arguments land in the data as inner radius, outer radius, start angle, sweep
    // angle.
    const auto* pData = static_cast<const qvQuadricShape::PartialDiskData*>(partial->getQuadricData());
    EXPECT_EQ(pData->m_dInnerRadius, 0.5);
    EXPECT_EQ(pData->m_dOuterRadius, 3.0);
    EXPECT_EQ(pData->m_dStartAngle, 45.0);
    EXPECT_EQ(pData->m_dSweepAngle, 90.0);
    EXPECT_EQ(partial->getDetectionType(), BOUNDINGSPHERE);
    EXPECT_EQ(partial->getDetectionState(), PASSIVE);
}

TEST_F(qvQuadricShapeTest, TheBoxFollowsPositionAndPivotAtLoad)
{
    qvRCPtr<qvQuadricShape> shape(qvQuadricShape::createSphere(1, 8, 8));
    shape->setPosition(qvVec3f(1, 2, 3));
    shape->setPivot(qvVec3f(0, 0, 1));
    shape->load();
    const qvBoundingBox* pBox = onlyBox(shape.get());
    ASSERT_NE(pBox, nullptr);
    // Radius 1 around position plus pivot, (1, 2, 4), gives a box from (0, 1, 3) to (2, 3, 5).
    expectNear(pBox->getMinPoint(), qvVec3f(0, 1, 3));
    expectNear(pBox->getMaxPoint(), qvVec3f(2, 3, 5));
}

// What GLU draws, fed back in object coordinates, lies on the surface of
// the kind, around the shape's position.
TEST_F(qvQuadricShapeTest, EachKindIsDrawnAtThePosition)
{
    const qvVec3f p(0.2f, 0.1f, -0.3f);
    // Loose enough for GLU's float vertices after the feedback round trip.
    const float tolerance = 2e-3f;
    const struct
    {
        const char* what;
        std::function<qvQuadricShape*()> make;
        std::function<void(const qvVec3f&)> check;
    } kCases[] = {
        {"sphere", [] { return qvQuadricShape::createSphere(0.5f, 12, 8); },
         [&](const qvVec3f& v) { EXPECT_NEAR((v - p).length(), 0.5f, tolerance); }},
        {"cone from the position up",
         [] { return qvQuadricShape::createCylinder(0.4f, 0.2f, 0.6f, 12, 3); },
         [&](const qvVec3f& v) {
             const float up = v.z - p.z;
             EXPECT_GE(up, -tolerance);
             EXPECT_LE(up, 0.6f + tolerance);
             // The radius narrows linearly from 0.4 at the base to 0.2 at height 0.6. Halfway, at
             // up 0.3, it is 0.3.
             EXPECT_NEAR(std::hypot(v.x - p.x, v.y - p.y), 0.4f - 0.2f * up / 0.6f, tolerance);
         }},
        {"ring in the plane of the position", [] { return qvQuadricShape::createDisk(0.2f, 0.6f, 16, 2); },
         [&](const qvVec3f& v) {
             EXPECT_NEAR(v.z, p.z, tolerance);
             const float r = std::hypot(v.x - p.x, v.y - p.y);
             EXPECT_GE(r, 0.2f - tolerance);
             EXPECT_LE(r, 0.6f + tolerance);
         }},
        {"quarter ring from +y to +x",
         [] { return qvQuadricShape::createPartialDisk(0.2f, 0.6f, 0, 90, 16, 2); },
         [&](const qvVec3f& v) {
             EXPECT_NEAR(v.z, p.z, tolerance);
             // Start 0 with a sweep of 90 keeps every vertex in the quadrant where x and y are not
             // below the position.
             EXPECT_GE(v.x - p.x, -tolerance);
             EXPECT_GE(v.y - p.y, -tolerance);
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        qvRCPtr<qvQuadricShape> shape(c.make());
        shape->setPosition(p);
        const std::vector<qvFedVertex> v = fed(shape.get());
        ASSERT_GE(v.size(), 3u * 16);
        // Starting from inverted bounds lets the first vertex set both.
        float minS = 1, maxS = 0;
        for (const qvFedVertex& vertex : v)
        {
            c.check(vertex.position);
            minS = std::min(minS, vertex.s);
            maxS = std::max(maxS, vertex.s);
        }
        // GLU makes texture coordinates across the surface.
        EXPECT_LT(minS, maxS);
    }
}

// A kind that disagrees with the data draws nothing and has no box, until
// the two agree again.
TEST_F(qvQuadricShapeTest, AKindOtherThanTheDataDrawsNothing)
{
    qvRCPtr<qvQuadricShape> shape(qvQuadricShape::createCylinder(0.5f, 0.5f, 0.5f, 8, 2));
    shape->setQuadricType(qvQuadricShape::SPHERE);
    // Setting the kind leaves the data and its kind as they were.
    EXPECT_EQ(shape->getQuadricData()->getType(), qvQuadricShape::CYLINDER);
    EXPECT_TRUE(fed(shape.get()).empty());
    // The box is rebuilt at load; with the kinds disagreeing, no box is made.
    shape->load();
    EXPECT_EQ(shape->getBoundingBoxSet()->getNumberOfBoxes(), 0u);

    shape->setQuadricType(qvQuadricShape::CYLINDER);
    EXPECT_FALSE(fed(shape.get()).empty());
    shape->load();
    EXPECT_EQ(shape->getBoundingBoxSet()->getNumberOfBoxes(), 1u);

    // A shape without data draws nothing and has an empty box set.
    qvRCPtr<qvQuadricShape> empty(new qvQuadricShape);
    EXPECT_EQ(empty->getQuadricData(), nullptr);
    EXPECT_TRUE(fed(empty.get()).empty());
    empty->load();
    ASSERT_NE(empty->getBoundingBoxSet(), nullptr);
    EXPECT_EQ(empty->getBoundingBoxSet()->getNumberOfBoxes(), 0u);
}

TEST_F(qvQuadricShapeTest, SettingDataTakesItsKindAndRebuildsTheBox)
{
    qvRCPtr<qvQuadricShape> shape(qvQuadricShape::createSphere(1, 8, 8));
    qvQuadricShape::QuadricData* pSphere = shape->getQuadricData();

    // Clears the recorded failure so lastFailure reports only this call.
    qvAssert::reset();
    shape->setQuadricData(nullptr);
    // Null is rejected with this assertion text, and both the data and the kind are kept.
    EXPECT_EQ(qvAssert::lastFailure(), "pQuadricData != NULL");
    EXPECT_EQ(shape->getQuadricData(), pSphere);
    EXPECT_EQ(shape->getQuadricType(), qvQuadricShape::SPHERE);

    // The same object again stays (it is not deleted under the shape).
    shape->setQuadricData(pSphere);
    EXPECT_EQ(shape->getQuadricData(), pSphere);

    auto* pDisk = new qvQuadricShape::DiskData;
    pDisk->m_dOuterRadius = 4;
    // A DiskData with default inner radius 0 and outer radius 4. The shape takes its kind, and its
    // box is rebuilt without a load.
    shape->setQuadricData(pDisk);
    EXPECT_EQ(shape->getQuadricType(), qvQuadricShape::DISK);
    EXPECT_EQ(shape->getQuadricData(), pDisk);
    const qvBoundingBox* pBox = onlyBox(shape.get());
    ASSERT_NE(pBox, nullptr);
    // Outer radius 4 with the disk's ±0.01 slab gives a box max of (4, 4, 0.01).
    expectNear(pBox->getMaxPoint(), qvVec3f(4, 4, 0.01f));
}

// Parameter objects start from values that draw something, so that data a
// file leaves incomplete is still defined.
TEST_F(qvQuadricShapeTest, ParameterObjectsStartDefined)
{
    const qvQuadricShape::CylinderData cylinder;
    const qvQuadricShape::DiskData disk;
    const qvQuadricShape::SphereData sphere;
    const qvQuadricShape::PartialDiskData partial;
    for (const qvQuadricShape::QuadricData* pData :
         std::initializer_list<const qvQuadricShape::QuadricData*>{&cylinder, &disk, &sphere, &partial})
    {
        // Every kind defaults to 16 slices and 16 stacks.
        EXPECT_EQ(pData->m_nSlices, 16);
        EXPECT_EQ(pData->m_nStacks, 16);
    }
    EXPECT_EQ(cylinder.getType(), qvQuadricShape::CYLINDER);
    EXPECT_EQ(cylinder.m_dBaseRadius, 1.0);
    EXPECT_EQ(cylinder.m_dTopRadius, 1.0);
    EXPECT_EQ(cylinder.m_dHeight, 1.0);
    EXPECT_EQ(disk.getType(), qvQuadricShape::DISK);
    EXPECT_EQ(disk.m_dInnerRadius, 0.0);
    EXPECT_EQ(disk.m_dOuterRadius, 1.0);
    EXPECT_EQ(sphere.getType(), qvQuadricShape::SPHERE);
    EXPECT_EQ(sphere.m_dRadius, 1.0);
    EXPECT_EQ(partial.getType(), qvQuadricShape::PARTIAL_DISK);
    EXPECT_EQ(partial.m_dSweepAngle, 360.0);
}

// Drawn in a frame: a ring lights its band, not its hole; drawn as its
// silhouette only its two edges remain.
TEST_F(qvQuadricShapeTest, RingsAreDrawnInTheFrameInTheirStyle)
{
    // Inner radius 1, outer radius 3, one ring of 64 slices, centred at x = 0.5.
    qvQuadricShape* pRing = qvQuadricShape::createDisk(1, 3, 64, 1);
    pRing->setPosition(qvVec3f(0.5f, 0, 0));
    world->addChild(pRing);
    frame();
    // (2.5, 0) and (0.5, −2) are both 2 from the centre, inside the band. (0.5, 0) is in the hole
    // and (3.8, 0) is 3.3 away, past the outer edge.
    EXPECT_NE(at(2.5f, 0), (qvRGB{0, 0, 0}));
    EXPECT_NE(at(0.5f, -2), (qvRGB{0, 0, 0}));
    EXPECT_EQ(at(0.5f, 0), (qvRGB{0, 0, 0}));
    EXPECT_EQ(at(3.8f, 0), (qvRGB{0, 0, 0}));

    // As a silhouette only the two boundary circles are drawn, so points inside the band fall back
    // to the background.
    pRing->setDrawStyle(GLU_SILHOUETTE);
    frame();
    EXPECT_EQ(at(2.5f, 0), (qvRGB{0, 0, 0}));
    EXPECT_EQ(at(0.5f, -2), (qvRGB{0, 0, 0}));
}
