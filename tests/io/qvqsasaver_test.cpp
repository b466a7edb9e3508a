/*
 * Tests the ASCII scene saver: the exact text of a small scene, how its lists break their lines,
 * that every kind saves, loads and saves again to the same text, and what it writes for
 * enumerations, display lists, shared objects, empty scenes, entity networks, failing files, deep
 * hierarchies and texture and model paths. The fixture's save goes through the registered scene
 * storage and returns the file's text. Its load reads the file back through its own qvQSALoader.
 * Its read parses a saved file into an XML document so that tests can walk its elements. Texts are
 * compared after numberIdentifiers, so the result does not depend on the identifiers a run happens
 * to give out.
 */
#include "io/qvqsasaver.h"

#include "entitynet/qventitynet.h"
#include "entitynet/qvenemynode.h"
#include "io/qvqsaloader.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "render/qvrenderstate.h"
#include "render/qvtextureimage.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgroup.h"
#include "scene/qvhierarchy.h"
#include "scene/qvkindregistry.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvpointlight.h"
#include "scene/qvquads.h"
#include "scene/qvquadstripset.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvtrianglefan.h"
#include "scene/qvtriangles.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvhostilescenes.h"
#include "support/qvsmallstack.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"
#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlfstream.h"

#include <GL/gl.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvSaveTest;

namespace
{
// The first child element of that name under the parent, found through a
// path of names.
const qvXMLElement* elementAt(const qvXMLNode* pNode, std::initializer_list<const char*> path)
{
    // Each name goes one level down to the first child of that name. Once a step finds nothing,
    // the null check below returns null at once instead of asking a null node for its child.
    for (const char* name : path)
    {
        if (!pNode)
            return nullptr;
        // The child is looked up by name as a string_view; the first child of that name wins even
        // when later siblings share it.
        pNode = pNode->getChild(std::string_view(name));
    }
    // A null from the last step stays null through the cast. With an empty path the given node
    // itself comes back, seen as an element.
    return static_cast<const qvXMLElement*>(pNode);
}

// Returns the attribute's value, or an empty string when there is no element, so a chain of
// elementAt and attributeOf can be compared without checking each step for null.
std::string attributeOf(const qvXMLElement* pElement, const std::string& name)
{
    // Starts out empty, and stays empty unless getAttribute fills it.
    std::string value;
    if (pElement)
        pElement->getAttribute(name, value);
    return value;
}

// Each test gets its own temporary directory and its own loader. The helpers below save through
// the scene storage singleton and load through that loader.
class qvQSASaverTest : public qvSaveTestFixture
{
protected:
    // Saves through the registered saver and answers the file's text.
    std::string save(qvSceneRoot* pRoot, const std::string& name)
    {
        // file() is used for names the save should create. Tests that must fail on a missing
        // directory pass path() to the storage directly.
        const std::string file = m_dir.file(name);
        // A failed save is recorded but does not stop the test. The text read afterwards is then
        // what the file held before, or nothing.
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, file));
        return m_dir.read(name);
    }

    // The loaded scene goes through keep, as every scene loaded in these tests does. A failed load
    // comes back as null for the caller to assert on.
    qvSceneRoot* load(const std::string& name) { return keep(m_loader.load(m_dir.path(name))); }

    // Saved under first, loaded, saved again under second: both texts.
    void saveTwice(qvSceneRoot* pRoot, std::string& firstText, std::string& secondText)
    {
        // The second save is of the loaded scene, not of the original. Equal texts therefore show
        // that the loader read back everything the saver wrote.
        firstText = save(pRoot, "first.qsa");
        qvSceneRoot* pLoaded = load("first.qsa");
        // A failed ASSERT here returns only from this helper and leaves secondText as it was. The
        // caller's comparison then fails in its turn.
        ASSERT_NE(pLoaded, nullptr);
        secondText = save(pLoaded, "second.qsa");
    }

    // The document of a saved file.
    void read(const std::string& name, qvXMLDocument& document)
    {
        // The document takes its file name first; readDocument then parses whatever file that name
        // points to.
        document.setFileName(m_dir.path(name));
        qvXMLFStream().readDocument(document);
    }

    // A fresh directory for each test, so files from one test never show up in another.
    qvTempDir m_dir{"qvsaver"};
    qvQSALoader m_loader;
};

// The list layouts and the whole frame of one small scene, exactly.
TEST_F(qvQSASaverTest, ASmallSceneIsWrittenExactly)
{
    // With no camera the Root section would hold an empty Camera element. This one is written in
    // full under Root/Camera.
    qvSceneRoot* pRoot = newScene();
    qvCamera* pCamera = new qvCamera;
    pCamera->setName("Eye");
    pCamera->setPosition(qvVec3f(0, -10, 2));
    // setOrientation(30, -5) appears in the text as Yaw="-30" Pitch="-5", as the expected text
    // below shows.
    pCamera->setOrientation(30, -5);
    pRoot->setSceneCamera(pCamera);

    qvVertexContainer* pContainer = new qvVertexContainer;
    // Four vertices, no normals, four colors, four texture coordinates and three index arrays of
    // 12, 0 and 1 indices. The float 1/3 is written as 0.33333334, and 123456789 as 1.2345679e+08.
    // The four texture coordinates leave the line counter at 0, so the 12 indices break after the
    // eleventh.
    fillContainer(pContainer, {{0, 0, 0}, {1, 0, 0}, {0.1f, 1.0f / 3, -2.5f}, {123456789.0f, 0, 1}}, {},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.25f, 0.125f}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        {{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, {}, {3}});
    // The shape gets its own qvTriangles geometry over this container. In the text the geometry
    // (#5) refers to the container (#4), and the shape (#6) refers to the geometry.
    qvCustomShape* pShape = meshShape<qvTriangles>("Mesh", pContainer);
    qvRenderPropertySet* pSet = new qvRenderPropertySet;
    qvBlendingRenderProperty* pBlending = new qvBlendingRenderProperty;
    // The GL factors are written by name, as Src="GL_SRC_ALPHA" and Dst="GL_ONE_MINUS_SRC_ALPHA".
    pBlending->setSourceFactor(GL_SRC_ALPHA);
    pBlending->setDestinationFactor(GL_ONE_MINUS_SRC_ALPHA);
    pSet->addRenderProperty(pBlending);
    pShape->setRenderPropertySet(pSet);
    // This alone turns Culling="true" on in the shape's element; DisplayList stays "false".
    pShape->getRenderState().setEnableCulling(true);

    qvGroup* pGroup = new qvGroup;
    pGroup->setName("Floor");
    qvTransform* pTransform = new qvTransform;
    // The offset (1.5, -2, 0.1) appears in the 13th to 15th of the sixteen matrix values.
    pTransform->setMatrix(placement(1.5f, -2, 0.1f));
    pGroup->setTransform(pTransform);
    pGroup->addChild(pShape);
    qvGroup* pWorld = new qvGroup;
    pWorld->addChild(pGroup);
    pRoot->setWorldRoot(pWorld);

    // Sections come in a fixed order. Each object is written before the objects that refer to it,
    // with tabs for indentation and identifiers numbered in order of first appearance. The world
    // group is not written itself: only its child group #7 is named under World. The empty normal
    // list is written as a self-closing element with Count="0".
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!--qvSceneGraph ASCII scene-->\n"
        "<qvSceneRoot>\n"
        "\t<Header>\n"
        "\t\t<Version>###quorvantaASCIISceneFile###1.0b</Version>\n"
        "\t</Header>\n"
        "\t<RenderProperties>\n"
        "\t\t<qvBlendingRenderProperty OID=\"#1\" AssemblyID=\"@1\" Src=\"GL_SRC_ALPHA\" "
        "Dst=\"GL_ONE_MINUS_SRC_ALPHA\"/>\n"
        "\t</RenderProperties>\n"
        "\t<RenderPropertySets>\n"
        "\t\t<qvRenderPropertySet OID=\"#2\" AssemblyID=\"@2\">\n"
        "\t\t\t<RenderProperty OID=\"#1\"/>\n"
        "\t\t</qvRenderPropertySet>\n"
        "\t</RenderPropertySets>\n"
        "\t<Transforms>\n"
        "\t\t<qvTransform OID=\"#3\" AssemblyID=\"@3\">\n"
        "\t\t\t<Matrix>1,0,0,0,0,1,0,0,0,0,1,0,1.5,-2,0.1,1</Matrix>\n"
        "\t\t</qvTransform>\n"
        "\t</Transforms>\n"
        "\t<VextexContainers>\n"
        "\t\t<qvVertexContainer OID=\"#4\" AssemblyID=\"@4\">\n"
        "\t\t\t<Vertices Count=\"4\">{0,0,0}{1,0,0}{0.1,0.33333334,-2.5}\n{1.2345679e+08,0,1}</Vertices>\n"
        "\t\t\t<Normals Count=\"0\"/>\n"
        "\t\t\t<Colors Count=\"4\">{1,0,0}{0,1,0}{0,0,1}\n{0.5,0.25,0.125}</Colors>\n"
        "\t\t\t<IndexVecs Count=\"3\">{Size: 12;0,1,2,3,0,1,2,3,0,1,2,\n3}{Size: 0;}{Size: 1;3}</IndexVecs>\n"
        "\t\t\t<TexCoords Count=\"4\">{0,0}{1,0}{1,1}{0,1}\n</TexCoords>\n"
        "\t\t</qvVertexContainer>\n"
        "\t</VextexContainers>\n"
        "\t<Geometries>\n"
        "\t\t<qvTriangles OID=\"#5\" AssemblyID=\"@5\">\n"
        "\t\t\t<VertexContainer OID=\"#4\"/>\n"
        "\t\t</qvTriangles>\n"
        "\t</Geometries>\n"
        "\t<Lights/>\n"
        "\t<Shapes>\n"
        "\t\t<qvCustomShape Name=\"Mesh\" OID=\"#6\" AssemblyID=\"@6\" Enable=\"true\" EnableCollision=\"true\" "
        "DisplayList=\"false\" Culling=\"true\">\n"
        "\t\t\t<Position X=\"0\" Y=\"0\" Z=\"0\"/>\n"
        "\t\t\t<Pivot X=\"0\" Y=\"0\" Z=\"0\"/>\n"
        "\t\t\t<Collision State=\"PASSIVE\" Type=\"BOUNDINGSPHERE\"/>\n"
        "\t\t\t<RenderPropertySet OID=\"#2\"/>\n"
        "\t\t\t<Geometry OID=\"#5\"/>\n"
        "\t\t</qvCustomShape>\n"
        "\t</Shapes>\n"
        "\t<Hierarchy>\n"
        "\t\t<qvGroup Name=\"Floor\" OID=\"#7\" AssemblyID=\"@7\" Enable=\"true\">\n"
        "\t\t\t<Transform OID=\"#3\"/>\n"
        "\t\t\t<Children>\n"
        "\t\t\t\t<Child OID=\"#6\"/>\n"
        "\t\t\t</Children>\n"
        "\t\t</qvGroup>\n"
        "\t</Hierarchy>\n"
        "\t<Root>\n"
        "\t\t<Camera>\n"
        "\t\t\t<qvCamera Name=\"Eye\" OID=\"#8\" AssemblyID=\"@8\" Enable=\"true\">\n"
        "\t\t\t\t<Position X=\"0\" Y=\"-10\" Z=\"2\"/>\n"
        "\t\t\t\t<Pivot X=\"1\" Y=\"1\" Z=\"1\"/>\n"
        "\t\t\t\t<Frustrum Fov=\"60\" Near=\"0.009999999776482582\" Far=\"300\"/>\n"
        "\t\t\t\t<Orientation Yaw=\"-30\" Pitch=\"-5\" RotationMode=\"QV_STD_MODE\"/>\n"
        "\t\t\t</qvCamera>\n"
        "\t\t</Camera>\n"
        "\t\t<Entities/>\n"
        "\t\t<World>\n"
        "\t\t\t<SceneObject OID=\"#7\"/>\n"
        "\t\t</World>\n"
        "\t</Root>\n"
        "</qvSceneRoot>\n";
    // The whole file must match byte for byte once its identifiers are numbered.
    EXPECT_EQ(numberIdentifiers(save(pRoot, "small.qsa")), expected);
    // A directory that does not exist makes saveScene answer false; path() does not create it.
    EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("missing/dir/x.qsa")));
}

// The line rule of the lists, each list on its own: a break after every
// third group (fourth for texture coordinates), the index list going on from
// the texture coordinates' counter with a break after every eleventh index.
TEST_F(qvQSASaverTest, ListsBreakTheirLinesByTheirCounters)
{
    // One case per texture coordinate count: the index row to write and the exact texts expected
    // for both lists.
    struct Case
    {
        const char* name;
        unsigned texCoords;
        std::vector<unsigned> row;
        const char* texCoordText;
        const char* indexText;
    };
    const std::vector<unsigned> twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Traces: 4 coordinates leave the counter at 0, so the indices break after 11. With 1 the
    // counter is at 1, so they break after 10. With 3 they break after 8 (3 + 8 = 11). With none,
    // a single index has no break.
    const Case cases[] = {
        {"four texture coordinates leave the counter at 0", 4, twelve, "{0,0}{0,0}{0,0}{0,0}\n",
            "{Size: 12;0,1,2,3,4,5,6,7,8,9,10,\n11}"},
        {"one texture coordinate leaves it at 1", 1, twelve, "{0,0}", "{Size: 12;0,1,2,3,4,5,6,7,8,9,\n10,11}"},
        {"three leave it at 3", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "{0,0}{0,0}{0,0}",
            "{Size: 9;0,1,2,3,4,5,6,7,\n8}"},
        {"no texture coordinates", 0, {5}, "", "{Size: 1;5}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Twelve vertices, so the every-third rule gives four lines, each ending with a break, the
        // last one too.
        std::vector<qvVec3f> vertices(12, qvVec3f(0, 0, 0));
        qvVertexContainer* pContainer = new qvVertexContainer;
        // No normals and no colors. Only the texture coordinate count changes from case to case.
        fillContainer(pContainer, vertices, {}, {}, std::vector<qvVec2f>(c.texCoords, qvVec2f(0, 0)), {c.row});
        qvSceneRoot* pRoot = newScene();
        qvGroup* pWorld = new qvGroup;
        pWorld->addChild(meshShape<qvTriangles>("S", pContainer));
        pRoot->setWorldRoot(pWorld);
        save(pRoot, "lists.qsa");

        qvXMLDocument document;
        read("lists.qsa", document);
        const qvXMLElement* pElement =
            elementAt(document.getTopLevelElement(), {"VextexContainers", "qvVertexContainer"});
        ASSERT_NE(pElement, nullptr);
        // Twelve vertex groups break after every third group, and the last break is still written.
        EXPECT_EQ(elementAt(pElement, {"Vertices"})->getValue(),
            "{0,0,0}{0,0,0}{0,0,0}\n{0,0,0}{0,0,0}{0,0,0}\n{0,0,0}{0,0,0}{0,0,0}\n{0,0,0}{0,0,0}{0,0,0}\n");
        EXPECT_EQ(elementAt(pElement, {"TexCoords"})->getValue(), c.texCoordText);
        // Count is the number of coordinates even when it is 0 and the element holds no text.
        EXPECT_EQ(attributeOf(elementAt(pElement, {"TexCoords"}), "Count"), std::to_string(c.texCoords));
        EXPECT_EQ(elementAt(pElement, {"IndexVecs"})->getValue(), c.indexText);
        // One index array per case, so IndexVecs counts 1.
        EXPECT_EQ(attributeOf(elementAt(pElement, {"IndexVecs"}), "Count"), "1");
    }
}

// Every kind there is, saved, loaded and saved again: the texts agree once
// the identifiers are numbered, so the loader reads back all that is written.
TEST_F(qvQSASaverTest, EveryKindSavesLoadsAndSavesToTheSameText)
{
    qvSceneRoot* pRoot = newScene();
    fillEveryKind(pRoot);
    // fillEveryKind may fail an ASSERT inside itself, which returns only from that helper.
    // HasFatalFailure stops this test before it saves a half-built scene.
    ASSERT_FALSE(HasFatalFailure());

    std::string first;
    std::string second;
    saveTwice(pRoot, first, second);
    // Identifiers are given out anew for each object, so the two texts agree only after numbering.
    EXPECT_EQ(numberIdentifiers(second), numberIdentifiers(first));

    // The text holds every kind, each object once.
    const struct
    {
        // A substring searched for in the first text. The trailing space in names such as
        // "<RenderPropertySet " keeps them from matching "<RenderPropertySets>" or longer element
        // names.
        const char* element;
        // How often that substring must occur. Shared objects are written once each, while
        // references such as Child and RenderPropertySet count every use.
        size_t count;
    } kinds[] = {
        {"<qvCamera ", 1}, {"<qvGroup ", 1}, {"<qvSwitch ", 1}, {"<qvCustomShape ", 5}, {"<qvTriangles ", 1},
        {"<qvTriangleStripSet ", 1}, {"<qvTriangleFan ", 1}, {"<qvQuads ", 1}, {"<qvQuadStripSet ", 1},
        {"<qvVertexContainer ", 2}, {"<qvTransform ", 1}, {"<qvRenderPropertySet ", 2},
        {"<qvMaterialRenderProperty ", 1}, {"<qvTextureRenderProperty ", 1}, {"<qvFogRenderProperty ", 1},
        {"<qvBlendingRenderProperty ", 1}, {"<qvPointLight ", 1}, {"<qvSpotLight ", 1},
        {"<qvDirectionalLight ", 1}, {"<RenderPropertySet ", 4}, {"<SceneObject ", 5}, {"<Child ", 6},
        {"DisplayList=\"true\"", 1}, {"Culling=\"true\"", 1}, {"RotationMode=\"QV_THIRD_PERSON_MODE\"", 1},
        {"Type=\"QV_SWITCH_ACTIVE\" ActiveChildIndex=\"1\"", 1}, {"<TextureUnit Unit=\"1\">", 1},
        {"<File Name=\"saver nowhere\" Path=\"textures/nowhere.tga\"/>", 1},
        {"MagFilter=\"GL_NEAREST\" MinFilter=\"GL_LINEAR\" TexEnv=\"GL_DECAL\" Wrap=\"GL_CLAMP\"", 1},
        {"<TexRepeat s=\"2\" t=\"0.5\"/>", 1}, {"FogMode=\"GL_EXP2\"", 1},
        {"Type=\"QUADRATIC\"", 1}, {"Type=\"LINEAR\"", 1}, {"Type=\"TERRAINCOLLISIONSET\"", 1},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.element);
        // countOf counts occurrences of the substring in the text.
        EXPECT_EQ(countOf(first, kind.element), kind.count);
    }

    // The texture found is named relative to the scene, with '/'.
    const std::string grid = fs::relative(qvSourcePath("scenes/textures/grid.tga"), m_dir.root()).generic_string();
    // The path is computed from the real source tree relative to the temporary directory, so it
    // holds whatever '..' steps this checkout needs.
    EXPECT_EQ(countOf(first, "Path=\"" + grid + "\""), 1u);
}

// Every kind the kind registry reads and writes, each made as the factory
// makes it and reached from a scene the way a file reaches it, saves, loads
// and saves to the same text: a kind whose row lacks a writer or a reader,
// or whose reader does not give back what its writer wrote, fails here.
TEST_F(qvQSASaverTest, EveryKindOfTheRegistrySavesLoadsAndSavesToTheSameText)
{
    // The registry is walked as a pointer range, so each kind added to it is tested here without
    // editing this test.
    for (const qvObjectKind* pKind = qvKindRegistry::begin(); pKind != qvKindRegistry::end(); ++pKind)
    {
        // The kind's name is also its element name, and it is part of the Name the test object is
        // given.
        const std::string& name = qvKindRegistry::nameOf(*pKind);
        SCOPED_TRACE(name);
        // Made for the renderer's own use only, and never in a file.
        if (pKind->type == QV_RENDER_STATE)
        {
            // Kinds of this type must have neither a reader nor a writer.
            EXPECT_EQ(nullptr, pKind->readAscii);
            EXPECT_EQ(nullptr, pKind->writeAscii);
            continue;
        }
        // Any other kind without a reader or a writer stops the test here, before a scene is
        // built.
        ASSERT_NE(nullptr, pKind->readAscii);
        ASSERT_NE(nullptr, pKind->writeAscii);

        // sceneOfKind returns null when it cannot place an object of this kind in a scene.
        qvSceneRoot* pRoot = sceneOfKind(newScene(), *pKind);
        ASSERT_NE(pRoot, nullptr) << "no place in a scene for this kind";

        std::string first;
        std::string second;
        saveTwice(pRoot, first, second);
        // The object is named "the " plus its kind, and that name must open exactly one element of
        // the kind.
        EXPECT_EQ(1u, countOf(first, "<" + name + " Name=\"the " + name + "\""));
        // The round trip must reproduce the text exactly, identifiers aside.
        EXPECT_EQ(numberIdentifiers(first), numberIdentifiers(second));
    }
    // Not a single warning or error may be reported across all kinds.
    EXPECT_TRUE(messages().empty());
}

// The names of the enumerations, those outside them included.
TEST_F(qvQSASaverTest, EnumerationValuesAreWrittenByName)
{
    // Each case gives one value of each of three enumerations and the name the saver should write
    // for it.
    struct Case
    {
        qvSwitch::VISIBLE_TYPE switchType;
        const char* switchName;
        qvCamera::qvCameraRotationMode mode;
        const char* modeName;
        qvLight::qvLightAttenuation attenuation;
        const char* attenuationName;
    };
    // The last case uses values outside each enumeration (7, 9 and 12). They are written as
    // QV_SWITCH_ALL, QV_FIRST_PERSON_MODE and NONE.
    const Case cases[] = {
        {qvSwitch::QV_SWITCH_ACTIVE, "QV_SWITCH_ACTIVE", qvCamera::QV_STD_MODE, "QV_STD_MODE", qvLight::NONE, "NONE"},
        {qvSwitch::QV_SWITCH_HIDE, "QV_SWITCH_HIDE", qvCamera::QV_FIRST_PERSON_MODE, "QV_FIRST_PERSON_MODE",
            qvLight::CONSTANT, "CONSTANT"},
        {qvSwitch::QV_SWITCH_ALL, "QV_SWITCH_ALL", qvCamera::QV_THIRD_PERSON_MODE, "QV_THIRD_PERSON_MODE",
            qvLight::LINEAR, "LINEAR"},
        {qvSwitch::VISIBLE_TYPE(7), "QV_SWITCH_ALL", qvCamera::qvCameraRotationMode(9), "QV_FIRST_PERSON_MODE",
            qvLight::qvLightAttenuation(12), "NONE"},
    };
    for (const Case& c : cases)
    {
        // The last case traces under the same switch name as the third, so a failure's position in
        // the loop tells the two apart.
        SCOPED_TRACE(c.switchName);
        qvSceneRoot* pRoot = newScene();
        qvCamera* pCamera = new qvCamera;
        pCamera->setRotationMode(c.mode);
        pRoot->setSceneCamera(pCamera);
        qvSwitch* pSwitch = new qvSwitch;
        pSwitch->setVisibleType(c.switchType);
        qvPointLight* pLight = new qvPointLight;
        pLight->setLightAttenuation(1, c.attenuation);
        qvGroup* pWorld = new qvGroup;
        pWorld->addChild(pSwitch);
        pWorld->addChild(pLight);
        pRoot->setWorldRoot(pWorld);
        // Each case saves to the same file name, overwriting the one before.
        save(pRoot, "names.qsa");

        qvXMLDocument document;
        read("names.qsa", document);
        const qvXMLElement* pTop = document.getTopLevelElement();
        // The switch appears under Hierarchy in a SwitchProperties child, the camera under
        // Root/Camera, and the light in the Lights section.
        EXPECT_EQ(attributeOf(elementAt(pTop, {"Hierarchy", "qvSwitch", "SwitchProperties"}), "Type"), c.switchName);
        EXPECT_EQ(attributeOf(elementAt(pTop, {"Root", "Camera", "qvCamera", "Orientation"}), "RotationMode"),
            c.modeName);
        EXPECT_EQ(attributeOf(elementAt(pTop, {"Lights", "qvPointLight", "Attenuation"}), "Type"), c.attenuationName);
    }
}

// "DisplayList" is true for a shape whose list exists or is asked for.
TEST_F(qvQSASaverTest, DisplayListIsWrittenAsCompiledOrRequested)
{
    qvSceneRoot* pRoot = newScene();
    // The scene is initialised before any frame is drawn on it below.
    pRoot->init();
    // All three shapes share one container, so they differ only in their render state.
    qvVertexContainer* pContainer = quadContainer();
    qvCustomShape* pPlain = meshShape<qvTriangles>("plain", pContainer);
    qvCustomShape* pRequested = meshShape<qvTriangles>("requested", pContainer);
    qvCustomShape* pCompiled = meshShape<qvTriangles>("compiled", pContainer);
    qvGroup* pWorld = new qvGroup;
    pWorld->addChild(pPlain);
    // The requested shape is left out of the world until after the frame, so that frame cannot
    // compile it.
    pWorld->addChild(pCompiled);
    pRoot->setWorldRoot(pWorld);
    // compileShape only asks for a list. Drawing the frame is what compiles it, as the assertion
    // after the draw checks.
    pCompiled->getRenderState().compileShape();
    qvDrawSceneFrame(pRoot, false);
    ASSERT_TRUE(pCompiled->getRenderState().isCompiled());
    pWorld->addChild(pRequested);
    // Asked for after the frame, this shape has no list yet. DisplayList is still written as true
    // for it.
    pRequested->getRenderState().compileShape();
    ASSERT_FALSE(pRequested->getRenderState().isCompiled());

    // The saved shapes appear in the order of the world's children: plain, compiled, requested.
    save(pRoot, "lists.qsa");
    qvXMLDocument document;
    read("lists.qsa", document);
    const qvXMLElement* pShapes = elementAt(document.getTopLevelElement(), {"Shapes"});
    ASSERT_NE(pShapes, nullptr);
    // Exactly three shapes, so the loop below can index all of them.
    ASSERT_EQ(pShapes->getChildCount(), 3u);
    const struct
    {
        const char* name;
        const char* displayList;
    } expected[] = {{"plain", "false"}, {"compiled", "true"}, {"requested", "true"}};
    for (unsigned i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(attributeOf(pShapes->getChild(i), "Name"), expected[i].name);
        EXPECT_EQ(attributeOf(pShapes->getChild(i), "DisplayList"), expected[i].displayList);
    }

    // Read back, each shape is compiled as saved once it is drawn.
    qvSceneRoot* pLoaded = load("lists.qsa");
    ASSERT_NE(pLoaded, nullptr);
    // Drawing the loaded scene compiles each shape saved with DisplayList="true". The plain shape
    // stays uncompiled.
    qvDrawSceneFrame(pLoaded, false);
    const bool compiled[] = {false, true, true};
    for (unsigned i = 0; i < 3; ++i)
    {
        // Loading keeps the order of the world's children, so index i matches compiled[i].
        qvShape* pShape = dynamic_cast<qvShape*>(pLoaded->getWorldRoot()->getChild(i));
        ASSERT_NE(pShape, nullptr);
        EXPECT_EQ(pShape->getRenderState().isCompiled(), compiled[i]);
    }
}

// Objects referred to many times are written once, in their sections.
TEST_F(qvQSASaverTest, SharedObjectsAreWrittenOnce)
{
    qvSceneRoot* pRoot = newScene();
    // One set with two properties is given to every shape, so it and its properties must be
    // written once.
    qvRenderPropertySet* pSet = new qvRenderPropertySet;
    pSet->addRenderProperty(new qvMaterialRenderProperty);
    pSet->addRenderProperty(new qvFogRenderProperty);
    qvVertexContainer* pContainer = quadContainer();
    qvGroup* pLeft = new qvGroup;
    qvGroup* pRight = new qvGroup;
    for (int i = 0; i < 3; ++i)
    {
        // Each call makes a new shape with its own qvTriangles over the shared container: three
        // geometries, one container.
        qvCustomShape* pShape = meshShape<qvTriangles>("s" + std::to_string(i), pContainer);
        pShape->setRenderPropertySet(pSet);
        pLeft->addChild(pShape);
    }
    // The middle shape becomes a child of both groups, but it is still one object.
    pRight->addChild(pLeft->getChild(1));
    qvGroup* pWorld = new qvGroup;
    pWorld->addChild(pLeft);
    pWorld->addChild(pRight);
    pRoot->setWorldRoot(pWorld);

    const std::string text = save(pRoot, "shared.qsa");
    // Built from the live identifiers, since this text is compared without numbering.
    const std::string setReference = "<RenderPropertySet OID=\"" + pSet->getObjectIDAsString() + "\"/>";
    const std::string sharedChild = "<Child OID=\"" + pLeft->getChild(1)->getObjectIDAsString() + "\"/>";
    const struct
    {
        const char* what;
        std::string text;
        size_t count;
    } cases[] = {
        {"the set", "<qvRenderPropertySet ", 1},
        {"its properties", "<qvMaterialRenderProperty ", 1},
        {"", "<qvFogRenderProperty ", 1},
        {"the shapes naming the set", setReference, 3},
        {"the container", "<qvVertexContainer ", 1},
        {"the geometries, one per shape", "<qvTriangles ", 3},
        {"the shape held twice", "<qvCustomShape ", 3},
        {"named by both groups", sharedChild, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(countOf(text, c.text), c.count);
    }
    // Each section holds only its own kind.
    qvXMLDocument document;
    read("shared.qsa", document);
    const qvXMLElement* pTop = document.getTopLevelElement();
    // The Shapes section holds three shapes, the Hierarchy section both groups but not the world
    // root, and RenderProperties both properties.
    EXPECT_EQ(elementAt(pTop, {"Shapes"})->getChildCount(), 3u);
    EXPECT_EQ(elementAt(pTop, {"Hierarchy"})->getChildCount(), 2u);
    EXPECT_EQ(elementAt(pTop, {"RenderProperties"})->getChildCount(), 2u);
}

// Without scene camera and world every section is there and empty.
TEST_F(qvQSASaverTest, AnEmptySceneHasEveryEmptySection)
{
    // A scene with no camera and no world set.
    qvSceneRoot* pRoot = newScene();
    save(pRoot, "empty.qsa");
    // A successful save gives the scene the file's name.
    EXPECT_EQ(pRoot->getFileName(), m_dir.path("empty.qsa"));
    qvXMLDocument document;
    read("empty.qsa", document);
    const qvXMLElement* pTop = document.getTopLevelElement();
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->getName(), "qvSceneRoot");
    // The ten sections, in the order the saver writes them.
    const char* sections[] = {"Header", "RenderProperties", "RenderPropertySets", "Transforms", "VextexContainers",
        "Geometries", "Lights", "Shapes", "Hierarchy", "Root"};
    ASSERT_EQ(pTop->getChildCount(), 10u);
    for (unsigned i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(sections[i]);
        EXPECT_EQ(pTop->getChild(i)->getName(), sections[i]);
        // Header holds only Version and Root holds its three parts. Every other section is present
        // with no children.
        EXPECT_EQ(pTop->getChild(i)->getChildCount(), i == 0 ? 1u : i == 9 ? 3u : 0u);
    }
    const char* rootParts[] = {"Camera", "Entities", "World"};
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pTop->getChild(9)->getChild(i)->getName(), rootParts[i]);
        // Camera, Entities and World are each written, each empty.
        EXPECT_EQ(pTop->getChild(9)->getChild(i)->getChildCount(), 0u);
    }
    EXPECT_EQ(elementAt(pTop, {"Header", "Version"})->getValue(), "###quorvantaASCIISceneFile###1.0b");
    // The loader's isReadable must accept the file the saver wrote for an empty scene.
    EXPECT_TRUE(m_loader.isReadable(m_dir.path("empty.qsa")));
}

// A scene with an entity network writes the network into side files named
// after the scene file, on every save: under the name the scene already
// has, the entities' changes since the last save are written too.
TEST_F(qvQSASaverTest, TheNetworkIsWrittenBesideTheSceneWhenItsNameChanges)
{
    qvSceneRoot* pRoot = newScene();
    // An enemy with a body is enough for the saver to write the network's side files.
    qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    pEnemy->setDrawItem(meshShape<qvTriangles>("body", quadContainer()));
    pRoot->getEntityNet().addEntity(pEnemy);
    // Counted before the save; the save must leave the number of managed scenes as it was.
    const unsigned scenes = qvSgSingletons::getSceneManager().getSceneCount();

    // The directory's '.' is no ending.
    const std::string scene = m_dir.file("my.levels/level2.qsa");
    // The side files take the scene file's stem plus "_Network.script" and "_NetShapes.qsa", in
    // the scene's directory. Here the stem is "level2", not "my".
    const std::string network = m_dir.path("my.levels/level2_Network.script");
    const std::string shapes = m_dir.path("my.levels/level2_NetShapes.qsa");
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
    EXPECT_TRUE(fs::exists(network));
    EXPECT_TRUE(fs::exists(shapes));
    // The network remembers the full paths of both side files it was written to.
    EXPECT_EQ(pRoot->getEntityNet().getNetFileName(), network);
    EXPECT_EQ(pRoot->getEntityNet().getShapeFileName(), shapes);
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);
    qvXMLDocument document;
    read("my.levels/level2.qsa", document);
    const qvXMLElement* pRootElement = elementAt(document.getTopLevelElement(), {"Root"});
    // With a network, Root gets a fourth child after Camera, Entities and World.
    ASSERT_EQ(pRootElement->getChildCount(), 4u);
    EXPECT_EQ(pRootElement->getChild(3)->getName(), "EntityNet");
    // The network file is named without its directory, relative to the scene file beside it.
    EXPECT_EQ(attributeOf(pRootElement->getChild(3), "FileName"), "level2_Network.script");

    // The same name again, after the entity changed: the network is
    // written again, under the same names, with the change.
    fs::remove(network);
    pEnemy->setName("renamed");
    pEnemy->setHealth(17);
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
    EXPECT_TRUE(fs::exists(network));
    EXPECT_EQ(pRoot->getEntityNet().getNetFileName(), network);
    EXPECT_EQ(pRoot->getEntityNet().getShapeFileName(), shapes);
    read("my.levels/level2.qsa", document);
    EXPECT_EQ(attributeOf(elementAt(document.getTopLevelElement(), {"Root", "EntityNet"}), "FileName"),
        "level2_Network.script");
    {
        // Loaded from the file, the enemy shows the name and health from after the change, so the
        // second save wrote them.
        qvSceneRoot* pAgain = load("my.levels/level2.qsa");
        ASSERT_NE(pAgain, nullptr);
        const qvDCList<qvEntityNode*> again = pAgain->getEntityNet().getEntitiesByType(typeid(qvEnemyNode));
        ASSERT_EQ(again.getNumberOfElements(), 1u);
        EXPECT_EQ(again.getHead()->m_Value->getName(), "renamed");
        EXPECT_EQ(static_cast<qvEnemyNode*>(again.getHead()->m_Value)->getHealth(), 17u);
    }

    // Another name without any '.': the stem is the whole name.
    const std::string other = m_dir.file("other/level");
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, other));
    EXPECT_TRUE(fs::exists(m_dir.path("other/level_Network.script")));
    EXPECT_TRUE(fs::exists(m_dir.path("other/level_NetShapes.qsa")));

    // Read back, the scene has its enemy with its body.
    qvSceneRoot* pLoaded = load("other/level");
    ASSERT_NE(pLoaded, nullptr);
    // The only enemy in the loaded network.
    const qvDCList<qvEntityNode*> enemies = pLoaded->getEntityNet().getEntitiesByType(typeid(qvEnemyNode));
    ASSERT_EQ(enemies.getNumberOfElements(), 1u);
    ASSERT_NE(enemies.getHead()->m_Value->getDrawItem(), nullptr);
    // The body read back from the side shape file has the same AssemblyID as the original body.
    EXPECT_EQ(enemies.getHead()->m_Value->getDrawItem()->getAssemblyID(), pEnemy->getDrawItem()->getAssemblyID());
    EXPECT_TRUE(messages().empty());
}

// Files that cannot be written make save answer false, with nothing of the
// save written, the saver free for the next save and no scene left behind.
TEST_F(qvQSASaverTest, FilesThatCannotBeWrittenFailTheSave)
{
    // The same network setup as the test above, so every save also writes two side files.
    qvSceneRoot* pRoot = newScene();
    qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    pEnemy->setDrawItem(meshShape<qvTriangles>("body", quadContainer()));
    pRoot->getEntityNet().addEntity(pEnemy);
    const unsigned scenes = qvSgSingletons::getSceneManager().getSceneCount();
    // A saver made here rather than the registered one, so its isInUse can be checked between
    // saves.
    qvQSASaver saver;

    // The scene file itself.
    EXPECT_FALSE(saver.save(pRoot, m_dir.path("no/such/dir/level.qsa")));
    EXPECT_FALSE(saver.isInUse());
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);

    // The network file: a directory stands in its place. Neither the scene
    // file nor the shape file is written.
    fs::create_directories(m_dir.path("net/level_Network.script"));
    EXPECT_FALSE(saver.save(pRoot, m_dir.file("net/level.qsa")));
    EXPECT_FALSE(saver.isInUse());
    // A failure on the network file leaves neither the scene file nor the shape file behind.
    EXPECT_FALSE(fs::exists(m_dir.path("net/level.qsa")));
    EXPECT_FALSE(fs::exists(m_dir.path("net/level_NetShapes.qsa")));
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);

    // The shape file: the same.
    fs::create_directories(m_dir.path("shapes/level_NetShapes.qsa"));
    EXPECT_FALSE(saver.save(pRoot, m_dir.file("shapes/level.qsa")));
    // A failure on the shape file leaves neither the network file nor the scene file behind.
    EXPECT_FALSE(fs::exists(m_dir.path("shapes/level_Network.script")));
    EXPECT_FALSE(fs::exists(m_dir.path("shapes/level.qsa")));
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);

    // The scene keeps the name it had before a failed save: saved again
    // under the same name once the way is clear, its network is written.
    EXPECT_NE(pRoot->getFileName(), m_dir.path("shapes/level.qsa"));
    // The blocking directory is empty, so fs::remove deletes it. The network file was never
    // written, so removing it just returns false.
    fs::remove(m_dir.path("shapes/level_NetShapes.qsa"));
    fs::remove(m_dir.path("shapes/level_Network.script"));
    // Once nothing blocks the way, the same saver saves to the same name, and both side files are
    // written as regular files.
    EXPECT_TRUE(saver.save(pRoot, m_dir.file("shapes/level.qsa")));
    EXPECT_TRUE(fs::is_regular_file(m_dir.path("shapes/level_Network.script")));
    EXPECT_TRUE(fs::is_regular_file(m_dir.path("shapes/level_NetShapes.qsa")));
    // Only a successful save gives the scene the new name.
    EXPECT_EQ(pRoot->getFileName(), m_dir.path("shapes/level.qsa"));

    // And the saver saves elsewhere.
    EXPECT_TRUE(saver.save(pRoot, m_dir.file("good/level.qsa")));
}

// A chain of groups 100,000 deep is saved without the depth reaching the
// call stack, and reads back whole.
TEST_F(qvQSASaverTest, ADeepChainOfGroupsSavesOnASmallStack)
{
    const unsigned kDepth = 100000;
    // A chain of kDepth groups from the hostile scene helpers, loaded normally first.
    m_dir.write("chain.qsa", qvHostileScenes::chain(kDepth, true));
    qvSceneRoot* pRoot = load("chain.qsa");
    ASSERT_NE(pRoot, nullptr);

    bool saved = false;
    // The save runs on a small stack; the outer ASSERT checks the run itself, and the flag checks
    // the save's answer.
    ASSERT_TRUE(runOnSmallStack([&] { saved = qvQSASaver().save(pRoot, m_dir.path("deep.qsa")); }));
    ASSERT_TRUE(saved);
    const std::string text = m_dir.read("deep.qsa");
    // The world root is no object of the file.
    EXPECT_EQ(countOf(text, "<qvGroup "), size_t(kDepth));
    // The one shape at the foot of the chain.
    EXPECT_EQ(countOf(text, "<qvCustomShape "), 1u);

    // Read back, the chain stands whole under the world.
    qvSceneRoot* pLoaded = load("deep.qsa");
    ASSERT_NE(pLoaded, nullptr);
    unsigned depth = 0;
    qvNode* pNode = pLoaded->getWorldRoot();
    // Each hierarchy level, the world root included, is counted until a node that is not a
    // hierarchy is reached. That gives kDepth + 1 levels, ending at the shape.
    while (qvHierarchy* pHierarchy = dynamic_cast<qvHierarchy*>(pNode))
    {
        pNode = pHierarchy->getChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth + 1);
    EXPECT_NE(dynamic_cast<qvCustomShape*>(pNode), nullptr);
}

// A texture found beside the scene is named relative to it with '/'; one
// found nowhere keeps the name it was given; a unit without image stays one.
TEST_F(qvQSASaverTest, TextureFilesAreNamedAsTheSceneFileReadsThem)
{
    // The file on disk is lower case "tiles.tga", while the scene names it "art\\TILES.tga" with a
    // backslash.
    fs::copy_file(qvSourcePath("scenes/textures/tiles.tga"), m_dir.file("level/art/tiles.tga"));
    // Unit 0 names the copied file, unit 1 has an empty File and Attributes, and unit 2 names a
    // file that does not exist.
    const std::string scene = "<?xml version=\"1.0\" encoding=\"utf-8\"?><qvSceneRoot><Header><Version>"
                              "###quorvantaASCIISceneFile###1.0b</Version></Header><RenderProperties>"
                              "<qvTextureRenderProperty OID=\"1\">"
                              "<TextureUnit Unit=\"0\"><File Name=\"saver tiles\" Path=\"art\\TILES.tga\"/>"
                              "<Attributes MagFilter=\"GL_LINEAR\" MinFilter=\"GL_LINEAR\" TexEnv=\"GL_MODULATE\" "
                              "Wrap=\"GL_REPEAT\"/></TextureUnit>"
                              "<TextureUnit Unit=\"1\"><File/><Attributes/></TextureUnit>"
                              "<TextureUnit Unit=\"2\"><File Name=\"saver lost\" Path=\"art/lost.tga\"/>"
                              "<Attributes MagFilter=\"GL_NEAREST\" MinFilter=\"GL_NEAREST\" TexEnv=\"GL_REPLACE\" "
                              "Wrap=\"GL_CLAMP\"/></TextureUnit></qvTextureRenderProperty></RenderProperties>"
                              "<RenderPropertySets><qvRenderPropertySet OID=\"2\"><RenderProperty OID=\"1\"/>"
                              "</qvRenderPropertySet></RenderPropertySets><Shapes><qvCustomShape OID=\"3\" "
                              "Enable=\"true\"><RenderPropertySet OID=\"2\"/></qvCustomShape></Shapes><Root><Camera/>"
                              "<Entities/><World><SceneObject OID=\"3\"/></World></Root></qvSceneRoot>";
    m_dir.write("level/scene.qsa", scene);
    qvSceneRoot* pLoaded = load("level/scene.qsa");
    ASSERT_NE(pLoaded, nullptr);
    // Saved beside the scene it came from, in the same level directory.
    const std::string text = save(pLoaded, "level/saved.qsa");
    // The file found is written as found on disk, in lower case and with '/', relative to the
    // scene.
    EXPECT_EQ(countOf(text, "<File Name=\"saver tiles\" Path=\"art/tiles.tga\"/>"), 1u);
    // The empty unit is written as empty File and Attributes elements, in this exact layout.
    EXPECT_EQ(countOf(text, "<TextureUnit Unit=\"1\">\n\t\t\t\t<File/>\n\t\t\t\t<Attributes/>"), 1u);
    // The lost file keeps the path it was given.
    EXPECT_EQ(countOf(text, "<File Name=\"saver lost\" Path=\"art/lost.tga\"/>"), 1u);
    EXPECT_EQ(countOf(text, "MagFilter=\"GL_NEAREST\" MinFilter=\"GL_NEAREST\" TexEnv=\"GL_REPLACE\" "
                            "Wrap=\"GL_CLAMP\""),
        1u);

    // Saved elsewhere, the found file is named from there.
    const std::string elsewhere = save(pLoaded, "other/saved.qsa");
    // From other/, the same file is reached through "../level".
    EXPECT_EQ(countOf(elsewhere, "Path=\"../level/art/tiles.tga\""), 1u);
}
// Model skin and mesh files are written relative to the scene with '/' when found, and the lost
// mesh keeps its given name. The second model has no Skin element and gets none written.
TEST_F(qvQSASaverTest, ModelsAreWrittenWithTheirSkinsAndMeshFiles)
{
    // The mesh, its skin and a cfg file are copied under level/models.
    for (const char* name : {"walker.md2", "walker.tga", "walker.cfg"})
        fs::copy_file(qvSourcePath(std::string("scenes/models/") + name), m_dir.file(std::string("level/models/") + name));
    // The first model names its skin with a backslash and its mesh with '/'; the second names a
    // mesh that is not there.
    const std::string scene = "<?xml version=\"1.0\" encoding=\"utf-8\"?><qvSceneRoot><Header><Version>"
                              "###quorvantaASCIISceneFile###1.0b</Version></Header><Shapes>"
                              "<qvMD2Model OID=\"1\" Enable=\"true\"><ModelData>"
                              "<Skin FileName=\"models\\walker.tga\"/>"
                              "<Mesh Type=\"0\" FileName=\"models/walker.md2\"/></ModelData></qvMD2Model>"
                              "<qvMD2Model OID=\"2\" Enable=\"true\"><ModelData>"
                              "<Mesh Type=\"0\" FileName=\"models/lost.md2\"/></ModelData></qvMD2Model>"
                              "</Shapes><Root><Camera/><Entities/><World><SceneObject OID=\"1\"/>"
                              "<SceneObject OID=\"2\"/></World></Root></qvSceneRoot>";
    m_dir.write("level/scene.qsa", scene);
    qvSceneRoot* pLoaded = load("level/scene.qsa");
    ASSERT_NE(pLoaded, nullptr);

    // Files found are named relative to the scene with '/'; the mesh that
    // was not found keeps the name it was given.
    const std::string text = save(pLoaded, "level/saved.qsa");
    // Substring counts; Skin occurs once because only the first model has one.
    const struct
    {
        const char* text;
        size_t count;
    } expected[] = {
        {"<qvMD2Model ", 2},
        {"<ModelData>", 2},
        {"<Skin FileName=\"models/walker.tga\"/>", 1},
        {"<Mesh Type=\"0\" FileName=\"models/walker.md2\"/>", 1},
        {"<Mesh Type=\"0\" FileName=\"models/lost.md2\"/>", 1},
    };
    for (const auto& c : expected)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(countOf(text, c.text), c.count);
    }

    // Read back from there, the model has its skin and writes the same text.
    qvSceneRoot* pAgain = load("level/saved.qsa");
    ASSERT_NE(pAgain, nullptr);
    // Loaded from its new place, the saved file must save to the same text again.
    EXPECT_EQ(numberIdentifiers(save(pAgain, "level/again.qsa")), numberIdentifiers(text));

    // Saved elsewhere, the files are named from there.
    const std::string elsewhere = save(pLoaded, "other/saved.qsa");
    // From other/, both found files are named through "../level".
    EXPECT_EQ(countOf(elsewhere, "<Skin FileName=\"../level/models/walker.tga\"/>"), 1u);
    EXPECT_EQ(countOf(elsewhere, "FileName=\"../level/models/walker.md2\""), 1u);
}
}
