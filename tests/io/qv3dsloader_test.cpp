// The 3DS importer on byte-built files: the chunk walk, meshes and their
// normals, materials and textures, lights, the head lights of a scene and
// the messages it shows.
#include "io/qv3dsloader.h"

#include "io/qv3dstestfixture.h"
#include "io/qvscenetestframe.h"
#include "io/qvscenestorage.h"
#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"
#include "scene/qvcamera.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvspotlight.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtriangles.h"
#include "support/qvtestimage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qv3DSBytes;

namespace
{
struct RGBA
{
    float r, g, b, a;
};

qvMaterialRenderProperty* materialOf(const qvShape* pShape)
{
    qvRenderPropertySet* pSet = pShape ? pShape->getRenderPropertySet() : nullptr;
    return pSet ? dynamic_cast<qvMaterialRenderProperty*>(pSet->getRenderProperty(QV_MATERIAL_RENDER_PROPERTY))
                : nullptr;
}

qvTextureRenderProperty* textureOf(const qvShape* pShape)
{
    qvRenderPropertySet* pSet = pShape ? pShape->getRenderPropertySet() : nullptr;
    return pSet ? dynamic_cast<qvTextureRenderProperty*>(pSet->getRenderProperty(QV_TEXTURE_RENDER_PROPERTY))
                : nullptr;
}

RGBA diffuseOf(const qvMaterialRenderProperty* pMaterial)
{
    RGBA c{-1, -1, -1, -1};
    if (pMaterial)
        pMaterial->getDiffuseIntensity(c.r, c.g, c.b, c.a);
    return c;
}

RGBA ambientOf(const qvMaterialRenderProperty* pMaterial)
{
    RGBA c{-1, -1, -1, -1};
    if (pMaterial)
        pMaterial->getAmbientIntensity(c.r, c.g, c.b, c.a);
    return c;
}

void expectColor(const RGBA& expected, const RGBA& actual)
{
    EXPECT_FLOAT_EQ(expected.r, actual.r);
    EXPECT_FLOAT_EQ(expected.g, actual.g);
    EXPECT_FLOAT_EQ(expected.b, actual.b);
    EXPECT_FLOAT_EQ(expected.a, actual.a);
}

void expectVec(const qvVec3f& expected, const qvVec3f& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

qvVec3f tupleOf(const qvArray3f* pArray, unsigned i)
{
    return qvVec3f(pArray->get(i, 0), pArray->get(i, 1), pArray->get(i, 2));
}

const std::string kSquareMaterial = "Square";

// Draws one frame of the scene over a black, cleared buffer through a render
// action whose settings are left as they are, so that it leaves OpenGL's
// lighting and the scene's light nodes as it finds them.
void drawFrameAsIs(qvSceneRoot* pRoot)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qvRenderAction action;
    action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
    action.setScene(pRoot);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    action.applyPhysics(0.0f);
    action.applyRender();
    glFinish();
}
}

TEST_F(qv3DSTest, StartUpRegistersTheImporterUnderEveryCaseOfTheEnding)
{
    const std::string bytes = file(meshObject("Box", squareVertices(), squareFaces()));
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    for (const char* name : {"a.3ds", "b.3DS", "c.3Ds"})
    {
        SCOPED_TRACE(name);
        const std::string path = m_dir.write(name, bytes);
        EXPECT_TRUE(storage.isReadable(path));
        qvSceneRoot* pRoot = keep(storage.loadScene(path));
        ASSERT_NE(nullptr, pRoot);
        EXPECT_EQ(path, pRoot->getFileName());
        EXPECT_EQ((std::vector<std::string>{"HeadLight", "Opposite headLight", "Box"}), namesOf(pRoot->getWorldRoot()));
        qvNode* pNode = storage.attachScene(path);
        ASSERT_NE(nullptr, dynamic_cast<qvGroup*>(pNode));
        m_groups.emplace_back(pNode);
    }
    // Only the main chunk's identifier makes a file readable.
    EXPECT_FALSE(storage.isReadable(m_dir.write("other.3ds", chunk(0x3D3D, ""))));
    EXPECT_FALSE(storage.isReadable(m_dir.write("short.3ds", "M")));
    EXPECT_FALSE(storage.isReadable(m_dir.path("missing.3ds")));
    EXPECT_TRUE(storage.isReadable(m_dir.write("header.3ds", "MM")));
    EXPECT_TRUE(messages().empty());
}

TEST_F(qv3DSTest, AttachGivesAGroupThatNobodyHolds)
{
    const std::string path = m_dir.write("scene.3ds", file(meshObject("Box", squareVertices(), squareFaces())));
    qvNode* pNode = m_loader.attach(path);
    ASSERT_NE(nullptr, pNode);
    EXPECT_EQ(0u, pNode->getRefCount());
    EXPECT_TRUE(pNode->getParents().empty());
    EXPECT_FALSE(m_loader.isInUse());
    m_groups.emplace_back(pNode);
    const std::vector<qvCustomShape*> shapes = shapesOf(dynamic_cast<qvGroup*>(pNode));
    ASSERT_EQ(1u, shapes.size());
    // The group's reference is the shape's only one.
    EXPECT_EQ(1u, shapes[0]->getRefCount());
    EXPECT_EQ(BOUNDINGSPHERE, shapes[0]->getDetectionType());
    EXPECT_EQ(PASSIVE, shapes[0]->getDetectionState());
    EXPECT_NE(nullptr, dynamic_cast<qvTriangles*>(shapes[0]->getGeometry()));
    EXPECT_EQ(0u, qvSgSingletons::getSceneManager().getSceneCount());
}

TEST_F(qv3DSTest, LoadPutsTheTwoHeadLightsInFrontOfTheImportedWorld)
{
    // Lights go to the front in file order, meshes to the back: the file's
    // lights end up in reverse order between the head lights and the meshes.
    const std::string bytes = file(lightObject("Sun", {1, 2, 3}, "") + meshObject("First", squareVertices(), squareFaces()) +
                                   lightObject("Lamp", {4, 5, 6}, spot({0, 0, 0}, 30, 2)) +
                                   meshObject("Second", squareVertices(), squareFaces()));
    const std::string path = m_dir.write("lights.3ds", bytes);
    qvGroup* pGroup = attachFile(path);
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ((std::vector<std::string>{"Lamp", "Sun", "First", "Second"}), namesOf(pGroup));

    qvSceneRoot* pRoot = loadFile(path);
    ASSERT_NE(nullptr, pRoot);
    EXPECT_FALSE(m_loader.isInUse());
    EXPECT_NE(nullptr, pRoot->getSceneCamera());
    EXPECT_EQ(pRoot->getSceneCamera(), pRoot->getActiveCamera());
    qvGroup* pWorld = pRoot->getWorldRoot();
    ASSERT_NE(nullptr, pWorld);
    EXPECT_EQ((std::vector<std::string>{"HeadLight", "Opposite headLight", "Lamp", "Sun", "First", "Second"}),
              namesOf(pWorld));
    auto* pHead = dynamic_cast<qvDirectionalLight*>(pWorld->getChild(0u));
    auto* pOpposite = dynamic_cast<qvDirectionalLight*>(pWorld->getChild(1u));
    ASSERT_NE(nullptr, pHead);
    ASSERT_NE(nullptr, pOpposite);
    expectVec(qvVec3f(0, 0, 1), pHead->getDirection());
    expectVec(qvVec3f(0, 0, 1), pHead->getPosition());
    expectVec(qvVec3f(-1, -0.1f, -0.5f), pOpposite->getDirection());

    // An empty file still gets its head lights.
    qvSceneRoot* pEmpty = loadFile(m_dir.write("empty.3ds", chunk(0x4D4D)));
    ASSERT_NE(nullptr, pEmpty);
    EXPECT_EQ((std::vector<std::string>{"HeadLight", "Opposite headLight"}), namesOf(pEmpty->getWorldRoot()));
    EXPECT_TRUE(messages().empty());
}

TEST_F(qv3DSTest, LightsBecomeDirectionalOrSpotLightsWithTheirColour)
{
    // The spot chunk's shadow and roll chunks inside it are read as chunks of
    // the light and skipped; objects after the light are read on.
    const std::string shadowAndRoll = chunk(0x4641, f32(1) + f32(2)) + chunk(0x4656, f32(45));
    const std::string bytes =
        file(lightObject("Plain", {1, 2, 3}, "") + lightObject("Red", {0, 0, 5}, colorFloats(1, 0, 0.5f)) +
             lightObject("Spot", {7, 8, 9}, colorFloats(0.25f, 0.5f, 0.75f) + spot({1, -1, 2}, 40, 12, shadowAndRoll)) +
             lightObject("Off", {0, 1, 0}, lightOff() + colorBytes(255, 51, 0)) +
             meshObject("After", squareVertices(), squareFaces()));
    qvGroup* pGroup = attachBytes(bytes);
    ASSERT_NE(nullptr, pGroup);
    ASSERT_EQ((std::vector<std::string>{"Off", "Spot", "Red", "Plain", "After"}), namesOf(pGroup));

    struct Expected
    {
        const char* name;
        bool spot;
        bool on;
        qvVec3f direction;
        RGBA diffuse;
    };
    const Expected cases[] = {
        // A colour of bytes counts as one of floats; a light marked off is off.
        {"Off", false, false, {0, 1, 0}, {1, 0.2f, 0, 1}},
        // Standing at the light, aimed at its target.
        {"Spot", true, true, qvVec3f(-6, -9, -7) / qvVec3f(-6, -9, -7).length(), {0.25f, 0.5f, 0.75f, 1}},
        {"Red", false, true, {0, 0, 5}, {1, 0, 0.5f, 1}},
        {"Plain", false, true, {1, 2, 3}, {0, 0, 0, 1}},
    };
    for (unsigned i = 0; i < 4; ++i)
    {
        const Expected& c = cases[i];
        SCOPED_TRACE(c.name);
        qvLight* pLight = dynamic_cast<qvLight*>(pGroup->getChild(i));
        ASSERT_NE(nullptr, pLight);
        EXPECT_EQ(c.on, pLight->isEnabled());
        RGBA diffuse{};
        pLight->getDiffuseIntensity(diffuse.r, diffuse.g, diffuse.b, diffuse.a);
        expectColor(c.diffuse, diffuse);
        if (c.spot)
        {
            auto* pSpot = dynamic_cast<qvSpotLight*>(pLight);
            ASSERT_NE(nullptr, pSpot);
            expectVec(c.direction, pSpot->getDirection());
            expectVec(qvVec3f(7, 8, 9), pSpot->getPosition());
            // The wider angle, the hotspot here, gives the cut-off.
            EXPECT_FLOAT_EQ(20, pSpot->getCutOffAngle());
        }
        else
        {
            auto* pDirectional = dynamic_cast<qvDirectionalLight*>(pLight);
            ASSERT_NE(nullptr, pDirectional);
            expectVec(c.direction, pDirectional->getDirection());
        }
    }
    EXPECT_TRUE(messages().empty());
}

// OpenGL shows a spot cone by a cut-off half angle (0 to 90) and an exponent
// (0 to 128) that fades the light from the axis as cos^exponent: the cone
// ends at half the falloff angle, and the light has half its strength
// midway between the edges of the hotspot and of the falloff.
TEST_F(qv3DSTest, SpotConesFollowTheirHotspotAndFalloff)
{
    struct Case
    {
        const char* what;
        float hotspot, falloff;
        float cutOff;
        float half; // the half angle where the light has half its strength
    };
    const Case cases[] = {
        {"a soft cone", 30, 60, 30, 22.5f},
        {"a cone of full light to its edge", 60, 60, 30, 30},
        {"all light fading from the axis", 0, 90, 45, 22.5f},
        {"a hotspot wider than the falloff", 40, 12, 20, 13},
        {"a cone wider than OpenGL shows", 150, 200, 90, 87.5f},
    };
    std::string lights;
    for (const Case& c : cases)
        lights += lightObject(c.what, {0, 0, 0}, spot({0, 0, -1}, c.hotspot, c.falloff));
    lights += lightObject("on the axis", {0, 0, 0}, spot({0, 0, -1}, 0, 0));
    lights += lightObject("aimed at itself", {1, 1, 1}, spot({1, 1, 1}, 10, 20));
    lights += lightObject("not a number", {0, 0, 0}, spot({0, 0, -1}, std::nanf(""), std::nanf("")));
    qvGroup* pGroup = attachBytes(file(lights));
    ASSERT_NE(nullptr, pGroup);
    const unsigned n = sizeof cases / sizeof cases[0];
    ASSERT_EQ(n + 3, pGroup->getChildCount());
    for (unsigned i = 0; i < n; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Lights come in front: the last one read first.
        auto* pSpot = dynamic_cast<qvSpotLight*>(pGroup->getChild(n + 2 - i));
        ASSERT_NE(nullptr, pSpot);
        expectVec(qvVec3f(0, 0, -1), pSpot->getDirection());
        EXPECT_FLOAT_EQ(c.cutOff, pSpot->getCutOffAngle());
        EXPECT_NEAR(0.5f, std::pow(std::cos(c.half * 3.14159265f / 180.0f), pSpot->getExponent()), 1e-4f);
    }
    struct Edge
    {
        unsigned child;
        float cutOff, exponent;
        qvVec3f direction;
    };
    // A cone of no width; a target on the light, which keeps the spot's own
    // direction; angles that are no numbers.
    const Edge edges[] = {{2, 0, 128, {0, 0, -1}}, {1, 10, -1, {0, 0, 1}}, {0, 0, 128, {0, 0, -1}}};
    for (const Edge& e : edges)
    {
        SCOPED_TRACE(e.child);
        auto* pSpot = dynamic_cast<qvSpotLight*>(pGroup->getChild(e.child));
        ASSERT_NE(nullptr, pSpot);
        EXPECT_FLOAT_EQ(e.cutOff, pSpot->getCutOffAngle());
        if (e.exponent >= 0)
        {
            EXPECT_FLOAT_EQ(e.exponent, pSpot->getExponent());
        }
        expectVec(e.direction, pSpot->getDirection());
    }
    EXPECT_TRUE(messages().empty());
}

// A spot light before a wall lights the wall inside its cone and nothing
// beside it, in the colour of bytes the file gives it; marked off, it
// lights nothing.
TEST_F(qv3DSTest, ASpotLightLightsWhatItIsAimedAt)
{
    // A wall in the plane y = 0 from x = -3 to 3 and z = -2 to 2, facing the
    // camera at y = -3, in cells of a tenth: OpenGL lights its vertices.
    std::vector<Vec> vertices;
    std::vector<Face> faces;
    const int columns = 60, rows = 40;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            vertices.push_back({-3.0f + 0.1f * float(i), 0.0f, -2.0f + 0.1f * float(j)});
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            const uint16_t a = uint16_t(j * (columns + 1) + i);
            const uint16_t b = uint16_t(a + 1), c = uint16_t(a + columns + 2), d = uint16_t(a + columns + 1);
            faces.push_back({a, b, c});
            faces.push_back({a, c, d});
        }
    // Two before the wall at x = -1, aimed at the wall straight ahead; a
    // falloff of 60 degrees lights the wall to 1.15 around x = -1, so not at
    // x = 1, 45 degrees off its axis.
    const std::string lamp = colorBytes(255, 255, 255) + spot({-1, 0, 0}, 40, 60);
    struct Case
    {
        const char* what;
        std::string light;
        bool lit;
    };
    const Case cases[] = {{"on", lightObject("Lamp", {-1, -2, 0}, lamp), true},
                          {"marked off", lightObject("Lamp", {-1, -2, 0}, lightOff() + lamp), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvGroup* pWorld = attachBytes(file(c.light + meshObject("Wall", vertices, faces)));
        ASSERT_NE(nullptr, pWorld);
        qvSceneRoot* pRoot = keep(qvSgSingletons::getSceneManager().createNewScene());
        pRoot->init();
        pRoot->setWorldRoot(pWorld);
        qvCamera* pCamera = pRoot->getSceneCamera();
        pCamera->setRotationMode(qvCamera::QV_STD_MODE);
        pCamera->setPosition(qvVec3f(0, -3, 0));
        pCamera->setOrientation(0, 0);
        // Lit by the lights as the import left them: the render action's
        // lighting switch would switch every light node on or off.
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        drawFrameAsIs(pRoot);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        // x = -1 and x = 1 on the wall, 3 ahead under a field of view of 60
        // degrees.
        const int dx = int(std::lround(qvTestGL::height() / (6.0 * std::tan(3.14159265 / 6.0))));
        unsigned char inside[4], outside[4];
        qvTestGL::readPixel(qvTestGL::width() / 2 - dx, qvTestGL::height() / 2, inside);
        qvTestGL::readPixel(qvTestGL::width() / 2 + dx, qvTestGL::height() / 2, outside);
        // The scene's ambient light alone is a grey of about 30.
        EXPECT_LT(outside[0], 60);
        EXPECT_EQ(outside[0], outside[2]);
        if (c.lit)
        {
            EXPECT_GT(inside[0], 150);
            EXPECT_EQ(inside[0], inside[2]);
        }
        else
            EXPECT_EQ(outside[0], inside[0]);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(qv3DSTest, MeshesKeepTheirListsAndGetNormalsAwayFromTheirFaces)
{
    // A roof: two faces meeting at the ridge (vertices 1 and 2) at a right
    // angle, a vertex that no face uses, and texture coordinates.
    const std::vector<Vec> vertices = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}, {9, 9, 9}};
    const std::vector<Face> faces = {{0, 1, 2}, {0, 2, 3}, {1, 5, 4}, {1, 4, 2}};
    std::vector<std::pair<float, float>> uvs;
    for (size_t i = 0; i < vertices.size(); ++i)
        uvs.push_back({float(i), 0.5f});
    qvGroup* pGroup = attachBytes(file(meshObject("Roof", vertices, faces, "", uvs)));
    const std::vector<qvCustomShape*> shapes = shapesOf(pGroup);
    ASSERT_EQ(1u, shapes.size());
    const qvVertexContainer* pContainer = containerOf(shapes[0]);
    ASSERT_NE(nullptr, pContainer);
    EXPECT_EQ("Roof", shapes[0]->getName());

    ASSERT_EQ(vertices.size(), pContainer->m_pVertexArray->getNumberOfElements());
    for (unsigned i = 0; i < vertices.size(); ++i)
        expectVec(qvVec3f(vertices[i].x, vertices[i].y, vertices[i].z), tupleOf(pContainer->m_pVertexArray, i));
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 0, 2, 3, 1, 5, 4, 1, 4, 2}), indicesOf(pContainer));
    ASSERT_EQ(vertices.size(), pContainer->m_pTextureCoordinateArray->getNumberOfElements());
    EXPECT_FLOAT_EQ(6, pContainer->m_pTextureCoordinateArray->get(6, 0));
    EXPECT_FLOAT_EQ(0.5f, pContainer->m_pTextureCoordinateArray->get(6, 1));
    EXPECT_TRUE(pContainer->m_pColorArray->isEmpty());

    // Face normals (vc - va) x (vb - vc): the left faces (1, 0, -1), the
    // right ones (-1, 0, -1); each vertex normal is minus their mean, made
    // unit, so the ridge leans towards the side that has more of its faces.
    const float h = std::sqrt(0.5f);
    const float r = 1 / std::sqrt(10.0f);
    const qvVec3f expected[] = {{-h, 0, h}, {r, 0, 3 * r}, {-r, 0, 3 * r}, {-h, 0, h}, {h, 0, h}, {h, 0, h}, {0, 0, 1}};
    ASSERT_EQ(vertices.size(), pContainer->m_pNormalsArray->getNumberOfElements());
    for (unsigned i = 0; i < vertices.size(); ++i)
    {
        SCOPED_TRACE(i);
        expectVec(expected[i], tupleOf(pContainer->m_pNormalsArray, i));
    }
}

TEST_F(qv3DSTest, ListsThatDoNotFitTheMeshAreLeftOut)
{
    const std::vector<Vec> square = squareVertices();
    const std::vector<Vec> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case
    {
        const char* what;
        std::string mesh;
        unsigned vertices;
        std::vector<unsigned> indices;
        unsigned texCoords;
    };
    const Case cases[] = {
        {"faces before their vertices are kept", faceList(squareFaces()) + vertexList(square), 4, {0, 1, 2, 0, 2, 3}, 0},
        {"a face naming vertex 65535 is dropped", vertexList(square) + faceList({{0, 1, 2}, {0, 65535, 3}, {1, 2, 3}}),
         4, {0, 1, 2, 1, 2, 3}, 0},
        {"a face naming the vertex count is dropped", vertexList(triangle) + faceList({{0, 1, 3}, {2, 1, 0}}), 3,
         {2, 1, 0}, 0},
        {"the second vertex list replaces the first",
         vertexList(square) + faceList(squareFaces()) + vertexList(triangle), 3, {0, 1, 2}, 0},
        {"texture coordinates one per vertex are kept", vertexList(triangle) + texCoords({{0, 0}, {1, 0}, {0, 1}}) +
         faceList({{0, 1, 2}}), 3, {0, 1, 2}, 3},
        {"fewer texture coordinates than vertices are not kept",
         vertexList(triangle) + texCoords({{0, 0}, {1, 0}}) + faceList({{0, 1, 2}}), 3, {0, 1, 2}, 0},
        {"more texture coordinates than vertices are not kept",
         texCoords({{0, 0}, {1, 0}, {0, 1}, {1, 1}}) + vertexList(triangle) + faceList({{0, 1, 2}}), 3, {0, 1, 2}, 0},
        {"faces without vertices are all dropped", faceList(squareFaces()), 0, {}, 0},
        {"vertices without faces", vertexList(triangle), 3, {}, 0},
        {"a vertex list longer than its count", chunk(0x4110, u16(1) + f32(1) + f32(2) + f32(3) + f32(4)) +
         faceList({{0, 0, 0}}), 1, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        qvGroup* pGroup = attachBytes(file(namedObject("Mesh", triangleMesh(c.mesh))));
        const std::vector<qvCustomShape*> shapes = shapesOf(pGroup);
        ASSERT_EQ(1u, shapes.size());
        const qvVertexContainer* pContainer = containerOf(shapes[0]);
        EXPECT_EQ(c.vertices, pContainer->m_pVertexArray->getNumberOfElements());
        EXPECT_EQ(c.vertices, pContainer->m_pNormalsArray->getNumberOfElements());
        EXPECT_EQ(c.indices, indicesOf(pContainer));
        EXPECT_EQ(c.texCoords, pContainer->m_pTextureCoordinateArray->getNumberOfElements());
        for (unsigned i = 0; i < c.vertices; ++i)
            EXPECT_FLOAT_EQ(1, tupleOf(pContainer->m_pNormalsArray, i).length());
        EXPECT_NE(nullptr, materialOf(shapes[0]));
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(qv3DSTest, MaterialsBecomeSharedSetsAndMeshesWithoutOneGetAGreySetOfTheirOwn)
{
    const std::string materials =
        material(materialName("Red") + diffuse(colorBytes(255, 0, 51) + chunk(0x0012, u8(1) + u8(2) + u8(3)))) +
        material(materialName("Blue") + diffuse(colorFloats(0, 0.5f, 1))) +
        // A name given again keeps the first material.
        material(materialName("Red") + diffuse(colorBytes(0, 255, 0))) +
        // A colour of a form the importer does not read leaves the default.
        material(materialName("Linear") + diffuse(chunk(0x0013, f32(0.1f) + f32(0.2f) + f32(0.3f))));
    const std::string twoGroups =
        namedObject("Twice", triangleMesh(vertexList(squareVertices()) +
                                          faceList(squareFaces(), faceMaterial("Blue", {0}) + faceMaterial("Red", {1}))));
    const std::string bytes = file(materials + meshObject("A", squareVertices(), squareFaces(), "Red") +
                                   meshObject("B", squareVertices(), squareFaces(), "Blue") +
                                   meshObject("C", squareVertices(), squareFaces(), "Red") +
                                   meshObject("Plain1", squareVertices(), squareFaces()) +
                                   meshObject("Plain2", squareVertices(), squareFaces()) +
                                   meshObject("Unknown", squareVertices(), squareFaces(), "Nowhere") +
                                   meshObject("Linear", squareVertices(), squareFaces(), "Linear") + twoGroups);
    qvGroup* pGroup = attachBytes(bytes);
    const std::vector<qvCustomShape*> s = shapesOf(pGroup);
    ASSERT_EQ(8u, s.size());

    EXPECT_EQ(s[0]->getRenderPropertySet(), s[2]->getRenderPropertySet());
    EXPECT_EQ(s[0]->getRenderPropertySet(), s[7]->getRenderPropertySet()) << "the second group names the material";
    EXPECT_NE(s[0]->getRenderPropertySet(), s[1]->getRenderPropertySet());
    EXPECT_EQ("Red", s[0]->getRenderPropertySet()->getName());
    EXPECT_EQ("Blue", s[1]->getRenderPropertySet()->getName());
    // The set is held by the shapes that use it and by nothing else.
    EXPECT_EQ(3u, s[0]->getRenderPropertySet()->getRefCount());
    EXPECT_EQ(3u, s[0]->getRenderPropertySet()->getOwners().size());
    EXPECT_EQ(1u, s[0]->getRenderPropertySet()->getNumberOfRenderPropertys());

    struct Expected
    {
        unsigned shape;
        RGBA diffuse;
    };
    const Expected colors[] = {
        {0, {1, 0, 0.2f, 1}}, {1, {0, 0.5f, 1, 1}}, {3, {0.9f, 0.9f, 0.9f, 1}}, {5, {0.9f, 0.9f, 0.9f, 1}},
        {6, {0.8f, 0.8f, 0.8f, 1}},
    };
    for (const Expected& c : colors)
    {
        SCOPED_TRACE(s[c.shape]->getName());
        expectColor(c.diffuse, diffuseOf(materialOf(s[c.shape])));
        expectColor({0.6f, 0.6f, 0.6f, 1}, ambientOf(materialOf(s[c.shape])));
    }
    // Meshes without a material each get a set of their own.
    EXPECT_NE(s[3]->getRenderPropertySet(), s[4]->getRenderPropertySet());
    EXPECT_EQ(1u, s[3]->getRenderPropertySet()->getRefCount());
    EXPECT_EQ(s[4]->getRenderPropertySet()->getNumberOfRenderPropertys(), 1u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(qv3DSTest, TexturesAreFoundBesideTheFileWhateverTheirCaseAndSharedByName)
{
    ASSERT_TRUE(qvWriteImage(m_dir.file("level/wall.png"), 2, 2, 3,
                             {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}));
    ASSERT_TRUE(qvWriteImage(m_dir.file("level/unused.png"), 1, 1, 3, {0, 0, 255}));
    const std::string bytes =
        file(material(materialName("Wall") + diffuse(colorBytes(200, 200, 200)) + textureMap("WALL.PNG")) +
             material(materialName("Again") + textureMap("WALL.PNG")) +
             material(materialName("Gone") + textureMap("NOWHERE.PNG")) +
             material(materialName("Gone too") + textureMap("NOWHERE.PNG")) +
             // No mesh names this one: its set and its image go at the end.
             material(materialName("Unused") + textureMap("UNUSED.PNG")) +
             meshObject("A", squareVertices(), squareFaces(), "Wall") +
             meshObject("B", squareVertices(), squareFaces(), "Again") +
             meshObject("C", squareVertices(), squareFaces(), "Gone"));
    qvGroup* pGroup = attachBytes(bytes, "level/walls.3ds");
    const std::vector<qvCustomShape*> s = shapesOf(pGroup);
    ASSERT_EQ(3u, s.size());

    qvTextureRenderProperty* pWall = textureOf(s[0]);
    qvTextureRenderProperty* pAgain = textureOf(s[1]);
    qvTextureRenderProperty* pGone = textureOf(s[2]);
    ASSERT_NE(nullptr, pWall);
    ASSERT_NE(nullptr, pAgain);
    ASSERT_NE(nullptr, pGone);
    ASSERT_GT(pWall->getNumberOfTextureUnits(), 0u);
    EXPECT_EQ(1u, pWall->getActiveTextureUnits().getNumberOfElements());
    qvTextureImage* pImage = pWall->getTextureImage(0);
    ASSERT_NE(nullptr, pImage);
    EXPECT_NE(0u, pImage->getTexture());
    EXPECT_EQ("WALL.PNG", pImage->getTextureLookUpName());
    EXPECT_EQ(QV_TEXTURE_MIPMAPPED, pImage->getTextureType());
    EXPECT_EQ(pImage, pAgain->getTextureImage(0));
    EXPECT_EQ(pImage, qvTextureStorage::instance().find("WALL.PNG"));
    // A texture whose file is nowhere is bound without an image.
    ASSERT_NE(nullptr, pGone->getTextureImage(0));
    EXPECT_EQ(0u, pGone->getTextureImage(0)->getTexture());
    EXPECT_EQ(nullptr, qvTextureStorage::instance().find("UNUSED.PNG"));
    // The material keeps its colour beside its texture.
    expectColor({200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1}, diffuseOf(materialOf(s[0])));
    // The host is warned of the image that is not there, once for the
    // materials that name it.
    expectMessages({{"3dsLoader",
                     "The texture image NOWHERE.PNG of material \"Gone\" in " + m_dir.path("level/walls.3ds") +
                         " could not be loaded (not found: No such file or directory)",
                     9}});
}

// Images named in another case than their files, and many missing ones,
// are matched in directory listings read once an import, however the
// importer is called; the next import reads them afresh.
TEST_F(qv3DSTest, AnImportReadsEachDirectorysListingOnce)
{
    ASSERT_TRUE(qvWriteImage(m_dir.file("level/wall.png"), 1, 1, 3, {255, 0, 0}));
    std::string materials = material(materialName("Wall") + textureMap("WALL.PNG"));
    std::string meshes = meshObject("Wall", squareVertices(), squareFaces(), "Wall");
    const unsigned kMissing = 20;
    for (unsigned i = 0; i < kMissing; ++i)
    {
        const std::string name = "M" + std::to_string(i);
        materials += material(materialName(name) + textureMap("GONE" + std::to_string(i) + ".PNG"));
        meshes += meshObject(name, squareVertices(), squareFaces(), name);
    }
    materials += material(materialName("Late") + textureMap("LATE.PNG"));
    meshes += meshObject("Late", squareVertices(), squareFaces(), "Late");
    const std::string scene = m_dir.write("level/walls.3ds", file(materials + meshes));

    for (const bool late : {false, true})
    {
        SCOPED_TRACE(late ? "an image added after the first import" : "the first import");
        if (late)
        {
            ASSERT_TRUE(qvWriteImage(m_dir.file("level/late.png"), 1, 1, 3, {0, 255, 0}));
        }
        const unsigned long long before = qvFileLocator::getNumberOfListingsRead();
        const std::vector<qvCustomShape*> s = shapesOf(attachFile(scene));
        // The working directory, where a bare name is looked for as given,
        // and the file's own.
        EXPECT_LE(qvFileLocator::getNumberOfListingsRead() - before, 2u);
        ASSERT_EQ(kMissing + 2, s.size());
        ASSERT_NE(nullptr, textureOf(s[0]));
        EXPECT_NE(0u, textureOf(s[0])->getTextureImage(0)->getTexture());
        for (unsigned i = 1; i <= kMissing; ++i)
            EXPECT_EQ(0u, textureOf(s[i])->getTextureImage(0)->getTexture());
        EXPECT_EQ(late, textureOf(s.back())->getTextureImage(0)->getTexture() != 0u);
        m_groups.clear();
    }
    // Each import warns once of each image it did not find.
    EXPECT_EQ(2 * kMissing + 1, messages().size());
    for (const auto& message : messages())
        EXPECT_EQ(9, message.kind) << message.text;
}

TEST_F(qv3DSTest, TheWalkSkipsWhatItDoesNotReadAndEndsWithTheMainChunk)
{
    const std::string camera = namedObject("Camera01", chunk(0x4700, std::string(32, '\x01')));
    const std::string keyFrames = chunk(0xB000, chunk(0xB00A, std::string(20, '\x02')) + chunk(0xB002, "xyz"));
    // The mesh version is skipped whatever its identifier: here a mesh.
    const std::string editorFirstIsMesh =
        chunk(0x3D3D, meshObject("Hidden", squareVertices(), squareFaces()) + meshObject("Seen", squareVertices(), squareFaces()));
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"cameras, unknown chunks and key frames are skipped",
         chunk(0x4D4D, version(3) + chunk(0x1234, "abc") +
                           editor(camera + chunk(0x0100, f32(1)) + meshObject("Box", squareVertices(), squareFaces())) +
                           keyFrames),
         {"Box"}},
        {"the editor's first chunk is skipped whatever it is", chunk(0x4D4D, editorFirstIsMesh), {"Seen"}},
        {"chunks at the main level are read there too",
         chunk(0x4D4D, meshObject("Top", squareVertices(), squareFaces()) +
                           material(materialName("M")) + editor("")),
         {"Top"}},
        {"nothing after the main chunk is read",
         file(meshObject("Inside", squareVertices(), squareFaces())) + meshObject("Outside", squareVertices(), squareFaces()),
         {"Inside"}},
        {"an editor chunk that ends the file is read to its end",
         chunk(0x4D4D, editor(meshObject("Last", squareVertices(), squareFaces()))), {"Last"}},
        {"a named object without mesh or light adds nothing", file(camera + namedObject("Nothing", "")), {}},
        {"an object with two meshes keeps the last",
         file(namedObject("Two", triangleMesh(vertexList(squareVertices())) +
                                     triangleMesh(vertexList({{0, 0, 0}}) + faceList({{0, 0, 0}})))),
         {"Two"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvGroup* pGroup = attachBytes(c.bytes);
        ASSERT_NE(nullptr, pGroup);
        EXPECT_EQ(c.names, namesOf(pGroup));
    }
    // The mesh an object keeps is its last one.
    const std::vector<qvCustomShape*> shapes = shapesOf(attachBytes(cases[6].bytes));
    ASSERT_EQ(1u, shapes.size());
    EXPECT_EQ(1u, containerOf(shapes[0])->m_pVertexArray->getNumberOfElements());
    EXPECT_TRUE(messages().empty());
}

TEST_F(qv3DSTest, AVersionAboveThreeIsWarnedAboutOnceAndTheImportGoesOn)
{
    struct Case
    {
        int32_t version;
        size_t warnings;
    };
    const Case cases[] = {{3, 0}, {-7, 0}, {4, 1}, {1000, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        m_messages.clear();
        const std::string bytes =
            chunk(0x4D4D, version(c.version) + editor(meshObject("Box", squareVertices(), squareFaces())));
        qvGroup* pGroup = attachBytes(bytes);
        ASSERT_NE(nullptr, pGroup);
        EXPECT_EQ(1u, shapesOf(pGroup).size());
        ASSERT_EQ(c.warnings, messages().size());
        for (const auto& m : messages())
        {
            EXPECT_EQ("3dsLoader", m.title);
            EXPECT_EQ("This 3DS file is over version 3 so it may load incorrectly", m.text);
            EXPECT_EQ(3, m.kind);
        }
    }
}

TEST_F(qv3DSTest, FilesThatAreNoSceneAreReportedAndGiveNull)
{
    const std::string good = file(meshObject("Box", squareVertices(), squareFaces()));
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* text; // the file's name follows
        const char* cause;
    };
    const char* const kNoMainChunk = " (it does not begin with a 3DS main chunk)";
    const Case cases[] = {
        {"another first chunk", chunk(0x3D3D, good), "Could not load file: ", kNoMainChunk},
        {"an empty file", "", "Could not load file: ", kNoMainChunk},
        {"half a header", "MM\x10", "Could not load file: ", kNoMainChunk},
        {"a vertex list longer than its chunk", file(namedObject("M", triangleMesh(chunk(0x4110, u16(2) + f32(0))))),
         "Error, while loading file: ", " (Corrupt 3DS file: a vertex list runs past its chunk)"},
        {"a face list longer than its chunk", file(namedObject("M", triangleMesh(chunk(0x4120, u16(1) + u16(0))))),
         "Error, while loading file: ", " (Corrupt 3DS file: a face list runs past its chunk)"},
        {"a light without its position", file(namedObject("L", chunk(0x4600, f32(1)))), "Error, while loading file: ",
         " (Corrupt 3DS file: a light's position runs past its chunk)"},
        {"a short colour", file(material(materialName("M") + diffuse(chunk(0x0011, u8(1) + u8(2))))),
         "Error, while loading file: ", " (Corrupt 3DS file: a colour runs past its chunk)"},
        {"a diffuse colour without its colour", file(material(diffuse(""))), "Error, while loading file: ",
         " (Corrupt 3DS file: a diffuse colour without its colour)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        const std::string path = m_dir.write("bad.3ds", c.bytes);
        EXPECT_EQ(nullptr, m_loader.load(path));
        EXPECT_FALSE(m_loader.isInUse());
        expectMessages({{"3dsLoader", c.text + path + c.cause, 14}});
        EXPECT_EQ(0u, qvSgSingletons::getSceneManager().getSceneCount());
    }
    // A file that cannot be opened gives null, and the host learns why.
    m_messages.clear();
    const std::string missing = m_dir.path("missing.3ds");
    EXPECT_EQ(nullptr, m_loader.attach(missing));
    EXPECT_EQ(nullptr, m_loader.load(missing));
    EXPECT_EQ(nullptr, m_loader.attach(""));
    EXPECT_FALSE(m_loader.isInUse());
    const qvRecordingInterface::Message cannotOpen = {
        "3dsLoader", "Could not load file: " + missing + " (cannot be read: No such file or directory)", 14};
    expectMessages({cannotOpen, cannotOpen});
}

TEST_F(qv3DSTest, AFailedImportReleasesEverythingItMade)
{
    ASSERT_TRUE(qvWriteImage(m_dir.file("wall.png"), 1, 1, 3, {255, 0, 0}));
    // Meshes, lights, sets and a texture, then a fault in the last object.
    const std::string bytes =
        file(material(materialName("Wall") + diffuse(colorBytes(1, 2, 3)) + textureMap("WALL.PNG")) +
             meshObject("A", squareVertices(), squareFaces(), "Wall") + lightObject("L", {1, 1, 1}, "") +
             meshObject("B", squareVertices(), squareFaces()) +
             namedObject("Bad", triangleMesh(vertexList(squareVertices()) + chunk(0x4140, u16(9)))));
    EXPECT_EQ(nullptr, attachBytes(bytes));
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ(14, messages()[0].kind);
    // The fixture checks that no shape and no texture is left.
    EXPECT_EQ(m_passive, passiveObjects());
    EXPECT_EQ(m_images, qvTextureStorage::instance().getNumberOfImages());
}

TEST_F(qv3DSTest, ReInstanceGivesAFreshImporter)
{
    const std::string path = m_dir.write("box.3ds", file(meshObject("Box", squareVertices(), squareFaces())));
    std::unique_ptr<qvSceneLoader> fresh(m_loader.reInstance());
    ASSERT_NE(nullptr, dynamic_cast<qv3DSLoader*>(fresh.get()));
    EXPECT_FALSE(fresh->isInUse());
    qvNode* pNode = fresh->attach(path);
    ASSERT_NE(nullptr, pNode);
    m_groups.emplace_back(pNode);
}

TEST_F(qv3DSTest, AnImportedSceneDrawsWithItsMaterialsAndTexturesUnderTheHeadLights)
{
    // A wall across the camera's view, facing it, textured red on the left
    // half of the view and plain grey on the right.
    ASSERT_TRUE(qvWriteImage(m_dir.file("red.png"), 2, 2, 3, {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}));
    const std::vector<Vec> left = {{-2, 0, -2}, {0, 0, -2}, {0, 0, 2}, {-2, 0, 2}};
    const std::vector<Vec> right = {{0, 0, -2}, {2, 0, -2}, {2, 0, 2}, {0, 0, 2}};
    const std::vector<Face> faces = {{0, 1, 2}, {0, 2, 3}};
    const std::string bytes =
        file(material(materialName("Red") + diffuse(colorBytes(255, 255, 255)) + textureMap("RED.PNG")) +
             meshObject("Left", left, faces, "Red", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}) +
             meshObject("Right", right, faces));
    qvSceneRoot* pRoot = loadFile(m_dir.write("wall.3ds", bytes));
    ASSERT_NE(nullptr, pRoot);
    qvCamera* pCamera = pRoot->getSceneCamera();
    pCamera->setRotationMode(qvCamera::QV_STD_MODE);
    pCamera->setPosition(qvVec3f(0, -3, 0));
    pCamera->setOrientation(0, 0);

    // The wall's normals face the camera: lit by the head lights' ambient
    // part and a little of the opposite head light.
    const qvVertexContainer* pContainer = containerOf(shapesOf(pRoot->getWorldRoot())[0]);
    expectVec(qvVec3f(0, -1, 0), tupleOf(pContainer->m_pNormalsArray, 0));
    qvDrawSceneFrame(pRoot, true);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    unsigned char redSide[4], greySide[4];
    qvTestGL::readPixel(qvTestGL::width() / 4, qvTestGL::height() / 2, redSide);
    qvTestGL::readPixel(3 * qvTestGL::width() / 4, qvTestGL::height() / 2, greySide);
    EXPECT_GT(redSide[0], 60);
    EXPECT_LT(redSide[1], 10);
    EXPECT_LT(redSide[2], 10);
    EXPECT_GT(greySide[0], 60);
    EXPECT_EQ(greySide[0], greySide[1]);
    EXPECT_EQ(greySide[0], greySide[2]);
    EXPECT_TRUE(messages().empty());
}
