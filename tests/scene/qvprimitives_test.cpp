// Cubes, spheres and planes: their vertex layouts, strips, normals and
// texture coordinates, what OpenGL receives when they draw, and their boxes.
#include "base/qvboundingboxset.h"
#include "render/qvrenderaction.h"
#include "scene/qvcube.h"
#include "scene/qvplane.h"
#include "scene/qvsphere.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"

#include "scene/qvheld.h"
#include "scene/qvshapetestfixture.h"
#include "scene/qvtexturetestgl.h"
#include "support/qvglfeedback.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace
{
// Compares each axis separately with an absolute tolerance, so a failure names the component that
// is off.
void expectNear(const qvVec3f& actual, const qvVec3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// True only when no component is NaN or infinite. Callers assert this first, because a NaN normal
// would otherwise only show up as near-comparisons that can never pass.
bool finite(const qvVec3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The normal of a fed triangle by its winding (counter-clockwise = toward
// the viewer), not normalised.
qvVec3f winding(const std::vector<qvFedVertex>& fed, std::size_t triangle)
{
    // Feedback yields flat triples, so triangle i occupies entries 3i, 3i+1 and 3i+2.
    const qvVec3f& a = fed[3 * triangle].position;
    const qvVec3f& b = fed[3 * triangle + 1].position;
    const qvVec3f& c = fed[3 * triangle + 2].position;
    return (b - a) ^ (c - a);
}

qvVec3f centroid(const std::vector<qvFedVertex>& fed, std::size_t triangle)
{
    // For a closed shape centred at the origin, the centroid points outward from the centre. A
    // positive dot product between it and the winding normal therefore means the triangle faces
    // outward.
    return (fed[3 * triangle].position + fed[3 * triangle + 1].position + fed[3 * triangle + 2].position) / 3.0f;
}

const qvVertexContainer& containerOf(qvTriangleStripSet* pGeometry)
{
    // Dereferenced without a check. Every caller passes geometry that the shape has already built.
    return *pGeometry->getVertexContainer();
}

std::vector<unsigned> strip(const qvVertexContainer& c, unsigned i)
{
    // Copies index row i into a std::vector so the tests can index it and read front(). The
    // entries stay in the container's strip order.
    const qvDynamicVector<unsigned>& row = c.m_IndexArrays[i];
    std::vector<unsigned> out;
    for (unsigned k = 0; k < row.getNumberOfElements(); ++k)
        out.push_back(row[k]);
    return out;
}

// Adds nothing to qvSceneGraphTest. The alias only gives these tests their own fixture name.
class qvPrimitivesTest : public qvSceneGraphTest
{
};
}

TEST_F(qvPrimitivesTest, CubeCornersNormalsAndBox)
{
    // The collision type given is not used.
    qvCube* pCube = new qvCube(BOUNDINGSPHERE, PASSIVE);
    // The reference taken here is released by the unref at the end of the test.
    pCube->ref();
    EXPECT_EQ(pCube->getDetectionType(), BOUNDINGBOX);
    // With the default size every corner lies at ±0.5 on each axis, i.e. a unit cube centred at
    // the origin.
    for (unsigned c = 0; c < 8; ++c)
    {
        SCOPED_TRACE(c);
        const qvVec3f& v = pCube->getCorner(c);
        EXPECT_FLOAT_EQ(std::fabs(v.x), 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(v.y), 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(v.z), 0.5f);
    }
    // Corners 0 and 6 are opposite each other, so checking both fixes the corner order as well as
    // the size.
    expectNear(pCube->getCorner(0), qvVec3f(-0.5f, -0.5f, 0.5f));
    expectNear(pCube->getCorner(6), qvVec3f(0.5f, 0.5f, -0.5f));
    // Face order: -y, +y, -x, -z, +x, +z. Face f's normal is compared against entry f.
    const qvVec3f outward[6] = {qvVec3f(0, -1, 0), qvVec3f(0, 1, 0), qvVec3f(-1, 0, 0),
                                qvVec3f(0, 0, -1), qvVec3f(1, 0, 0), qvVec3f(0, 0, 1)};
    for (unsigned f = 0; f < 6; ++f)
        expectNear(pCube->getFaceNormal(f), outward[f]);
    // The whole cube has a single box, so the accumulated box is that box.
    const qvBoundingBox* pBox = pCube->getBoundingBoxSet()->getAccumulatedBox();
    expectNear(pBox->getMinPoint(), qvVec3f(-0.5f, -0.5f, -0.5f));
    expectNear(pBox->getMaxPoint(), qvVec3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(pCube->getBoundingBoxSet()->getNumberOfBoxes(), 1u);

    // Moving and resizing rebuild; the box is centred on position + pivot.
    pCube->setPivot(qvVec3f(0, 0, 1));
    // Dimensions 2, 4, 6 give half-extents 1, 2, 3. The box centre is position plus pivot, (10, 0,
    // 1). The box therefore runs from (9, -2, -2) to (11, 2, 4).
    pCube->setDimension(2, 4, 6);
    pCube->setPosition(qvVec3f(10, 0, 0));
    expectNear(pCube->getCorner(7), qvVec3f(11, 2, 3));
    pBox = pCube->getBoundingBoxSet()->getAccumulatedBox();
    expectNear(pBox->getMinPoint(), qvVec3f(9, -2, -2));
    expectNear(pBox->getMaxPoint(), qvVec3f(11, 2, 4));
    pCube->unref();
}

TEST_F(qvPrimitivesTest, ZeroSizeCubesGetTheAxisNormals)
{
    const qvVec3f outward[6] = {qvVec3f(0, -1, 0), qvVec3f(0, 1, 0), qvVec3f(-1, 0, 0),
                                qvVec3f(0, 0, -1), qvVec3f(1, 0, 0), qvVec3f(0, 0, 1)};
    // The first row collapses every axis; each later row collapses exactly one.
    const float kDimensions[][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    qvHeld<qvCube> cube;
    for (const auto& d : kDimensions)
    {
        SCOPED_TRACE(testing::Message() << d[0] << " x " << d[1] << " x " << d[2]);
        cube->setDimension(d[0], d[1], d[2]);
        for (unsigned f = 0; f < 6; ++f)
        {
            // Asserting stops at the first non-finite normal, since its length and component
            // checks would only add noise.
            ASSERT_TRUE(finite(cube->getFaceNormal(f)));
            EXPECT_NEAR(cube->getFaceNormal(f).length(), 1.0f, 1e-6f);
            // A face with a size keeps its own normal, the others take the axis.
            expectNear(cube->getFaceNormal(f), outward[f]);
        }
    }
}

TEST_F(qvPrimitivesTest, CubeFacesWindOutwardWithTheirTextureCorners)
{
    qvHeld<qvCube> cube;
    qvRenderAction action;
    // Each captured triangle carries its position and its s, t texture coordinates.
    const std::vector<qvFedVertex> fed = qvFeedbackTriangles([&] { cube->drawShape(&action); }, 64);
    // 6 faces × 2 triangles × 3 vertices = 36.
    ASSERT_EQ(fed.size(), 36u);
    for (std::size_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        // Seen from outside every triangle turns counter-clockwise, and the
        // triangle lies on the face its strip belongs to.
        const qvVec3f n = winding(fed, i);
        // The cube is centred at the origin, so a positive dot with the centroid means the winding
        // normal points outward.
        EXPECT_GT(n % centroid(fed, i), 0.0f);
        // Each face gives two consecutive triangles, so triangle i belongs to face i / 2. Its
        // normalised winding must equal that face's normal.
        expectNear(n / n.length(), cube->getFaceNormal(unsigned(i / 2)));
    }
    // The first triangle of face 0: corners a (s, 0), b (s, t), d (0, 0)
    // with s = t = 1 when no texture property is current.
    const unsigned a = qvCube::kFaces[0][0], b = qvCube::kFaces[0][1], d = qvCube::kFaces[0][3];
    expectNear(fed[0].position, cube->getCorner(a));
    expectNear(fed[1].position, cube->getCorner(b));
    expectNear(fed[2].position, cube->getCorner(d));
    EXPECT_FLOAT_EQ(fed[0].s, 1.0f);
    EXPECT_FLOAT_EQ(fed[0].t, 0.0f);
    EXPECT_FLOAT_EQ(fed[1].s, 1.0f);
    EXPECT_FLOAT_EQ(fed[1].t, 1.0f);
    EXPECT_FLOAT_EQ(fed[2].s, 0.0f);
    EXPECT_FLOAT_EQ(fed[2].t, 0.0f);
}

TEST_F(qvPrimitivesTest, CubeTexturesTheCurrentPropertysUnitsWithItsRepeat)
{
    // The expectations below need a second unit to exist.
    if (qvTextureTestGL::units() < 2)
        GTEST_SKIP() << "the context has one texture unit";
    qvHeld<qvTextureRenderProperty> texture;
    ASSERT_TRUE(texture->setTexture(qvSourcePath("scenes/textures/tiles.tga"), "cube tiles", QV_TEXTURE_2D, 1));
    // With repeat factors 2 and 3, the last corner drawn, at (0, t), gets t = 3 on the property's
    // unit.
    texture->setTexRepeatFactor(2, 3);
    qvRenderAction action;
    action.getSceneGraphStates().setCurrentTextureProperty(texture.p);
    qvHeld<qvCube> cube;

    const struct
    {
        unsigned unit;
        float s, t;
    } kExpected[] = {{0, 9, 9}, {1, 0, 3}};
    for (const auto& e : kExpected)
        qvGL::glMultiTexCoord2fARB(GL_TEXTURE0 + e.unit, 9, 9);
    cube->drawShape(&action);
    // The last vertex drawn is corner c of the last face, at (0, t), on the
    // property's active unit only.
    for (const auto& e : kExpected)
    {
        SCOPED_TRACE(e.unit);
        // GL_CURRENT_TEXTURE_COORDS reads the active unit, so each unit must be selected before it
        // is read.
        glActiveTexture(GL_TEXTURE0 + e.unit);
        GLfloat coords[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
        EXPECT_FLOAT_EQ(coords[0], e.s);
        EXPECT_FLOAT_EQ(coords[1], e.t);
    }
    // Restores unit 0 and clears the current property and the test textures, so later tests start
    // from the default state.
    glActiveTexture(GL_TEXTURE0);
    action.getSceneGraphStates().setCurrentTextureProperty(nullptr);
    qvTextureTestGL::clear();
}

TEST_F(qvPrimitivesTest, SphereMeshLayout)
{
    qvSphere* pSphere = new qvSphere(BOUNDINGSPHERE, PASSIVE);
    pSphere->ref();
    // As with the cube, the requested collision type does not carry over.
    EXPECT_EQ(pSphere->getDetectionType(), BOUNDINGBOX);
    unsigned u = 0, v = 0;
    pSphere->getTesselation(u, v);
    EXPECT_EQ(u, 20u);
    EXPECT_EQ(v, 20u);
    const qvVertexContainer& c = containerOf(pSphere->getGeometry());
    // 210 = 10 rings × 21 vertices. Each ring repeats its first longitude at k = 20 to form the
    // texture seam.
    ASSERT_EQ(c.m_pVertexArray->getNumberOfElements(), 210u);
    EXPECT_EQ(c.m_pNormalsArray->getNumberOfElements(), 210u);
    EXPECT_EQ(c.m_pTextureCoordinateArray->getNumberOfElements(), 210u);
    // 10 rings leave 9 strips, one between each neighbouring pair.
    ASSERT_EQ(c.m_IndexArrays.getNumberOfVectors(), 9u);
    for (unsigned i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<unsigned> row = strip(c, i);
        // 42 = 2 × 21. Each strip alternates between ring i and ring i + 1, starting with ring i.
        ASSERT_EQ(row.size(), 42u);
        for (unsigned k = 0; k <= 20; ++k)
        {
            EXPECT_EQ(row[2 * k], i * 21 + k);
            EXPECT_EQ(row[2 * k + 1], (i + 1) * 21 + k);
        }
    }
    // Poles on the y axis; the ring's seam doubled with texture s 1 and 0.
    expectNear(c.m_pVertexArray->get(0), qvVec3f(0, -1, 0));
    // 209 = 9 × 21 + 20, the last vertex of the top ring.
    expectNear(c.m_pVertexArray->get(209), qvVec3f(0, 1, 0));
    // Ring 4 lies at latitude 4π/9 − π/2 = −π/18, just below the equator.
    const unsigned equatorish = 4 * 21;
    expectNear(c.m_pVertexArray->get(equatorish), c.m_pVertexArray->get(equatorish + 20));
    // Texture s runs from 1 at k = 0 down to 0 at k = 20, so k = 5 gives 1 − 5/20 = 0.75. Texture
    // t is the ring over 9, here 4/9.
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(equatorish, 0), 1.0f);
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(equatorish + 20, 0), 0.0f);
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(equatorish + 5, 0), 0.75f);
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(equatorish, 1), 4.0f / 9.0f);
    // Vertex j * 21 + k at latitude j * pi / 9 - pi / 2, longitude k * 2pi / 20.
    const float lat = 4 * 3.1415927f / 9 - 1.5707964f;
    const float lon = 5 * 6.2831855f / 20;
    const qvVec3f n(std::cos(lon) * std::cos(lat), std::sin(lat), std::sin(lon) * std::cos(lat));
    expectNear(c.m_pNormalsArray->get(equatorish + 5), n);

    // Radius, position and pivot move the vertices, not the normals.
    pSphere->setPivot(qvVec3f(0, 0, 1));
    pSphere->setRadius(2);
    pSphere->setPosition(qvVec3f(1, 2, 3));
    // The vertex becomes n × radius + position + pivot = n × 2 + (1, 2, 4). The normal stays the
    // unit n.
    expectNear(containerOf(pSphere->getGeometry()).m_pVertexArray->get(equatorish + 5), n * 2 + qvVec3f(1, 2, 4));
    expectNear(containerOf(pSphere->getGeometry()).m_pNormalsArray->get(equatorish + 5), n);
    // One box per strip gives 9 boxes.
    EXPECT_EQ(pSphere->getBoundingBoxSet()->getNumberOfBoxes(), 9u);
    const qvBoundingBox* pBox = pSphere->getBoundingBoxSet()->getAccumulatedBox();
    // The poles reach the radius; no ring lies on the equator.
    EXPECT_NEAR(pBox->getMaxPoint().y, 4.0f, 1e-5f);
    EXPECT_NEAR(pBox->getMinPoint().y, 0.0f, 1e-5f);
    pSphere->unref();
}

TEST_F(qvPrimitivesTest, SphereTessellations)
{
    // From the descriptions, setTesselation(u, v) stores u + 1 and v + 1. A ring holds stored u +
    // 1 vertices, the rings number stored v / 2 rounded down, and the strips number rings − 1.
    const struct
    {
        const char* what;
        unsigned u, v;
        unsigned vertices, strips;
    } kCases[] = {
        {"stored 20 x 7: 3 rings", 19, 6, 3 * 21, 2},
        {"stored 3 x 20: too few slices, the mesh stays", 2, 19, 3 * 21, 2},
        {"stored 20 x 3: too few rings, the mesh stays", 19, 2, 3 * 21, 2},
        {"past the vertex limit: the mesh stays", 4096, 4096, 3 * 21, 2},
        {"stored 8 x 4: 2 rings", 7, 3, 2 * 9, 1},
        {"stored 5 x 5: 2 rings", 4, 4, 2 * 6, 1},
    };
    qvHeld<qvSphere> sphere;
    // All cases run in order on one sphere. A rejected tessellation is seen by the previous case's
    // counts (3 × 21 vertices, 2 strips) surviving it.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        sphere->setTesselation(c.u, c.v);
        sphere->load();
        const qvVertexContainer& vc = containerOf(sphere->getGeometry());
        EXPECT_EQ(vc.m_pVertexArray->getNumberOfElements(), c.vertices);
        EXPECT_EQ(vc.m_IndexArrays.getNumberOfVectors(), c.strips);
    }
}

TEST_F(qvPrimitivesTest, SphereStripsWindCounterClockwiseFromOutside)
{
    qvHeld<qvSphere> sphere;
    sphere->setRadius(0.9f);
    qvRenderAction action;
    const std::vector<qvFedVertex> fed = qvFeedbackTriangles([&] { sphere->drawShape(&action); }, 1000);
    // 9 strips × 40 triangles (42 indices per strip) × 3 vertices.
    ASSERT_EQ(fed.size(), 9u * 40u * 3u);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < fed.size() / 3; ++i)
    {
        const qvVec3f n = winding(fed, i);
        // Triangles that meet at a pole have no area.
        if (n.length() < 1e-6f)
            continue;
        ++checked;
        EXPECT_GT(n % centroid(fed, i), 0.0f) << "triangle " << i;
    }
    // At most 20 triangles at each pole collapse, so no more than 2 × 20 may be skipped.
    EXPECT_GE(checked, 9u * 40u - 2u * 20u);
}

TEST_F(qvPrimitivesTest, PlaneGridLayout)
{
    qvHeld<qvPlane> plane;
    // Never tessellated: nothing built.
    plane->load();
    EXPECT_EQ(containerOf(plane->getGeometry()).m_pVertexArray->getNumberOfElements(), 0u);

    // A 3 × 3 grid of cells needs 4 × 4 = 16 vertices and 3 strips of 8 indices. setPosition
    // rebuilds without an explicit load.
    plane->setTesselation(3, 3);
    plane->setPosition(qvVec3f(1, 1, 0));
    const qvVertexContainer& c = containerOf(plane->getGeometry());
    ASSERT_EQ(c.m_pVertexArray->getNumberOfElements(), 16u);
    ASSERT_EQ(c.m_IndexArrays.getNumberOfVectors(), 3u);
    for (unsigned e = 0; e < 3; ++e)
    {
        const std::vector<unsigned> row = strip(c, e);
        ASSERT_EQ(row.size(), 8u);
        for (unsigned f = 0; f < 4; ++f)
        {
            // Each strip takes row e + 1 before row e at every column. That order fixes the
            // winding checked in a later test.
            EXPECT_EQ(row[2 * f], (e + 1) * 4 + f);
            EXPECT_EQ(row[2 * f + 1], e * 4 + f);
        }
    }
    for (unsigned e = 0; e < 4; ++e)
        for (unsigned f = 0; f < 4; ++f)
        {
            SCOPED_TRACE(testing::Message() << "vertex " << e << ", " << f);
            // One step along U past the position, and V's steps from it.
            expectNear(c.m_pVertexArray->get(e * 4 + f), qvVec3f(1 + (f + 1) * 0.25f, 1 + e * 0.25f, 0));
            expectNear(c.m_pNormalsArray->get(e * 4 + f), qvVec3f(0, 0, -1));
            // s = f / 3 and t = e / 3, so the texture spans 0 to 1 across the grid.
            EXPECT_NEAR(c.m_pTextureCoordinateArray->get(e * 4 + f, 0), f / 3.0f, 1e-6f);
            EXPECT_NEAR(c.m_pTextureCoordinateArray->get(e * 4 + f, 1), e / 3.0f, 1e-6f);
        }

    // Unequal counts: vertex (e, f) at e * u + f.
    plane->setTesselation(3, 2);
    plane->setSize(qvVec3f(2, 0, 0), qvVec3f(0, 3, 0));
    // The size only takes effect at load; the next test checks that.
    plane->load();
    // c still refers to the same container after the rebuild. U 2 over 4 gives a 0.5 step and V 3
    // over 3 gives a 1.0 step, 4 × 3 = 12 vertices in all.
    ASSERT_EQ(c.m_pVertexArray->getNumberOfElements(), 12u);
    expectNear(c.m_pVertexArray->get(2 * 4 + 1), qvVec3f(1 + 2 * 0.5f, 1 + 2 * 1.0f, 0));
    // Rows hold 4 vertices, so strip 1 starts at row 2, index 8.
    EXPECT_EQ(strip(c, 1).front(), 2u * 4u);
}

TEST_F(qvPrimitivesTest, PlaneSizeWaitsForLoadAndDegenerateEdgesStayDefined)
{
    qvHeld<qvPlane> plane;
    plane->setTesselation(1, 1);
    plane->load();
    const qvVertexContainer& c = containerOf(plane->getGeometry());
    const qvVec3f before = c.m_pVertexArray->get(3);
    plane->setSize(qvVec3f(5, 0, 0), qvVec3f(0, 5, 0));
    // setSize alone leaves the built vertices untouched.
    expectNear(c.m_pVertexArray->get(3), before);

    const struct
    {
        const char* what;
        qvVec3f u, v;
        unsigned vertices;
    } kCases[] = {
        {"parallel edges", qvVec3f(1, 0, 0), qvVec3f(2, 0, 0), 4},
        {"opposite edges", qvVec3f(0, 0, 1), qvVec3f(0, 0, -1), 4},
        {"zero U", qvVec3f(0, 0, 0), qvVec3f(0, 1, 0), 0},
        {"both zero", qvVec3f(0, 0, 0), qvVec3f(0, 0, 0), 0},
    };
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        plane->setSize(k.u, k.v);
        plane->load();
        ASSERT_EQ(c.m_pVertexArray->getNumberOfElements(), k.vertices);
        for (unsigned i = 0; i < k.vertices; ++i)
        {
            const qvVec3f n = c.m_pNormalsArray->get(i);
            ASSERT_TRUE(finite(n));
            EXPECT_NEAR(n.length(), 1.0f, 1e-6f);
            // Every normal stays unit length and perpendicular to U, even when U and V give no
            // plane.
            EXPECT_NEAR(n % k.u, 0.0f, 1e-6f);
        }
        // The box set follows the emptied arrays too.
        EXPECT_EQ(plane->getBoundingBoxSet()->getNumberOfBoxes(), 1u);
    }
}

TEST_F(qvPrimitivesTest, PlaneStripsWindTheSameWay)
{
    qvHeld<qvPlane> plane;
    plane->setTesselation(4, 3);
    plane->setSize(qvVec3f(1.5f, 0, 0), qvVec3f(0, 1.5f, 0));
    plane->setPosition(qvVec3f(-0.9f, -0.8f, 0.2f));
    qvRenderAction action;
    const std::vector<qvFedVertex> fed = qvFeedbackTriangles([&] { plane->drawShape(&action); }, 100);
    // 3 strips × 2 × 4 triangles × 3 vertices = 72.
    ASSERT_EQ(fed.size(), 3u * 2u * 4u * 3u);
    for (std::size_t i = 0; i < fed.size() / 3; ++i)
    {
        // Counter-clockwise seen from +z, across the strips.
        const qvVec3f n = winding(fed, i);
        EXPECT_GT(n.z, 0.0f) << "triangle " << i;
        // The grid lies flat at the position's z.
        EXPECT_NEAR(fed[3 * i].position.z, 0.2f, 1e-5f);
    }
}

// Drawn by the render action into the test context: each shape covers its
// place and leaves the background around it.
TEST_F(qvShapeFrameTest, CubeSphereAndPlaneCoverTheirPixels)
{
    qvCube* pCube = new qvCube;
    pCube->setPosition(qvVec3f(-2, 2, 0));
    qvSphere* pSphere = new qvSphere;
    pSphere->setPosition(qvVec3f(2, 2, 0));
    qvPlane* pPlane = new qvPlane;
    pPlane->setTesselation(2, 2);
    pPlane->setSize(qvVec3f(2, 0, 0), qvVec3f(0, 2, 0));
    pPlane->setPosition(qvVec3f(-1, -3, 0));
    world->addChild(pCube);
    world->addChild(pSphere);
    world->addChild(pPlane);
    frame();
    const qvRGB white{255, 255, 255};
    const qvRGB black{0, 0, 0};
    EXPECT_EQ(at(-2, 2), white);
    EXPECT_EQ(at(-2.3f, 1.7f), white);
    // x = −2.8 is 0.8 from the cube's centre, beyond its half size of 0.5.
    EXPECT_EQ(at(-2.8f, 2), black);
    EXPECT_EQ(at(2, 2), white);
    EXPECT_EQ(at(2.6f, 2.6f), white);
    // (2.6, 2.6) is about 0.85 from the sphere's centre, inside; (2.8, 2.8) is about 1.13 away,
    // outside.
    EXPECT_EQ(at(2.8f, 2.8f), black);
    // The plane's grid starts one step along U past its position.
    EXPECT_EQ(at(0, -2), white);
    EXPECT_EQ(at(-0.8f, -2), black);
    EXPECT_EQ(at(0, -0.5f), black);
}
