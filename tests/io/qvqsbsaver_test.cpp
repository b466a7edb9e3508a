#include "io/qvqsbsaver.h"

#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "io/qvqsbloader.h"
#include "io/qvqsbtestsupport.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "scene/qvmd2model.h"
#include "support/qvhostilescenes.h"
#include "support/qvqsbbuilder.h"
#include "support/qvsmallstack.h"
#include "support/qvtempdir.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace qvSaveTest;
using namespace qvQSBTest;

namespace
{
typedef qvQSBBuilder B;

// A group of a type code no kind of the library has, as a host may make.
class HostGroup : public qvGroup
{
public:
    HostGroup() { setObjectType(QV_LOD); }
};

class qvQSBSaverTest : public qvSaveTestFixture
{
protected:
    // Saves through the registered saver and answers the file's bytes.
    std::string save(qvSceneRoot* pRoot, const std::string& name)
    {
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(name)));
        return m_dir.read(name);
    }

    // The object with the name, assembly identifier and identifier given.
    template <class T> static T* named(T* pObject, const std::string& name, const std::string& assemblyID, int id)
    {
        pObject->setName(name);
        pObject->setAssemblyID(assemblyID);
        pObject->setObjectID(id);
        return pObject;
    }

    qvTempDir m_dir{"qvqsbsaver"};
};
}

// The file, header and chunk by chunk, field by field: every chunk's size
// is the bytes written after its header, references name the identifiers
// of the chunks before, the yaw is what getOrientation answers, paddings
// are zero and the categories come in their order.
TEST_F(qvQSBSaverTest, ASmallSceneIsWrittenExactly)
{
    qvSceneRoot* pRoot = named(newScene(), "arena", "{root}", 1);
    qvVertexContainer* pContainer = named(new qvVertexContainer, "triangle", "{c}", 11);
    fillContainer(pContainer, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {},
        {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}});
    qvTriangles* pGeometry = named(new qvTriangles, "", "{g}", 12);
    pGeometry->setVertexContainer(pContainer);
    qvMaterialRenderProperty* pMaterial = named(new qvMaterialRenderProperty, "", "{m}", 13);
    pMaterial->setAmbientIntensity(0.1f, 0.2f, 0.3f, 1);
    pMaterial->setDiffuseIntensity(0.5f, 0.5f, 0.5f, 1);
    pMaterial->setSpecularIntensity(1, 1, 1, 1);
    pMaterial->setShininessIntensity(0.25f, 0, 0, 0);
    pMaterial->setEmissionIntensity(0, 0, 0, 0.5f);
    qvRenderPropertySet* pSet = named(new qvRenderPropertySet, "", "{s}", 14);
    pSet->addRenderProperty(pMaterial);
    qvTransform* pTransform = named(new qvTransform, "", "{t}", 15);
    pTransform->setMatrix(placement(1, 2, 3));
    qvCustomShape* pShape = named(new qvCustomShape, "shape", "{shape}", 16);
    pShape->setGeometry(pGeometry);
    pShape->setRenderPropertySet(pSet);
    pShape->setPosition(qvVec3f(1, 2, 3));
    pShape->setPivot(qvVec3f(0, 0, 0.5f));
    pShape->setDetectionType(BOUNDINGBOX);
    pShape->setEnableDetection(true);
    pShape->getRenderState().compileShape();
    pShape->getRenderState().setEnableCulling(true);
    qvPointLight* pLamp = named(new qvPointLight, "lamp", "{lamp}", 17);
    pLamp->setEnable(false);
    pLamp->setPosition(qvVec3f(0, 0, 5));
    pLamp->setPivot(qvVec3f(0, 0, 0));
    pLamp->setEnableShape(true);
    pLamp->setAmbientIntensity(0.25f, 0.25f, 0.25f, 1);
    pLamp->setDiffuseIntensity(1, 1, 0.5f, 1);
    pLamp->setSpecularIntensity(0, 0, 0, 1);
    pLamp->setLightAttenuation(0.5f, qvLight::QUADRATIC);
    qvCamera* pCamera = named(new qvCamera, "eye", "{eye}", 18);
    pCamera->setRotationMode(qvCamera::QV_THIRD_PERSON_MODE);
    pCamera->setPivot(qvVec3f(0.5f, -1.25f, 3));
    pCamera->setPosition(qvVec3f(4, 5, 6));
    pCamera->setOrientation(45, 12.5f);
    pCamera->setFieldOfView(50);
    pCamera->setClippingPlane(0.5, 750);
    pRoot->setSceneCamera(pCamera);
    qvGroup* pWorld = new qvGroup;
    pRoot->setWorldRoot(pWorld);
    named(pWorld, "world", "{world}", 19);
    pWorld->setTransform(pTransform);
    pWorld->addChild(pShape);
    pWorld->addChild(pLamp);

    B expected;
    expected.fileHeader().sceneHeader("arena", "{root}", 18, 19, "");
    expected.chunk(0x0012, 11,
                   B().object("triangle", "{c}").u64(1).u64(9).u64(9).u64(0).u64(6)
                       .u64(3).u32(0).u32(1).u32(2)
                       .vec3(0, 0, 0).vec3(1, 0, 0).vec3(0, 1, 0)
                       .vec3(0, 0, 1).vec3(0, 0, 1).vec3(0, 0, 1)
                       .f32(0).f32(0).f32(1).f32(0).f32(0).f32(1));
    expected.chunk(0x0203, 13,
                   B().object("", "{m}").color(0.1f, 0.2f, 0.3f, 1).color(0.5f, 0.5f, 0.5f, 1).color(1, 1, 1, 1)
                       .color(0.25f, 0, 0, 0).color(0, 0, 0, 0.5f));
    expected.chunk(0x0016, 14, B().object("", "{s}").u32(1).i64(13));
    expected.chunk(0x0101, 12, B().object("", "{g}").i64(11));
    B matrix = B().object("", "{t}");
    for (float value : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1})
        matrix.f32(value);
    expected.chunk(0x0013, 15, matrix);
    expected.chunk(0x2202, 16,
                   B().node("shape", true, "{shape}").vec3(1, 2, 3).vec3(0, 0, 0.5f).u16(1).u16(1).flag(true)
                       .flag(true).flag(true).i64(14).i64(12));
    expected.chunk(0x3003, 17,
                   B().node("lamp", false, "{lamp}").vec3(0, 0, 5).vec3(0, 0, 0)
                       .flag(true).zeros(3).color(0.25f, 0.25f, 0.25f, 1).color(1, 1, 0.5f, 1).color(0, 0, 0, 1)
                       .f32(0.5f).u16(3).zeros(2));
    expected.chunk(0x0301, 18,
                   B().node("eye", true, "{eye}").vec3(4, 5, 6).vec3(0.5f, -1.25f, 3)
                       .f64(50).f64(0.5).f64(750).f32(-45).f32(12.5f).u16(2).zeros(6));
    expected.chunk(0x1002, 19, B().node("world", true, "{world}").u64(2).i64(15).i64(16).i64(17));

    const std::string file = save(pRoot, "arena.qsb");
    EXPECT_EQ(file, expected.bytes);
    // Read as the layouts give them, the chunks stand one after the other.
    const std::vector<Chunk> chunks = chunksOf(file);
    ASSERT_EQ(chunks.size(), 9u);
    EXPECT_EQ(sceneHeaderEnd(file) + 9 * 24 + [&] {
        size_t sum = 0;
        for (const Chunk& chunk : chunks)
            sum += chunk.payload.size();
        return sum;
    }(), file.size());
    EXPECT_TRUE(messages().empty());
}

// The payloads of the other kinds: a switch, spot and directional lights,
// blending, fog, a texture with an image beside the scene and a unit
// without image, an MD2 model with its skin; file names relative to the
// scene file.
TEST_F(qvQSBSaverTest, EveryOtherPayloadIsWrittenExactly)
{
    fs::copy_file(qvSourcePath("scenes/textures/grid.tga"), m_dir.file("art/grid.tga"));
    fs::copy_file(qvSourcePath("scenes/models/walker.md2"), m_dir.file("models/walker.md2"));
    fs::copy_file(qvSourcePath("scenes/models/walker.cfg"), m_dir.file("models/walker.cfg"));
    fs::copy_file(qvSourcePath("scenes/models/walker.tga"), m_dir.file("models/walker.tga"));

    qvSceneRoot* pRoot = named(newScene(), "", "{root}", 1);
    qvBlendingRenderProperty* pBlending = named(new qvBlendingRenderProperty, "", "{b}", 20);
    pBlending->setSourceFactor(GL_DST_COLOR);
    pBlending->setDestinationFactor(GL_ONE_MINUS_DST_COLOR);
    qvFogRenderProperty* pFog = named(new qvFogRenderProperty, "", "{f}", 21);
    pFog->setFogColor(0.25f, 0.5f, 0.75f, 1);
    pFog->setFogRange(2, 90);
    pFog->setFogDensity(0.125f);
    pFog->setFogMode(GL_EXP2);
    qvTextureRenderProperty* pTexture = named(new qvTextureRenderProperty, "", "{x}", 22);
    qvRCPtr<qvTextureImage> image(new qvTextureImage);
    image->createImage(m_dir.path("art/grid.tga"), "payload grid", GL_NEAREST, GL_LINEAR, GL_CLAMP, GL_DECAL);
    pTexture->setTextureImage(image.get(), 0);
    pTexture->setTextureImage(nullptr, 2);
    pTexture->setTexRepeatFactor(2, 0.5f);
    qvRenderPropertySet* pSet = named(new qvRenderPropertySet, "", "{s}", 23);
    pSet->addRenderProperty(pBlending);
    pSet->addRenderProperty(pFog);
    pSet->addRenderProperty(pTexture);

    qvDCList<std::string> skins;
    skins.pushBack(m_dir.path("models/walker.tga"));
    qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(m_dir.path("models/walker.md2"), skins);
    ASSERT_NE(pModel, nullptr);
    named(pModel, "walker", "{w}", 30);
    qvSpotLight* pSpot = named(new qvSpotLight, "", "{spot}", 31);
    pSpot->setPosition(qvVec3f(3, 3, 3));
    pSpot->setPivot(qvVec3f(0, 0, 0));
    pSpot->setDirection(qvVec3f(0, 0, -1));
    pSpot->setExponent(2);
    pSpot->setCutOffAngle(30);
    pSpot->setLightAttenuation(0.75f, qvLight::LINEAR);
    pSpot->setAmbientIntensity(0, 0, 0, 1);
    pSpot->setDiffuseIntensity(1, 1, 1, 1);
    pSpot->setSpecularIntensity(1, 0.5f, 0.25f, 1);
    qvDirectionalLight* pSun = named(new qvDirectionalLight, "", "{sun}", 32);
    pSun->setDirection(qvVec3f(1, 1, 1));
    pSun->setPivot(qvVec3f(0, 0, 0));
    pSun->setAmbientIntensity(0, 0, 0, 1);
    pSun->setDiffuseIntensity(0.5f, 0.5f, 0.4f, 1);
    pSun->setSpecularIntensity(0, 0, 0, 1);
    qvCustomShape* pShape = named(new qvCustomShape, "", "{shape}", 29);
    pShape->setRenderPropertySet(pSet);
    pShape->setDetectionState(ACTIVE);
    pShape->setEnableDetection(false);

    qvSwitch* pSwitch = named(new qvSwitch, "variants", "{v}", 40);
    pSwitch->addChild(pSpot);
    pSwitch->addChild(pSun);
    pSwitch->setVisibleType(qvSwitch::QV_SWITCH_ACTIVE);
    pSwitch->setVisibleChild(1);
    qvGroup* pWorld = new qvGroup;
    pRoot->setWorldRoot(pWorld);
    named(pWorld, "", "{world}", 41);
    pWorld->addChild(pSwitch);
    pWorld->addChild(pModel);
    pWorld->addChild(pShape);

    B texture = B().object("", "{x}").f32(2).f32(0.5f).u32(2);
    texture.u32(0).str("art/grid.tga").str("payload grid").u32(GL_NEAREST).u32(GL_LINEAR).u32(GL_CLAMP).u32(GL_DECAL);
    // A unit without image: an empty image part.
    texture.u32(2).str("").str("").u32(0).u32(0).u32(0).u32(0);
    B expected;
    expected.fileHeader().sceneHeader("", "{root}", 0, 41, "");
    expected.chunk(0x0201, 20, B().object("", "{b}").u32(GL_DST_COLOR).u32(GL_ONE_MINUS_DST_COLOR));
    expected.chunk(0x0205, 21, B().object("", "{f}").color(0.25f, 0.5f, 0.75f, 1).f32(2).f32(90).f32(0.125f)
                                   .u32(GL_EXP2));
    expected.chunk(0x0202, 22, texture);
    expected.chunk(0x0016, 23, B().object("", "{s}").u32(3).i64(20).i64(21).i64(22));
    expected.chunk(0x2202, 29, B().node("", true, "{shape}").vec3(0, 0, 0).vec3(0, 0, 0).u16(0).u16(0).flag(false)
                                   .flag(false).flag(false).i64(23).i64(0));
    expected.chunk(0x2401, 30, B().node("walker", true, "{w}").vec3(0, 0, 0).vec3(0, 0, 0).u16(0).u16(1)
                                   .flag(true).str("models/walker.md2").u32(1).str("models/walker.tga"));
    expected.chunk(0x3002, 31, B().node("", true, "{spot}").vec3(3, 3, 3).vec3(0, 0, 0).flag(false).zeros(3)
                                   .color(0, 0, 0, 1).color(1, 1, 1, 1).color(1, 0.5f, 0.25f, 1)
                                   .vec3(0, 0, -1).f32(30).f32(2).f32(0.75f).u16(2).zeros(2));
    expected.chunk(0x3001, 32, B().node("", true, "{sun}").vec3(1, 1, 1).vec3(0, 0, 0).flag(false).zeros(3)
                                   .color(0, 0, 0, 1).color(0.5f, 0.5f, 0.4f, 1).color(0, 0, 0, 1).vec3(1, 1, 1));
    expected.chunk(0x1003, 40, B().node("variants", true, "{v}").u64(2).i64(0).i64(31).i64(32).u16(0).u64(1));
    expected.chunk(0x1002, 41, B().node("", true, "{world}").u64(3).i64(0).i64(40).i64(30).i64(29));

    EXPECT_EQ(save(pRoot, "payloads.qsb"), expected.bytes);
    EXPECT_TRUE(messages().empty());
}

// Objects held in several places are written once, each reference naming
// the same chunk; within a category the chunks follow the identifiers,
// whatever the objects' places in memory, so that equal scenes give equal
// files. A kind without payload is its header alone, and a scene without
// camera and world is the two headers.
TEST_F(qvQSBSaverTest, EachObjectIsOneChunkInIdentifierOrder)
{
    qvSceneRoot* pEmpty = named(newScene(), "", "{empty}", 1);
    EXPECT_EQ(save(pEmpty, "empty.qsb"), B().fileHeader().sceneHeader("", "{empty}", 0, 0, "").bytes);

    qvSceneRoot* pRoot = named(newScene(), "", "{root}", 1);
    qvTransform* pTransform = named(new qvTransform, "", "{t}", 5);
    qvGroup* pLater = named(new qvGroup, "later", "{later}", 300);
    qvGroup* pEarlier = named(new qvGroup, "earlier", "{earlier}", 200);
    pLater->setTransform(pTransform);
    pEarlier->setTransform(pTransform);
    HostGroup* pHost = named(new HostGroup, "host", "{host}", 100);
    qvGroup* pWorld = named(new qvGroup, "", "{world}", 400);
    pWorld->addChild(pLater);
    pWorld->addChild(pEarlier);
    pWorld->addChild(pHost);
    pRoot->setWorldRoot(pWorld);

    const std::string file = save(pRoot, "shared.qsb");
    const std::vector<Chunk> chunks = chunksOf(file);
    ASSERT_EQ(chunks.size(), 5u);
    const int64_t order[] = {5, 100, 200, 300, 400};
    for (size_t i = 0; i < chunks.size(); ++i)
        EXPECT_EQ(chunks[i].id, order[i]);
    EXPECT_EQ(chunks[1].type, int32_t(QV_LOD));
    EXPECT_EQ(chunks[1].payload, "");
    EXPECT_EQ(chunks[2].payload, B().node("earlier", true, "{earlier}").u64(0).i64(5).bytes);
    EXPECT_EQ(chunks[3].payload, B().node("later", true, "{later}").u64(0).i64(5).bytes);
}

// The network goes into side files named after the scene file, cut at the
// last '.' of the file's own name: the network file beside it, named in the
// header relative to the scene, and a binary shape file. The network is
// written on every save.
TEST_F(qvQSBSaverTest, TheNetworkIsWrittenBesideTheScene)
{
    qvSceneRoot* pRoot = newScene();
    qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    pEnemy->setDrawItem(meshShape<qvTriangles>("body", quadContainer()));
    pRoot->getEntityNet().addEntity(pEnemy);
    const unsigned scenes = qvSgSingletons::getSceneManager().getSceneCount();

    const std::string scene = m_dir.file("my.levels/arena2.qsb");
    const std::string network = m_dir.path("my.levels/arena2_Network.script");
    const std::string shapes = m_dir.path("my.levels/arena2_NetShapes.qsb");
    std::string file = save(pRoot, "my.levels/arena2.qsb");
    EXPECT_EQ(file.substr(12, sceneHeaderEnd(file) - 12),
              B().sceneHeader("", pRoot->getAssemblyID(), 0, 0, "arena2_Network.script").bytes);
    EXPECT_TRUE(fs::is_regular_file(network));
    ASSERT_TRUE(fs::is_regular_file(shapes));
    EXPECT_TRUE(qvQSBLoader().isReadable(shapes));
    EXPECT_EQ(chunkCount(m_dir.read("my.levels/arena2_NetShapes.qsb"), 0x2202), 1u);
    EXPECT_EQ(pRoot->getEntityNet().getNetFileName(), network);
    EXPECT_EQ(pRoot->getEntityNet().getShapeFileName(), shapes);
    EXPECT_EQ(pRoot->getFileName(), scene);
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);

    // Under the same name, after the entity changed: written again.
    fs::remove(network);
    pEnemy->setHealth(17);
    save(pRoot, "my.levels/arena2.qsb");
    ASSERT_TRUE(fs::is_regular_file(network));
    EXPECT_NE(m_dir.read("my.levels/arena2_Network.script").find("17"), std::string::npos);

    // Under a name without any '.': the stem is the whole name.
    ASSERT_TRUE(qvQSBSaver().save(pRoot, m_dir.file("other/arena")));
    EXPECT_TRUE(fs::is_regular_file(m_dir.path("other/arena_Network.script")));
    EXPECT_TRUE(fs::is_regular_file(m_dir.path("other/arena_NetShapes.qsb")));
    EXPECT_TRUE(messages().empty());
}

// A file that cannot be created, or a network that cannot be saved, fails
// the save with a message; the scene and its network keep the names they
// had, and the next save writes them. (The scene saves' suite of the save
// transaction holds every file of a binary save together, a full disk
// included.)
TEST_F(qvQSBSaverTest, FilesThatCannotBeWrittenFailTheSave)
{
    qvSceneRoot* pRoot = newScene();
    qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    pEnemy->setDrawItem(meshShape<qvTriangles>("body", quadContainer()));
    pRoot->getEntityNet().addEntity(pEnemy);
    qvQSBSaver saver;
    ASSERT_TRUE(saver.save(pRoot, m_dir.file("first/arena.qsb")));
    const std::string network = pRoot->getEntityNet().getNetFileName();
    const std::string shapes = pRoot->getEntityNet().getShapeFileName();

    fs::create_directories(m_dir.path("net/arena_Network.script"));
    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"no such directory", m_dir.path("no/such/dir/arena.qsb")},
        {"the network file is a directory", m_dir.path("net/arena.qsb")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        EXPECT_FALSE(saver.save(pRoot, c.file));
        EXPECT_GE(messageCount(qvSGInterface::QV_MSG_ERROR), 1u);
        EXPECT_EQ(pRoot->getFileName(), m_dir.path("first/arena.qsb"));
        EXPECT_EQ(pRoot->getEntityNet().getNetFileName(), network);
        EXPECT_EQ(pRoot->getEntityNet().getShapeFileName(), shapes);
    }

    EXPECT_FALSE(saver.save(pRoot, ""));
    EXPECT_TRUE(saver.save(pRoot, m_dir.file("good/arena.qsb")));
    EXPECT_TRUE(fs::is_regular_file(m_dir.path("good/arena_Network.script")));
}

// A chain of groups 100,000 deep saves without the depth reaching the call
// stack.
TEST_F(qvQSBSaverTest, ADeepChainOfGroupsSavesOnASmallStack)
{
    const unsigned kDepth = 100000;
    qvSceneRoot* pRoot = keep(qvSgSingletons::getSceneStorage().loadScene(
        m_dir.write("chain.qsb", qvHostileScenes::chainBinary(kDepth, false))));
    ASSERT_NE(pRoot, nullptr);
    bool saved = false;
    ASSERT_TRUE(runOnSmallStack([&] { saved = qvQSBSaver().save(pRoot, m_dir.path("deep.qsb")); }));
    ASSERT_TRUE(saved);
    const std::string file = m_dir.read("deep.qsb");
    // The chain and the world root.
    EXPECT_EQ(chunkCount(file, 0x1002), size_t(kDepth) + 1);
    EXPECT_EQ(chunkCount(file, 0x2202), 1u);
}
