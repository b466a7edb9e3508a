// Terrains: the grid's layout, heights from height-map images scaled into
// their range, normals, the maps a terrain must survive, and objects that
// come to rest on it.
#include "base/qvboundingboxset.h"
#include "physics/qvdefaultcollisionhandler.h"
#include "render/qvrenderaction.h"
#include "scene/qvcube.h"
#include "scene/qvterrain.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"

#include "scene/qvheld.h"
#include "scene/qvshapetestfixture.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
void expectNear(const qvVec3f& actual, const qvVec3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

const qvVertexContainer& containerOf(const qvTerrain* pTerrain)
{
    return *pTerrain->getGeometry()->getVertexContainer();
}

// The smallest and largest height, and whether every vertex and normal is
// finite with normals of length 1 pointing up.
struct Survey
{
    float lo = 1e30f;
    float hi = -1e30f;
    bool sound = true;
};

Survey survey(const qvTerrain* pTerrain)
{
    Survey s;
    const qvVertexContainer& c = containerOf(pTerrain);
    for (unsigned i = 0; i < c.m_pVertexArray->getNumberOfElements(); ++i)
    {
        const qvVec3f v = c.m_pVertexArray->get(i);
        const qvVec3f n = c.m_pNormalsArray->get(i);
        s.sound = s.sound && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(n.x)
            && std::isfinite(n.y) && std::isfinite(n.z) && std::fabs(n.length() - 1.0f) < 1e-5f && n.z > 0.0f;
        s.lo = std::fmin(s.lo, v.z);
        s.hi = std::fmax(s.hi, v.z);
    }
    return s;
}

// A grey image whose value rises along x from 0 to 255.
std::vector<unsigned char> ramp(unsigned width, unsigned height)
{
    std::vector<unsigned char> grey;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            grey.push_back(static_cast<unsigned char>(width > 1 ? x * 255 / (width - 1) : 0));
    return grey;
}

class qvTerrainTest : public qvSceneGraphTest
{
protected:
    qvTempDir m_dir{"qvterrain"};
};
}

TEST_F(qvTerrainTest, GridLayoutBeforeHeights)
{
    qvHeld<qvTerrain> terrain;
    EXPECT_EQ(terrain->getTerrainMap(), "none");
    EXPECT_EQ(terrain->getDetectionType(), TERRAINCOLLISIONSET);
    terrain->load();
    EXPECT_EQ(containerOf(terrain.p).m_pVertexArray->getNumberOfElements(), 0u);

    terrain->setTesselation(3, 2);
    terrain->setSize(8, 4);
    // Without a map name the heights stay at the position's.
    terrain->setTerrainMap("");
    terrain->load();
    const qvVertexContainer& c = containerOf(terrain.p);
    ASSERT_EQ(c.m_pVertexArray->getNumberOfElements(), 12u);
    ASSERT_EQ(c.m_IndexArrays.getNumberOfVectors(), 2u);
    for (unsigned e = 0; e < 2; ++e)
    {
        const qvDynamicVector<unsigned>& row = c.m_IndexArrays[e];
        ASSERT_EQ(row.getNumberOfElements(), 8u);
        for (unsigned f = 0; f < 4; ++f)
        {
            EXPECT_EQ(row[2 * f], (e + 1) * 4 + f);
            EXPECT_EQ(row[2 * f + 1], e * 4 + f);
        }
    }
    expectNear(c.m_pVertexArray->get(0), qvVec3f(-2, -2, 0));
    expectNear(c.m_pVertexArray->get(1 * 4 + 2), qvVec3f(2, -2 + 4.0f / 3.0f, 0));
    expectNear(c.m_pVertexArray->get(2 * 4 + 3), qvVec3f(4, 2.0f / 3.0f, 0));
    for (unsigned i = 0; i < 12; ++i)
        expectNear(c.m_pNormalsArray->get(i), qvVec3f(0, 0, 1));
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(6, 0), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(c.m_pTextureCoordinateArray->get(6, 1), 0.5f);

    // Moving does not rebuild; the next load does.
    terrain->setPosition(qvVec3f(10, 0, 1));
    expectNear(c.m_pVertexArray->get(0), qvVec3f(-2, -2, 0));
    terrain->load();
    expectNear(c.m_pVertexArray->get(0), qvVec3f(8, -2, 1));
    EXPECT_EQ(terrain->getBoundingBoxSet()->getNumberOfBoxes(), 2u);

    unsigned x = 0, y = 0;
    terrain->setSize(10, 7);
    terrain->getSize(x, y);
    EXPECT_EQ(x, 10u);
    EXPECT_EQ(y, 7u);
}

TEST_F(qvTerrainTest, HeightsScaleIntoTheirRange)
{
    const std::string map = m_dir.file("ramp.tga");
    ASSERT_TRUE(qvWriteImage(map, 16, 8, 1, ramp(16, 8)));
    qvHeld<qvTerrain> terrain;
    terrain->setTesselation(15, 7);
    terrain->setSize(16, 8);
    terrain->setTerrainMap(map);
    // Given in the wrong order, corrected by the build.
    terrain->scaleHeight(5, 2);
    terrain->load();
    float min = 0, max = 0;
    terrain->getScaledHeight(min, max);
    EXPECT_FLOAT_EQ(min, 2.0f);
    EXPECT_FLOAT_EQ(max, 5.0f);
    const Survey s = survey(terrain.p);
    EXPECT_TRUE(s.sound);
    EXPECT_NEAR(s.lo, 2.0f, 1e-5f);
    EXPECT_NEAR(s.hi, 5.0f, 1e-5f);
    // The map rises along x: the first column low, the last one high, and
    // the normals lean back against the slope.
    const qvVertexContainer& c = containerOf(terrain.p);
    EXPECT_LT(c.m_pVertexArray->get(3 * 16).z, 2.5f);
    EXPECT_GT(c.m_pVertexArray->get(3 * 16 + 15).z, 4.5f);
    EXPECT_LT(c.m_pNormalsArray->get(3 * 16 + 7).x, 0.0f);
    EXPECT_NEAR(c.m_pNormalsArray->get(3 * 16 + 7).y, 0.0f, 1e-5f);
}

// Maps that cannot be read, of one height, of any size or kind: the
// terrain stays finite, within its range, flat at the minimum where the
// map gives no heights to stretch.
TEST_F(qvTerrainTest, HeightMapsOfEveryKind)
{
    ASSERT_TRUE(qvWriteImage(m_dir.file("grey.tga"), 8, 8, 1, std::vector<unsigned char>(64, 77)));
    ASSERT_TRUE(qvWriteImage(m_dir.file("tiny.tga"), 1, 1, 1, {200}));
    ASSERT_TRUE(qvWriteImage(m_dir.file("wide.png"), 300, 2, 1, ramp(300, 2)));
    // A TGA header that declares 4000 x 4000 pixels ahead of ten.
    std::string declared("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\xa0\x0f\xa0\x0f\x18\x00", 18);
    m_dir.write("declared.tga", declared + std::string(30, '\x40'));
    m_dir.write("garbage.png", std::string("\x89PNG\r\n\x1a\n not really", 20));

    const struct
    {
        const char* what;
        std::string map;
        // No heights to stretch (flat at the minimum), or heights that
        // reach both ends of the range.
        bool flat;
        bool stretched;
    } kCases[] = {
        {"missing", m_dir.path("missing.tga"), true, false},
        {"the default name", "none", true, false},
        {"one grey", m_dir.path("grey.tga"), true, false},
        {"one pixel", m_dir.path("tiny.tga"), true, false},
        {"300 x 2", m_dir.path("wide.png"), false, true},
        {"declares more than it holds", m_dir.path("declared.tga"), false, false},
        {"not an image", m_dir.path("garbage.png"), true, false},
        {"not square, by another tool", qvTestDataPath("3ds/CWALL02.jpg"), false, true},
        {"a palette image", qvTestDataPath("md2/faerie2.bmp"), false, true},
        {"run-length encoded", qvTestDataPath("md3/penguin/skin.tga"), false, true},
    };
    const bool haveTestData = std::filesystem::exists(qvTestDataPath("3ds/CWALL02.jpg"));
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        if (!haveTestData && k.map.find(qvTestDataPath("")) == 0)
            continue;
        for (const unsigned size : {2u, 33u})
        {
            SCOPED_TRACE(size);
            qvHeld<qvTerrain> terrain;
            terrain->setTesselation(size - 1, size - 1);
            terrain->setSize(20, 20);
            terrain->setTerrainMap(k.map);
            terrain->scaleHeight(-1, 3);
            terrain->load();
            ASSERT_EQ(containerOf(terrain.p).m_pVertexArray->getNumberOfElements(), size * size);
            const Survey s = survey(terrain.p);
            EXPECT_TRUE(s.sound);
            EXPECT_GE(s.lo, -1.0f);
            EXPECT_LE(s.hi, 3.0f);
            if (!k.stretched || size == 2)
                continue;
            EXPECT_NEAR(s.lo, -1.0f, 1e-5f);
            EXPECT_NEAR(s.hi, 3.0f, 1e-5f);
        }
        if (k.flat)
        {
            qvHeld<qvTerrain> terrain;
            terrain->setTesselation(4, 4);
            terrain->setSize(20, 20);
            terrain->setTerrainMap(k.map);
            terrain->scaleHeight(-1, 3);
            terrain->load();
            const Survey s = survey(terrain.p);
            EXPECT_FLOAT_EQ(s.lo, -1.0f);
            EXPECT_FLOAT_EQ(s.hi, -1.0f);
        }
    }
    if (!haveTestData)
        GTEST_SKIP() << "no test data at " << qvTestDataPath("") << ": the other tools' images were not tried";
}

TEST_F(qvTerrainTest, GridsThatCannotBeBuilt)
{
    const struct
    {
        const char* what;
        unsigned u, v;
        unsigned sizeX, sizeY;
        unsigned vertices;
    } kCases[] = {
        {"zero extent in x", 3, 3, 0, 5, 0},
        {"zero extent in y", 3, 3, 5, 0, 0},
        {"past the vertex limit", 4096, 4096, 5, 5, 0},
        {"the smallest grid", 0, 0, 5, 5, 4},
    };
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        qvHeld<qvTerrain> terrain;
        terrain->setTesselation(k.u, k.v);
        terrain->setSize(k.sizeX, k.sizeY);
        terrain->setTerrainMap("none");
        terrain->load();
        EXPECT_EQ(containerOf(terrain.p).m_pVertexArray->getNumberOfElements(), k.vertices);
        EXPECT_TRUE(survey(terrain.p).sound);
        ASSERT_NE(terrain->getBoundingBoxSet(), nullptr);
    }
}

// A cube dropped over the terrain falls onto its surface and stays there:
// the terrain collision test meets the terrain's own grid. (The test looks
// for the grid only while the object is inside the terrain's box, so the
// terrains here have relief: a terrain flat all over has a box without
// height that a falling object passes.)
TEST_F(qvShapeFrameTest, FallingCubeComesToRestOnATerrain)
{
    qvTempDir dir("qvterrainrest");
    const std::string peak = dir.file("peak.tga");
    const std::string slope = dir.file("slope.tga");
    std::vector<unsigned char> corner(81, 0);
    corner[80] = 255;
    ASSERT_TRUE(qvWriteImage(peak, 9, 9, 1, corner));
    ASSERT_TRUE(qvWriteImage(slope, 9, 9, 1, ramp(9, 9)));

    const struct
    {
        const char* what;
        std::string map;
        float min, max;
        qvVec3f start;
        float lo, hi;
    } kCases[] = {
        {"on the flat part at 2", peak, 2, 3, qvVec3f(0.5f, 0.5f, 6), 2.0f, 2.0f},
        {"on a slope from 1 to 3", slope, 1, 3, qvVec3f(-0.3f, 0.2f, 6), 1.4f, 2.0f},
    };
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        qvTerrain* pTerrain = new qvTerrain;
        pTerrain->setTesselation(8, 8);
        pTerrain->setSize(8, 8);
        pTerrain->setTerrainMap(k.map);
        pTerrain->scaleHeight(k.min, k.max);
        pTerrain->load();
        world->addChild(pTerrain);

        qvCube* pCube = new qvCube(BOUNDINGSPHERE, ACTIVE);
        pCube->setDimension(0.5f, 0.5f, 0.5f);
        pCube->setPosition(k.start);
        pCube->setLastPosition(k.start);
        pCube->addCollisionHandler(new qvDefaultCollisionHandler);
        world->addChild(pCube);
        for (int i = 0; i < 20; ++i)
        {
            action->applyPhysics(0.1f);
            action->applyRender();
        }
        const float rest = pCube->getPosition().z;
        EXPECT_GE(rest, k.lo - 1e-3f);
        EXPECT_LE(rest, k.hi + 1e-3f);
        // Resting, not sinking.
        action->applyPhysics(0.1f);
        EXPECT_NEAR(pCube->getPosition().z, rest, 1e-5f);
        EXPECT_EQ(pCube->getPosition().x, k.start.x);
        EXPECT_EQ(pCube->getPosition().y, k.start.y);
        world->removeChild(pCube);
        world->removeChild(pTerrain);
    }
}

TEST_F(qvShapeFrameTest, TerrainCoversItsPixels)
{
    qvTerrain* pTerrain = new qvTerrain;
    pTerrain->setTesselation(4, 4);
    pTerrain->setSize(4, 4);
    pTerrain->setPosition(qvVec3f(-1, 1, 0));
    pTerrain->load();
    world->addChild(pTerrain);
    frame();
    // The grid runs from one step past -3 to -3 + 4 in x, -1 to 3 - 0.8 in y.
    EXPECT_EQ(at(-1, 1), (qvRGB{255, 255, 255}));
    EXPECT_EQ(at(-2, -0.5f), (qvRGB{255, 255, 255}));
    EXPECT_EQ(at(-2.9f, 1), (qvRGB{0, 0, 0}));
    EXPECT_EQ(at(-1, 2.6f), (qvRGB{0, 0, 0}));
    EXPECT_EQ(at(1.5f, 1), (qvRGB{0, 0, 0}));
}
