#include "io/qvqsbloader.h"

#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "io/qvqsaloader.h"
#include "io/qvqsbsaver.h"
#include "io/qvqsbtestsupport.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "physics/qvcollisionobjectmanager.h"
#include "scene/qvkindregistry.h"
#include "scene/qvcube.h"
#include "scene/qvmd2model.h"
#include "scene/qvplane.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtube.h"
#include "support/qvqsbbuilder.h"
#include "support/qvtempdir.h"

#include "qvxmldocument.h"

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvSaveTest;
using namespace qvQSBTest;

namespace
{
typedef qvQSBBuilder B;

class qvQSBLoaderTest : public qvSaveTestFixture
{
public:
    using qvSaveTestFixture::keep;

protected:
    unsigned passiveObjects() const
    {
        return qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
    }
    unsigned sceneCount() const { return qvSgSingletons::getSceneManager().getSceneCount(); }

    // Loads through the registered loader; kept for the test.
    qvSceneRoot* load(const std::string& name)
    {
        return keep(qvSgSingletons::getSceneStorage().loadScene(m_dir.path(name)));
    }
    qvSceneRoot* loadBytes(const std::string& name, const std::string& bytes)
    {
        m_dir.write(name, bytes);
        return load(name);
    }
    // Saves through the registered saver and answers the file's bytes.
    std::string save(qvSceneRoot* pRoot, const std::string& name)
    {
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(name)));
        return m_dir.read(name);
    }

    template <class T> static T* childAs(const qvHierarchy* pHierarchy, unsigned i)
    {
        return dynamic_cast<T*>(pHierarchy ? pHierarchy->getChild(i) : nullptr);
    }

    qvTempDir m_dir{"qvqsbloader"};
};

void expectColor(const float expected[4], float r, float g, float b, float a)
{
    EXPECT_EQ(r, expected[0]);
    EXPECT_EQ(g, expected[1]);
    EXPECT_EQ(b, expected[2]);
    EXPECT_EQ(a, expected[3]);
}
}

// A file built field by field: every payload is applied through the
// object's setters; the yaw is negated back and the camera's pivot set
// after its rotation mode; indices past the vertices and an attribute array
// shorter than them are dropped; a texture unit the context lacks and
// references to nothing are left out; files are found beside the scene.
TEST_F(qvQSBLoaderTest, ReadsEveryPayload)
{
    fs::copy_file(qvSourcePath("scenes/textures/grid.tga"), m_dir.file("art/grid.tga"));
    fs::copy_file(qvSourcePath("scenes/models/walker.md2"), m_dir.file("models/walker.md2"));
    fs::copy_file(qvSourcePath("scenes/models/walker.cfg"), m_dir.file("models/walker.cfg"));
    fs::copy_file(qvSourcePath("scenes/models/walker.tga"), m_dir.file("models/walker.tga"));

    B file;
    file.fileHeader().sceneHeader("arena", "{root}", 15, 17, "");
    file.chunk(0x0012, 1,
               B().object("tri", "{c}").u64(2).u64(9).u64(9).u64(6).u64(6)
                   .u64(4).u32(0).u32(1).u32(2).u32(7).u64(0)
                   .vec3(0, 0, 0).vec3(1, 0, 0).vec3(0, 1, 0)
                   .vec3(0, 0, 1).vec3(0, 0, 1).vec3(0, 0, 1)
                   .vec3(1, 0, 0).vec3(0, 1, 0)
                   .f32(0).f32(0).f32(1).f32(0).f32(0).f32(1));
    file.chunk(0x0101, 2, B().object("", "{g}").i64(1));
    file.chunk(0x0203, 3, B().object("", "{m}").color(0.1f, 0.2f, 0.3f, 1).color(0.5f, 0.5f, 0.5f, 1)
                              .color(1, 1, 1, 1).color(0.25f, 0, 0, 0).color(0, 0, 0, 0.5f));
    file.chunk(0x0205, 4, B().object("", "{f}").color(0.25f, 0.5f, 0.75f, 1).f32(2).f32(90).f32(0.125f)
                              .u32(GL_EXP2));
    file.chunk(0x0201, 5, B().object("", "{b}").u32(GL_DST_COLOR).u32(GL_ONE_MINUS_DST_COLOR));
    file.chunk(0x0202, 6, B().object("", "{x}").f32(2).f32(0.5f).u32(3)
                              .u32(0).str("art/grid.tga").str("loader grid").u32(GL_NEAREST).u32(GL_LINEAR)
                              .u32(GL_CLAMP).u32(GL_DECAL)
                              .u32(1).str("").str("").u32(0).u32(0).u32(0).u32(0)
                              .u32(1000).str("art/grid.tga").str("far grid").u32(0).u32(0).u32(0).u32(0));
    file.chunk(0x0016, 7, B().object("", "{s}").u32(4).i64(3).i64(4).i64(6).i64(99));
    B matrix = B().object("", "{t}");
    for (float value : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1})
        matrix.f32(value);
    file.chunk(0x0013, 8, matrix);
    file.chunk(0x2202, 10, B().node("shape", true, "{shape}").vec3(1, 2, 3).vec3(0, 0, 0.5f).u16(1).u16(0)
                               .flag(true).flag(true).flag(true).i64(7).i64(2));
    file.chunk(0x2401, 11, B().node("walker", true, "{w}").vec3(0, 0, 0).vec3(0, 0, 0).u16(0).u16(1).flag(true)
                               .str("models/walker.md2").u32(1).str("models/walker.tga"));
    file.chunk(0x3003, 12, B().node("lamp", false, "{lamp}").vec3(0, 0, 5).vec3(0, 0, 0).flag(true).zeros(3)
                               .color(0.25f, 0.25f, 0.25f, 1).color(1, 1, 0.5f, 1).color(0, 0, 0, 1)
                               .f32(0.5f).u16(3).zeros(2));
    file.chunk(0x3002, 13, B().node("spot", true, "{spot}").vec3(3, 3, 3).vec3(0, 0, 0).flag(false).zeros(3)
                               .color(0, 0, 0, 1).color(1, 1, 1, 1).color(1, 0.5f, 0.25f, 1)
                               .vec3(0, 0, -1).f32(30).f32(2).f32(0.75f).u16(2).zeros(2));
    file.chunk(0x3001, 14, B().node("sun", true, "{sun}").vec3(1, 1, 1).vec3(0, 0, 0).flag(false).zeros(3)
                               .color(0, 0, 0, 1).color(0.5f, 0.5f, 0.4f, 1).color(0, 0, 0, 1).vec3(1, 1, 1));
    file.chunk(0x0301, 15, B().node("eye", true, "{eye}").vec3(4, 5, 6).vec3(0.5f, -1.25f, 3)
                               .f64(50).f64(0.5).f64(750).f32(-45).f32(12.5f).u16(2).zeros(6));
    file.chunk(0x1003, 16, B().group("variants", 0, {12, 13}).u16(0).u64(1));
    file.chunk(0x1002, 17, B().group("world", 8, {10, 11, 16, 14}));

    qvSceneRoot* pRoot = loadBytes("arena.qsb", file.bytes);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->getName(), "arena");
    EXPECT_EQ(pRoot->getAssemblyID(), "{root}");
    EXPECT_EQ(pRoot->getFileName(), m_dir.path("arena.qsb"));

    qvCamera* pCamera = pRoot->getSceneCamera();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pRoot->getActiveCamera(), pCamera);
    EXPECT_EQ(pCamera->getName(), "eye");
    EXPECT_EQ(pCamera->getAssemblyID(), "{eye}");
    float yaw = 0;
    float pitch = 0;
    pCamera->getOrientation(yaw, pitch);
    EXPECT_EQ(yaw, -45);
    EXPECT_EQ(pitch, 12.5f);
    EXPECT_EQ(pCamera->getRotationMode(), qvCamera::QV_THIRD_PERSON_MODE);
    EXPECT_EQ(pCamera->getPivot(), qvVec3f(0.5f, -1.25f, 3));
    EXPECT_EQ(pCamera->getPosition(), qvVec3f(4, 5, 6));
    double fov = 0;
    double nearDistance = 0;
    double farDistance = 0;
    pCamera->getFieldOfView(fov);
    pCamera->getClippingPlane(nearDistance, farDistance);
    EXPECT_EQ(fov, 50);
    EXPECT_EQ(nearDistance, 0.5);
    EXPECT_EQ(farDistance, 750);

    qvGroup* pWorld = pRoot->getWorldRoot();
    ASSERT_NE(pWorld, nullptr);
    ASSERT_EQ(pWorld->getChildCount(), 4u);
    ASSERT_NE(pWorld->getTransform(), nullptr);
    EXPECT_EQ(pWorld->getTransform()->getMatrix(), placement(1, 2, 3));

    qvCustomShape* pShape = childAs<qvCustomShape>(pWorld, 0);
    ASSERT_NE(pShape, nullptr);
    EXPECT_EQ(pShape->getPosition(), qvVec3f(1, 2, 3));
    EXPECT_EQ(pShape->getLastPosition(), qvVec3f(1, 2, 3));
    EXPECT_EQ(pShape->getPivot(), qvVec3f(0, 0, 0.5f));
    EXPECT_EQ(pShape->getDetectionType(), BOUNDINGBOX);
    EXPECT_EQ(pShape->getDetectionState(), ACTIVE);
    EXPECT_TRUE(pShape->isDetectionEnable());
    EXPECT_TRUE(pShape->getRenderState().isCompiled() || pShape->getRenderState().isCompileRequested());
    EXPECT_TRUE(pShape->getRenderState().isCulled());
    ASSERT_NE(pShape->getBoundingBoxSet(), nullptr);
    ASSERT_NE(pShape->getGeometry(), nullptr);
    const qvVertexContainer* pContainer = pShape->getGeometry()->getVertexContainer();
    ASSERT_NE(pContainer, nullptr);
    EXPECT_EQ(pContainer->getName(), "tri");
    EXPECT_EQ(pContainer->m_pVertexArray->getNumberOfElements(), 3u);
    EXPECT_EQ(pContainer->m_pVertexArray->get(1, 0), 1.0f);
    EXPECT_EQ(pContainer->m_pNormalsArray->getNumberOfElements(), 3u);
    EXPECT_EQ(pContainer->m_pColorArray->getNumberOfElements(), 0u);
    EXPECT_EQ(pContainer->m_pTextureCoordinateArray->getNumberOfElements(), 3u);
    EXPECT_EQ(pContainer->m_pTextureCoordinateArray->get(2, 1), 1.0f);
    ASSERT_EQ(pContainer->m_IndexArrays.getNumberOfVectors(), 2u);
    ASSERT_EQ(pContainer->m_IndexArrays[0].getNumberOfElements(), 3u);
    EXPECT_EQ(pContainer->m_IndexArrays[0][2], 2u);
    EXPECT_EQ(pContainer->m_IndexArrays[1].getNumberOfElements(), 0u);

    const qvRenderPropertySet* pSet = pShape->getRenderPropertySet();
    ASSERT_NE(pSet, nullptr);
    ASSERT_EQ(pSet->getNumberOfRenderPropertys(), 3u);
    const auto* pMaterial = dynamic_cast<const qvMaterialRenderProperty*>(pSet->getRenderProperty(0u));
    const auto* pFog = dynamic_cast<const qvFogRenderProperty*>(pSet->getRenderProperty(1u));
    const auto* pTexture = dynamic_cast<const qvTextureRenderProperty*>(pSet->getRenderProperty(2u));
    ASSERT_NE(pMaterial, nullptr);
    ASSERT_NE(pFog, nullptr);
    ASSERT_NE(pTexture, nullptr);
    float r, g, b, a;
    pMaterial->getShininessIntensity(r, g, b, a);
    expectColor(std::array<float, 4>{0.25f, 0, 0, 0}.data(), r, g, b, a);
    pMaterial->getEmissionIntensity(r, g, b, a);
    expectColor(std::array<float, 4>{0, 0, 0, 0.5f}.data(), r, g, b, a);
    float start = 0;
    float end = 0;
    pFog->getFogRange(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 90);
    EXPECT_EQ(pFog->getFogDensity(), 0.125f);
    EXPECT_EQ(pFog->getFogMode(), unsigned(GL_EXP2));
    float s = 0;
    float t = 0;
    pTexture->getTexRepeatFactor(s, t);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(t, 0.5f);
    ASSERT_EQ(pTexture->getActiveTextureUnits().getNumberOfElements(), 2u);
    EXPECT_EQ(pTexture->getActiveTextureUnits()[1], 1u);
    EXPECT_EQ(pTexture->getTextureImage(1), nullptr);
    const qvTextureImage* pImage = pTexture->getTextureImage(0);
    ASSERT_NE(pImage, nullptr);
    EXPECT_NE(pImage->getTexture(), 0u);
    EXPECT_EQ(pImage->getTextureLookUpName(), "loader grid");
    unsigned mag = 0;
    unsigned min = 0;
    pImage->getFilterMode(mag, min);
    EXPECT_EQ(mag, unsigned(GL_NEAREST));
    EXPECT_EQ(min, unsigned(GL_LINEAR));
    EXPECT_EQ(pImage->getWrapMode(), unsigned(GL_CLAMP));
    EXPECT_EQ(pImage->getTexEnvironmentMode(), unsigned(GL_DECAL));

    qvMD2Model* pModel = childAs<qvMD2Model>(pWorld, 1);
    ASSERT_NE(pModel, nullptr);
    EXPECT_GT(pModel->getMesh().getNumberOfFrames(), 0);
    ASSERT_EQ(pModel->getNumberOfSkins(), 1u);
    EXPECT_EQ(fs::path(pModel->getSkinName(0)).filename(), "walker.tga");

    qvSwitch* pSwitch = childAs<qvSwitch>(pWorld, 2);
    ASSERT_NE(pSwitch, nullptr);
    EXPECT_EQ(pSwitch->getVisibleType(), qvSwitch::QV_SWITCH_ACTIVE);
    qvSpotLight* pSpot = childAs<qvSpotLight>(pSwitch, 1);
    ASSERT_NE(pSpot, nullptr);
    EXPECT_EQ(pSwitch->getVisibleChild(), pSpot);
    EXPECT_EQ(pSpot->getDirection(), qvVec3f(0, 0, -1));
    EXPECT_EQ(pSpot->getCutOffAngle(), 30);
    EXPECT_EQ(pSpot->getExponent(), 2);
    float value = 0;
    qvLight::qvLightAttenuation kind = qvLight::NONE;
    pSpot->getLightAttenuation(value, kind);
    EXPECT_EQ(value, 0.75f);
    EXPECT_EQ(kind, qvLight::LINEAR);
    qvPointLight* pLamp = childAs<qvPointLight>(pSwitch, 0);
    ASSERT_NE(pLamp, nullptr);
    EXPECT_FALSE(pLamp->isEnabled());
    EXPECT_TRUE(pLamp->getEnableShape());
    EXPECT_EQ(pLamp->getPosition(), qvVec3f(0, 0, 5));
    pLamp->getDiffuseIntensity(r, g, b, a);
    expectColor(std::array<float, 4>{1, 1, 0.5f, 1}.data(), r, g, b, a);
    pLamp->getLightAttenuation(value, kind);
    EXPECT_EQ(kind, qvLight::QUADRATIC);
    qvDirectionalLight* pSun = childAs<qvDirectionalLight>(pWorld, 3);
    ASSERT_NE(pSun, nullptr);
    EXPECT_EQ(pSun->getDirection(), qvVec3f(1, 1, 1));

    qvDrawSceneFrame(pRoot, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(messages().empty());
}

// A file that is missing, empty or of another format gives no scene, with
// a message; the loader is free for the next file. An empty name gives
// nothing at all.
TEST_F(qvQSBLoaderTest, FilesThatAreNoSceneGiveNull)
{
    const unsigned scenes = sceneCount();
    m_dir.write("empty.qsb", "");
    m_dir.write("text.qsb", "<?xml version=\"1.0\"?>");
    m_dir.write("short.qsb", std::string("\x8C\x34\xD9", 3));
    m_dir.write("magic.qsb", B().fileHeader(0x01D9348D).sceneHeader("", "", 0, 0, "").bytes);
    qvQSBLoader loader;
    for (const char* name : {"missing.qsb", "empty.qsb", "text.qsb", "short.qsb", "magic.qsb"})
    {
        SCOPED_TRACE(name);
        m_messages.clear();
        EXPECT_EQ(loader.load(m_dir.path(name)), nullptr);
        EXPECT_EQ(messageCount(qvSGInterface::QV_MSG_ERROR), 1u);
        EXPECT_NE(messages().at(0).text.find(m_dir.path(name)), std::string::npos);
        EXPECT_EQ(loader.attach(m_dir.path(name)), nullptr);
        EXPECT_FALSE(loader.isReadable(m_dir.path(name)));
        EXPECT_FALSE(loader.isInUse());
        EXPECT_EQ(sceneCount(), scenes);
    }
    m_messages.clear();
    EXPECT_EQ(loader.load(""), nullptr);
    EXPECT_EQ(loader.attach(""), nullptr);
    EXPECT_FALSE(loader.isReadable(""));
    EXPECT_TRUE(messages().empty());

    // The mark alone makes a file readable; the headers alone a scene.
    m_dir.write("headers.qsb", B().fileHeader().sceneHeader("bare", "", 0, 0, "").bytes);
    EXPECT_TRUE(loader.isReadable(m_dir.path("headers.qsb")));
    qvSceneRoot* pBare = keep(loader.load(m_dir.path("headers.qsb")));
    ASSERT_NE(pBare, nullptr);
    EXPECT_EQ(pBare->getName(), "bare");
    EXPECT_EQ(pBare->getWorldRoot(), nullptr);
    // A scene without camera is given one, as every loaded scene.
    EXPECT_NE(pBare->getActiveCamera(), nullptr);
    EXPECT_EQ(loader.attach(m_dir.path("headers.qsb")), nullptr);
}

// Chunks of codes the factory does not make (a type without class, an
// unknown code) and of render states are passed over by their size, and
// the chunks after them are read; a duplicate identifier keeps its first
// object and the second goes; a child listed before its own chunk is
// linked in order, a reference to a later container stays unset; an
// object nothing holds goes with the loader's references.
TEST_F(qvQSBLoaderTest, ChunksArePassedOverOrLinkedAsTheFileHasThem)
{
    const unsigned passive = passiveObjects();
    B file;
    file.fileHeader().sceneHeader("", "", 0, 20, "");
    file.chunk(0x1002, 20, B().group("world", 0, {3, 21, 30}));
    file.chunk(0x0204, 40, B().object("cgfx").u32(7));
    file.chunk(0x1004, 41, B());
    file.chunk(0x7777, 42, B().zeros(100));
    file.chunk(0x0014, 43, B().object("state").flag(true));
    file.triangleShape();
    // The same identifier again: a group whose child would be the shape.
    file.chunk(0x2202, 3, B().drawItem("again").flag(false).flag(false).i64(0).i64(0));
    file.chunk(0x1002, 21, B().group("second", 0, {3}));
    // A geometry naming a container that comes later, and that container.
    file.chunk(0x0101, 50, B().object("early").i64(51));
    file.chunk(0x0012, 51, B().object("late").u64(0).u64(0).u64(0).u64(0).u64(0));
    file.chunk(0x2202, 30, B().drawItem("holder").flag(false).flag(false).i64(0).i64(50));
    // An orphan.
    file.chunk(0x2202, 60, B().drawItem("orphan").flag(false).flag(false).i64(0).i64(0));

    qvSceneRoot* pRoot = loadBytes("skips.qsb", file.bytes);
    ASSERT_NE(pRoot, nullptr);
    qvGroup* pWorld = pRoot->getWorldRoot();
    ASSERT_NE(pWorld, nullptr);
    ASSERT_EQ(pWorld->getChildCount(), 3u);
    qvCustomShape* pShape = childAs<qvCustomShape>(pWorld, 0);
    ASSERT_NE(pShape, nullptr);
    EXPECT_EQ(pShape->getName(), "shape");
    EXPECT_EQ(childAs<qvGroup>(pWorld, 1)->getChild(0), pShape);
    qvCustomShape* pHolder = childAs<qvCustomShape>(pWorld, 2);
    ASSERT_NE(pHolder, nullptr);
    ASSERT_NE(pHolder->getGeometry(), nullptr);
    EXPECT_EQ(pHolder->getGeometry()->getVertexContainer(), nullptr);
    // The shape, the holder; neither the duplicate nor the orphan stayed.
    EXPECT_EQ(passiveObjects(), passive + 2);
    EXPECT_TRUE(messages().empty());

    qvSgSingletons::getSceneManager().destroyScene(pRoot);
    m_scenes.clear();
    EXPECT_EQ(passiveObjects(), passive);
}

// attach answers the world root group, held by nobody; without a world
// root, nothing, and what was read goes.
TEST_F(qvQSBLoaderTest, AttachAnswersTheWorldRoot)
{
    const unsigned passive = passiveObjects();
    const unsigned scenes = sceneCount();
    B file;
    file.fileHeader().sceneHeader("", "", 0, 20, "ignored_Network.script").triangleShape();
    file.chunk(0x1002, 20, B().group("world", 0, {3}));
    m_dir.write("world.qsb", file.bytes);
    qvQSBLoader loader;
    qvNode* pNode = loader.attach(m_dir.path("world.qsb"));
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->getRefCount(), 0u);
    EXPECT_EQ(pNode->getName(), "world");
    EXPECT_EQ(sceneCount(), scenes);
    qvRCPtr<qvNode> held(pNode);
    held.reset();
    EXPECT_EQ(passiveObjects(), passive);

    B bare;
    bare.fileHeader().sceneHeader("", "", 0, 3, "").triangleShape();
    m_dir.write("noworld.qsb", bare.bytes);
    EXPECT_EQ(loader.attach(m_dir.path("noworld.qsb")), nullptr);
    EXPECT_EQ(passiveObjects(), passive);
    EXPECT_TRUE(messages().empty());
}

// Two loads of one file give two scenes whose objects have new identifiers
// and the stored names and assembly identifiers.
TEST_F(qvQSBLoaderTest, EachLoadMakesNewObjects)
{
    B file;
    file.fileHeader().sceneHeader("", "", 0, 20, "").triangleShape();
    file.chunk(0x1002, 20, B().group("world", 0, {3}));
    m_dir.write("twice.qsb", file.bytes);
    qvSceneRoot* pFirst = load("twice.qsb");
    qvSceneRoot* pSecond = load("twice.qsb");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    qvNode* pOne = pFirst->getWorldRoot()->getChild(0);
    qvNode* pOther = pSecond->getWorldRoot()->getChild(0);
    EXPECT_NE(pOne, pOther);
    EXPECT_NE(pOne->getObjectID(), pOther->getObjectID());
    EXPECT_NE(pOne->getObjectID(), 3);
    EXPECT_EQ(pOne->getName(), pOther->getName());
    EXPECT_EQ(pOne->getAssemblyID(), pOther->getAssemblyID());
}

// A network file that the entity network's loader cannot read costs the
// scene its network only: no exception, the scene with its world, the host
// told; the loader is free and holds nothing afterwards, and the next file
// loads.
TEST_F(qvQSBLoaderTest, ANetworkThatCannotBeReadLeavesTheSceneWithoutIt)
{
    m_dir.write("bad_Network.script",
        "<?xml version=\"1.0\"?><EntityNet><Header FileType=\"QV_ENTITY_NETWORK_ASSEMBLY\"/>"
        "<Entities><qvNoSuchEntity/></Entities></EntityNet>");
    B file;
    file.fileHeader().sceneHeader("", "", 0, 20, "bad_Network.script").triangleShape();
    file.chunk(0x1002, 20, B().group("world", 0, {3}));
    m_dir.write("bad.qsb", file.bytes);
    const unsigned passive = passiveObjects();
    const unsigned scenes = sceneCount();
    qvQSBLoader loader;
    qvSceneRoot* pBad = nullptr;
    EXPECT_NO_THROW(pBad = loader.load(m_dir.path("bad.qsb")));
    ASSERT_NE(pBad, nullptr);
    EXPECT_FALSE(loader.isInUse());
    ASSERT_NE(pBad->getWorldRoot(), nullptr);
    EXPECT_EQ(pBad->getWorldRoot()->getChildCount(), 1u);
    EXPECT_TRUE(pBad->getEntityNet().empty());
    // The file names no shape file either.
    expectMessages({{"EntityNet Loader", "Network shape assembly not found: ", 14},
                    {"EntityNet Loader",
                     "Network assembly cannot be read: " + m_dir.path("bad_Network.script") + ": Unknown Type", 14}});
    // Nothing of it outlives the scene.
    qvSgSingletons::getSceneManager().destroyScene(pBad);
    EXPECT_EQ(sceneCount(), scenes);
    EXPECT_EQ(passiveObjects(), passive);

    B good;
    good.fileHeader().sceneHeader("", "", 0, 20, "").triangleShape();
    good.chunk(0x1002, 20, B().group("world", 0, {3}));
    m_dir.write("good.qsb", good.bytes);
    qvSceneRoot* pRoot = keep(loader.load(m_dir.path("good.qsb")));
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->getWorldRoot()->getChildCount(), 1u);
}

// Saved, loaded and saved again, a scene of every kind gives the same
// bytes once the identifiers are numbered alike.
TEST_F(qvQSBLoaderTest, EveryKindSavesLoadsAndSavesToTheSameBytes)
{
    qvSceneRoot* pRoot = newScene();
    pRoot->setName("every kind");
    fillEveryKind(pRoot);
    ASSERT_FALSE(HasFatalFailure());
    const std::string first = save(pRoot, "first.qsb");
    qvSceneRoot* pLoaded = load("first.qsb");
    ASSERT_NE(pLoaded, nullptr);
    const std::string second = save(pLoaded, "second.qsb");
    EXPECT_EQ(renumberIdentifiers(second), renumberIdentifiers(first));

    const struct
    {
        qvObjectType type;
        size_t count;
    } kinds[] = {{QV_CAMERA, 1}, {QV_GROUP, 2}, {QV_SWITCH, 1}, {QV_CUSTOM_SHAPE, 5}, {QV_TRIANGLES, 1},
                 {QV_TRIANGLE_STRIP_SET, 1}, {QV_TRIANGLE_FAN, 1}, {QV_QUADS, 1}, {QV_QUAD_STRIP_SET, 1},
                 {QV_VERTEX_CONTAINER, 2}, {QV_TRANSFORM, 1}, {QV_RENDER_PROPERTY_SET, 2},
                 {QV_MATERIAL_RENDER_PROPERTY, 1}, {QV_TEXTURE_RENDER_PROPERTY, 1}, {QV_FOG_RENDER_PROPERTY, 1},
                 {QV_BLENDING_RENDER_PROPERTY, 1}, {QV_POINT_LIGHT, 1}, {QV_SPOT_LIGHT, 1},
                 {QV_DIRECTIONAL_LIGHT, 1}};
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(getStringByObjectType(kind.type));
        EXPECT_EQ(chunkCount(first, kind.type), kind.count);
    }
    EXPECT_EQ(chunksOf(first).size(), 26u);

    // Drawn alone: the scene built in code has no collision boxes.
    qvSgSingletons::getSceneManager().destroyScene(pRoot);
    m_scenes.erase(m_scenes.begin());
    qvDrawSceneFrame(pLoaded, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every kind the kind registry has, each made as the factory makes it and
// reached from a scene the way a file reaches it, saves, loads and saves
// to the same bytes: a kind whose row lacks a payload reader, writer or
// walker visit, or whose reader does not give back what its writer wrote,
// fails here.
TEST_F(qvQSBLoaderTest, EveryKindOfTheRegistrySavesLoadsAndSavesToTheSameBytes)
{
    for (const qvObjectKind* pKind = qvKindRegistry::begin(); pKind != qvKindRegistry::end(); ++pKind)
    {
        const std::string& name = qvKindRegistry::nameOf(*pKind);
        SCOPED_TRACE(name);
        EXPECT_NE(nullptr, pKind->visit);
        // Made for the renderer's own use only, and never in a file.
        if (pKind->type == QV_RENDER_STATE)
        {
            EXPECT_EQ(nullptr, pKind->readBinary);
            EXPECT_EQ(nullptr, pKind->writeBinary);
            continue;
        }
        ASSERT_NE(nullptr, pKind->readBinary);
        ASSERT_NE(nullptr, pKind->writeBinary);

        qvSceneRoot* pRoot = sceneOfKind(newScene(), *pKind);
        ASSERT_NE(pRoot, nullptr) << "no place in a scene for this kind";

        const std::string first = save(pRoot, "first.qsb");
        qvSceneRoot* pLoaded = load("first.qsb");
        ASSERT_NE(pLoaded, nullptr);
        const std::string second = save(pLoaded, "second.qsb");
        size_t named = 0;
        for (const Chunk& chunk : chunksOf(first))
            named += chunk.type == pKind->type && chunk.payload.compare(0, 8 + name.size(), B().str("the " + name).bytes) == 0;
        EXPECT_EQ(named, 1u);
        EXPECT_EQ(renumberIdentifiers(first), renumberIdentifiers(second));
    }
    EXPECT_TRUE(messages().empty());
}

// A scene saved in the ASCII format, read, saved in the binary format,
// read, and saved in the ASCII format again gives the first text back; its
// binary file, read and saved again, gives the same bytes. Real content:
// the sample scene with its two texture units and an entity network, the
// shared MD2 players, a custom shape textured with a shared image, and the
// scene of every kind. Files are found beside the scene.
TEST_F(qvQSBLoaderTest, AsciiToBinaryToAsciiGivesTheTextBack)
{
    struct Case
    {
        const char* what;
        const char* testData; // the shared sample folder it needs, if any
        std::vector<std::string> holds; // what the ASCII text must hold
        void (*build)(qvQSBLoaderTest& test, qvSceneRoot* pRoot, const std::string& dir);
    };
    const Case cases[] = {
        {"the sample scene", nullptr,
         {"<TextureUnit Unit=\"1\">", "<File Name=\"grid\" Path=\"../textures/grid.tga\"/>",
          "<EntityNet FileName=\"level_Network.script\"/>"},
         [](qvQSBLoaderTest& test, qvSceneRoot* pRoot, const std::string& dir) {
             fs::copy(qvSourcePath("scenes/textures"), dir + "/textures");
             fs::copy_file(qvSourcePath("scenes/sample.qsa"), dir + "/sample.qsa");
             qvSceneRoot* pSample = test.keep(qvQSALoader().load(dir + "/sample.qsa"));
             ASSERT_NE(pSample, nullptr);
             pRoot->setSceneCamera(pSample->getSceneCamera());
             pRoot->setWorldRoot(pSample->getWorldRoot());
             qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
             pEnemy->setName("orc");
             pEnemy->setDrawItem(squareShape("body"));
             pRoot->getEntityNet().addEntity(pEnemy);
         }},
        {"the shared MD2 players", "md2",
         {"<Skin FileName=\"../models/sydney.bmp\"/>", "<Mesh Type=\"0\" FileName=\"../models/sydney.md2\"/>",
          "<Mesh Type=\"0\" FileName=\"../models/faerie.md2\"/>"},
         [](qvQSBLoaderTest&, qvSceneRoot* pRoot, const std::string& dir) {
             pRoot->init();
             qvGroup* pWorld = new qvGroup;
             pRoot->setWorldRoot(pWorld);
             for (const char* player : {"sydney", "faerie"})
             {
                 const std::string skin = std::string(player) + (player[0] == 'f' ? "2.bmp" : ".bmp");
                 fs::copy_file(qvTestDataPath("md2/" + std::string(player) + ".md2"),
                               dir + "/models/" + player + ".md2");
                 fs::copy_file(qvTestDataPath("md2/" + skin), dir + "/models/" + skin);
                 qvDCList<std::string> skins;
                 skins.pushBack(dir + "/models/" + skin);
                 qvModel* pModel =
                     qvSgSingletons::getSceneStorage().loadModel(dir + "/models/" + player + ".md2", skins);
                 ASSERT_NE(pModel, nullptr);
                 pModel->setName(player);
                 pModel->load();
                 pWorld->addChild(pModel);
             }
         }},
        {"a three-part MD3 player and an MD3 weapon", "md3",
         {"<Mesh Type=\"0\" FileName=\"../models/penguin/lower.md3\"/>",
          "<Mesh Type=\"1\" FileName=\"../models/penguin/upper.md3\"/>",
          "<Mesh Type=\"2\" FileName=\"../models/penguin/head.md3\"/>",
          "FileName=\"../models/weapons/machinegun.md3\"/>"},
         [](qvQSBLoaderTest&, qvSceneRoot* pRoot, const std::string& dir) {
             for (const char* folder : {"penguin", "weapons"})
             {
                 fs::create_directories(dir + "/models/" + folder);
                 for (const fs::directory_entry& entry : fs::directory_iterator(qvTestDataPath("md3/") + folder))
                     fs::copy_file(entry.path(), dir + "/models/" + folder + "/" + entry.path().filename().string());
             }
             std::ofstream(dir + "/models/weapons/machinegun.skin") << "Cube.003,mgun.tga\nCube.002,mgun.tga\n";
             pRoot->init();
             qvGroup* pWorld = new qvGroup;
             pRoot->setWorldRoot(pWorld);
             for (const char* mesh : {"penguin/lower.md3", "weapons/machinegun.md3"})
             {
                 qvModel* pModel =
                     qvSgSingletons::getSceneStorage().loadModel(dir + "/models/" + mesh, qvDCList<std::string>());
                 ASSERT_NE(pModel, nullptr);
                 pModel->load();
                 pWorld->addChild(pModel);
             }
             // Three parts, of which the binary payload keeps the first.
             ASSERT_EQ(static_cast<qvModel*>(pWorld->getChild(0))->getMeshFileNames().getNumberOfElements(), 3u);
         }},
        {"a textured custom shape", "3ds", {"Path=\"../art/test.png\""},
         [](qvQSBLoaderTest&, qvSceneRoot* pRoot, const std::string& dir) {
             fs::copy_file(qvTestDataPath("3ds/test.png"), dir + "/art/test.png");
             pRoot->init();
             qvTextureRenderProperty* pTexture = new qvTextureRenderProperty;
             pTexture->setTexture(dir + "/art/test.png", "round trip test.png", QV_TEXTURE_MIPMAPPED, 0);
             qvRenderPropertySet* pSet = new qvRenderPropertySet;
             pSet->addRenderProperty(pTexture);
             qvCustomShape* pShape = meshShape<qvQuads>("textured", quadContainer());
             pShape->setRenderPropertySet(pSet);
             qvGroup* pWorld = new qvGroup;
             pWorld->addChild(pShape);
             pRoot->setWorldRoot(pWorld);
         }},
        {"the primitives", nullptr, {"<qvCube ", "<qvSphere ", "<qvPlane ", "<qvTube ", "<qvTerrain "},
         [](qvQSBLoaderTest&, qvSceneRoot* pRoot, const std::string& dir) {
             ASSERT_TRUE(writeHeightMap(dir + "/art/hills.tga"));
             pRoot->init();
             qvCube* pCube = new qvCube;
             pCube->setDimension(2, 3.5f, 0.25f);
             qvSphere* pSphere = new qvSphere;
             pSphere->setTesselation(11, 7);
             pSphere->setRadius(2.5f);
             qvPlane* pPlane = new qvPlane;
             pPlane->setSize(qvVec3f(4, 0, 0), qvVec3f(0, 0, 2));
             qvTube* pTube = new qvTube;
             pTube->setRadius(0.5f);
             pTube->setControlPoints({qvVec3f(0, 0, 0), qvVec3f(3, 1, 0), qvVec3f(6, 0, 2)});
             qvTerrain* pTerrain = new qvTerrain;
             pTerrain->setTesselation(7, 7);
             pTerrain->setSize(10, 6);
             pTerrain->setTerrainMap(dir + "/art/hills.tga");
             pTerrain->scaleHeight(-1, 2.5f);
             qvGroup* pWorld = new qvGroup;
             for (qvNode* pNode : std::initializer_list<qvNode*>{pCube, pSphere, pPlane, pTube, pTerrain})
             {
                 pNode->load();
                 pWorld->addChild(pNode);
             }
             pRoot->setWorldRoot(pWorld);
         }},
        {"every kind", nullptr, {"<qvSwitch ", "<qvDirectionalLight "},
         [](qvQSBLoaderTest&, qvSceneRoot* pRoot, const std::string&) { fillEveryKind(pRoot); }},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.testData && !qvHasTestData(c.testData))
        {
            std::cout << "no shared test data at " << qvTestDataPath(c.testData) << ": " << c.what << " left out\n";
            continue;
        }
        const std::string dir = m_dir.path("case" + std::to_string(number++));
        fs::create_directories(dir + "/models");
        fs::create_directories(dir + "/art");
        qvSceneRoot* pRoot = newScene();
        c.build(*this, pRoot, dir);
        ASSERT_FALSE(HasFatalFailure());
        m_messages.clear();

        // Each file in a directory of its own beside the others, under one
        // stem, so that every name a file gives reads alike.
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(dir + "/ascii/level.qsa")));
        const std::string text = m_dir.read(dir + "/ascii/level.qsa");
        for (const std::string& held : c.holds)
            EXPECT_NE(text.find(held), std::string::npos) << held;
        qvSceneRoot* pAscii = keep(qvSgSingletons::getSceneStorage().loadScene(dir + "/ascii/level.qsa"));
        ASSERT_NE(pAscii, nullptr);
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pAscii, m_dir.file(dir + "/binary/level.qsb")));
        const std::string binary = m_dir.read(dir + "/binary/level.qsb");
        // A model's payload names its first mesh file only.
        for (const char* part : {"upper.md3", "head.md3"})
            EXPECT_EQ(binary.find(part), std::string::npos) << part;
        qvSceneRoot* pBinary = keep(qvSgSingletons::getSceneStorage().loadScene(dir + "/binary/level.qsb"));
        ASSERT_NE(pBinary, nullptr);
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pBinary, m_dir.file(dir + "/back/level.qsa")));
        EXPECT_EQ(numberIdentifiers(m_dir.read(dir + "/back/level.qsa")), numberIdentifiers(text));
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pBinary, m_dir.file(dir + "/again/level.qsb")));
        EXPECT_EQ(renumberIdentifiers(m_dir.read(dir + "/again/level.qsb")), renumberIdentifiers(binary));
        // Warnings of files the models lack (the weapon's animation file)
        // are the model loader's; no error is reported.
        EXPECT_EQ(messageCount(qvSGInterface::QV_MSG_ERROR), 0u);
    }
}

// Files made to break the loader. A damaged file (a chunk or a field that
// runs past the file or its chunk, a count larger than the bytes left, a
// value its object cannot hold) gives null with one message, leaves no
// scene and nothing it read alive, and the loader reads on; the others load.
TEST_F(qvQSBLoaderTest, HostileFilesFailCleanlyOrLoad)
{
    const auto scene = [](const B& chunks, int64_t world = 20) {
        B file;
        file.fileHeader().sceneHeader("hostile", "", 0, world, "").triangleShape().append(chunks);
        return file;
    };
    const auto world = [](std::initializer_list<int64_t> children) {
        return B().chunk(0x1002, 20, B().group("world", 0, children));
    };
    const auto shapeWith = [](const B& payload) { return B().chunk(0x2202, 30, payload); };
    B container = B().object("big");
    const uint64_t kHuge = uint64_t(1) << 62;
    struct Case
    {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"a chunk one byte past the file", scene(world({3})).chunkHeader(0x1002, 21, 1).bytes, false},
        {"a chunk 2^32 bytes long", scene(world({3})).chunkHeader(0x1002, 21, uint64_t(1) << 32).bytes, false},
        {"a chunk 2^63 bytes long", scene(world({3})).chunkHeader(0x1002, 21, uint64_t(1) << 63).bytes, false},
        {"a chunk 2^64 - 24 bytes long", scene(world({3})).chunkHeader(0x1002, 21, UINT64_MAX - 23).bytes, false},
        {"a chunk 2^64 - 1 bytes long", scene(world({3})).chunkHeader(0x1002, 21, UINT64_MAX).bytes, false},
        {"an unknown chunk 2^64 - 1 bytes long", scene(world({3})).chunkHeader(0x7777, 21, UINT64_MAX).bytes, false},
        {"a chunk header cut short", scene(world({3})).zeros(10).bytes, false},
        {"a payload shorter than its fields", scene(B().chunk(0x1002, 20, B().node("world").u64(1))).bytes, false},
        {"a scene name longer than the file",
         B().fileHeader().u32(0xFFFFFFFF).str("").i64(0).i64(0).str("").bytes, false},
        {"an object name longer than its chunk",
         scene(world({3}).chunk(0x0013, 40, B().u32(0xFFFFFFF0).zeros(64))).bytes, false},
        {"2^61 children", scene(B().chunk(0x1002, 20, B().node("world").u64(uint64_t(1) << 61).i64(0).i64(3)))
                              .bytes, false},
        {"2^64 - 1 children", scene(B().chunk(0x1002, 20, B().node("world").u64(UINT64_MAX).i64(0).i64(3))).bytes,
         false},
        {"2^62 index arrays", scene(world({3}).chunk(0x0012, 40, B(container).u64(kHuge).u64(0).u64(0).u64(0)
                                                                      .u64(0).u64(1).u32(0))).bytes, false},
        {"an index array of 2^62 indices",
         scene(world({3}).chunk(0x0012, 40, B(container).u64(1).u64(0).u64(0).u64(0).u64(0).u64(kHuge).u32(0)))
             .bytes, false},
        {"2^62 vertex floats",
         scene(world({3}).chunk(0x0012, 40, B(container).u64(0).u64(kHuge).u64(0).u64(0).u64(0).f32(1))).bytes,
         false},
        {"2^64 - 1 texture-coordinate floats",
         scene(world({3}).chunk(0x0012, 40, B(container).u64(0).u64(0).u64(0).u64(0).u64(UINT64_MAX))).bytes,
         false},
        {"2^32 - 1 properties in a set", scene(world({3}).chunk(0x0016, 40, B().object("").u32(0xFFFFFFFF).i64(0)))
                                             .bytes, false},
        {"2^32 - 1 texture units",
         scene(world({3}).chunk(0x0202, 40, B().object("").f32(1).f32(1).u32(0xFFFFFFFF).u32(0))).bytes, false},
        {"2^32 - 1 skins", scene(world({3}).chunk(0x2401, 40, B().drawItem("model").str("").u32(0xFFFFFFFF)))
                               .bytes, false},
        {"a visible child index past 32 bits",
         scene(B().chunk(0x1003, 20, B().group("world", 0, {3}).u16(0).u64(uint64_t(1) << 32))).bytes, false},
        {"an unknown collision type",
         scene(world({30}).append(shapeWith(B().node("").vec3(0, 0, 0).vec3(0, 0, 0).u16(9).u16(1).flag(true)
                                                .flag(false).flag(false).i64(0).i64(0)))).bytes, false},
        {"an unknown collision state",
         scene(world({30}).append(shapeWith(B().node("").vec3(0, 0, 0).vec3(0, 0, 0).u16(0).u16(2).flag(true)
                                                .flag(false).flag(false).i64(0).i64(0)))).bytes, false},
        {"texture units far past the unit count",
         scene(world({3}).chunk(0x0202, 40, B().object("").f32(1).f32(1).u32(2)
                                               .u32(1000).str("nowhere.tga").str("far").u32(0).u32(0).u32(0).u32(0)
                                               .u32(0xFFFFFFFF).str("").str("").u32(0).u32(0).u32(0).u32(0)))
             .bytes, true},
        {"a child cycle", scene(B().chunk(0x1002, 21, B().group("a", 0, {22}))
                                    .chunk(0x1002, 22, B().group("b", 0, {21, 3}))
                                    .chunk(0x1002, 20, B().group("world", 0, {21}))).bytes, true},
        {"a hierarchy its own child", scene(B().chunk(0x1002, 20, B().group("world", 0, {20, 3}))).bytes, true},
        {"a chunk longer than its fields before a valid chunk",
         scene(B().chunk(0x0013, 40, B().object("").zeros(64).u32(0xDEADBEEF).zeros(100)).append(world({3}))).bytes,
         true},
        {"float blocks of no whole number of vertices or coordinates",
         scene(world({3}).chunk(0x0012, 40, B(container).u64(1).u64(7).u64(0).u64(0).u64(5).u64(1).u32(0)
                                                .zeros(7 * 4).zeros(5 * 4))).bytes,
         true},
        {"unknown codes before a valid chunk",
         scene(B().chunk(0x7777, 50, B().zeros(7)).chunk(-1, 51, B()).chunk(0x0204, 52, B().zeros(3))
                   .append(world({3}))).bytes, true},
    };
    const unsigned passive = passiveObjects();
    const unsigned scenes = sceneCount();
    qvQSBLoader loader;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        m_dir.write("hostile.qsb", c.bytes);
        qvSceneRoot* pRoot = loader.load(m_dir.path("hostile.qsb"));
        EXPECT_EQ(pRoot != nullptr, c.loads);
        EXPECT_FALSE(loader.isInUse());
        if (pRoot)
        {
            ASSERT_NE(pRoot->getWorldRoot(), nullptr);
            qvDrawSceneFrame(pRoot, false);
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        }
        else
        {
            EXPECT_EQ(messageCount(qvSGInterface::QV_MSG_ERROR), 1u);
            EXPECT_NE(messages().at(0).text.find("damaged"), std::string::npos) << messages().at(0).text;
        }
        EXPECT_EQ(sceneCount(), scenes);
        EXPECT_EQ(passiveObjects(), passive);
        {
            const qvRCPtr<qvNode> attached(loader.attach(m_dir.path("hostile.qsb")));
            EXPECT_EQ(attached != nullptr, c.loads);
        }
        EXPECT_EQ(passiveObjects(), passive);
    }
}

// Every truncation of a saved scene either ends at a chunk's end and loads
// what stands before it, or gives null with a message; nothing is left
// behind either way.
TEST_F(qvQSBLoaderTest, EveryTruncationOfASavedSceneFailsCleanlyOrLoads)
{
    // A camera, a light under a switch, a shape with a set of a material
    // and a texture property with a unit without image, a transform, and
    // an entity network: every record of the format, in 1.5 kB.
    qvSceneRoot* pRoot = newScene();
    pRoot->init();
    qvTextureRenderProperty* pTexture = new qvTextureRenderProperty;
    pTexture->setTextureImage(nullptr, 1);
    qvRenderPropertySet* pSet = new qvRenderPropertySet;
    pSet->addRenderProperty(new qvMaterialRenderProperty);
    pSet->addRenderProperty(pTexture);
    qvCustomShape* pShape = squareShape("floor");
    pShape->setRenderPropertySet(pSet);
    qvSwitch* pSwitch = new qvSwitch;
    pSwitch->addChild(new qvSpotLight);
    qvGroup* pWorld = new qvGroup;
    pWorld->setTransform(new qvTransform);
    pWorld->addChild(pShape);
    pWorld->addChild(pSwitch);
    pRoot->setWorldRoot(pWorld);
    qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    pEnemy->setDrawItem(squareShape("body"));
    pRoot->getEntityNet().addEntity(pEnemy);
    const std::string file = save(pRoot, "whole.qsb");
    ASSERT_EQ(chunksOf(file).size(), 11u);
    const std::vector<Chunk> chunks = chunksOf(file);
    std::set<size_t> ends = {sceneHeaderEnd(file)};
    size_t end = sceneHeaderEnd(file);
    for (const Chunk& chunk : chunks)
        ends.insert(end += 24 + chunk.payload.size());

    const unsigned passive = passiveObjects();
    const unsigned scenes = sceneCount();
    qvQSBLoader loader;
    for (size_t size = 0; size < file.size(); ++size)
    {
        SCOPED_TRACE(size);
        m_messages.clear();
        // A new file each time: a file cut back and written again is flushed
        // to the disk by some file systems, at a cost far above the load's.
        const std::string cut = m_dir.write("cut" + std::to_string(size) + ".qsb", file.substr(0, size));
        qvSceneRoot* pCut = loader.load(cut);
        fs::remove(cut);
        ASSERT_EQ(pCut != nullptr, ends.count(size) == 1);
        if (pCut)
            qvSgSingletons::getSceneManager().destroyScene(pCut);
        else
            ASSERT_EQ(messageCount(qvSGInterface::QV_MSG_ERROR), 1u);
        ASSERT_FALSE(loader.isInUse());
        ASSERT_EQ(sceneCount(), scenes);
        ASSERT_EQ(passiveObjects(), passive);
    }
}

// An entity network whose shape file is the scene file itself: the shape
// file is read by a fresh loader, which reads no network, so the load ends,
// and the entity finds its body in the scene's world.
TEST_F(qvQSBLoaderTest, ANetworkWhoseShapesAreTheSceneItselfLoads)
{
    qvSceneRoot* pRoot = newScene();
    pRoot->init();
    qvCustomShape* pBody = squareShape("body");
    qvGroup* pWorld = new qvGroup;
    pWorld->addChild(pBody);
    pRoot->setWorldRoot(pWorld);
    qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    pEnemy->setDrawItem(pBody);
    pRoot->getEntityNet().addEntity(pEnemy);
    save(pRoot, "self.qsb");
    std::string network = m_dir.read("self_Network.script");
    const std::string shapes = "self_NetShapes.qsb";
    ASSERT_NE(network.find(shapes), std::string::npos);
    network.replace(network.find(shapes), shapes.size(), "self.qsb");
    m_dir.write("self_Network.script", network);
    fs::remove(m_dir.path(shapes));

    const unsigned scenes = sceneCount();
    qvSceneRoot* pLoaded = load("self.qsb");
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(sceneCount(), scenes + 1);
    const qvDCList<qvEntityNode*> enemies = pLoaded->getEntityNet().getEntitiesByType(typeid(qvEnemyNode));
    ASSERT_EQ(enemies.getNumberOfElements(), 1u);
    ASSERT_NE(enemies.getFirst()->getDrawItem(), nullptr);
    EXPECT_EQ(enemies.getFirst()->getDrawItem()->getAssemblyID(), pBody->getAssemblyID());
    EXPECT_EQ(pLoaded->getEntityNet().getShapeFileName(), m_dir.path("self.qsb"));
    EXPECT_TRUE(messages().empty());
}

// A loader lives as long as the library and is idle between reads: once a
// read is over it holds nothing of it (a loader that read a large scene
// gives back no more when it goes than one that read nothing), and the
// ASCII read leaves the thread no spare memory of its small documents.
TEST_F(qvQSBLoaderTest, LoadersKeepNothingOfAReadOnceItIsOver)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
#else
    // 2,000 groups, each with a transform of its own and two shapes of one
    // geometry, all in the world.
    const int groups = 2000;
    std::string transforms, shapes, hierarchy, world;
    for (int i = 0; i < groups; ++i)
    {
        const std::string n = std::to_string(i);
        transforms += "<qvTransform OID=\"1" + n + "\"><Matrix>1,0,0,0,0,1,0,0,0,0,1,0," + n +
                      ",0,0,1</Matrix></qvTransform>";
        for (const char* half : {"2", "3"})
            shapes += "<qvCustomShape Name=\"S" + n + "\" OID=\"" + half + n +
                      "\" Enable=\"true\"><Geometry OID=\"5\"/></qvCustomShape>";
        hierarchy += "<qvGroup OID=\"4" + n + "\" Enable=\"true\"><Transform OID=\"1" + n +
                     "\"/><Children><Child OID=\"2" + n + "\"/><Child OID=\"3" + n + "\"/></Children></qvGroup>";
        world += "<SceneObject OID=\"4" + n + "\"/>";
    }
    m_dir.write("many.qsa",
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot><Header><Version>"
                "###quorvantaASCIISceneFile###1.0b</Version></Header><Transforms>" + transforms +
                    "</Transforms><VextexContainers><qvVertexContainer OID=\"6\"><Vertices Count=\"3\">{0,0,0}{1,0,0}"
                    "{0,1,0}</Vertices><IndexVecs Count=\"1\">{Size: 3;0,1,2}</IndexVecs></qvVertexContainer>"
                    "</VextexContainers><Geometries><qvTriangles OID=\"5\"><VertexContainer OID=\"6\"/></qvTriangles>"
                    "</Geometries><Shapes>" + shapes + "</Shapes><Hierarchy>" + hierarchy +
                    "</Hierarchy><Root><Camera/><Entities/><World>" + world + "</World></Root></qvSceneRoot>\n");
    qvSceneRoot* pScene = load("many.qsa");
    ASSERT_NE(pScene, nullptr);
    ASSERT_EQ(pScene->getWorldRoot()->getChildCount(), unsigned(groups));
    save(pScene, "many.qsb");

    struct Case
    {
        const char* file;
        std::function<qvSceneLoader*()> make;
    };
    const Case cases[] = {{"many.qsa", [] { return new qvQSALoader; }},
                          {"many.qsb", [] { return new qvQSBLoader; }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The heap a loader gives back when it goes, after a read or none.
        auto footprint = [&](bool read) {
            std::unique_ptr<qvSceneLoader> pLoader(c.make());
            if (read)
            {
                qvSceneRoot* pRoot = pLoader->load(m_dir.path(c.file));
                EXPECT_NE(pRoot, nullptr);
                if (pRoot)
                {
                    EXPECT_EQ(pRoot->getWorldRoot()->getChildCount(), unsigned(groups));
                }
                qvSgSingletons::getSceneManager().destroyScene(pRoot);
            }
            const long long before = static_cast<long long>(mallinfo2().uordblks);
            pLoader.reset();
            return before - static_cast<long long>(mallinfo2().uordblks);
        };
        qvXMLDocument::releaseSpareMemory();
        // Mesa's threads allocate and free beside the test now and then,
        // which the heap's figures count too: the least of a few rounds
        // each, against a margin far below the file's text (half a
        // megabyte) or anything else a read would leave.
        auto least = [&](bool read) {
            long long smallest = LLONG_MAX;
            for (int round = 0; round < 3; ++round)
                smallest = std::min(smallest, footprint(read));
            return smallest;
        };
        const long long idle = least(false);
        EXPECT_LE(least(true), idle + 4096);
        const size_t before = mallinfo2().uordblks;
        qvXMLDocument::releaseSpareMemory();
        EXPECT_EQ(mallinfo2().uordblks, before);
    }
#endif
}
