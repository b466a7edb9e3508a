/*
 * Tests for qvQSALoader, the reader of XML scene files. Most tests build a document from kHeader,
 * a body of sections and kFooter, write it into the fixture's temporary directory, and read it
 * back through load, attach or the scene storage. They then walk the scene's camera, world and
 * objects, and some draw a frame and read its pixels. The fixture records the scene count at SetUp
 * so a test can check that a read added one scene or none. It destroys every scene listed in
 * m_loaded at TearDown. Collision registration is checked against the passive-object count taken
 * before a read, since that singleton outlives each test.
 */
#include "io/qvqsaloader.h"

#include "base/qvassert.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvrenderaction.h"
#include "render/qvrenderstate.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgeometry.h"
#include "scene/qvgroup.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvpointlight.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvtransform.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvfilelocator.h"

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The XML declaration, a comment, the opening root element and a Header whose Version text carries
// the format mark. As RecognisesTheFormatMarkInTheFirst1024Bytes shows, the mark alone within the
// first 1024 bytes is what makes a file readable.
const char kHeader[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- test scene -->\n<qvSceneRoot>"
                       "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>";
// Closes the root element that kHeader opens; document puts the body between the two.
const char kFooter[] = "</qvSceneRoot>\n";

// A scene document with the given sections (and "Root") between header and end.
std::string document(const std::string& body)
{
    // kHeader is a char array, so the first + works only because body is a std::string. For
    // example, document("") gives a root holding only the Header, which CameraChoiceAndWorld reads
    // as an empty scene.
    return kHeader + body + kFooter;
}

// A triangle mesh over four vertices as one custom shape "S" (OID 30) with
// geometry 20 over container 10; the container content is given.
std::string meshScene(const std::string& container, const std::string& world = "<SceneObject OID=\"30\"/>")
{
    // The identifiers form a chain: container 10 is named by triangles 20, which are named by
    // shape 30, which the default world names. meshContainer relies on that shape standing first
    // in the world. A caller's world text replaces only the World content. The container text is
    // pasted in whole, so a test chooses the counts and groups the loader must cope with.
    return document("<VextexContainers><qvVertexContainer OID=\"10\">" + container +
                    "</qvVertexContainer></VextexContainers>"
                    "<Geometries><qvTriangles OID=\"20\"><VertexContainer OID=\"10\"/></qvTriangles></Geometries>"
                    "<Shapes><qvCustomShape Name=\"S\" OID=\"30\" Enable=\"true\"><Geometry OID=\"20\"/>"
                    "</qvCustomShape></Shapes>"
                    "<Root><Camera/><Entities/><World>" + world + "</World></Root>");
}

// Four positions, with a line break inside the text between the third and fourth group. Index
// tests use these so that 0 to 3 are in range and 4 or 7 lie past the last vertex.
const char kFourVertices[] = "<Vertices Count=\"4\">{0,0,0}{1,0,0}{0,1,0}\n{1,1,0}</Vertices>";

// Count of passive objects in the collision manager singleton. Tests compare it before and after a
// read to see which draw items remain registered.
unsigned passiveObjects()
{
    return qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
}

// Fixture that owns one loader, a temporary directory and the list of scenes to destroy. It builds
// on qvSceneGraphTest for the scene-graph singletons and the message recording the tests check.
class qvQSALoaderTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // Taken before any read of the test, so later checks compare against m_scenes rather than
        // zero.
        m_scenes = qvSgSingletons::getSceneManager().getSceneCount();
    }
    void TearDown() override
    {
        // Only scenes pushed to m_loaded are destroyed. A test that calls m_loader.load directly,
        // as the sample scene test does, must push the result itself. Results of attach are not
        // scenes and are not listed.
        for (qvSceneRoot* pRoot : m_loaded)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        qvSceneGraphTest::TearDown();
    }

    // Returns the path of the file written under m_dir. Writing a name again replaces the earlier
    // text.
    std::string write(const std::string& name, const std::string& text) { return m_dir.write(name, text); }

    // Loads the text as a scene file; the fixture destroys the scene.
    qvSceneRoot* load(const std::string& text)
    {
        // Every call writes "scene.qsa". A later attach of that path, as in CameraChoiceAndWorld,
        // reads the text of the last load.
        qvSceneRoot* pRoot = m_loader.load(write("scene.qsa", text));
        // A failed read returns null and leaves nothing to destroy.
        if (pRoot)
            m_loaded.push_back(pRoot);
        // Checked after failures as well as successes, so the next read on the same loader starts
        // from a free loader.
        EXPECT_FALSE(m_loader.isInUse());
        return pRoot;
    }

    qvNode* worldChild(qvSceneRoot* pRoot, unsigned i)
    {
        // Null when the scene failed to load or has no world root. Callers can then ASSERT_NE on
        // the result instead of crashing.
        if (!pRoot || !pRoot->getWorldRoot())
            return nullptr;
        return pRoot->getWorldRoot()->getChild(i);
    }

    // The container of the custom shape first in the world.
    qvVertexContainer* meshContainer(qvSceneRoot* pRoot)
    {
        // dynamic_cast gives null when the first world child is not a custom shape. A missing
        // geometry also gives null, so a failed link shows up as a null container.
        qvCustomShape* pShape = dynamic_cast<qvCustomShape*>(worldChild(pRoot, 0));
        if (!pShape || !pShape->getGeometry())
            return nullptr;
        return pShape->getGeometry()->getVertexContainer();
    }

    // Draws one frame of the scene over a black, cleared buffer, with the
    // depth test on.
    static void drawFrame(qvSceneRoot* pRoot, bool lighting)
    {
        qvDrawSceneFrame(pRoot, lighting);
    }

    // One loader reused for every read of a test; TheLoaderReadsFileAfterFile depends on that
    // reuse.
    qvQSALoader m_loader;
    // Temporary directory for every written scene and test file, under the given name.
    qvTempDir m_dir{"qvqsaloader"};
    // Scene count before the test's first read.
    unsigned m_scenes = 0;
    // Scenes the fixture destroys at TearDown.
    std::vector<qvSceneRoot*> m_loaded;
};

// Copies each index vector of the container into nested std::vectors, so EXPECT_EQ compares all
// rows at once and prints them on failure. A container without index vectors gives an empty outer
// vector.
std::vector<std::vector<unsigned>> rowsOf(const qvVertexContainer& c)
{
    std::vector<std::vector<unsigned>> rows;
    for (unsigned i = 0; i < c.m_IndexArrays.getNumberOfVectors(); ++i)
    {
        rows.emplace_back();
        const auto& row = c.m_IndexArrays[i];
        for (unsigned j = 0; j < row.getNumberOfElements(); ++j)
            rows.back().push_back(row[j]);
    }
    return rows;
}
}

// The mark must start within the first 1024 bytes. At byte 900 its 29 characters end at 928 and it
// is found. At byte 1100 it starts past the limit and is not found.
TEST_F(qvQSALoaderTest, RecognisesTheFormatMarkInTheFirst1024Bytes)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool readable;
    } cases[] = {
        {"mark at byte 900", std::string(900, ' ') + "###quorvantaASCIISceneFile###", true},
        {"mark at byte 1100", std::string(1100, ' ') + "###quorvantaASCIISceneFile###", false},
        {"mark behind a zero byte", std::string("<a>\0", 4) + "###quorvantaASCIISceneFile###", false},
        {"no mark", "<qvSceneRoot/>", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_loader.isReadable(write("readable.qsa", c.text)), c.readable);
    }
    // A file that does not exist is not readable.
    EXPECT_FALSE(m_loader.isReadable(m_dir.path("missing.qsa")));
    // An empty name is refused by an assertion whose condition text qvAssert records; the next
    // line checks that text.
    EXPECT_FALSE(m_loader.isReadable(""));
    EXPECT_EQ(qvAssert::lastFailure(), "!sstrFileName.empty()");
}

// Each broken document must return null, add no scene and leave no draw item registered for
// collisions.
TEST_F(qvQSALoaderTest, FailedReadsReturnNullWithoutSceneOrLeftovers)
{
    // Baseline count of passive objects before any of the broken reads.
    const unsigned passive = passiveObjects();
    struct Case
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "###quorvantaASCIISceneFile### <qvSceneRoot"},
        {"no top element", "<?xml version=\"1.0\"?><!-- nothing -->"},
        {"unknown type in a section",
         document("<Shapes><qvCustomShape OID=\"1\"/></Shapes><Hierarchy><qvNoSuchThing OID=\"2\"/></Hierarchy>")},
        {"abstract type", document("<Shapes><qvCustomShape OID=\"1\"/><qvDrawItem OID=\"2\"/></Shapes>")},
        {"a type no factory makes", document("<Shapes><qvCustomShape OID=\"1\"/><qvLod OID=\"2\"/></Shapes>")},
        {"unknown type among the cameras",
         document("<Shapes><qvCustomShape OID=\"1\"/></Shapes><Root><Camera><qvCamera OID=\"3\"/>"
                  "<qvNoCamera OID=\"4\"/></Camera><World><SceneObject OID=\"1\"/></World></Root>")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // load writes the text to scene.qsa and returns null for each case.
        EXPECT_EQ(load(c.text), nullptr);
        EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), m_scenes);
        // Draw items made before the failure do not stay registered for collisions.
        EXPECT_EQ(passiveObjects(), passive);
    }
    // Documents that cannot be parsed say nothing; a file that cannot be
    // opened is named, with the system's reason.
    EXPECT_TRUE(messages().empty());
    // Calls made on m_loader directly, so no scene is recorded; a missing file, an empty name for
    // load and for attach all return null.
    EXPECT_EQ(m_loader.load(m_dir.path("missing.qsa")), nullptr);
    EXPECT_EQ(m_loader.load(""), nullptr);
    EXPECT_EQ(m_loader.attach(""), nullptr);
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), m_scenes);
    EXPECT_FALSE(m_loader.isInUse());
    // The expected list holds only the missing file's message, with kind 14 and the system's
    // reason appended to the path.
    expectMessages({{"Loader error",
                     "Cannot open the scene file " + m_dir.path("missing.qsa") + ": No such file or directory", 14}});
}

TEST_F(qvQSALoaderTest, ReadsAWholeScene)
{
    // One document with every section: three render properties gathered in one set, a transform, a
    // container with one triangle, triangles over it, and three lights. It adds two shapes sharing
    // the set, a group and a switch, and a camera. The group's children name OID 99, which no
    // section defines.
    const std::string text = document(
        "<RenderProperties>"
        "<qvMaterialRenderProperty OID=\"1\"><Ambient Red=\"0.1\" Green=\"0.2\" Blue=\"0.3\" Alpha=\"1\"/>"
        "<Specular Red=\"0.5\"/><Emission Green=\"0.7\"/></qvMaterialRenderProperty>"
        "<qvBlendingRenderProperty OID=\"2\" Src=\"GL_SRC_ALPHA\" Dst=\"GL_ONE_MINUS_SRC_ALPHA\"/>"
        "<qvFogRenderProperty OID=\"3\"><Attributes Red=\"0.5\" Green=\"0.6\" Blue=\"0.7\" Alpha=\"1\" "
        "Density=\"0.25\" MinRange=\"2\" MaxRange=\"9\" FogMode=\"GL_EXP2\"/></qvFogRenderProperty>"
        "</RenderProperties>"
        "<RenderPropertySets><qvRenderPropertySet OID=\"4\"><RenderProperty OID=\"1\"/>"
        "<RenderProperty OID=\"2\"/><RenderProperty OID=\"3\"/></qvRenderPropertySet></RenderPropertySets>"
        "<Transforms><qvTransform OID=\"5\"><Matrix>1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1</Matrix></qvTransform>"
        "</Transforms>"
        "<VextexContainers><qvVertexContainer OID=\"6\">"
        "<Vertices Count=\"3\">{0,0,0}{1,0,0}{0,1,0}</Vertices><Normals Count=\"0\"/><Colors Count=\"0\"/>"
        "<IndexVecs Count=\"1\">{Size: 3;0,1,2}</IndexVecs><TexCoords Count=\"0\"/></qvVertexContainer>"
        "</VextexContainers>"
        "<Geometries><qvTriangles OID=\"7\"><VertexContainer OID=\"6\"/></qvTriangles></Geometries>"
        "<Lights><qvPointLight OID=\"8\" Enable=\"true\" EnableShape=\"true\"><Position X=\"1\" Y=\"2\" Z=\"3\"/>"
        "<Ambient Red=\"0.2\" Green=\"0.2\" Blue=\"0.2\" Alpha=\"1\"/><Diffuse Red=\"0.9\"/>"
        "<Attenuation Value=\"0.5\" Type=\"LINEAR\"/></qvPointLight>"
        "<qvSpotLight OID=\"9\" Enable=\"true\"><Attenuation Value=\"2\" Type=\"QUADRATIC\"/>"
        "<Spot Exponent=\"4\" CutOff=\"30\"/><Direction X=\"0\" Y=\"0\" Z=\"-1\"/></qvSpotLight>"
        "<qvDirectionalLight OID=\"10\"><Direction X=\"0\" Y=\"1\" Z=\"0\"/></qvDirectionalLight></Lights>"
        "<Shapes><qvCustomShape Name=\"Mesh\" OID=\"11\" AssemblyID=\"{ABC}\" Enable=\"true\" EnableCollision=\"true\" "
        "DisplayList=\"true\" Culling=\"true\"><Position X=\"4\" Y=\"5\" Z=\"6\"/><Pivot X=\"0\" Y=\"0\" Z=\"1\"/>"
        "<Collision State=\"ACTIVE\" Type=\"BOUNDINGBOX\"/><RenderPropertySet OID=\"4\"/><Geometry OID=\"7\"/>"
        "</qvCustomShape>"
        "<qvCustomShape OID=\"12\" Enable=\"true\"><RenderPropertySet OID=\"4\"/></qvCustomShape></Shapes>"
        "<Hierarchy><qvGroup Name=\"Top\" OID=\"13\" Enable=\"true\"><Transform OID=\"5\"/><Children>"
        "<Child OID=\"8\"/><Child OID=\"99\"/><Child OID=\"11\"/><Child OID=\"14\"/></Children></qvGroup>"
        "<qvSwitch OID=\"14\" Enable=\"true\"><Children><Child OID=\"9\"/><Child OID=\"12\"/><Child OID=\"10\"/>"
        "</Children><SwitchProperties Type=\"QV_SWITCH_ACTIVE\" ActiveChildIndex=\"1\"/></qvSwitch></Hierarchy>"
        "<Root><Camera><qvCamera OID=\"15\" Enable=\"true\"><Position X=\"0\" Y=\"-10\" Z=\"2\"/>"
        "<Frustrum Fov=\"45\" Near=\"0.5\" Far=\"100\"/><Orientation Yaw=\"30\" Pitch=\"-10\" "
        "RotationMode=\"QV_STD_MODE\"/></qvCamera></Camera><Entities/>"
        "<World><SceneObject OID=\"13\"/></World></Root>");
    qvSceneRoot* pRoot = load(text);
    ASSERT_NE(pRoot, nullptr);
    // A successful load adds exactly one scene to the manager.
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), m_scenes + 1);
    // The scene remembers the path it was read from.
    EXPECT_EQ(pRoot->getFileName(), m_dir.path("scene.qsa"));

    qvCamera* pCamera = pRoot->getSceneCamera();
    ASSERT_NE(pCamera, nullptr);
    // The only camera read becomes both the scene camera and the active one.
    EXPECT_EQ(pRoot->getActiveCamera(), pCamera);
    double fov = 0, nearDist = 0, farDist = 0;
    pCamera->getFieldOfView(fov);
    pCamera->getClippingPlane(nearDist, farDist);
    EXPECT_DOUBLE_EQ(fov, 45.0);
    EXPECT_DOUBLE_EQ(nearDist, 0.5);
    EXPECT_DOUBLE_EQ(farDist, 100.0);
    EXPECT_EQ(pCamera->getPosition(), qvVec3f(0, -10, 2));

    qvGroup* pWorld = pRoot->getWorldRoot();
    ASSERT_NE(pWorld, nullptr);
    ASSERT_EQ(pWorld->getChildCount(), 1u);
    qvGroup* pTop = dynamic_cast<qvGroup*>(pWorld->getChild(0));
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->getName(), "Top");
    ASSERT_NE(pTop->getTransform(), nullptr);
    // The Matrix values are stored in the order written, so index 13 is the fourteenth value. In
    // 1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1 that value is 6.
    EXPECT_FLOAT_EQ(pTop->getTransform()->getMatrix().getMatrix()[13], 6.0f);
    // The undefined child is passed over; the others keep their order.
    ASSERT_EQ(pTop->getChildCount(), 3u);

    // Children 8, 11 and 14 remain in that order, so the point light comes first, then the mesh,
    // then the switch.
    qvPointLight* pPoint = dynamic_cast<qvPointLight*>(pTop->getChild(0));
    ASSERT_NE(pPoint, nullptr);
    EXPECT_TRUE(pPoint->isEnabled());
    EXPECT_TRUE(pPoint->getEnableShape());
    EXPECT_EQ(pPoint->getPosition(), qvVec3f(1, 2, 3));
    float r, g, b, a;
    // The file's Diffuse gives only Red 0.9. Green 0.2 and alpha 1 come from the Ambient element
    // before it.
    pPoint->getDiffuseIntensity(r, g, b, a);
    // Absent components repeat the colour read before.
    EXPECT_FLOAT_EQ(r, 0.9f);
    EXPECT_FLOAT_EQ(g, 0.2f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    // The light has no Specular element, yet its red is 0.9, the diffuse value read before it.
    pPoint->getSpecularIntensity(r, g, b, a);
    EXPECT_FLOAT_EQ(r, 0.9f);
    float factor;
    qvLight::qvLightAttenuation kind;
    // Attenuation Value and Type become the factor and the LINEAR kind.
    pPoint->getLightAttenuation(factor, kind);
    EXPECT_FLOAT_EQ(factor, 0.5f);
    EXPECT_EQ(kind, qvLight::LINEAR);

    qvCustomShape* pMesh = dynamic_cast<qvCustomShape*>(pTop->getChild(1));
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->getName(), "Mesh");
    EXPECT_EQ(pMesh->getAssemblyID(), "{ABC}");
    // Culling="true" turns on culling in the render state. EnableCollision and the Collision
    // element set detection on, ACTIVE, BOUNDINGBOX.
    EXPECT_TRUE(pMesh->getRenderState().isCulled());
    EXPECT_TRUE(pMesh->isDetectionEnable());
    EXPECT_EQ(pMesh->getDetectionState(), ACTIVE);
    EXPECT_EQ(pMesh->getDetectionType(), BOUNDINGBOX);
    EXPECT_EQ(pMesh->getPosition(), qvVec3f(4, 5, 6));
    EXPECT_EQ(pMesh->getPivot(), qvVec3f(0, 0, 1));
    ASSERT_NE(pMesh->getGeometry(), nullptr);
    EXPECT_EQ(pMesh->getGeometry()->getObjectType(), QV_TRIANGLES);
    qvVertexContainer* pContainer = pMesh->getGeometry()->getVertexContainer();
    ASSERT_NE(pContainer, nullptr);
    EXPECT_EQ(pContainer->m_pVertexArray->getNumberOfElements(), 3u);
    // Three vertices and one row 0,1,2, as in the IndexVecs text.
    EXPECT_EQ(rowsOf(*pContainer), (std::vector<std::vector<unsigned>>{{0, 1, 2}}));

    qvRenderPropertySet* pSet = pMesh->getRenderPropertySet();
    ASSERT_NE(pSet, nullptr);
    // The set lists its properties in the order of its RenderProperty references: material,
    // blending, fog.
    ASSERT_EQ(pSet->getNumberOfRenderPropertys(), 3u);
    auto* pMaterial = dynamic_cast<qvMaterialRenderProperty*>(pSet->getRenderProperty(0u));
    ASSERT_NE(pMaterial, nullptr);
    // A material without "Diffuse" takes its ambient colour as diffuse.
    pMaterial->getDiffuseIntensity(r, g, b, a);
    EXPECT_FLOAT_EQ(g, 0.2f);
    EXPECT_FLOAT_EQ(b, 0.3f);
    // The material's Emission gives only Green 0.7. Its red 0.5 is the Specular red read just
    // before.
    pMaterial->getEmissionIntensity(r, g, b, a);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(g, 0.7f);
    auto* pBlending = dynamic_cast<qvBlendingRenderProperty*>(pSet->getRenderProperty(1u));
    ASSERT_NE(pBlending, nullptr);
    // Blend factors are written as GL enum names and read back as their GL values.
    EXPECT_EQ(pBlending->getSourceFactor(), unsigned(GL_SRC_ALPHA));
    EXPECT_EQ(pBlending->getDestinationFactor(), unsigned(GL_ONE_MINUS_SRC_ALPHA));
    auto* pFog = dynamic_cast<qvFogRenderProperty*>(pSet->getRenderProperty(2u));
    ASSERT_NE(pFog, nullptr);
    float start, end;
    // MinRange and MaxRange become the fog range start and end.
    pFog->getFogRange(start, end);
    EXPECT_FLOAT_EQ(start, 2.0f);
    EXPECT_FLOAT_EQ(end, 9.0f);
    EXPECT_FLOAT_EQ(pFog->getFogDensity(), 0.25f);
    EXPECT_EQ(pFog->getFogMode(), unsigned(GL_EXP2));

    qvSwitch* pSwitch = dynamic_cast<qvSwitch*>(pTop->getChild(2));
    ASSERT_NE(pSwitch, nullptr);
    ASSERT_EQ(pSwitch->getChildCount(), 3u);
    EXPECT_EQ(pSwitch->getVisibleType(), qvSwitch::QV_SWITCH_ACTIVE);
    // ActiveChildIndex 1 with QV_SWITCH_ACTIVE makes the second child, shape 12, the visible one.
    EXPECT_EQ(pSwitch->getVisibleChildIndex(), 1u);
    qvCustomShape* pShared = dynamic_cast<qvCustomShape*>(pSwitch->getVisibleChild());
    ASSERT_NE(pShared, nullptr);
    // Both shapes hold the one set.
    EXPECT_EQ(pShared->getRenderPropertySet(), pSet);
    // The set counts both shapes among its owners.
    EXPECT_EQ(pSet->getOwners().size(), 2u);
    qvSpotLight* pSpot = dynamic_cast<qvSpotLight*>(pSwitch->getChild(0));
    ASSERT_NE(pSpot, nullptr);
    EXPECT_FLOAT_EQ(pSpot->getExponent(), 4.0f);
    EXPECT_FLOAT_EQ(pSpot->getCutOffAngle(), 30.0f);
    EXPECT_EQ(pSpot->getDirection(), qvVec3f(0, 0, -1));
    qvDirectionalLight* pSun = dynamic_cast<qvDirectionalLight*>(pSwitch->getChild(2));
    ASSERT_NE(pSun, nullptr);
    // The directional light's element has no Enable attribute, so it stays disabled.
    EXPECT_FALSE(pSun->isEnabled());
    EXPECT_EQ(pSun->getDirection(), qvVec3f(0, 1, 0));

    // Every object is held by the scene alone once the loader is done.
    EXPECT_EQ(pTop->getRefCount(), 1u);
    EXPECT_EQ(pMesh->getRefCount(), 1u);
    // Two, one for each shape that holds the set.
    EXPECT_EQ(pSet->getRefCount(), 2u);
    EXPECT_EQ(pCamera->getRefCount(), 1u);
}

// Each rotation mode name is read into its enum value. The name NO_SUCH_MODE falls back to
// QV_STD_MODE, and orientation, pivot and position are read in every case.
TEST_F(qvQSALoaderTest, CameraReadsBackWhatItsGettersGive)
{
    struct Case
    {
        const char* mode;
        qvCamera::qvCameraRotationMode expected;
    } cases[] = {
        {"QV_STD_MODE", qvCamera::QV_STD_MODE},
        {"QV_FIRST_PERSON_MODE", qvCamera::QV_FIRST_PERSON_MODE},
        {"QV_THIRD_PERSON_MODE", qvCamera::QV_THIRD_PERSON_MODE},
        {"NO_SUCH_MODE", qvCamera::QV_STD_MODE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The mode name is spliced into the Orientation element; every other camera value is the
        // same across cases.
        qvSceneRoot* pRoot = load(document(std::string("<Root><Camera><qvCamera OID=\"1\" Enable=\"true\">"
                                                       "<Position X=\"1\" Y=\"2\" Z=\"3\"/>"
                                                       "<Pivot X=\"0.5\" Y=\"-1\" Z=\"2\"/>"
                                                       "<Orientation Yaw=\"30\" Pitch=\"-10\" RotationMode=\"") +
                                           c.mode + "\"/></qvCamera></Camera><World/></Root>"));
        ASSERT_NE(pRoot, nullptr);
        qvCamera* pCamera = pRoot->getSceneCamera();
        ASSERT_NE(pCamera, nullptr);
        EXPECT_EQ(pCamera->getRotationMode(), c.expected);
        float yaw = 0, pitch = 0;
        pCamera->getOrientation(yaw, pitch);
        EXPECT_FLOAT_EQ(yaw, 30.0f);
        EXPECT_FLOAT_EQ(pitch, -10.0f);
        EXPECT_EQ(pCamera->getPivot(), qvVec3f(0.5f, -1.0f, 2.0f));
        EXPECT_EQ(pCamera->getPosition(), qvVec3f(1, 2, 3));
    }
    // Without "Frustrum" the camera keeps what it was constructed with.
    qvSceneRoot* pRoot = load(document("<Root><Camera><qvCamera OID=\"1\"/></Camera></Root>"));
    ASSERT_NE(pRoot, nullptr);
    double fov = 0;
    pRoot->getSceneCamera()->getFieldOfView(fov);
    // 60 is the field of view the camera has before any Frustrum is read.
    EXPECT_DOUBLE_EQ(fov, 60.0);
}

TEST_F(qvQSALoaderTest, CameraChoiceAndWorld)
{
    // No camera and no player: a default scene camera from init; an empty
    // "World" leaves the scene without world root.
    qvSceneRoot* pRoot = load(document("<Root><Camera/><Entities/><World/></Root>"));
    ASSERT_NE(pRoot, nullptr);
    // With no camera element, init supplies a default scene camera, which is also made active.
    EXPECT_NE(pRoot->getSceneCamera(), nullptr);
    EXPECT_EQ(pRoot->getActiveCamera(), pRoot->getSceneCamera());
    EXPECT_EQ(pRoot->getWorldRoot(), nullptr);

    // Reads the same scene.qsa the load above wrote. An empty World gives an empty group, not
    // null, and nothing holds a reference to it. The test takes and drops one reference because
    // nothing else holds the group.
    qvNode* pAttached = m_loader.attach(m_dir.path("scene.qsa"));
    ASSERT_NE(pAttached, nullptr);
    EXPECT_EQ(pAttached->getObjectType(), QV_GROUP);
    EXPECT_EQ(static_cast<qvGroup*>(pAttached)->getChildCount(), 0u);
    EXPECT_EQ(pAttached->getRefCount(), 0u);
    pAttached->ref();
    pAttached->unref();

    // A "World" with a child element makes a world root even when that child
    // names nothing.
    pRoot = load(document("<Root><World><SceneObject OID=\"7\"/></World></Root>"));
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pRoot->getWorldRoot(), nullptr);
    EXPECT_EQ(pRoot->getWorldRoot()->getChildCount(), 0u);

    // A document without "Root" and without sections reads as an empty scene.
    pRoot = load(document(""));
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->getWorldRoot(), nullptr);
    EXPECT_NE(pRoot->getSceneCamera(), nullptr);
}

// The world names OID 1, the first camera, while the second becomes the scene camera. Reading the
// second must not release the first.
TEST_F(qvQSALoaderTest, ASecondCameraDoesNotFreeOneTheWorldNames)
{
    qvSceneRoot* pRoot = load(document("<Root><Camera><qvCamera Name=\"first\" OID=\"1\" Enable=\"true\"/>"
                                       "<qvCamera Name=\"second\" OID=\"2\" Enable=\"true\"/></Camera>"
                                       "<World><SceneObject OID=\"1\"/></World></Root>"));
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pRoot->getSceneCamera(), nullptr);
    EXPECT_EQ(pRoot->getSceneCamera()->getName(), "second");
    qvNode* pFirst = worldChild(pRoot, 0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->getName(), "first");
    // The first camera is held once, by the world only.
    EXPECT_EQ(pFirst->getRefCount(), 1u);
}

// Elements with a missing or empty OID can be neither linked nor named. The transform without OID
// is never attached. Group 1's empty Transform and both empty Child elements link nothing, and
// only Child 2 is kept. Group 2's Transform with an empty OID also links nothing. The World's
// SceneObject without OID is dropped, leaving one world child.
TEST_F(qvQSALoaderTest, ObjectsWithoutIdentifierAreNamedByNothing)
{
    qvSceneRoot* pRoot = load(document(
        "<Transforms><qvTransform><Matrix>1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1</Matrix></qvTransform></Transforms>"
        "<Hierarchy><qvGroup OID=\"1\"><Transform/><Children><Child/><Child OID=\"\"/><Child OID=\"2\"/>"
        "</Children></qvGroup><qvGroup OID=\"2\"><Transform OID=\"\"/></qvGroup><qvGroup/></Hierarchy>"
        "<Root><World><SceneObject/><SceneObject OID=\"1\"/></World></Root>"));
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pRoot->getWorldRoot(), nullptr);
    ASSERT_EQ(pRoot->getWorldRoot()->getChildCount(), 1u);
    qvGroup* pGroup = dynamic_cast<qvGroup*>(worldChild(pRoot, 0));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->getTransform(), nullptr);
    ASSERT_EQ(pGroup->getChildCount(), 1u);
    EXPECT_EQ(static_cast<qvGroup*>(pGroup->getChild(0u))->getTransform(), nullptr);
}

// Two groups share OID 1; references resolve to the one read first. The world names the switch and
// then group 1, so the same group appears both as the switch's child and as the second world
// child.
TEST_F(qvQSALoaderTest, DuplicateIdentifiersNameTheFirstObject)
{
    qvSceneRoot* pRoot = load(document(
        "<Hierarchy><qvGroup Name=\"first\" OID=\"1\"/><qvGroup Name=\"second\" OID=\"1\"/>"
        "<qvSwitch Name=\"holder\" OID=\"2\"><Children><Child OID=\"1\"/></Children></qvSwitch></Hierarchy>"
        "<Root><World><SceneObject OID=\"2\"/><SceneObject OID=\"1\"/></World></Root>"));
    ASSERT_NE(pRoot, nullptr);
    qvSwitch* pSwitch = dynamic_cast<qvSwitch*>(worldChild(pRoot, 0));
    ASSERT_NE(pSwitch, nullptr);
    // Absent switch properties: every child shows.
    EXPECT_EQ(pSwitch->getVisibleType(), qvSwitch::QV_SWITCH_ALL);
    ASSERT_EQ(pSwitch->getChildCount(), 1u);
    EXPECT_EQ(pSwitch->getChild(0u)->getName(), "first");
    EXPECT_EQ(worldChild(pRoot, 1), pSwitch->getChild(0u));
}

// Identifiers are texts: numbers written differently name different objects.
TEST_F(qvQSALoaderTest, IdentifiersMatchAsWrittenNotAsNumbers)
{
    // Spellings of the same or nearby numbers, leading zeros, signs, a letter and long digit
    // strings. Each is both the name and the OID of one group, so a match can be checked by name.
    const char* oids[] = {"10", "010", "0", "-0", "-7", "+7", "7", "x7", "123456789012345678",
                          "1234567890123456789", "12345678901234567890"};
    std::string hierarchy = "<Hierarchy>";
    std::string world = "<Root><World>";
    for (const char* oid : oids)
    {
        hierarchy += std::string("<qvGroup Name=\"") + oid + "\" OID=\"" + oid + "\"/>";
        world += std::string("<SceneObject OID=\"") + oid + "\"/>";
    }
    // Texts of no object name nothing, however close their number.
    world += "<SceneObject OID=\"00\"/><SceneObject OID=\"10 \"/><SceneObject OID=\"07\"/>";
    qvSceneRoot* pRoot = load(document(hierarchy + "</Hierarchy>" + world + "</World></Root>"));
    ASSERT_NE(pRoot, nullptr);
    // The three extra SceneObjects name nothing, so the world holds exactly the eleven groups.
    ASSERT_EQ(pRoot->getWorldRoot()->getChildCount(), sizeof(oids) / sizeof(oids[0]));
    for (unsigned i = 0; i < sizeof(oids) / sizeof(oids[0]); ++i)
        EXPECT_EQ(worldChild(pRoot, i)->getName(), oids[i]);
}

// A names itself and B; B names C; C names A and D. A's own entry is dropped. C under B under A is
// denied A, which would close the loop, and keeps D.
TEST_F(qvQSALoaderTest, HierarchiesNeverContainThemselves)
{
    qvSceneRoot* pRoot = load(document(
        "<Hierarchy><qvGroup Name=\"A\" OID=\"1\"><Children><Child OID=\"2\"/><Child OID=\"1\"/></Children></qvGroup>"
        "<qvGroup Name=\"B\" OID=\"2\"><Children><Child OID=\"3\"/></Children></qvGroup>"
        "<qvSwitch Name=\"C\" OID=\"3\"><Children><Child OID=\"1\"/><Child OID=\"4\"/></Children></qvSwitch>"
        "<qvGroup Name=\"D\" OID=\"4\"/></Hierarchy>"
        "<Root><World><SceneObject OID=\"1\"/></World></Root>"));
    ASSERT_NE(pRoot, nullptr);
    qvHierarchy* pA = dynamic_cast<qvHierarchy*>(worldChild(pRoot, 0));
    ASSERT_NE(pA, nullptr);
    ASSERT_EQ(pA->getChildCount(), 1u);
    qvHierarchy* pB = dynamic_cast<qvHierarchy*>(pA->getChild(0u));
    ASSERT_EQ(pB->getChildCount(), 1u);
    qvHierarchy* pC = dynamic_cast<qvHierarchy*>(pB->getChild(0u));
    // C under B under A may not hold A; it keeps D.
    ASSERT_EQ(pC->getChildCount(), 1u);
    EXPECT_EQ(pC->getChild(0u)->getName(), "D");
}

// A document of wrong links: a material named as a render property set, a transform named as
// geometry and as a child, a material named as a transform, and a qvRenderState, a kind with no
// reader. The read still succeeds. Every mismatched reference is dropped, and shape 5, which
// nothing holds, does not stay registered.
TEST_F(qvQSALoaderTest, UnreadableKindsAndMismatchedReferencesLinkNothing)
{
    const unsigned passive = passiveObjects();
    qvSceneRoot* pRoot = load(document(
        "<RenderProperties><qvMaterialRenderProperty OID=\"1\"/></RenderProperties>"
        "<Transforms><qvTransform OID=\"2\"/></Transforms>"
        "<Shapes><qvRenderState OID=\"3\"/><qvCustomShape OID=\"4\" Enable=\"true\"><RenderPropertySet OID=\"1\"/>"
        "<Geometry OID=\"2\"/></qvCustomShape><qvCustomShape OID=\"5\"/></Shapes>"
        "<Hierarchy><qvGroup OID=\"6\"><Transform OID=\"1\"/><Children><Child OID=\"3\"/><Child OID=\"4\"/>"
        "<Child OID=\"2\"/></Children></qvGroup></Hierarchy>"
        "<Root><World><SceneObject OID=\"6\"/><SceneObject OID=\"2\"/></World></Root>"));
    ASSERT_NE(pRoot, nullptr);
    // World SceneObject 2 names the transform, not a node, so only the group is added.
    ASSERT_EQ(pRoot->getWorldRoot()->getChildCount(), 1u);
    qvGroup* pGroup = dynamic_cast<qvGroup*>(worldChild(pRoot, 0));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->getTransform(), nullptr);
    // Of children 3, 4 and 2, only the custom shape 4 is a node the group can hold.
    ASSERT_EQ(pGroup->getChildCount(), 1u);
    qvCustomShape* pShape = dynamic_cast<qvCustomShape*>(pGroup->getChild(0u));
    ASSERT_NE(pShape, nullptr);
    EXPECT_EQ(pShape->getRenderPropertySet(), nullptr);
    EXPECT_EQ(pShape->getGeometry(), nullptr);
    // The shape nothing holds died with the read: only the linked one is registered.
    EXPECT_EQ(passiveObjects(), passive + 1);
}

TEST_F(qvQSALoaderTest, IndexListsStayWithinWhatTheFileHolds)
{
    // Each case gives the IndexVecs Count and text over kFourVertices and the rows expected. A
    // huge Count or Size keeps only what the text holds. A Count below the groups present stops at
    // Count. Numbers past Size are cut. Indices 4 and above, negative ones and 4294967296 are
    // dropped, so 0,7,2,4 gives 0,2. An empty number reads as 0. An unterminated group keeps what
    // was read, and a group without semicolon gives an empty row.
    typedef std::vector<std::vector<unsigned>> Rows;
    struct Case
    {
        const char* what;
        const char* count;
        const char* text;
        Rows rows;
    } cases[] = {
        {"two groups", "2", "{Size: 3;0,1,2}{Size: 2;\n2,3}", {{0, 1, 2}, {2, 3}}},
        {"empty group", "2", "{Size: 0;}{Size: 2;1,2}", {{}, {1, 2}}},
        {"huge count", "4000000000", "{Size: 3;0,1,2}", {{0, 1, 2}}},
        {"count below the groups", "1", "{Size: 3;0,1,2}{Size: 1;3}", {{0, 1, 2}}},
        {"huge size", "1", "{Size: 4000000000;0,1}", {{0, 1}}},
        {"more numbers than the size", "1", "{Size: 2;0,1,2,3}", {{0, 1}}},
        {"indices past the vertices", "1", "{Size: 4;0,7,2,4}", {{0, 2}}},
        {"negative index", "1", "{Size: 2;-1,3}", {{3}}},
        {"number beyond 32 bits", "1", "{Size: 2;4294967296,1}", {{1}}},
        {"empty number", "1", "{Size: 3;1,,2}", {{1, 0, 2}}},
        {"size without numbers", "1", "{Size: 2; }", {{}}},
        {"unterminated group", "1", "{Size: 3;0,1", {{0, 1}}},
        {"no semicolon", "1", "{Size: 3}", {{}}},
        {"no group", "2", "0,1,2", {}},
        {"zero count", "0", "{Size: 3;0,1,2}", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The Count text is spliced as given, so a value such as 4000000000 reaches the loader as
        // written.
        qvSceneRoot* pRoot = load(meshScene(std::string(kFourVertices) + "<IndexVecs Count=\"" + c.count + "\">" +
                                            c.text + "</IndexVecs>"));
        ASSERT_NE(pRoot, nullptr);
        qvVertexContainer* pContainer = meshContainer(pRoot);
        ASSERT_NE(pContainer, nullptr);
        EXPECT_EQ(rowsOf(*pContainer), c.rows);
    }
}

// Vertices claims 4000000000 but holds three groups, so three vertices are kept. Normals claim
// three but hold two, and texture coordinates hold two for three vertices, so both are dropped.
// Colors hold three, one per vertex, and are kept.
TEST_F(qvQSALoaderTest, AttributeArraysCoverEveryVertexOrAreDropped)
{
    qvSceneRoot* pRoot = load(meshScene(
        "<Vertices Count=\"4000000000\">{0,0,0}{1,0,0}{0,1,0}</Vertices>"
        "<Normals Count=\"3\">{0,0,1}{0,0,1}</Normals>"
        "<Colors Count=\"3\">{1,0,0}{0,1,0}{0,0,1}</Colors>"
        "<TexCoords Count=\"2\">{0,0}{1,0}</TexCoords>"
        "<IndexVecs Count=\"1\">{Size: 3;0,1,2}</IndexVecs>"));
    ASSERT_NE(pRoot, nullptr);
    qvVertexContainer* pContainer = meshContainer(pRoot);
    ASSERT_NE(pContainer, nullptr);
    // A huge count sizes the array by the groups present.
    EXPECT_EQ(pContainer->m_pVertexArray->getNumberOfElements(), 3u);
    EXPECT_EQ(pContainer->m_pNormalsArray->getNumberOfElements(), 0u);
    EXPECT_EQ(pContainer->m_pColorArray->getNumberOfElements(), 3u);
    // The third colour's third component, blue of {0,0,1}.
    EXPECT_FLOAT_EQ(pContainer->m_pColorArray->get(2, 2), 1.0f);
    EXPECT_EQ(pContainer->m_pTextureCoordinateArray->getNumberOfElements(), 0u);
}

// attach reads a file into a group and creates no scene. The group starts with no references,
// while its child S is held once, by the group. The test takes and drops one reference since
// nothing else holds the group.
TEST_F(qvQSALoaderTest, AttachGivesTheWorldAsAGroupNobodyHolds)
{
    const std::string file = write("shapes.qsa", meshScene(std::string(kFourVertices) +
                                                           "<IndexVecs Count=\"1\">{Size: 3;0,1,2}</IndexVecs>"));
    qvNode* pNode = m_loader.attach(file);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), m_scenes);
    qvGroup* pGroup = dynamic_cast<qvGroup*>(pNode);
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->getRefCount(), 0u);
    ASSERT_EQ(pGroup->getChildCount(), 1u);
    EXPECT_EQ(pGroup->getChild(0u)->getName(), "S");
    EXPECT_EQ(pGroup->getChild(0u)->getRefCount(), 1u);
    pGroup->ref();
    pGroup->unref();
}

TEST_F(qvQSALoaderTest, TheLoaderReadsFileAfterFile)
{
    // A text without the format mark is read before each good file, three times over. Neither the
    // failure nor the success may leave state that spoils the next read on the same loader.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(load("broken"), nullptr);
        qvSceneRoot* pRoot = load(meshScene(std::string(kFourVertices) +
                                            "<IndexVecs Count=\"1\">{Size: 3;0,1,2}</IndexVecs>"));
        ASSERT_NE(pRoot, nullptr);
        ASSERT_NE(meshContainer(pRoot), nullptr);
    }
}

// locateSceneFile looks beside the scene file before the locator's paths. The name is found beside
// the scene even with a backslash and a different letter case, while only.png exists solely under
// a locator path.
TEST_F(qvQSALoaderTest, FileNamesAreFoundBesideTheSceneFirst)
{
    const std::string scene = write("level/scene.qsa", "x");
    const std::string beside = write("level/textures/wall.png", "x");
    const std::string elsewhere = write("other/textures/wall.png", "x");
    const std::string only = write("other/only.png", "x");
    qvBKSingletons::getFileLocator().addFilePath(elsewhere);
    qvBKSingletons::getFileLocator().addFilePath(only);
    EXPECT_TRUE(fs::equivalent(qvQSALoader::locateSceneFile(scene, "textures/wall.png"), beside));
    EXPECT_TRUE(fs::equivalent(qvQSALoader::locateSceneFile(scene, "textures\\WALL.png"), beside));
    EXPECT_TRUE(fs::equivalent(qvQSALoader::locateSceneFile(scene, "only.png"), only));
    // A name found nowhere comes back unchanged, and an empty name stays empty.
    EXPECT_EQ(qvQSALoader::locateSceneFile(scene, "missing.png"), "missing.png");
    EXPECT_EQ(qvQSALoader::locateSceneFile(scene, ""), "");
}

TEST_F(qvQSALoaderTest, TheSampleSceneLoadsAndDraws)
{
    // The sample scene file in the source tree, read through m_loader directly and pushed to
    // m_loaded by hand.
    const std::string file = qvSourcePath("scenes/sample.qsa");
    EXPECT_TRUE(m_loader.isReadable(file));
    qvSceneRoot* pRoot = m_loader.load(file);
    ASSERT_NE(pRoot, nullptr);
    m_loaded.push_back(pRoot);
    ASSERT_NE(pRoot->getWorldRoot(), nullptr);
    ASSERT_NE(pRoot->getSceneCamera(), nullptr);
    // The sample's camera is named "Viewer".
    EXPECT_EQ(pRoot->getSceneCamera()->getName(), "Viewer");

    // Drawn with lighting on.
    drawFrame(pRoot, true);

    // Most of the picture is floor, and the red cube and the green pyramid show.
    unsigned drawn = 0, red = 0, green = 0;
    for (int y = 0; y < qvTestGL::height(); ++y)
        for (int x = 0; x < qvTestGL::width(); ++x)
        {
            unsigned char p[4];
            qvTestGL::readPixel(x, y, p);
            // A pixel counts as drawn when any channel is above zero. It counts as red when red is
            // more than twice both green and blue. It counts as green when green exceeds both
            // others by more than 40.
            drawn += p[0] + p[1] + p[2] > 0;
            red += p[0] > 2 * p[1] && p[0] > 2 * p[2];
            green += p[1] > p[0] + 40 && p[1] > p[2] + 40;
        }
    const unsigned pixels = unsigned(qvTestGL::width() * qvTestGL::height());
    // More than half the pixels drawn, over 50 red ones and over 20 green ones.
    EXPECT_GT(drawn, pixels / 2);
    EXPECT_GT(red, 50u);
    EXPECT_GT(green, 20u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every element stands without attributes or content, and the test checks what each reads as. The
// values are a disabled switch showing all children with an identity transform, and lights with
// zero colours, zero directions and no attenuation. A shape is disabled, neither compiled nor
// culled, with passive sphere detection. The container's arrays are empty, blending is GL_ZERO
// both ways, and material and fog are all zero. The camera keeps its constructed frustum.
TEST_F(qvQSALoaderTest, ElementsWithoutContentReadTheirDefaults)
{
    qvSceneRoot* pRoot = load(document(
        "<RenderProperties><qvBlendingRenderProperty OID=\"1\"/><qvMaterialRenderProperty OID=\"2\"/>"
        "<qvFogRenderProperty OID=\"3\"/></RenderProperties>"
        "<RenderPropertySets><qvRenderPropertySet OID=\"4\"><RenderProperty OID=\"1\"/><RenderProperty OID=\"2\"/>"
        "<RenderProperty OID=\"3\"/></qvRenderPropertySet></RenderPropertySets>"
        "<Transforms><qvTransform OID=\"5\"/></Transforms>"
        "<VextexContainers><qvVertexContainer OID=\"6\"/></VextexContainers>"
        "<Geometries><qvTriangleFan OID=\"7\"><VertexContainer OID=\"6\"/></qvTriangleFan></Geometries>"
        "<Lights><qvPointLight OID=\"8\"/><qvSpotLight OID=\"9\"/><qvDirectionalLight OID=\"10\"/></Lights>"
        "<Shapes><qvCustomShape OID=\"11\"><RenderPropertySet OID=\"4\"/><Geometry OID=\"7\"/></qvCustomShape>"
        "</Shapes>"
        "<Hierarchy><qvSwitch OID=\"12\"><Transform OID=\"5\"/><Children><Child OID=\"8\"/><Child OID=\"9\"/>"
        "<Child OID=\"10\"/><Child OID=\"11\"/></Children></qvSwitch></Hierarchy>"
        "<Root><Camera><qvCamera OID=\"13\"/></Camera><World><SceneObject OID=\"12\"/></World></Root>"));
    ASSERT_NE(pRoot, nullptr);

    qvSwitch* pSwitch = dynamic_cast<qvSwitch*>(worldChild(pRoot, 0));
    ASSERT_NE(pSwitch, nullptr);
    EXPECT_FALSE(pSwitch->isEnabled());
    EXPECT_EQ(pSwitch->getVisibleType(), qvSwitch::QV_SWITCH_ALL);
    EXPECT_EQ(pSwitch->getVisibleChildIndex(), 0u);
    ASSERT_NE(pSwitch->getTransform(), nullptr);
    // A Transform element with no Matrix reads as the identity.
    EXPECT_EQ(pSwitch->getTransform()->getMatrix(), qvIdentityMatrix4f);
    ASSERT_EQ(pSwitch->getChildCount(), 4u);

    float r, g, b, a;
    // Captures r, g, b and a by reference, so each call checks the values last written by the
    // getter just before it.
    auto expectZero = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(r, 0.0f);
        EXPECT_EQ(g, 0.0f);
        EXPECT_EQ(b, 0.0f);
        EXPECT_EQ(a, 0.0f);
    };
    for (unsigned i = 0; i < 3; ++i)
    {
        qvLight* pLight = dynamic_cast<qvLight*>(pSwitch->getChild(i));
        ASSERT_NE(pLight, nullptr);
        SCOPED_TRACE(getStringByObjectType(pLight->getObjectType()));
        EXPECT_FALSE(pLight->isEnabled());
        EXPECT_FALSE(pLight->getEnableShape());
        EXPECT_EQ(pLight->getPivot(), qvVec3f(0, 0, 0));
        pLight->getAmbientIntensity(r, g, b, a);
        expectZero("ambient");
        pLight->getDiffuseIntensity(r, g, b, a);
        expectZero("diffuse");
        pLight->getSpecularIntensity(r, g, b, a);
        expectZero("specular");
    }
    // The factor and kind start at values unlike the expected ones, so the checks see what the
    // getter wrote.
    float factor = -1;
    qvLight::qvLightAttenuation kind = qvLight::QUADRATIC;
    static_cast<qvPointLight*>(pSwitch->getChild(0u))->getLightAttenuation(factor, kind);
    EXPECT_EQ(factor, 0.0f);
    EXPECT_EQ(kind, qvLight::NONE);
    qvSpotLight* pSpot = static_cast<qvSpotLight*>(pSwitch->getChild(1u));
    factor = -1;
    kind = qvLight::QUADRATIC;
    pSpot->getLightAttenuation(factor, kind);
    EXPECT_EQ(factor, 0.0f);
    EXPECT_EQ(kind, qvLight::NONE);
    EXPECT_EQ(pSpot->getExponent(), 0.0f);
    EXPECT_EQ(pSpot->getCutOffAngle(), 0.0f);
    EXPECT_EQ(pSpot->getDirection(), qvVec3f(0, 0, 0));
    EXPECT_EQ(static_cast<qvDirectionalLight*>(pSwitch->getChild(2u))->getDirection(), qvVec3f(0, 0, 0));

    qvCustomShape* pShape = dynamic_cast<qvCustomShape*>(pSwitch->getChild(3u));
    ASSERT_NE(pShape, nullptr);
    EXPECT_FALSE(pShape->isEnabled());
    EXPECT_FALSE(pShape->getRenderState().isCompiled());
    EXPECT_FALSE(pShape->getRenderState().isCulled());
    EXPECT_FALSE(pShape->isDetectionEnable());
    // PASSIVE and BOUNDINGSPHERE are what a shape reads without a Collision element.
    EXPECT_EQ(pShape->getDetectionState(), PASSIVE);
    EXPECT_EQ(pShape->getDetectionType(), BOUNDINGSPHERE);
    EXPECT_EQ(pShape->getPosition(), qvVec3f(0, 0, 0));
    ASSERT_NE(pShape->getGeometry(), nullptr);
    // qvTriangleFan in Geometries gives a triangle-fan geometry over the empty container.
    EXPECT_EQ(pShape->getGeometry()->getObjectType(), QV_TRIANGLE_FAN);
    qvVertexContainer* pContainer = pShape->getGeometry()->getVertexContainer();
    ASSERT_NE(pContainer, nullptr);
    EXPECT_EQ(pContainer->m_pVertexArray->getNumberOfElements(), 0u);
    EXPECT_EQ(pContainer->m_pNormalsArray->getNumberOfElements(), 0u);
    EXPECT_EQ(pContainer->m_pColorArray->getNumberOfElements(), 0u);
    EXPECT_EQ(pContainer->m_pTextureCoordinateArray->getNumberOfElements(), 0u);
    EXPECT_EQ(pContainer->m_IndexArrays.getNumberOfVectors(), 0u);

    qvRenderPropertySet* pSet = pShape->getRenderPropertySet();
    ASSERT_NE(pSet, nullptr);
    ASSERT_EQ(pSet->getNumberOfRenderPropertys(), 3u);
    auto* pBlending = dynamic_cast<qvBlendingRenderProperty*>(pSet->getRenderProperty(0u));
    ASSERT_NE(pBlending, nullptr);
    EXPECT_EQ(pBlending->getSourceFactor(), unsigned(GL_ZERO));
    EXPECT_EQ(pBlending->getDestinationFactor(), unsigned(GL_ZERO));
    auto* pMaterial = dynamic_cast<qvMaterialRenderProperty*>(pSet->getRenderProperty(1u));
    ASSERT_NE(pMaterial, nullptr);
    pMaterial->getAmbientIntensity(r, g, b, a);
    expectZero("material ambient");
    pMaterial->getDiffuseIntensity(r, g, b, a);
    expectZero("material diffuse");
    pMaterial->getSpecularIntensity(r, g, b, a);
    expectZero("material specular");
    pMaterial->getShininessIntensity(r, g, b, a);
    expectZero("material shininess");
    pMaterial->getEmissionIntensity(r, g, b, a);
    expectZero("material emission");
    auto* pFog = dynamic_cast<qvFogRenderProperty*>(pSet->getRenderProperty(2u));
    ASSERT_NE(pFog, nullptr);
    pFog->getFogColor(r, g, b, a);
    expectZero("fog colour");
    float start = -1, end = -1;
    pFog->getFogRange(start, end);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 0.0f);
    EXPECT_EQ(pFog->getFogDensity(), 0.0f);
    // With no FogMode the mode reads as 0, not a GL constant.
    EXPECT_EQ(pFog->getFogMode(), 0u);

    // The camera keeps its constructed frustum and is made the one in use.
    qvCamera* pCamera = pRoot->getSceneCamera();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pRoot->getActiveCamera(), pCamera);
    EXPECT_EQ(pCamera->getRotationMode(), qvCamera::QV_STD_MODE);
    EXPECT_EQ(pCamera->getPosition(), qvVec3f(0, 0, 0));
    float yaw = -1, pitch = -1;
    pCamera->getOrientation(yaw, pitch);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    // A freshly constructed camera gives the frustum values to expect, so the test does not copy
    // the constructor's numbers. It takes a reference so unref can release it after reading.
    qvCamera* pReference = new qvCamera;
    pReference->ref();
    double fov = 0, expectedFov = 1, nearDist = 0, farDist = 0, expectedNear = 1, expectedFar = 1;
    pCamera->getFieldOfView(fov);
    pReference->getFieldOfView(expectedFov);
    pCamera->getClippingPlane(nearDist, farDist);
    pReference->getClippingPlane(expectedNear, expectedFar);
    pReference->unref();
    EXPECT_EQ(fov, expectedFov);
    EXPECT_EQ(nearDist, expectedNear);
    EXPECT_EQ(farDist, expectedFar);
}

TEST_F(qvQSALoaderTest, SectionsAreReadInTheirOwnOrderWhateverTheDocumentOrder)
{
    // The sections stand in reverse order; each reference still names an
    // object of a section read before its own. The geometry placed in
    // "Shapes" is read after the shape that names it (the shape stands
    // first) and after "Geometries", whose triangles name a container that
    // only "Shapes" defines: neither link is made.
    const std::string text = document(
        "<Root><World><SceneObject OID=\"9\"/></World></Root>"
        "<Hierarchy><qvGroup OID=\"9\"><Transform OID=\"5\"/><Children><Child OID=\"8\"/><Child OID=\"7\"/>"
        "</Children></qvGroup></Hierarchy>"
        "<Shapes><qvCustomShape Name=\"first\" OID=\"8\"><RenderPropertySet OID=\"4\"/><Geometry OID=\"6\"/>"
        "<Geometry OID=\"3\"/></qvCustomShape>"
        "<qvCustomShape Name=\"second\" OID=\"7\"><Geometry OID=\"3\"/></qvCustomShape>"
        "<qvTriangles OID=\"3\"/><qvVertexContainer OID=\"2\"/></Shapes>"
        "<Lights/>"
        "<Geometries><qvQuads OID=\"6\"><VertexContainer OID=\"2\"/></qvQuads></Geometries>"
        "<VextexContainers/>"
        "<Transforms><qvTransform OID=\"5\"/></Transforms>"
        "<RenderPropertySets><qvRenderPropertySet OID=\"4\"><RenderProperty OID=\"1\"/></qvRenderPropertySet>"
        "</RenderPropertySets>"
        "<RenderProperties><qvFogRenderProperty OID=\"1\"/></RenderProperties>");
    qvSceneRoot* pRoot = load(text);
    ASSERT_NE(pRoot, nullptr);
    qvGroup* pGroup = dynamic_cast<qvGroup*>(worldChild(pRoot, 0));
    ASSERT_NE(pGroup, nullptr);
    // Transform 5 stands later in the document, yet the group still gets it.
    EXPECT_NE(pGroup->getTransform(), nullptr);
    ASSERT_EQ(pGroup->getChildCount(), 2u);
    qvCustomShape* pFirst = dynamic_cast<qvCustomShape*>(pGroup->getChild(0u));
    qvCustomShape* pSecond = dynamic_cast<qvCustomShape*>(pGroup->getChild(1u));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->getName(), "first");
    ASSERT_NE(pFirst->getRenderPropertySet(), nullptr);
    // Set 4 holds fog 1, both defined after "Shapes" in the text.
    EXPECT_EQ(pFirst->getRenderPropertySet()->getNumberOfRenderPropertys(), 1u);
    // Only the first "Geometry" counts, and the quads hold no container.
    ASSERT_NE(pFirst->getGeometry(), nullptr);
    EXPECT_EQ(pFirst->getGeometry()->getObjectType(), QV_QUADS);
    EXPECT_EQ(pFirst->getGeometry()->getVertexContainer(), nullptr);
    // The second shape names triangles 3, which sit in "Shapes", and links nothing.
    EXPECT_EQ(pSecond->getGeometry(), nullptr);
}

// The scene camera comes from the last element under Camera, and only when that element is a
// camera whose OID no section already uses. A group or a kind without reader in last place, or a
// camera reusing the group's OID 7, each leave the default camera from init, which has an empty
// name.
TEST_F(qvQSALoaderTest, TheLastCameraElementGivesTheSceneCamera)
{
    struct Case
    {
        const char* what;
        // The camera elements placed under Camera for the case.
        std::string cameras;
        // Name of the expected scene camera; null means the default camera from init.
        const char* sceneCamera; // null: a default camera from init
    } cases[] = {
        {"no camera", "", nullptr},
        {"one disabled camera", "<qvCamera Name=\"A\" OID=\"1\" Enable=\"false\"/>", "A"},
        {"the last of two", "<qvCamera Name=\"A\" OID=\"1\"/><qvCamera Name=\"B\" OID=\"2\"/>", "B"},
        {"a group after the camera", "<qvCamera Name=\"A\" OID=\"1\"/><qvGroup OID=\"2\"/>", nullptr},
        {"a camera after a group", "<qvGroup OID=\"2\"/><qvCamera Name=\"A\" OID=\"1\"/>", "A"},
        {"an identifier of the sections", "<qvCamera Name=\"A\" OID=\"1\"/><qvCamera Name=\"B\" OID=\"7\"/>",
         nullptr},
        {"a kind without reader", "<qvCamera Name=\"A\" OID=\"1\"/><qvRenderState OID=\"2\"/>", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvSceneRoot* pRoot = load(document("<Hierarchy><qvGroup Name=\"G\" OID=\"7\"><Children><Child OID=\"1\"/>"
                                           "</Children></qvGroup></Hierarchy><Root><Camera>" +
                                           c.cameras + "</Camera><World><SceneObject OID=\"7\"/></World></Root>"));
        ASSERT_NE(pRoot, nullptr);
        qvCamera* pCamera = pRoot->getSceneCamera();
        ASSERT_NE(pCamera, nullptr);
        EXPECT_EQ(pRoot->getActiveCamera(), pCamera);
        // Expected enabled in every case, the camera written with Enable="false" included.
        EXPECT_TRUE(pCamera->isEnabled());
        EXPECT_EQ(pCamera->getName(), c.sceneCamera ? c.sceneCamera : "");
        // The group names camera 1 as its child, but cameras are read after
        // the children are linked.
        qvGroup* pGroup = dynamic_cast<qvGroup*>(worldChild(pRoot, 0));
        ASSERT_NE(pGroup, nullptr);
        // The group's only child, OID 1, is a camera read after children are linked, so it is
        // dropped.
        EXPECT_EQ(pGroup->getChildCount(), 0u);
        // Held once, by the scene.
        EXPECT_EQ(pCamera->getRefCount(), 1u);
    }
}

// Through the library's front door: the storage picks the ASCII loader by the
// file ending in any letter case, and the scene it returns draws.
TEST_F(qvQSALoaderTest, TheSceneStorageLoadsAndTheSceneDraws)
{
    // Builds one container with four corners of a unit square in the y = 0 plane around the
    // origin. Every vertex gets the same colour, so the whole quad shows in that colour.
    auto quad = [](const char* oid, const char* colour) {
        std::string c = std::string("{") + colour + "}";
        return std::string("<qvVertexContainer OID=\"") + oid + "\">" +
               "<Vertices Count=\"4\">{-0.5,0,-0.5}{0.5,0,-0.5}{0.5,0,0.5}\n{-0.5,0,0.5}</Vertices>"
               "<Colors Count=\"4\">" + c + c + c + c + "</Colors>"
               "<IndexVecs Count=\"1\">{Size: 4;0,1,2,3}</IndexVecs></qvVertexContainer>";
    };
    // Builds one enabled custom shape with the given name and OID, naming the given geometry.
    auto shape = [](const char* name, const char* oid, const char* geometry) {
        return std::string("<qvCustomShape Name=\"") + name + "\" OID=\"" + oid +
               "\" Enable=\"true\"><Geometry OID=\"" + geometry + "\"/></qvCustomShape>";
    };
    // A red quad in the middle, a green one to the right under a group, the
    // same green one to the left as the visible child of a switch, and a
    // blue one in front of the red under a switch that hides it.
    const std::string text = document(
        "<Transforms><qvTransform OID=\"1\"><Matrix>1,0,0,0,0,1,0,0,0,0,1,0,1.2,0,0,1</Matrix></qvTransform>"
        "<qvTransform OID=\"2\"><Matrix>1,0,0,0,0,1,0,0,0,0,1,0,-1.2,0,0,1</Matrix></qvTransform>"
        "<qvTransform OID=\"3\"><Matrix>1,0,0,0,0,1,0,0,0,0,1,0,0,-1,0,1</Matrix></qvTransform></Transforms>"
        "<VextexContainers>" + quad("10", "1,0,0") + quad("11", "0,1,0") + quad("12", "0,0,1") +
        "</VextexContainers>"
        "<Geometries><qvQuads OID=\"20\"><VertexContainer OID=\"10\"/></qvQuads>"
        "<qvQuads OID=\"21\"><VertexContainer OID=\"11\"/></qvQuads>"
        "<qvQuads OID=\"22\"><VertexContainer OID=\"12\"/></qvQuads></Geometries>"
        "<Shapes>" + shape("Red", "30", "20") + shape("Green", "31", "21") + shape("Blue", "32", "22") + "</Shapes>"
        "<Hierarchy><qvGroup Name=\"Right\" OID=\"40\" Enable=\"true\"><Transform OID=\"1\"/><Children>"
        "<Child OID=\"31\"/></Children></qvGroup>"
        "<qvSwitch Name=\"Left\" OID=\"41\" Enable=\"true\"><Transform OID=\"2\"/><Children><Child OID=\"32\"/>"
        "<Child OID=\"31\"/></Children><SwitchProperties Type=\"QV_SWITCH_ACTIVE\" ActiveChildIndex=\"1\"/>"
        "</qvSwitch>"
        "<qvSwitch Name=\"Hidden\" OID=\"42\" Enable=\"true\"><Transform OID=\"3\"/><Children><Child OID=\"32\"/>"
        "</Children><SwitchProperties Type=\"QV_SWITCH_HIDE\"/></qvSwitch></Hierarchy>"
        "<Root><Camera><qvCamera Name=\"Eye\" OID=\"50\" Enable=\"true\"><Position X=\"0\" Y=\"-5\" Z=\"0\"/>"
        "<Pivot X=\"0\" Y=\"0\" Z=\"0\"/><Frustrum Fov=\"45\" Near=\"0.1\" Far=\"100\"/>"
        "<Orientation Yaw=\"0\" Pitch=\"0\" RotationMode=\"QV_STD_MODE\"/></qvCamera></Camera><Entities/>"
        "<World><SceneObject OID=\"30\"/><SceneObject OID=\"40\"/><SceneObject OID=\"41\"/>"
        "<SceneObject OID=\"42\"/></World></Root>");

    // Two file names differing only in letter case. Each is written as its own file and loaded
    // through the scene storage.
    for (const char* name : {"front.qsa", "Front.QSA"})
    {
        SCOPED_TRACE(name);
        qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(write(name, text));
        ASSERT_NE(pRoot, nullptr);
        m_loaded.push_back(pRoot);
        // Each loaded scene adds one, so the count is m_scenes plus 1, then 2.
        EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), m_scenes + m_loaded.size());
        ASSERT_NE(pRoot->getSceneCamera(), nullptr);
        EXPECT_EQ(pRoot->getSceneCamera()->getName(), "Eye");
        EXPECT_EQ(pRoot->getActiveCamera(), pRoot->getSceneCamera());
        ASSERT_NE(pRoot->getWorldRoot(), nullptr);
        ASSERT_EQ(pRoot->getWorldRoot()->getChildCount(), 4u);
        // World children in the order of the World's SceneObject elements.
        const char* names[] = {"Red", "Right", "Left", "Hidden"};
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(worldChild(pRoot, i)->getName(), names[i]);
        qvSwitch* pLeft = dynamic_cast<qvSwitch*>(worldChild(pRoot, 2));
        ASSERT_NE(pLeft, nullptr);
        ASSERT_NE(pLeft->getVisibleChild(), nullptr);
        // ActiveChildIndex 1 makes green shape 31 the visible child, not blue 32.
        EXPECT_EQ(pLeft->getVisibleChild()->getName(), "Green");

        // Drawn without lighting. The probes below expect the vertex colours exactly, 255 in one
        // channel and 0 in the others.
        drawFrame(pRoot, false);
        const int w = qvTestGL::width();
        const int h = qvTestGL::height();
        // One pixel position with the colour expected there.
        struct Probe
        {
            int x;
            int y;
            unsigned char rgb[3];
        } probes[] = {
            {w / 2, h / 2, {255, 0, 0}},                  // red in the middle, the hidden blue not drawn
            {w / 2 + w * 58 / 200, h / 2, {0, 255, 0}},   // green to the right
            {w / 2 - w * 58 / 200, h / 2, {0, 255, 0}},   // green to the left
            {w / 2, h / 2 + h * 3 / 8, {0, 0, 0}},        // nothing above
        };
        for (const Probe& p : probes)
        {
            unsigned char px[4];
            // Reads four bytes at the probe. Only the first three are compared, as red, green and
            // blue.
            qvTestGL::readPixel(p.x, p.y, px);
            SCOPED_TRACE(::testing::Message() << "pixel " << p.x << "," << p.y);
            EXPECT_EQ(px[0], p.rgb[0]);
            EXPECT_EQ(px[1], p.rgb[1]);
            EXPECT_EQ(px[2], p.rgb[2]);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
