// The primitives in binary scene files: the payload each writes, field by
// field, that each saves, loads and saves to the same bytes, and the
// primitive files the loader must refuse or survive.
#include "io/qvprimitivecases.h"
#include "io/qvqsbloader.h"
#include "io/qvqsbsaver.h"
#include "io/qvqsbtestsupport.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "scene/qvcamera.h"
#include "scene/qvcube.h"
#include "scene/qvgroup.h"
#include "scene/qvplane.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvtube.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvhostilescenes.h"
#include "support/qvqsbbuilder.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include <iterator>
#include <string>
#include <vector>

using namespace qvSaveTest;
using namespace qvQSBTest;

namespace
{
typedef qvQSBBuilder B;

class qvQSBPrimitivesTest : public qvSaveTestFixture
{
protected:
    std::string save(qvSceneRoot* pRoot, const std::string& name)
    {
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(name)));
        return m_dir.read(name);
    }

    qvSceneRoot* load(const std::string& name) { return keep(m_loader.load(m_dir.path(name))); }


    qvTempDir m_dir{"qvqsbprimitives"};
    qvQSBLoader m_loader;
};

// The bytes of a primitive's payload after its shape record: its
// tessellation and its own fields.
std::string primitivePart(const std::string& payload, size_t ownBytes)
{
    return payload.substr(payload.size() - 8 - ownBytes);
}

}

// A default object of each kind, and one with every setting changed,
// writes its fields as the format lays them, and saves, loads and saves to
// the same bytes; what is read back is what was given.
TEST_F(qvQSBPrimitivesTest, EachKindIsWrittenExactlyAndReadBack)
{
    const std::string map = m_dir.file("hills.tga");
    ASSERT_TRUE(writeHeightMap(map));

    // Each case's tessellation and own fields, in the cases' order.
    const qvQSBBuilder kWritten[] = {
        B().u32(0).u32(0).f32(1).f32(1).f32(1),
        B().u32(0).u32(0).f32(2).f32(3.5f).f32(0.25f),
        B().u32(20).u32(20).f32(1),
        B().u32(12).u32(8).f32(2.5f),
        B().u32(0).u32(0).vec3(1, 0, 0).vec3(0, 1, 0),
        B().u32(4).u32(3).vec3(4, 0, 0).vec3(0, 0, 2),
        B().u32(8).u32(1).f32(1).u64(0),
        B().u32(6).u32(2).f32(0.5f).u64(3).vec3(0, 0, 0).vec3(3, 1, 0).vec3(6, 0, 2),
        B().u32(8).u32(1).f32(0.5f).u64(1).vec3(6, 0, 2),
        B().u32(0).u32(0).f32(0).f32(1).u32(0).u32(0).str("none"),
        B().u32(8).u32(8).f32(-1).f32(2.5f).u32(10).u32(6).str(map),
    };
    const std::vector<qvPrimitiveCase> kCases = qvPrimitiveCases(map);
    ASSERT_EQ(kCases.size(), std::size(kWritten));
    for (size_t i = 0; i < kCases.size(); ++i)
    {
        const qvPrimitiveCase& k = kCases[i];
        const qvQSBBuilder& written = kWritten[i];
        SCOPED_TRACE(k.what);
        qvNode* pNode = k.make();
        pNode->load();
        if (k.check)
        {
            SCOPED_TRACE("as made");
            k.check(pNode);
        }
        const std::string first = save(sceneHolding(pNode), "first.qsb");
        const std::vector<Chunk> chunks = chunksOf(first);
        size_t found = 0;
        for (const Chunk& chunk : chunks)
            if (chunk.type == pNode->getObjectType())
            {
                ++found;
                EXPECT_EQ(primitivePart(chunk.payload, written.bytes.size() - 8), written.bytes);
            }
        EXPECT_EQ(found, 1u);
        qvSceneRoot* pLoaded = load("first.qsb");
        ASSERT_NE(pLoaded, nullptr);
        qvNode* pRead = pLoaded->getWorldRoot()->getChild(0);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->getObjectType(), pNode->getObjectType());
        if (k.check)
            k.check(pRead);
        EXPECT_EQ(renumberIdentifiers(save(pLoaded, "second.qsb")), renumberIdentifiers(first));
        EXPECT_TRUE(messages().empty());
    }
}

// A tessellation past the limits (up to 4e9) is refused with a message and
// leaves the primitive as made; a tube of 100,000 control points is built
// once, after the last point; more points than a tube may have are refused.
TEST_F(qvQSBPrimitivesTest, PrimitivesPastTheirLimitsAreRefusedOrBuiltOnce)
{
    const auto sphere = [](uint32_t s, uint32_t t) {
        B file;
        file.fileHeader().sceneHeader("", "", 0, 20, "");
        file.chunk(0x2301, 4, B().drawItem("sphere").flag(false).flag(false).i64(0).u32(s).u32(t).f32(1));
        return file.chunk(0x1002, 20, B().group("world", 0, {4})).bytes;
    };
    const struct
    {
        const char* what;
        std::string bytes;
        size_t errors;
    } kCases[] = {
        {"a tessellation of 4e9", sphere(4000000000u, 4000000000u), 1},
        {"a tessellation past the vertices", sphere(4097, 4097), 1},
        {"the largest tessellation a direction", sphere(4097, 2), 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        m_dir.write("sphere.qsb", c.bytes);
        qvSceneRoot* pRoot = load("sphere.qsb");
        ASSERT_NE(pRoot, nullptr);
        EXPECT_EQ(messageCount(qvSGInterface::QV_MSG_ERROR), c.errors);
        qvSphere* pSphere = dynamic_cast<qvSphere*>(pRoot->getWorldRoot()->getChild(0));
        ASSERT_NE(pSphere, nullptr);
        unsigned s = 0;
        unsigned t = 0;
        pSphere->getTesselation(s, t);
        EXPECT_EQ(s, c.errors ? 20u : 4097u);
        qvDrawSceneFrame(pRoot, false);
    }

    m_messages.clear();
    m_dir.write("tube.qsb", qvHostileScenes::tubePointsBinary(100000));
    qvSceneRoot* pRoot = load("tube.qsb");
    ASSERT_NE(pRoot, nullptr);
    qvTube* pTube = dynamic_cast<qvTube*>(pRoot->getWorldRoot()->getChild(1));
    ASSERT_NE(pTube, nullptr);
    EXPECT_EQ(pTube->getNumControlPoints(), 100000);
    EXPECT_FLOAT_EQ(pTube->getRadius(), 0.1f);
    EXPECT_GT(pTube->getArcLength(), 999.0f);
    EXPECT_EQ(vertexCount(pTube->getGeometry()), unsigned(pTube->getArcLength()) * 9u);
    EXPECT_TRUE(messages().empty());

    // More points than a tube may have: refused, before any room is taken
    // for them, when the file holds them all.
    B many;
    many.fileHeader().sceneHeader("", "", 0, 20, "");
    B tube = B().drawItem("tube").flag(false).flag(false).i64(0).u32(8).u32(1).f32(1).u64(1000001);
    tube.zeros(size_t(1000001) * 12);
    many.chunk(0x2306, 4, tube).chunk(0x1002, 20, B().group("world", 0, {4}));
    m_dir.write("many.qsb", many.bytes);
    qvSceneRoot* pMany = load("many.qsb");
    ASSERT_NE(pMany, nullptr);
    EXPECT_EQ(messageCount(qvSGInterface::QV_MSG_ERROR), 1u);
    EXPECT_EQ(dynamic_cast<qvTube*>(pMany->getWorldRoot()->getChild(0))->getNumControlPoints(), 0);
}
