// Tubes along Hermite splines: ring counts from the arc length, the rings'
// circles and frames, strips and texture coordinates, the knot operations
// and the splines a tube refuses.
#include "base/qvboundingboxset.h"
#include "render/qvrenderaction.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvtube.h"
#include "scene/qvvertexcontainer.h"

#include "scene/qvheld.h"
#include "scene/qvshapetestfixture.h"
#include "support/qvglfeedback.h"
#include "support/qvtestsupport.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
void expectNear(const qvVec3f& actual, const qvVec3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

const qvVertexContainer& containerOf(const qvTube* pTube)
{
    return *pTube->getGeometry()->getVertexContainer();
}

unsigned vertices(const qvTube* pTube)
{
    return containerOf(pTube).m_pVertexArray->getNumberOfElements();
}

unsigned strips(const qvTube* pTube)
{
    // The strip count is the number of index arrays in the container.
    return containerOf(pTube).m_IndexArrays.getNumberOfVectors();
}

bool allFinite(const qvTube* pTube)
{
    const qvVertexContainer& c = containerOf(pTube);
    for (unsigned i = 0; i < c.m_pVertexArray->getNumberOfElements(); ++i)
        for (unsigned k = 0; k < 3; ++k)
            if (!std::isfinite(c.m_pVertexArray->get(i, k)) || !std::isfinite(c.m_pNormalsArray->get(i, k)))
                return false;
    return true;
}

// A straight tube along +x whose spline measures between 10 and 11 units.
void straightTenUnits(qvTube* pTube)
{
    // The knots are 10.5 units apart; the ring count comes from the whole units of arc length,
    // here 10.
    pTube->appendKnot(qvVec3f(0, 0, 0));
    pTube->appendKnot(qvVec3f(10.5f, 0, 0));
}

class qvTubeTest : public qvSceneGraphTest
{
};
}

TEST_F(qvTubeTest, StraightTubeHasOctagonRingsAlongItsLine)
{
    qvHeld<qvTube> tube;
    unsigned u = 0, v = 0;
    // The defaults are 8 segments around and 1 ring per unit.
    tube->getTesselation(u, v);
    EXPECT_EQ(u, 8u);
    EXPECT_EQ(v, 1u);
    straightTenUnits(tube.p);
    ASSERT_EQ(int(tube->getArcLength()), 10);
    // 10 rings of 9 vertices: 8 segment vertices plus a closing one that repeats the first, so the
    // t coordinate can reach 0.
    ASSERT_EQ(vertices(tube.p), 10u * 9u);
    // Each strip joins two neighbouring rings, so there is one strip fewer than rings.
    ASSERT_EQ(strips(tube.p), 9u);

    const qvVertexContainer& c = containerOf(tube.p);
    for (unsigned d = 0; d < 9; ++d)
    {
        const qvDynamicVector<unsigned>& row = c.m_IndexArrays[d];
        ASSERT_EQ(row.getNumberOfElements(), 18u);
        for (unsigned m = 0; m <= 8; ++m)
        {
            // Strip d alternates the vertices of ring d + 1 and ring d; for d = 0 that is 9, 0,
            // 10, 1, …, 17, 8.
            EXPECT_EQ(row[2 * m], (d + 1) * 9 + m);
            EXPECT_EQ(row[2 * m + 1], d * 9 + m);
        }
    }
    for (unsigned i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(testing::Message() << "ring " << i);
        const float x = c.m_pVertexArray->get(i * 9).x;
        for (unsigned j = 0; j < 8; ++j)
        {
            const qvVec3f p = c.m_pVertexArray->get(i * 9 + j);
            const qvVec3f next = c.m_pVertexArray->get(i * 9 + (j + 1) % 8);
            // A regular octagon of radius 1 around the x axis.
            EXPECT_NEAR(p.x, x, 1e-4f);
            EXPECT_NEAR(std::hypot(p.y, p.z), 1.0f, 1e-5f);
            // The side of a regular octagon of radius 1 is 2 sin(π/8) ≈ 0.765.
            EXPECT_NEAR((next - p).length(), 2.0f * std::sin(3.1415927f / 8.0f), 1e-4f);
            // Normals point straight out from the axis: the vertex's y and z, with no x part.
            expectNear(c.m_pNormalsArray->get(i * 9 + j), qvVec3f(0, p.y, p.z), 1e-4f);
            // s runs over the rings as i / 9, from 0 to 1. t runs down over the segments as 1 − j
            // / 8, so j = 2 gives 0.75.
            EXPECT_NEAR(c.m_pTextureCoordinateArray->get(i * 9 + j, 0), i / 9.0f, 1e-6f);
            EXPECT_NEAR(c.m_pTextureCoordinateArray->get(i * 9 + j, 1), 1.0f - j / 8.0f, 1e-6f);
        }
        // The closing vertex repeats the first at t = 0.
        expectNear(c.m_pVertexArray->get(i * 9 + 8), c.m_pVertexArray->get(i * 9));
        EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(i * 9 + 8, 1), 0.0f);
    }
    // The rings run from the first knot to the last.
    EXPECT_NEAR(c.m_pVertexArray->get(0).x, 0.0f, 1e-5f);
    // Ring 9 sits on the last knot at x = 10.5, so the rings are 10.5 / 9 apart rather than one
    // unit.
    EXPECT_NEAR(c.m_pVertexArray->get(9 * 9).x, 10.5f, 1e-4f);
    // One bounding box for each strip.
    EXPECT_EQ(tube->getBoundingBoxSet()->getNumberOfBoxes(), 9u);
}

TEST_F(qvTubeTest, TessellationsAndRebuilds)
{
    const struct
    {
        const char* what;
        unsigned segments, ringsPerUnit;
        unsigned storedU, storedV;
        unsigned rings;
    } kCases[] = {
        {"4 segments, 2 rings a unit", 4, 2, 4, 2, 20},
        {"0 counts as 1", 0, 0, 1, 1, 10},
        {"8 and 1 again", 8, 1, 8, 1, 10},
        {"past the vertex limit: empty", 4096, 1000, 4096, 1000, 0},
    };
    qvHeld<qvTube> tube;
    straightTenUnits(tube.p);
    // Over the ten units: 4 segments at 2 rings a unit give 20 rings of 5 vertices. The counts 0,
    // 0 are stored as 1, 1 and give 10 rings of 2 vertices. 4096 by 1000 would need 10000 rings of
    // 4097 vertices, past the vertex limit, so the tube is left empty.
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        tube->setTesselation(k.segments, k.ringsPerUnit);
        unsigned u = 0, v = 0;
        tube->getTesselation(u, v);
        EXPECT_EQ(u, k.storedU);
        EXPECT_EQ(v, k.storedV);
        EXPECT_EQ(vertices(tube.p), k.rings * (k.storedU + 1) * (k.rings > 0));
        EXPECT_EQ(strips(tube.p), k.rings > 1 ? k.rings - 1 : 0);
        // Rebuilding without a change gives the same rings.
        tube->rebuildGeometry();
        EXPECT_EQ(vertices(tube.p), k.rings * (k.storedU + 1) * (k.rings > 0));
    }
    // One segment: the segment vertex and the closing vertex coincide.
    tube->setTesselation(0, 0);
    const qvVertexContainer& c = containerOf(tube.p);
    // With one segment, vertex 0 is the segment vertex and vertex 1 its closing copy.
    expectNear(c.m_pVertexArray->get(0), c.m_pVertexArray->get(1));
    // A quarter turn per segment with four.
    tube->setTesselation(4, 2);
    const qvVec3f a = c.m_pVertexArray->get(0) - qvVec3f(c.m_pVertexArray->get(0).x, 0, 0);
    const qvVec3f b = c.m_pVertexArray->get(1) - qvVec3f(c.m_pVertexArray->get(1).x, 0, 0);
    // % is the dot product here: with four segments, the radial offsets of neighbouring vertices
    // are perpendicular.
    EXPECT_NEAR(a % b, 0.0f, 1e-5f);
}

TEST_F(qvTubeTest, KnotOperations)
{
    qvHeld<qvTube> tube;
    EXPECT_TRUE(tube->appendKnot(qvVec3f(0, 0, 0)));
    EXPECT_TRUE(tube->appendKnot(qvVec3f(4, 0, 0)));
    EXPECT_TRUE(tube->appendKnot(qvVec3f(8, 3, 0)));
    ASSERT_EQ(tube->getNumControlPoints(), 3);
    // The order of the two knot indices does not matter; a pair that is not neighbouring, or the
    // same knot twice, gives -1.
    EXPECT_FLOAT_EQ(tube->getArcSegmentLength(2, 1), tube->getArcSegmentLength(1, 2));
    EXPECT_GT(tube->getArcSegmentLength(2, 1), 4.0f);
    EXPECT_FLOAT_EQ(tube->getArcSegmentLength(1, 3), -1.0f);
    EXPECT_FLOAT_EQ(tube->getArcSegmentLength(1, 1), -1.0f);

    const unsigned before = vertices(tube.p);
    // Each bad index is tried while the table is built. None of them changes the knots or the
    // geometry, which is checked after the deletes below.
    const struct
    {
        const char* what;
        bool ok;
    } kRefused[] = {
        {"replace -1", tube->replaceKnot(qvVec3f(9, 9, 9), -1)},
        {"replace past the end", tube->replaceKnot(qvVec3f(9, 9, 9), 3)},
        {"insert before -3", tube->insertKnot(qvVec3f(9, 9, 9), -3)},
    };
    for (const auto& r : kRefused)
    {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(r.ok);
    }
    // Deletes at out-of-range indices are ignored.
    tube->deleteKnot(-1);
    tube->deleteKnot(3);
    tube->deleteKnot(1000);
    EXPECT_EQ(tube->getNumControlPoints(), 3);
    EXPECT_EQ(vertices(tube.p), before);

    // An insert index past the end appends, and index 0 prepends.
    EXPECT_TRUE(tube->insertKnot(qvVec3f(12, 3, 0), 100));
    EXPECT_EQ(tube->getControlPoints().back(), qvVec3f(12, 3, 0));
    EXPECT_TRUE(tube->insertKnot(qvVec3f(-4, 0, 0), 0));
    EXPECT_EQ(tube->getControlPoints().front(), qvVec3f(-4, 0, 0));
    EXPECT_TRUE(tube->replaceKnot(qvVec3f(0, 1, 0), 1));
    EXPECT_EQ(tube->getControlPoints()[1], qvVec3f(0, 1, 0));
    tube->deleteKnot(0);
    // 3 knots, plus two inserts, minus one delete, leaves 4.
    EXPECT_EQ(tube->getNumControlPoints(), 4);
    // The new knots span a longer spline, so it gets more rings than before.
    EXPECT_GT(vertices(tube.p), before);
}

// Below two knots there is no tube: no vertices, no strips and no boxes to
// draw or collide with, however the tube got there, and its box set takes
// part in no collision; a second knot builds it again.
TEST_F(qvTubeTest, FewerThanTwoKnotsLeaveNoGeometryAndNoBoxes)
{
    // Each case starts from a built three-knot tube and then cuts it down.
    const auto threeKnots = [](qvTube* pTube) {
        pTube->setControlPoints({qvVec3f(0, 0, 0), qvVec3f(4, 0, 0), qvVec3f(8, 3, 0)});
    };
    const struct
    {
        const char* what;
        std::function<void(qvTube*)> cut;
        int knots;
    } kCases[] = {
        {"deleted down to one knot",
         [](qvTube* p) {
             p->deleteKnot(0);
             p->deleteKnot(0);
         },
         1},
        {"deleted down to none",
         [](qvTube* p) {
             // Three deletes of the last knot empty the list.
             for (int i = 0; i < 3; ++i)
                 p->deleteKnot(p->getNumControlPoints() - 1);
         },
         0},
        {"given one knot at once", [](qvTube* p) { p->setControlPoints({qvVec3f(1, 2, 3)}); }, 1},
        {"given none at once", [](qvTube* p) { p->setControlPoints({}); }, 0},
        {"one knot, then a new tessellation",
         [](qvTube* p) {
             p->setControlPoints({qvVec3f(1, 2, 3)});
             // The new tessellation rebuilds, yet still builds nothing from one knot.
             p->setTesselation(4, 2);
         },
         1},
    };
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        qvHeld<qvTube> tube;
        threeKnots(tube.p);
        ASSERT_GT(vertices(tube.p), 0u);
        ASSERT_GT(tube->getBoundingBoxSet()->getNumberOfBoxes(), 0u);
        k.cut(tube.p);
        EXPECT_EQ(tube->getNumControlPoints(), k.knots);
        EXPECT_EQ(vertices(tube.p), 0u);
        EXPECT_EQ(strips(tube.p), 0u);
        EXPECT_EQ(containerOf(tube.p).m_pNormalsArray->getNumberOfElements(), 0u);
        EXPECT_FLOAT_EQ(tube->getArcLength(), 0.0f);
        // The pointer is kept to show that this same set is filled again once knots return.
        qvBoundingBoxSet* pBoxes = tube->getBoundingBoxSet();
        ASSERT_NE(pBoxes, nullptr);
        EXPECT_EQ(pBoxes->getNumberOfBoxes(), 0u);
        EXPECT_TRUE(pBoxes->getAccumulatedBox()->isEmpty());
        EXPECT_FALSE(pBoxes->isPointInBoxSet(qvVec3f(4, 0, 0)));
        qvRenderAction action;
        EXPECT_TRUE(qvFeedbackTriangles([&] { tube->drawShape(&action); }, 100).empty());

        // Two knots 6 units apart rebuild the rings and refill the box set held above.
        tube->appendKnot(qvVec3f(0, 0, 0));
        tube->appendKnot(qvVec3f(0, 6, 0));
        EXPECT_GT(vertices(tube.p), 0u);
        EXPECT_GT(pBoxes->getNumberOfBoxes(), 0u);
    }
}

// The rings follow the measured length: a straight tube of whole units
// measures them and gets its rings per unit for each.
TEST_F(qvTubeTest, StraightTubesOfWholeUnitsGetTheirRings)
{
    const struct
    {
        float length;
        unsigned ringsPerUnit;
        unsigned rings;
    } kCases[] = {{10, 1, 10}, {10, 2, 20}, {3, 1, 3}, {7, 3, 21}, {100, 1, 100}, {2, 1, 2}};
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(testing::Message() << k.length << " units, " << k.ringsPerUnit << " rings a unit");
        qvHeld<qvTube> tube;
        tube->setTesselation(8, k.ringsPerUnit);
        // (0.6, 0, 0.8) has length 1, so the second knot lies exactly length units away, off every
        // axis.
        tube->setControlPoints({qvVec3f(1, 2, 3), qvVec3f(1, 2, 3) + qvVec3f(0.6f, 0, 0.8f) * k.length});
        // The tolerance grows with the length, so single-precision error on the 100-unit case
        // stays within bounds.
        EXPECT_NEAR(tube->getArcLength(), k.length, 1e-5f * k.length);
        EXPECT_EQ(vertices(tube.p), k.rings * 9u);
        EXPECT_EQ(strips(tube.p), k.rings - 1);
    }
}

TEST_F(qvTubeTest, RefusedSplinesBuildNothingAndFramesStayDefined)
{
    // The built cases cover frames along diagonal and axis directions and a sharp reversal. The
    // refused ones have two equal knots, an equal last pair, a length under one unit, or a length
    // of 2·10^6 units.
    const struct
    {
        const char* what;
        std::vector<qvVec3f> knots;
        bool built;
    } kCases[] = {
        {"starting at (-1, -1, -1) along (1, 1, 1)", {qvVec3f(-1, -1, -1), qvVec3f(5, 5, 5)}, true},
        {"starting at (-1, -1, -1) along z", {qvVec3f(-1, -1, -1), qvVec3f(-1, -1, 6)}, true},
        {"along (1, 1, 1) from the origin", {qvVec3f(0, 0, 0), qvVec3f(4, 4, 4)}, true},
        {"bending back on itself", {qvVec3f(0, 0, 0), qvVec3f(5, 0, 0), qvVec3f(0, 0.001f, 0)}, true},
        {"two equal knots", {qvVec3f(1, 2, 3), qvVec3f(1, 2, 3)}, false},
        // Inside, the neighbours on both sides still give a direction.
        {"equal neighbours inside", {qvVec3f(0, 0, 0), qvVec3f(3, 0, 0), qvVec3f(3, 0, 0), qvVec3f(6, 0, 0)}, true},
        {"equal last two knots", {qvVec3f(0, 0, 0), qvVec3f(3, 0, 0), qvVec3f(3, 0, 0)}, false},
        {"shorter than a unit", {qvVec3f(0, 0, 0), qvVec3f(0.5f, 0, 0)}, false},
        {"longer than the limit", {qvVec3f(0, 0, 0), qvVec3f(2.0e6f, 0, 0)}, false},
    };
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        qvHeld<qvTube> tube;
        tube->setControlPoints(k.knots);
        // A refused spline leaves no vertices, and any geometry left must hold no NaN or infinity.
        EXPECT_EQ(vertices(tube.p) > 0, k.built);
        EXPECT_TRUE(allFinite(tube.p));
        // Every ring is a circle of the radius around its centre.
        if (k.built)
        {
            const qvVertexContainer& c = containerOf(tube.p);
            // Vertices 0 and 4 are opposite on the default octagon, so their midpoint is the ring
            // centre and vertex 2 must lie one radius from it.
            const qvVec3f centre = (c.m_pVertexArray->get(0) + c.m_pVertexArray->get(4)) / 2.0f;
            EXPECT_NEAR((c.m_pVertexArray->get(2) - centre).length(), 1.0f, 1e-3f);
        }
    }
}

TEST_F(qvTubeTest, StripsWindOutward)
{
    qvHeld<qvTube> tube;
    tube->setRadius(0.3f);
    tube->setControlPoints({qvVec3f(-0.9f, 0, 0), qvVec3f(0.9f, 0, 0)});
    // Rings are the whole units of length times rings per unit: int(1.8) = 1, times 4, gives 4
    // rings and so 3 strips.
    tube->setTesselation(8, 4);
    ASSERT_EQ(strips(tube.p), 3u);
    qvRenderAction action;
    const std::vector<qvFedVertex> fed = qvFeedbackTriangles([&] { tube->drawShape(&action); }, 100);
    // 3 strips, each with 16 triangles (two per segment for 8 segments), each triangle with 3
    // vertices.
    ASSERT_EQ(fed.size(), 3u * 16u * 3u);
    for (std::size_t i = 0; i < fed.size() / 3; ++i)
    {
        const qvVec3f a = fed[3 * i].position, b = fed[3 * i + 1].position, c = fed[3 * i + 2].position;
        // ^ is the cross product. Its dot with the radial direction at the triangle's centre is
        // positive when the front face points away from the axis.
        const qvVec3f n = (b - a) ^ (c - a);
        const qvVec3f centre = (a + b + c) / 3.0f;
        EXPECT_GT(n % qvVec3f(0, centre.y, centre.z), 0.0f) << "triangle " << i;
    }
}

TEST_F(qvTubeTest, TextureRepeatOfItsPropertySet)
{
    qvHeld<qvTube> tube;
    qvRenderPropertySet* pSet = new qvRenderPropertySet;
    qvTextureRenderProperty* pTexture = new qvTextureRenderProperty;
    pTexture->setTexRepeatFactor(2, 3);
    pSet->addRenderProperty(pTexture);
    // The set is given before the knots, so the geometry built from them uses the repeat factors.
    tube->setRenderPropertySet(pSet);
    straightTenUnits(tube.p);
    const qvVertexContainer& c = containerOf(tube.p);
    // Ring 9 of 10, segment 2 of 8: (9 * 2 / 9, 3 - 2 * 3 / 8).
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(9 * 9 + 2, 0), 2.0f);
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(9 * 9 + 2, 1), 3.0f - 0.75f);
}

TEST_F(qvShapeFrameTest, TubeCoversItsPixels)
{
    qvTube* pTube = new qvTube;
    pTube->setRadius(0.5f);
    pTube->setControlPoints({qvVec3f(-3, 1, 0), qvVec3f(3, 1, 0)});
    world->addChild(pTube);
    frame();
    // Radius 0.5 around y = 1: y = 1.4 lies inside the tube, while 1.7 and 0.2 lie outside, where
    // the background stays black.
    EXPECT_EQ(at(0, 1), (qvRGB{255, 255, 255}));
    EXPECT_EQ(at(-2, 1.4f), (qvRGB{255, 255, 255}));
    EXPECT_EQ(at(0, 1.7f), (qvRGB{0, 0, 0}));
    EXPECT_EQ(at(0, 0.2f), (qvRGB{0, 0, 0}));
}
