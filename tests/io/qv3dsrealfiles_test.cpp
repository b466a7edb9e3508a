// The 3DS importer on files that other tools made (the shared test data):
// every file imports, its meshes hold what the library can draw, textures
// are bound where the file names one that is there, and an imported scene
// saves in the ASCII format and loads back the same.
#include "io/qv3dstestfixture.h"
#include "io/qvqsaloader.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenetestframe.h"
#include "render/qvtextureimage.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtriangles.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// What the import of one shared file must give. meshes lists the shape names in the order they
// follow the two lights under the world root.
struct RealFile
{
    // Relative to qvTestDataPath("3ds").
    const char* name;
    std::vector<std::string> meshes;
    // The texture look-up names the meshes' sets bind, each with whether
    // its file is there.
    std::map<std::string, bool> textures;
};

// One entry per file of the shared folder; an empty textures map means no mesh binds a texture,
// and each false entry is an image the file names but the folder lacks. For example,
// cubes_with_alpha.3DS has one false entry, so its import must give exactly one warning.
const RealFile kFiles[] = {
    {"CameraRollAnimWithChildObject.3ds", {"Box01", "Box02"}, {}},
    {"fels.3ds", {"Default"}, {}},
    {"test1.3ds",
     {"Box01", "Box02", "Box04", "Box05", "Box06", "Box07", "Box08", "Box09", "Box10"},
     {{"IMAGE1.JPG", true}, {"CWALL02.JPG", true}, {"IMAGE2.JPG", true}}},
    {"RotatingCube.3DS", {"Box01"}, {}},
    {"cube_with_diffuse_texture.3DS", {"Quader01"}, {{"TEST.PNG", true}}},
    {"cubes_with_alpha.3DS", {"Quader01", "Quader02", "Quader03", "Quader04", "Quader05"}, {{"BERETTA_.JPG", false}}},
};

// The first image of the shape's texture property. It is null when the shape has no set, or its
// set has no texture property, because dynamic_cast of a null pointer gives null.
qvTextureImage* textureImageOf(const qvShape* pShape)
{
    qvRenderPropertySet* pSet = pShape->getRenderPropertySet();
    auto* pTexture = pSet ? dynamic_cast<qvTextureRenderProperty*>(pSet->getRenderProperty(QV_TEXTURE_RENDER_PROPERTY))
                          : nullptr;
    return pTexture ? pTexture->getTextureImage(0) : nullptr;
}

// Flattens the array to three floats per element, so that expectSameTo8Digits can compare two
// arrays value by value.
std::vector<float> floatsOf(const qvArray3f* pArray)
{
    return std::vector<float>(pArray->getArray(), pArray->getArray() + 3 * pArray->getNumberOfElements());
}

// As above, but two floats per element, as texture coordinates have.
std::vector<float> floatsOf(const qvArray2f* pArray)
{
    return std::vector<float>(pArray->getArray(), pArray->getArray() + 2 * pArray->getNumberOfElements());
}

// The ASCII format writes floats with 8 significant digits: read back, a
// value may differ from the one written in its last bit.
void expectSameTo8Digits(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // Sizes first, so the loop's indexing of actual stays in range. A fatal failure here ends only
    // this helper; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    // The tolerance is relative: for 1.0f it is 2e-7, just over one float step at 1 (about
    // 1.19e-7). For an expected 0 it is 0, so a zero must come back exactly.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(expected[i], actual[i], 2e-7 * std::fabs(expected[i])) << "value " << i;
}

class qv3DSRealFilesTest : public qv3DSTest
{
protected:
    // The base SetUp runs first, so its counts of shapes and images are taken even when the test
    // is then skipped. The fixture's TearDown still runs after GTEST_SKIP.
    void SetUp() override
    {
        qv3DSTest::SetUp();
        if (!fs::is_directory(qvTestDataPath("3ds")))
            GTEST_SKIP() << "no shared 3DS test data in " << qvTestDataPath("3ds");
    }

    // Every file of the shared folder copied into the test's directory.
    void copyAll()
    {
        // Copies the shared files into the test's temporary directory under level/, so the saved
        // .qsa files are written there and not into the shared folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(qvTestDataPath("3ds")))
            fs::copy_file(entry.path(), m_dir.file("level/" + entry.path().filename().string()));
    }
};
}

TEST_F(qv3DSRealFilesTest, EveryFileImportsWithMeshesTheLibraryCanDraw)
{
    for (const RealFile& real : kFiles)
    {
        SCOPED_TRACE(real.name);
        // Cleared per file, so the count below covers this file's import only.
        m_messages.clear();
        // Each file starts again with no search locations, as the fixture's SetUp leaves them.
        qvBKSingletons::getFileLocator().clearFilePaths();
        // Loaded through the scene storage rather than the fixture's own importer. keep hands the
        // root to the fixture, which destroys it at TearDown.
        qvSceneRoot* pRoot = keep(qvSgSingletons::getSceneStorage().loadScene(qvTestDataPath(std::string("3ds/") + real.name)));
        ASSERT_NE(nullptr, pRoot);
        // The host is warned of each image that is not there, and of
        // nothing else.
        size_t missing = 0;
        for (const auto& texture : real.textures)
            missing += texture.second ? 0 : 1;
        // The number of false entries must equal the number of messages.
        ASSERT_EQ(missing, messages().size()) << messages()[0].text;
        for (const qvRecordingInterface::Message& m : messages())
        {
            EXPECT_EQ("3dsLoader", m.title);
            EXPECT_EQ(9, m.kind);
            EXPECT_NE(std::string::npos, m.text.find(real.name)) << m.text;
            EXPECT_NE(std::string::npos, m.text.find("not found")) << m.text;
        }
        // The world root holds the two lights first, then one shape per mesh in file order.
        std::vector<std::string> expected = {"HeadLight", "Opposite headLight"};
        expected.insert(expected.end(), real.meshes.begin(), real.meshes.end());
        EXPECT_EQ(expected, namesOf(pRoot->getWorldRoot()));

        // Keyed by look-up name, so meshes sharing an image collapse to one entry. test1.3ds has
        // nine boxes but three images. The value is true when the image got a nonzero GL texture.
        std::map<std::string, bool> textures;
        for (qvCustomShape* pShape : shapesOf(pRoot->getWorldRoot()))
        {
            SCOPED_TRACE(pShape->getName());
            const qvVertexContainer* pContainer = containerOf(pShape);
            ASSERT_NE(nullptr, pContainer);
            const unsigned n = pContainer->m_pVertexArray->getNumberOfElements();
            EXPECT_GT(n, 0u);
            const std::vector<unsigned> indices = indicesOf(pContainer);
            EXPECT_FALSE(indices.empty());
            // Whole triangles only, each index naming a vertex that exists.
            EXPECT_EQ(0u, indices.size() % 3);
            for (unsigned index : indices)
                ASSERT_LT(index, n);
            ASSERT_EQ(n, pContainer->m_pNormalsArray->getNumberOfElements());
            for (unsigned i = 0; i < n; ++i)
            {
                const qvVec3f normal(pContainer->m_pNormalsArray->get(i, 0), pContainer->m_pNormalsArray->get(i, 1),
                                     pContainer->m_pNormalsArray->get(i, 2));
                ASSERT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));
                // Every vertex has a finite normal of unit length within 1e-5.
                ASSERT_NEAR(1.0f, normal.length(), 1e-5f);
            }
            const unsigned uvs = pContainer->m_pTextureCoordinateArray->getNumberOfElements();
            // Texture coordinates are either absent or given one per vertex.
            EXPECT_TRUE(uvs == 0 || uvs == n) << uvs << " texture coordinates for " << n << " vertices";
            ASSERT_NE(nullptr, pShape->getRenderPropertySet());
            EXPECT_NE(nullptr, pShape->getRenderPropertySet()->getRenderProperty(QV_MATERIAL_RENDER_PROPERTY));
            if (const qvTextureImage* pImage = textureImageOf(pShape))
                textures[pImage->getTextureLookUpName()] = pImage->getTexture() != 0;
        }
        // Checks at once which names are bound and whether each image was found.
        EXPECT_EQ(real.textures, textures);

        // Drawn as a host draws it, without an OpenGL error.
        qvDrawSceneFrame(pRoot, true);
        // glGetError returns one pending error flag and clears it; GL_NO_ERROR means none was
        // raised by the draw.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }

    // The empty file holds no main chunk.
    m_messages.clear();
    // Not one of kFiles: it must fail to load, giving null and a single message naming the file
    // and the reason.
    EXPECT_EQ(nullptr, qvSgSingletons::getSceneStorage().loadScene(qvTestDataPath("3ds/empty.3ds")));
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("Could not load file: " + qvTestDataPath("3ds/empty.3ds") + " (it does not begin with a 3DS main chunk)",
              messages()[0].text);
}

TEST_F(qv3DSRealFilesTest, MeshesThatNameOneMaterialShareItsSet)
{
    // Imported with the fixture's own importer; the group is held in m_groups until the test ends.
    qvGroup* pGroup = attachFile(qvTestDataPath("3ds/test1.3ds"));
    ASSERT_NE(nullptr, pGroup);
    std::map<std::string, qvRenderPropertySet*> sets;
    for (qvCustomShape* pShape : shapesOf(pGroup))
    {
        // The first shape with a given set name fixes the pointer for that name. Every later shape
        // with the name must hold the very same set, not an equal copy.
        qvRenderPropertySet*& pSet = sets[pShape->getRenderPropertySet()->getName()];
        if (!pSet)
            pSet = pShape->getRenderPropertySet();
        EXPECT_EQ(pSet, pShape->getRenderPropertySet()) << pShape->getName();
    }
    // test1.3ds names three materials across its nine meshes.
    EXPECT_EQ(3u, sets.size());
    // 0x96 = 150 of 255, as the file's diffuse colour.
    float r, g, b, a;
    dynamic_cast<qvMaterialRenderProperty*>(sets["1 - Default"]->getRenderProperty(QV_MATERIAL_RENDER_PROPERTY))
        ->getDiffuseIntensity(r, g, b, a);
    EXPECT_FLOAT_EQ(150 / 255.0f, r);
    // Green is not checked.
    EXPECT_FLOAT_EQ(150 / 255.0f, b);
    EXPECT_FLOAT_EQ(1, a);
}

TEST_F(qv3DSRealFilesTest, AnImportedSceneSavesInTheASCIIFormatAndLoadsBackTheSame)
{
    copyAll();
    // One file with all its images, one with an image missing, and one with no texture.
    for (const char* name : {"test1.3ds", "cubes_with_alpha.3DS", "fels.3ds"})
    {
        SCOPED_TRACE(name);
        m_messages.clear();
        // Goes through the fixture's importer, which records the root in m_scenes.
        qvSceneRoot* pImported = loadFile(m_dir.path(std::string("level/") + name));
        ASSERT_NE(nullptr, pImported);
        // Warnings of images that are not there belong to the import.
        m_messages.clear();
        const std::string saved = m_dir.path("level/saved.qsa");
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pImported, saved));
        qvSceneRoot* pLoaded = keep(qvSgSingletons::getSceneStorage().loadScene(saved));
        ASSERT_NE(nullptr, pLoaded);
        // The images the import did not find are missing again, each told once.
        std::set<std::string> told;
        for (const auto& message : messages())
        {
            EXPECT_EQ(9, message.kind) << message.text;
            EXPECT_NE(std::string::npos, message.text.find("could not be loaded (not found")) << message.text;
            EXPECT_TRUE(told.insert(message.text).second) << message.text;
        }

        qvGroup* pImportedWorld = pImported->getWorldRoot();
        qvGroup* pLoadedWorld = pLoaded->getWorldRoot();
        ASSERT_EQ(namesOf(pImportedWorld), namesOf(pLoadedWorld));
        // The first two children are the lights, compared by direction.
        for (unsigned i = 0; i < 2; ++i)
        {
            auto* pBefore = dynamic_cast<qvDirectionalLight*>(pImportedWorld->getChild(i));
            auto* pAfter = dynamic_cast<qvDirectionalLight*>(pLoadedWorld->getChild(i));
            ASSERT_NE(nullptr, pAfter);
            EXPECT_EQ(pBefore->getDirection(), pAfter->getDirection());
        }
        const std::vector<qvCustomShape*> before = shapesOf(pImportedWorld);
        const std::vector<qvCustomShape*> after = shapesOf(pLoadedWorld);
        ASSERT_EQ(before.size(), after.size());
        // Maps each imported set to the loaded set its first shape got. emplace keeps that first
        // pairing, so any later shape with the same imported set must point at the same loaded
        // set.
        std::map<const qvRenderPropertySet*, const qvRenderPropertySet*> sets;
        for (size_t i = 0; i < before.size(); ++i)
        {
            SCOPED_TRACE(before[i]->getName());
            const qvVertexContainer* pBefore = containerOf(before[i]);
            const qvVertexContainer* pAfter = containerOf(after[i]);
            ASSERT_NE(nullptr, pAfter);
            EXPECT_NE(nullptr, dynamic_cast<qvTriangles*>(after[i]->getGeometry()));
            expectSameTo8Digits(floatsOf(pBefore->m_pVertexArray), floatsOf(pAfter->m_pVertexArray));
            expectSameTo8Digits(floatsOf(pBefore->m_pNormalsArray), floatsOf(pAfter->m_pNormalsArray));
            expectSameTo8Digits(floatsOf(pBefore->m_pTextureCoordinateArray),
                                floatsOf(pAfter->m_pTextureCoordinateArray));
            EXPECT_EQ(indicesOf(pBefore), indicesOf(pAfter));
            EXPECT_EQ(before[i]->getDetectionType(), after[i]->getDetectionType());
            EXPECT_EQ(before[i]->getDetectionState(), after[i]->getDetectionState());

            // Shared sets stay shared, with the same colours and textures.
            const qvRenderPropertySet* pSet = after[i]->getRenderPropertySet();
            ASSERT_NE(nullptr, pSet);
            const auto known = sets.emplace(before[i]->getRenderPropertySet(), pSet);
            EXPECT_EQ(known.first->second, pSet);
            EXPECT_EQ(before[i]->getRenderPropertySet()->getName(), pSet->getName());
            // Diffuse colours before and after, as RGBA, compared to eight digits.
            float colours[2][4];
            const qvMaterialRenderProperty* pMaterials[2] = {
                dynamic_cast<qvMaterialRenderProperty*>(
                    before[i]->getRenderPropertySet()->getRenderProperty(QV_MATERIAL_RENDER_PROPERTY)),
                dynamic_cast<qvMaterialRenderProperty*>(pSet->getRenderProperty(QV_MATERIAL_RENDER_PROPERTY))};
            ASSERT_NE(nullptr, pMaterials[1]);
            for (int side = 0; side < 2; ++side)
                pMaterials[side]->getDiffuseIntensity(colours[side][0], colours[side][1], colours[side][2],
                                                      colours[side][3]);
            expectSameTo8Digits(std::vector<float>(colours[0], colours[0] + 4),
                                std::vector<float>(colours[1], colours[1] + 4));
            const qvTextureImage* pImageBefore = textureImageOf(before[i]);
            const qvTextureImage* pImageAfter = textureImageOf(after[i]);
            ASSERT_EQ(pImageBefore == nullptr, pImageAfter == nullptr);
            if (pImageBefore)
            {
                EXPECT_EQ(pImageBefore->getTextureLookUpName(), pImageAfter->getTextureLookUpName());
                // The texture must be found after loading exactly when it was found on import.
                EXPECT_EQ(pImageBefore->getTexture() != 0, pImageAfter->getTexture() != 0);
            }
        }

        // Saved again, the loaded scene writes the same text.
        const std::string again = m_dir.path("level/again.qsa");
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pLoaded, again));
        // The two texts are compared after passing through qvSaveTest::numberIdentifiers.
        EXPECT_EQ(qvSaveTest::numberIdentifiers(m_dir.read("level/saved.qsa")),
                  qvSaveTest::numberIdentifiers(m_dir.read("level/again.qsa")));
        // Both scenes are destroyed now and first removed from m_scenes, so TearDown does not
        // destroy them a second time. std::find always succeeds here, since loadFile and keep
        // pushed both roots.
        for (qvSceneRoot* pRoot : {pImported, pLoaded})
        {
            m_scenes.erase(std::find(m_scenes.begin(), m_scenes.end(), pRoot));
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        }
    }
}
