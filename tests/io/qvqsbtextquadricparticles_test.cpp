// Three-dimensional texts, quadric shapes and particle systems in binary
// scene files: their payloads field by field, the values read back, and
// the values the loader bounds or refuses.
#include "io/qvprimitivecases.h"
#include "io/qvqsbloader.h"
#include "io/qvqsbtestsupport.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvgroup.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvquadricshape.h"
#include "scene/qvsceneroot.h"
#include "support/qvqsbbuilder.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"

#include "qvrcptr.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace qvSaveTest;
using namespace qvQSBTest;

namespace
{
typedef qvQSBBuilder B;

class qvQSBTextQuadricParticlesTest : public qvSaveTestFixture
{
protected:
    std::string save(qvSceneRoot* pRoot, const std::string& name)
    {
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(name)));
        return m_dir.read(name);
    }

    qvSceneRoot* load(const std::string& name)
    {
        return keep(qvSgSingletons::getSceneStorage().loadScene(m_dir.path(name)));
    }

    template <class T> static T* child(qvSceneRoot* pRoot, unsigned index)
    {
        if (!pRoot || !pRoot->getWorldRoot() || index >= pRoot->getWorldRoot()->getChildCount())
            return nullptr;
        return dynamic_cast<T*>(pRoot->getWorldRoot()->getChild(index));
    }

    // A scene of one shape chunk (identifier 4) with the payload, in the
    // world.
    qvSceneRoot* loadShape(int32_t type, const qvQSBBuilder& payload)
    {
        B file;
        file.fileHeader().sceneHeader("", "", 0, 20, "").chunk(type, 4, payload);
        file.chunk(0x1002, 20, B().group("world", 0, {4}));
        m_dir.write("shape.qsb", file.bytes);
        return load("shape.qsb");
    }

    qvTempDir m_dir{"qvqsbtqp"};
};

// The shape record of a shape made as new: node, collision (passive sphere,
// detection on), no list, no culling, no set.
B shapeRecord()
{
    return B().drawItem("").flag(false).flag(false).i64(0);
}
}

// Every setting of the three kinds is written as the format lays it out and
// read back, and the second save writes the bytes of the first; a quadric
// without parameters writes those of its type's defaults.
TEST_F(qvQSBTextQuadricParticlesTest, SettingsAreWrittenExactlyAndReadBack)
{
    const std::string texture = m_dir.file("spark.tga");
    qvSceneRoot* pRoot = newScene();
    qv3DFontShape* pText = fillTextsQuadricsAndParticles(pRoot, texture);
    ASSERT_NE(pText, nullptr);

    // The tails of the payloads of the world's shapes, in its order: a
    // text's primitive record on, a quadric's type on, particles' own fields.
    const B kTails[] = {
        B().u32(0).u32(0).f32(30).f32(0.25f).f32(-0.5f).f32(1).str(kFace).f32(2).f32(1.5f).f32(0.3f).i32(700).flag(true)
            .flag(true).str("Hello, world"),
        B().u16(0).i32(12).i32(4).f64(1.5).f64(0.5).f64(3),
        B().u16(1).i32(20).i32(3).f64(0.25).f64(2),
        B().u16(2).i32(16).i32(8).f64(1.2345678901234),
        B().u16(3).i32(24).i32(2).f64(0.5).f64(1).f64(30).f64(120),
        B().u32(250).u32(7).f32(0.125f).f32(3.5f).f32(12).vec3(0.25f, 0.5f, 1).vec3(1, -2, 4.5f).vec3(0, 0, -9.5f)
            .vec3(0.5f, 0, 0).flag(false).f32(0.75f).str(texture),
    };
    const std::string first = save(pRoot, "first.qsb");
    std::vector<std::string> payloads;
    for (const Chunk& chunk : chunksOf(first))
        if (chunk.type == QV_3D_FONT_SHAPE || chunk.type == QV_QUADRIC_SHAPE || chunk.type == QV_POINT_SPRITES_PARTICLES)
            payloads.push_back(chunk.payload);
    ASSERT_EQ(payloads.size(), 9u);
    for (size_t i = 0; i < std::size(kTails); ++i)
    {
        SCOPED_TRACE(i);
        const std::string& tail = kTails[i].bytes;
        ASSERT_GE(payloads[i].size(), tail.size());
        EXPECT_EQ(payloads[i].substr(payloads[i].size() - tail.size()), tail);
    }
    // The quadric made without parameters: its type's defaults.
    const std::string defaults = B().u16(0).i32(16).i32(16).f64(1).f64(1).f64(1).bytes;
    ASSERT_GE(payloads[7].size(), defaults.size());
    EXPECT_EQ(payloads[7].substr(payloads[7].size() - defaults.size()), defaults);

    qvSceneRoot* pLoaded = load("first.qsb");
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(renumberIdentifiers(save(pLoaded, "second.qsb")), renumberIdentifiers(first));

    qv3DFontShape* pTextRead = child<qv3DFontShape>(pLoaded, 0);
    expectTextReadBack(pTextRead, pText);
    expectQuadric(child<qvQuadricShape>(pLoaded, 1), qvQuadricShape::CYLINDER, 12, 4, {1.5, 0.5, 3});
    EXPECT_EQ(child<qvQuadricShape>(pLoaded, 1)->getDetectionType(), BOUNDINGBOX);
    expectQuadric(child<qvQuadricShape>(pLoaded, 2), qvQuadricShape::DISK, 20, 3, {0.25, 2});
    expectQuadric(child<qvQuadricShape>(pLoaded, 3), qvQuadricShape::SPHERE, 16, 8, {1.2345678901234});
    expectQuadric(child<qvQuadricShape>(pLoaded, 4), qvQuadricShape::PARTIAL_DISK, 24, 2, {0.5, 1, 30, 120});
    expectQuadric(child<qvQuadricShape>(pLoaded, 7), qvQuadricShape::CYLINDER, 16, 16, {1, 1, 1});
    qvPointSpritesParticles* pParticles = child<qvPointSpritesParticles>(pLoaded, 5);
    ASSERT_NE(pParticles, nullptr);
    EXPECT_EQ(pParticles->getVelocity(), qvVec3f(1, -2, 4.5f));
    EXPECT_EQ(pParticles->getMaxParticles(), 250ul);
    EXPECT_EQ(pParticles->getNumToRelease(), 7ul);
    EXPECT_EQ(pParticles->getTexture(), texture);

    qvSgSingletons::getSceneManager().destroyScene(pRoot);
    m_scenes.erase(m_scenes.begin());
    qvDrawSceneFrame(pLoaded, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(messages().empty());
}

// A quadric type without record reads nothing more and leaves the shape as
// made; subdivisions past the limit leave it without parameters, particle
// counts past theirs keep the shape's own, each with a message; a quadric
// whose parameters are of another type writes its type's defaults with
// their subdivisions.
TEST_F(qvQSBTextQuadricParticlesTest, ValuesPastTheirLimitsAreRefused)
{
    const struct
    {
        const char* what;
        int32_t type;
        B payload;
        size_t errors;
        std::function<void(qvSceneRoot*)> check;
    } kCases[] = {
        {"a quadric type without record", 0x2203, B(shapeRecord()).u16(7), 0,
         [](qvSceneRoot* pRoot) {
             qvQuadricShape* p = child<qvQuadricShape>(pRoot, 0);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->getQuadricData(), nullptr);
             EXPECT_EQ(p->getQuadricType(), qvQuadricShape::CYLINDER);
         }},
        {"5000 slices", 0x2203, B(shapeRecord()).u16(2).i32(5000).i32(8).f64(1), 1,
         [](qvSceneRoot* pRoot) { EXPECT_EQ(child<qvQuadricShape>(pRoot, 0)->getQuadricData(), nullptr); }},
        {"2^31 - 1 stacks", 0x2203, B(shapeRecord()).u16(0).i32(8).i32(0x7FFFFFFF).f64(1).f64(1).f64(1), 1,
         [](qvSceneRoot* pRoot) { EXPECT_EQ(child<qvQuadricShape>(pRoot, 0)->getQuadricData(), nullptr); }},
        {"a million and one particles", 0x2204,
         B(shapeRecord()).u32(1000001).u32(4000000000u).f32(1).f32(1).f32(1).vec3(0, 0, 0).vec3(0, 0, 0)
             .vec3(0, 0, 0).vec3(0, 0, 0).flag(false).f32(1).str(""),
         2,
         [](qvSceneRoot* pRoot) {
             qvPointSpritesParticles* p = child<qvPointSpritesParticles>(pRoot, 0);
             ASSERT_NE(p, nullptr);
             const qvRCPtr<qvPointSpritesParticles> made(new qvPointSpritesParticles);
             EXPECT_EQ(p->getMaxParticles(), made->getMaxParticles());
             EXPECT_EQ(p->getNumToRelease(), made->getNumToRelease());
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        qvSceneRoot* pRoot = loadShape(c.type, c.payload);
        ASSERT_NE(pRoot, nullptr);
        EXPECT_EQ(messageCount(qvSGInterface::QV_MSG_ERROR), c.errors);
        c.check(pRoot);
        qvDrawSceneFrame(pRoot, false);
    }

    qvQuadricShape* pMismatched = qvQuadricShape::createDisk(0.25f, 2, 20, 3);
    pMismatched->setQuadricType(qvQuadricShape::SPHERE);
    const std::string file = save(sceneHolding(pMismatched), "mismatched.qsb");
    ASSERT_EQ(chunkCount(file, QV_QUADRIC_SHAPE), 1u);
    for (const Chunk& chunk : chunksOf(file))
    {
        if (chunk.type != QV_QUADRIC_SHAPE)
            continue;
        EXPECT_EQ(chunk.payload.substr(chunk.payload.size() - 18), B().u16(2).i32(20).i32(3).f64(1).bytes);
    }
}

// A text longer than a scene file may give is refused with one error that
// names the object's kind and the file; the shape stays in the world as
// made and the chunks after it load. A text of the longest length loads.
TEST_F(qvQSBTextQuadricParticlesTest, TextsPastTheLimitAreRefused)
{
    B file;
    file.fileHeader().sceneHeader("", "", 0, 20, "");
    int32_t id = 4;
    for (const std::string& characters : qvLimitTexts())
    {
        if (id == 6)
            file.chunk(0x2203, id++, B(shapeRecord()).u16(2).i32(16).i32(16).f64(1));
        file.chunk(0x2302, id++,
                   B(shapeRecord()).u32(0).u32(0).f32(90).f32(0).f32(0).f32(1).str(kFace).f32(0.01f).f32(0.01f)
                       .f32(0.01f).i32(400).flag(false).flag(false).str(characters));
    }
    file.chunk(0x1002, 20, B().group("world", 0, {4, 5, 6, 7, 8}));
    const std::string scene = m_dir.write("texts.qsb", file.bytes);
    expectLongTextsRefused(load("texts.qsb"), messages(), [&scene](std::size_t length) {
        return "qv3DFontShape in " + scene + ": a text of " + std::to_string(length) +
               " characters passes the limit of " + std::to_string(qv3DFontShape::kMaxFileTextLength) +
               " characters; the object keeps its defaults";
    });
}
