// The primitives in ASCII scene files: what each writes, that a scene of
// them saves, loads and saves to the same text, and the hostile files the
// reader must refuse or survive.
#include "base/qvboundingboxset.h"
#include "io/qvprimitivecases.h"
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
#include <iterator>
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


    static std::string document(const std::string& shapes, const std::string& world = "<SceneObject OID=\"1\"/>")
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
               "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
               "<Shapes>" + shapes + "</Shapes><Root><Camera/><World>" + world + "</World></Root></qvSceneRoot>\n";
    }

    qvTempDir m_dir{"qvqsaprimitives"};
    qvQSALoader m_loader;
};
}

// A default object of each kind, and one with every setting changed, saves,
// loads and saves to the same text, and reads back what it was given.
TEST_F(qvQSAPrimitivesTest, EachKindSavesLoadsAndSavesToTheSameText)
{
    const std::string map = m_dir.file("hills.tga");
    ASSERT_TRUE(writeHeightMap(map));

    // Parts of each case's element the saver must write, in the cases' order.
    const std::vector<std::string> kWritten[] = {
        {"<TriangleCount s=\"0\" t=\"0\"/>", "<Dimension Wide=\"1\" Height=\"1\" Depth=\"1\"/>"},
        {"<Dimension Wide=\"2\" Height=\"3.5\" Depth=\"0.25\"/>"},
        {"<TriangleCount s=\"20\" t=\"20\"/>", " Radius=\"1\""},
        {"<TriangleCount s=\"12\" t=\"8\"/>", " Radius=\"2.5\""},
        {"<TriangleCount s=\"0\" t=\"0\"/>", "<directionS X=\"1\" Y=\"0\" Z=\"0\"/>",
         "<directionT X=\"0\" Y=\"1\" Z=\"0\"/>"},
        {"<directionT X=\"0\" Y=\"0\" Z=\"2\"/>"},
        {"<TriangleCount s=\"8\" t=\"1\"/>", "<Controlpoints/>", "<Radius>1</Radius>"},
        {"<TriangleCount s=\"6\" t=\"2\"/>", "<Point X=\"3\" Y=\"1\" Z=\"0\"/>", "<Radius>0.5</Radius>"},
        {"<TriangleCount s=\"8\" t=\"1\"/>", "<Point X=\"6\" Y=\"0\" Z=\"2\"/>", "<Radius>0.5</Radius>"},
        {"<TriangleCount s=\"0\" t=\"0\"/>", "<Size s=\"0\" t=\"0\"/>",
         "<TerrainMap MinimumHeight=\"0\" MaximumHeight=\"1\">none</TerrainMap>"},
        {"<Size s=\"10\" t=\"6\"/>", "MinimumHeight=\"-1\" MaximumHeight=\"2.5\">" + map + "</TerrainMap>"},
    };
    const std::vector<qvPrimitiveCase> kCases = qvPrimitiveCases(map);
    ASSERT_EQ(kCases.size(), std::size(kWritten));
    for (size_t i = 0; i < kCases.size(); ++i)
    {
        const qvPrimitiveCase& k = kCases[i];
        SCOPED_TRACE(k.what);
        qvNode* pNode = k.make();
        if (k.check)
        {
            SCOPED_TRACE("as made");
            k.check(pNode);
        }
        const std::string first = save(sceneHolding(pNode), "first.qsa");
        for (const std::string& part : kWritten[i])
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
        // Warnings beside the errors.
        std::size_t warnings = 0;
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
         1, 5 * 9},
        {"tube of no control points", document(tube("")), 0, 0},
        {"tube of one control point", document(tube(point)), 0, 0},
        {"tube of two equal control points", document(tube(point + point)), 0, 0},
        {"tube with rings past the limit",
         document("<qvTube OID=\"1\"><TriangleCount s=\"4096\" t=\"512\"/><Controlpoints><Point X=\"0\"/>"
                  "<Point X=\"100\"/></Controlpoints></qvTube>"),
         0, 0},
        {"terrain of 100,000 x 100,000 from a real image", document(terrain("s=\"100000\" t=\"100000\"", wall)), 1,
         0},
        {"terrain from a missing map", document(terrain("s=\"4\" t=\"4\"", "missing.png")), 0, 16, 1},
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
        EXPECT_EQ(messageCount(9), k.warnings);
        EXPECT_EQ(messages().size(), k.errors + k.warnings);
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

// A tube of a million rings, as many as a tube may have vertices for: its
// bounding boxes, one a strip, are gathered in one pass (adding each at the
// end of the list took minutes).
TEST_F(qvQSAPrimitivesTest, ATubeOfAMillionRingsGetsABoxAStrip)
{
    m_dir.write("rings.qsa", qvHostileScenes::tubeRings(100000));
    qvSceneRoot* pRoot = load("rings.qsa");
    ASSERT_NE(pRoot, nullptr);
    qvTube* pTube = dynamic_cast<qvTube*>(pRoot->getWorldRoot()->getChild(1));
    ASSERT_NE(pTube, nullptr);
    // Ten rings a unit of the spline's measured length, two vertices a ring.
    const unsigned rings = unsigned(pTube->getArcLength()) * 10u;
    EXPECT_GT(rings, 900000u);
    EXPECT_EQ(vertexCount(pTube->getGeometry()), 2 * rings);
    qvBoundingBoxSet* pBoxes = pTube->getBoundingBoxSet();
    ASSERT_NE(pBoxes, nullptr);
    EXPECT_EQ(pBoxes->getNumberOfBoxes(), rings - 1);
    // The list keeps the strips' order: the tube's first vertex is found in
    // the first strip's box.
    const qvVertexContainer* pGeometry = pTube->getGeometry()->getVertexContainer();
    EXPECT_TRUE(pBoxes->isPointInBoxSet(pGeometry->m_pVertexArray->get(0u)));
    const qvVertexContainer* pContainer = nullptr;
    qvDynamicVector<unsigned>* pIndices = nullptr;
    pBoxes->foundInGeometryAt(pContainer, pIndices);
    EXPECT_EQ(pContainer, pGeometry);
    ASSERT_NE(pIndices, nullptr);
    EXPECT_EQ(pIndices, &pGeometry->m_IndexArrays[0]);
    EXPECT_TRUE(messages().empty());
}
