// The primitives in ASCII scene files: what each writes, that a scene of
// them saves, loads and saves to the same text, and the hostile files the
// reader must refuse or survive.
#include "base/qvboundingboxset.h"
#include "io/qvqsaloader.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "scene/qvcamera.h"
#include "scene/qvcube.h"
#include "scene/qvgroup.h"
#include "scene/qvkindregistry.h"
#include "scene/qvplane.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvtube.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvhostilescenes.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace qvSaveTest;

namespace
{
class qvQSAPrimitivesTest : public qvSaveTestFixture
{
protected:
    std::string save(qvSceneRoot* pRoot, const std::string& name)
    {
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(name)));
        return m_dir.read(name);
    }

    qvSceneRoot* load(const std::string& name) { return keep(m_loader.load(m_dir.path(name))); }

    // The world's only child of a loaded scene, as a T.
    template <class T> static T* only(qvSceneRoot* pRoot)
    {
        qvGroup* pWorld = pRoot ? pRoot->getWorldRoot() : nullptr;
        return pWorld && pWorld->getChildCount() > 0 ? dynamic_cast<T*>(pWorld->getChild(0)) : nullptr;
    }

    // A scene whose world holds the node.
    qvSceneRoot* sceneOf(qvNode* pNode)
    {
        qvSceneRoot* pRoot = newScene();
        // A loaded scene always has a camera.
        pRoot->setSceneCamera(new qvCamera);
        qvGroup* pWorld = new qvGroup;
        pRoot->setWorldRoot(pWorld);
        pWorld->addChild(pNode);
        return pRoot;
    }

    static std::string document(const std::string& shapes, const std::string& world = "<SceneObject OID=\"1\"/>")
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
               "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
               "<Shapes>" + shapes + "</Shapes><Root><Camera/><World>" + world + "</World></Root></qvSceneRoot>\n";
    }

    qvTempDir m_dir{"qvqsaprimitives"};
    qvQSALoader m_loader;
};

void expectTesselation(const qvPrimitive* pPrimitive, unsigned u, unsigned v)
{
    unsigned storedU = 0, storedV = 0;
    pPrimitive->getTesselation(storedU, storedV);
    EXPECT_EQ(storedU, u);
    EXPECT_EQ(storedV, v);
}

unsigned vertexCount(qvTriangleStripSet* pGeometry)
{
    return pGeometry->getVertexContainer()->m_pVertexArray->getNumberOfElements();
}
}

// A default object of each kind, and one with every setting changed, saves,
// loads and saves to the same text, and reads back what it was given.
TEST_F(qvQSAPrimitivesTest, EachKindSavesLoadsAndSavesToTheSameText)
{
    const std::string map = m_dir.file("hills.tga");
    std::vector<unsigned char> grey;
    for (unsigned i = 0; i < 64; ++i)
        grey.push_back(static_cast<unsigned char>(i * 4));
    ASSERT_TRUE(qvWriteImage(map, 8, 8, 1, grey));

    const struct
    {
        const char* what;
        std::function<qvNode*()> make;
        // Parts of the element the saver must write.
        std::vector<std::string> written;
        std::function<void(qvNode*)> check;
    } kCases[] = {
        {"default cube", [] { return new qvCube; },
         {"<TriangleCount s=\"0\" t=\"0\"/>", "<Dimension Wide=\"1\" Height=\"1\" Depth=\"1\"/>"}, nullptr},
        {"cube",
         [] {
             qvCube* p = new qvCube;
             p->setDimension(2, 3.5f, 0.25f);
             p->setPosition(qvVec3f(1, 2, 3));
             return p;
         },
         {"<Dimension Wide=\"2\" Height=\"3.5\" Depth=\"0.25\"/>"},
         [](qvNode* n) {
             float x, y, z;
             static_cast<qvCube*>(n)->getDimension(x, y, z);
             EXPECT_EQ(qvVec3f(x, y, z), qvVec3f(2, 3.5f, 0.25f));
             EXPECT_EQ(static_cast<qvCube*>(n)->getCorner(7), qvVec3f(2, 3.75f, 3.125f));
         }},
        {"default sphere", [] { return new qvSphere; }, {"<TriangleCount s=\"20\" t=\"20\"/>", " Radius=\"1\""},
         nullptr},
        {"sphere",
         [] {
             qvSphere* p = new qvSphere;
             p->setTesselation(11, 7);
             p->setRadius(2.5f);
             return p;
         },
         {"<TriangleCount s=\"12\" t=\"8\"/>", " Radius=\"2.5\""},
         [](qvNode* n) {
             qvSphere* p = static_cast<qvSphere*>(n);
             expectTesselation(p, 12, 8);
             EXPECT_FLOAT_EQ(p->getRadius(), 2.5f);
             EXPECT_EQ(vertexCount(p->getGeometry()), 4u * 13u);
         }},
        {"default plane", [] { return new qvPlane; },
         {"<TriangleCount s=\"0\" t=\"0\"/>", "<directionS X=\"1\" Y=\"0\" Z=\"0\"/>",
          "<directionT X=\"0\" Y=\"1\" Z=\"0\"/>"},
         nullptr},
        {"plane",
         [] {
             qvPlane* p = new qvPlane;
             p->setTesselation(3, 2);
             p->setSize(qvVec3f(4, 0, 0), qvVec3f(0, 0, 2));
             p->load();
             return p;
         },
         {"<directionT X=\"0\" Y=\"0\" Z=\"2\"/>"},
         [](qvNode* n) { EXPECT_EQ(vertexCount(static_cast<qvPlane*>(n)->getGeometry()), 12u); }},
        {"default tube", [] { return new qvTube; },
         {"<TriangleCount s=\"8\" t=\"1\"/>", "<Controlpoints/>", "<Radius>1</Radius>"}, nullptr},
        {"tube",
         [] {
             qvTube* p = new qvTube;
             p->setTesselation(6, 2);
             p->setRadius(0.5f);
             p->setControlPoints({qvVec3f(0, 0, 0), qvVec3f(3, 1, 0), qvVec3f(6, 0, 2)});
             return p;
         },
         {"<TriangleCount s=\"6\" t=\"2\"/>", "<Point X=\"3\" Y=\"1\" Z=\"0\"/>", "<Radius>0.5</Radius>"},
         [](qvNode* n) {
             qvTube* p = static_cast<qvTube*>(n);
             expectTesselation(p, 6, 2);
             EXPECT_EQ(p->getNumControlPoints(), 3);
             EXPECT_FLOAT_EQ(p->getRadius(), 0.5f);
             EXPECT_EQ(vertexCount(p->getGeometry()), unsigned(p->getArcLength()) * 2u * 7u);
         }},
        {"default terrain", [] { return new qvTerrain; },
         {"<TriangleCount s=\"0\" t=\"0\"/>", "<Size s=\"0\" t=\"0\"/>",
          "<TerrainMap MinimumHeight=\"0\" MaximumHeight=\"1\">none</TerrainMap>"},
         nullptr},
        {"terrain",
         [&map] {
             qvTerrain* p = new qvTerrain;
             p->setTesselation(7, 7);
             p->setSize(10, 6);
             p->setTerrainMap(map);
             p->scaleHeight(-1, 2.5f);
             p->load();
             return p;
         },
         {"<Size s=\"10\" t=\"6\"/>", "MinimumHeight=\"-1\" MaximumHeight=\"2.5\">" + map + "</TerrainMap>"},
         [&map](qvNode* n) {
             qvTerrain* p = static_cast<qvTerrain*>(n);
             EXPECT_EQ(p->getTerrainMap(), map);
             EXPECT_EQ(vertexCount(p->getGeometry()), 64u);
             const qvBoundingBox* pBox = p->getBoundingBoxSet()->getAccumulatedBox();
             EXPECT_FLOAT_EQ(pBox->getMinPoint().z, -1.0f);
             EXPECT_FLOAT_EQ(pBox->getMaxPoint().z, 2.5f);
         }},
    };
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        qvNode* pNode = k.make();
        const std::string first = save(sceneOf(pNode), "first.qsa");
        for (const std::string& part : k.written)
            EXPECT_NE(first.find(part), std::string::npos) << part << "\nin\n" << first;
        qvSceneRoot* pLoaded = load("first.qsa");
        ASSERT_NE(pLoaded, nullptr);
        qvNode* pRead = only<qvNode>(pLoaded);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->getObjectType(), pNode->getObjectType());
        if (k.check)
            k.check(pRead);
        EXPECT_EQ(numberIdentifiers(save(pLoaded, "second.qsa")), numberIdentifiers(first));
        EXPECT_TRUE(messages().empty());
    }
}

// Files made to strain the reader: each loads and draws without a crash, a
// hang or an unbounded allocation; sizes past their limits are refused with
// an error and leave the object as it was made.
TEST_F(qvQSAPrimitivesTest, HostileFilesAreRefusedOrSurvived)
{
    ASSERT_TRUE(qvWriteImage(m_dir.file("tiny.tga"), 1, 1, 1, {99}));
    const std::string wall = qvTestDataPath("3ds/CWALL02.jpg");
    const auto terrain = [](const std::string& count, const std::string& map, const std::string& size = "8") {
        return "<qvTerrain OID=\"1\" Enable=\"true\"><TriangleCount " + count + "/><Size s=\"" + size + "\" t=\"" +
               size + "\"/><TerrainMap MinimumHeight=\"0\" MaximumHeight=\"4\">" + map + "</TerrainMap></qvTerrain>";
    };
    const auto tube = [](const std::string& points) {
        return "<qvTube OID=\"1\" Enable=\"true\"><Controlpoints>" + points + "</Controlpoints></qvTube>";
    };
    const std::string point = "<Point X=\"1\" Y=\"2\" Z=\"3\"/>";

    const struct
    {
        const char* what;
        std::string text;
        std::size_t errors;
        // The vertices the object's geometry holds after the load.
        unsigned vertices;
    } kCases[] = {
        {"sphere with 4e9 x 4e9 triangles", document("<qvSphere OID=\"1\"><TriangleCount s=\"4000000000\" "
                                                     "t=\"4000000000\"/></qvSphere>"),
         1, 210},
        {"sphere with 4e9 x 4 triangles", document("<qvSphere OID=\"1\"><TriangleCount s=\"4000000000\" "
                                                   "t=\"4\"/></qvSphere>"),
         1, 210},
        {"sphere of counts whose product passes the limit",
         document("<qvSphere OID=\"1\"><TriangleCount s=\"4000\" t=\"4000\"/></qvSphere>"), 1, 210},
        {"plane with 4e9 triangles",
         document("<qvPlane OID=\"1\"><TriangleCount s=\"4000000000\" t=\"2\"/></qvPlane>"), 1, 0},
        {"tube with 4e9 segments", document("<qvTube OID=\"1\"><TriangleCount s=\"4000000000\" t=\"1\"/>"
                                            "<Controlpoints><Point X=\"0\"/><Point X=\"5\"/></Controlpoints></qvTube>"),
         1, 4 * 9},
        {"tube of no control points", document(tube("")), 0, 0},
        {"tube of one control point", document(tube(point)), 0, 0},
        {"tube of two equal control points", document(tube(point + point)), 0, 0},
        {"tube with rings past the limit",
         document("<qvTube OID=\"1\"><TriangleCount s=\"4096\" t=\"512\"/><Controlpoints><Point X=\"0\"/>"
                  "<Point X=\"100\"/></Controlpoints></qvTube>"),
         0, 0},
        {"terrain of 100,000 x 100,000 from a real image", document(terrain("s=\"100000\" t=\"100000\"", wall)), 1,
         0},
        {"terrain from a missing map", document(terrain("s=\"4\" t=\"4\"", "missing.png")), 0, 16},
        {"terrain from a one-pixel map", document(terrain("s=\"4\" t=\"4\"", "tiny.tga")), 0, 16},
        {"terrain of a negative size", document(terrain("s=\"4\" t=\"4\"", "tiny.tga", "-5")), 0, 16},
        {"terrain of one vertex a side", document(terrain("s=\"1\" t=\"1\"", "tiny.tga")), 0, 4},
    };
    for (const auto& k : kCases)
    {
        SCOPED_TRACE(k.what);
        m_messages.clear();
        m_dir.write("hostile.qsa", k.text);
        qvSceneRoot* pRoot = load("hostile.qsa");
        ASSERT_NE(pRoot, nullptr);
        EXPECT_EQ(messageCount(14), k.errors);
        EXPECT_EQ(messages().size(), k.errors);
        qvPrimitive* pPrimitive = only<qvPrimitive>(pRoot);
        ASSERT_NE(pPrimitive, nullptr);
        qvTriangleStripSet* pGeometry = nullptr;
        if (qvSphere* p = dynamic_cast<qvSphere*>(pPrimitive))
            pGeometry = p->getGeometry();
        else if (qvPlane* p = dynamic_cast<qvPlane*>(pPrimitive))
            pGeometry = p->getGeometry();
        else if (qvTube* p = dynamic_cast<qvTube*>(pPrimitive))
            pGeometry = p->getGeometry();
        else if (qvTerrain* p = dynamic_cast<qvTerrain*>(pPrimitive))
            pGeometry = p->getGeometry();
        ASSERT_NE(pGeometry, nullptr);
        EXPECT_EQ(vertexCount(pGeometry), k.vertices);
        qvDrawSceneFrame(pRoot, true);
    }
}

// A tube of 100,000 control points is built once, after the last point,
// not once a point (which would take hours).
TEST_F(qvQSAPrimitivesTest, ATubeOfManyPointsIsBuiltOnce)
{
    m_dir.write("tube.qsa", qvHostileScenes::tubePoints(100000));
    qvSceneRoot* pRoot = load("tube.qsa");
    ASSERT_NE(pRoot, nullptr);
    qvTube* pTube = dynamic_cast<qvTube*>(pRoot->getWorldRoot()->getChild(1));
    ASSERT_NE(pTube, nullptr);
    EXPECT_EQ(pTube->getNumControlPoints(), 100000);
    EXPECT_FLOAT_EQ(pTube->getRadius(), 0.1f);
    EXPECT_GT(pTube->getArcLength(), 999.0f);
    EXPECT_EQ(vertexCount(pTube->getGeometry()), unsigned(pTube->getArcLength()) * 9u);
    EXPECT_TRUE(messages().empty());
}
