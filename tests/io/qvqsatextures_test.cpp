// The texture properties of ASCII scene files: read into texture units,
// their images found beside the scene and shared by look-up name, and drawn.
#include "io/qvqsaloader.h"

#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "render/qvrenderaction.h"
#include "render/qvtexturestorage.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtexturetestgl.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvTextureTestGL;

namespace
{
// Pixel colours are held as ints, so a failed comparison prints numbers from 0 to 255 rather than
// characters.
typedef std::array<int, 3> RGB;

// One "TextureUnit" element.
std::string unit(unsigned index, const std::string& name, const std::string& path,
    const std::string& filters = "MagFilter=\"GL_NEAREST\" MinFilter=\"GL_NEAREST\" TexEnv=\"GL_MODULATE\" "
                                 "Wrap=\"GL_CLAMP\"")
{
    // For example, unit(1, "shade", "textures/shade.png") gives `<TextureUnit Unit="1"><File
    // Name="shade" Path="textures/shade.png"/><Attributes MagFilter=...
    // Wrap="GL_CLAMP"/></TextureUnit>`. Name, path and filters are pasted in without escaping, so
    // callers pass text with no quotes or angle brackets.
    return "<TextureUnit Unit=\"" + std::to_string(index) + "\"><File Name=\"" + name + "\" Path=\"" + path +
           "\"/><Attributes " + filters + "/></TextureUnit>";
}

// A scene whose one shape, a square wall across the view of its camera,
// carries the texture property with the given content; the wall's texture
// coordinates run from 0 at its lower left to 1 at its upper right.
std::string wallScene(const std::string& textureContent)
{
    // The given content goes inside the texture property with OID 1. Set 2 refers to it, shape 5
    // uses set 2 and geometry 4, and geometry 4 uses container 3. Vertex 0 at x=-20, z=-20 gets
    // texture coordinate (0,0), and vertex 2 at x=20, z=20 gets (1,1).
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- textured wall -->\n<qvSceneRoot>"
           "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
           "<RenderProperties><qvTextureRenderProperty Name=\"Wall\" OID=\"1\">" +
           textureContent +
           "</qvTextureRenderProperty></RenderProperties>"
           "<RenderPropertySets><qvRenderPropertySet OID=\"2\"><RenderProperty OID=\"1\"/></qvRenderPropertySet>"
           "</RenderPropertySets>"
           "<VextexContainers><qvVertexContainer OID=\"3\">"
           "<Vertices Count=\"4\">{-20,0,-20}{20,0,-20}{20,0,20}{-20,0,20}</Vertices>"
           "<IndexVecs Count=\"1\">{Size: 4;0,1,2,3}</IndexVecs>"
           "<TexCoords Count=\"4\">{0,0}{1,0}{1,1}{0,1}</TexCoords>"
           "</qvVertexContainer></VextexContainers>"
           "<Geometries><qvQuads OID=\"4\"><VertexContainer OID=\"3\"/></qvQuads></Geometries>"
           "<Shapes><qvCustomShape Name=\"Wall\" OID=\"5\" Enable=\"true\"><RenderPropertySet OID=\"2\"/>"
           "<Geometry OID=\"4\"/></qvCustomShape></Shapes>"
           "<Root><Camera><qvCamera Name=\"Eye\" OID=\"6\" Enable=\"true\"><Position X=\"0\" Y=\"-9\" Z=\"0\"/>"
           "<Frustrum Fov=\"50\" Near=\"0.1\" Far=\"100\"/><Orientation Yaw=\"0\" Pitch=\"0\" "
           "RotationMode=\"QV_STD_MODE\"/></qvCamera></Camera><Entities/>"
           "<World><SceneObject OID=\"5\"/></World></Root></qvSceneRoot>\n";
}

// Each test writes its scene into a temporary folder, loads it with one loader, and leaves every
// root it loaded to TearDown.
class qvQSATexturesTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // clear() runs before the images are written and again after the scenes are destroyed, so
        // each test starts from the same state.
        clear();
        // Every test puts an image on unit 1, so a context with fewer than two texture units
        // cannot run them.
        if (units() < 2)
            GTEST_SKIP() << "the context has one texture unit";
        // Red beside green; white below grey.
        ASSERT_TRUE(qvWriteImage(dir.file("level/textures/rg.png"), 2, 1, 3, {255, 0, 0, 0, 255, 0}));
        // The arguments are path, width, height, channels and bytes. shade.png is 1 wide and 2
        // high with one channel. Under GL_MODULATE its grey row scales unit 0's colour: 255 * 128
        // / 255 = 128.
        ASSERT_TRUE(qvWriteImage(dir.file("level/textures/shade.png"), 1, 2, 1, {255, 128}));
    }
    void TearDown() override
    {
        // Only roots that are still in loaded are destroyed here. A test that destroys a root
        // itself also pops it, so no root is destroyed twice.
        for (qvSceneRoot* pRoot : loaded)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        clear();
        qvSceneGraphTest::TearDown();
    }

    // Every call overwrites level/wall.qsa, so a path such as textures/rg.png resolves against
    // level/, where SetUp wrote the images.
    qvSceneRoot* load(const std::string& textureContent)
    {
        const std::string file = dir.file("level/wall.qsa");
        // The temporary stream is flushed and closed at the end of this statement, before the
        // loader opens the file.
        std::ofstream(file) << wallScene(textureContent);
        qvSceneRoot* pRoot = loader.load(file);
        // A failed load answers null, and null is never kept, so TearDown never passes null to the
        // scene manager.
        if (pRoot)
            loaded.push_back(pRoot);
        return pRoot;
    }

    // Each link from root to texture property is checked, so a scene that loads without the
    // expected shape fails an assertion instead of crashing the test.
    static qvTextureRenderProperty* textureOf(qvSceneRoot* pRoot)
    {
        if (!pRoot || !pRoot->getWorldRoot() || pRoot->getWorldRoot()->getChildCount() == 0)
            return nullptr;
        // dynamic_cast answers null when the first world child is not a shape.
        qvShape* pShape = dynamic_cast<qvShape*>(pRoot->getWorldRoot()->getChild(0u));
        if (!pShape || !pShape->getRenderPropertySet())
            return nullptr;
        return dynamic_cast<qvTextureRenderProperty*>(
            pShape->getRenderPropertySet()->getRenderProperty(QV_TEXTURE_RENDER_PROPERTY));
    }

    // Copying the active units into a vector lets one EXPECT_EQ compare the whole list in order
    // and print both lists when they differ.
    static std::vector<unsigned> activeUnits(const qvTextureRenderProperty* p)
    {
        std::vector<unsigned> units;
        for (unsigned i = 0; i < p->getActiveTextureUnits().getNumberOfElements(); ++i)
            units.push_back(p->getActiveTextureUnits()[i]);
        return units;
    }

    // The colour at a fraction of the frame, RGB.
    static RGB at(float fx, float fy)
    {
        unsigned char rgba[4];
        // Fractions become pixel coordinates by truncation. In a frame 200 pixels wide, fx 0.75
        // reads column 150.
        qvTestGL::readPixel(int(fx * qvTestGL::width()), int(fy * qvTestGL::height()), rgba);
        // Alpha is dropped because every expected colour is compared as RGB only.
        return {rgba[0], rgba[1], rgba[2]};
    }

    static void drawFrame(qvSceneRoot* pRoot)
    {
        // With the current colour white, modulating unit 0's texels by it leaves them unchanged:
        // 255 * 1 = 255.
        glColor3f(1.0f, 1.0f, 1.0f);
        qvDrawSceneFrame(pRoot, false);
    }

    qvTempDir dir{"qvtex"};
    qvQSALoader loader;
    // Roots are plain pointers. Ownership stays with the scene manager, which destroys them in
    // TearDown.
    std::vector<qvSceneRoot*> loaded;
};
}

TEST_F(qvQSATexturesTest, ATexturedSceneLoadsAndDrawsOnTwoUnits)
{
    // Unit 0 gets the 2x1 red/green image and unit 1 the grey column, with repeat factors s=2 and
    // t=3.
    qvSceneRoot* pRoot = load(unit(0, "rg", "textures/rg.png") + unit(1, "shade", "textures/shade.png") +
                              "<Properties><TexRepeat s=\"2\" t=\"3\"/></Properties>");
    ASSERT_NE(pRoot, nullptr);
    qvTextureRenderProperty* pTexture = textureOf(pRoot);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->getName(), "Wall");
    EXPECT_EQ(activeUnits(pTexture), std::vector<unsigned>({0, 1}));
    float s = 0, t = 0;
    pTexture->getTexRepeatFactor(s, t);
    EXPECT_EQ(s, 2.0f);
    EXPECT_EQ(t, 3.0f);

    // Found beside the scene, loaded with the file's settings and listed.
    qvTextureImage* pImage = pTexture->getTextureImage(0);
    ASSERT_NE(pImage, nullptr);
    EXPECT_NE(pImage->getTexture(), 0u);
    // The stored name is compared with equivalent() rather than as text, because the path found
    // beside the scene may be spelled differently from dir.file's.
    EXPECT_TRUE(fs::equivalent(pImage->getTextureFileName(), dir.file("level/textures/rg.png")));
    EXPECT_EQ(pImage->getTextureLookUpName(), "rg");
    unsigned mag = 0, min = 0;
    pImage->getFilterMode(mag, min);
    EXPECT_EQ(mag, unsigned(GL_NEAREST));
    EXPECT_EQ(min, unsigned(GL_NEAREST));
    EXPECT_EQ(pImage->getWrapMode(), unsigned(GL_CLAMP));
    // The loaded image is listed under its look-up name, so a later scene naming "rg" can reuse
    // it.
    EXPECT_EQ(qvTextureStorage::instance().find("rg"), pImage);
    EXPECT_TRUE(messages().empty());

    // The second frame checks that drawing again gives the same pixels as the first.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        drawFrame(pRoot);
        // The left half of the frame shows rg.png's red texel and the right half its green one. In
        // one row, the grey texel of shade.png halves them to 128.
        EXPECT_EQ(at(0.25f, 0.25f), RGB({255, 0, 0}));
        EXPECT_EQ(at(0.75f, 0.25f), RGB({0, 255, 0}));
        EXPECT_EQ(at(0.25f, 0.75f), RGB({128, 0, 0}));
        EXPECT_EQ(at(0.75f, 0.75f), RGB({0, 128, 0}));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvQSATexturesTest, UnitsTheContextDoesNotHaveAreLeftOut)
{
    const unsigned storedImages = qvTextureStorage::instance().getNumberOfImages();
    // units() is one past the last unit the context has, so units() and units() + 7 are both left
    // out and only unit 1 stays.
    qvSceneRoot* pRoot = load(unit(units(), "far", "textures/rg.png") + unit(1, "shade", "textures/shade.png") +
                              unit(units() + 7, "farther", "textures/rg.png"));
    ASSERT_NE(pRoot, nullptr);
    qvTextureRenderProperty* pTexture = textureOf(pRoot);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(activeUnits(pTexture), std::vector<unsigned>({1}));
    EXPECT_EQ(qvTextureStorage::instance().find("far"), nullptr);
    EXPECT_EQ(qvTextureStorage::instance().find("farther"), nullptr);
    // Exactly one image was added, shade.png. rg.png was listed under neither "far" nor "farther".
    EXPECT_EQ(qvTextureStorage::instance().getNumberOfImages(), storedImages + 1);
    EXPECT_TRUE(messages().empty());
}

// A unit the context cannot have is refused before anything is made for it:
// no image, no file looked for, no message, whatever its elements hold and
// however many there are; the units the context has stay in file order.
TEST_F(qvQSATexturesTest, UnitsBeyondTheContextAreRefusedBeforeAnythingIsMade)
{
    // The text of the first unit number the context does not have.
    const std::string beyond = std::to_string(units());
    std::string many;
    // 20000 refused units, each with a name of its own, so any image made or warning issued for a
    // refused unit shows in the storage count or in the messages.
    for (unsigned i = 0; i < 20000; ++i)
        many += "\n  " + unit(units() + i, "far" + std::to_string(i), "textures/rg.png");
    // Each case gives the texture content and the units expected to stay active, in file order.
    const struct
    {
        const char* what;
        std::string content;
        std::vector<unsigned> active;
    } kCases[] = {
        {"numbers beyond the units", unit(units(), "far", "textures/rg.png") + unit(1, "shade", "textures/shade.png"),
         {1}},
        {"a number beyond 32 bits is no unit 0",
         "<TextureUnit Unit=\"4294967296\"><File Name=\"far\" Path=\"textures/rg.png\"/><Attributes/></TextureUnit>" +
             unit(1, "shade", "textures/shade.png"),
         {1}},
        {"texts that are no unit",
         "<TextureUnit Unit=\"-1\"><File Name=\"far\" Path=\"textures/rg.png\"/></TextureUnit>"
         "<TextureUnit Unit=\"first\"><File Name=\"far\" Path=\"textures/rg.png\"/></TextureUnit>" +
             unit(1, "shade", "textures/shade.png"),
         {1}},
        {"an absent or empty unit is unit 0",
         "<TextureUnit Unit=\"\"><File Name=\"rg\" Path=\"textures/rg.png\"/><Attributes/></TextureUnit>", {0}},
        {"refused units between and around those kept, with their repeat factors",
         many + unit(1, "shade", "textures/shade.png") + many + unit(0, "rg", "textures/rg.png") + many +
             "<Properties><TexRepeat s=\"2\" t=\"3\"/></Properties>" + many,
         {0, 1}},
        {"a refused unit with an element of another name inside", "<TextureUnit Unit=\"" + beyond +
             "\"><TextureUnit Unit=\"0\"/><File Name=\"far\" Path=\"textures/rg.png\"/></TextureUnit>",
         {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Messages and the image count are reset for each case, so each check sees only this
        // case's load.
        m_messages.clear();
        const unsigned storedImages = qvTextureStorage::instance().getNumberOfImages();
        qvSceneRoot* pRoot = load(c.content);
        ASSERT_NE(pRoot, nullptr);
        qvTextureRenderProperty* pTexture = textureOf(pRoot);
        ASSERT_NE(pTexture, nullptr);
        EXPECT_EQ(activeUnits(pTexture), c.active);
        EXPECT_EQ(qvTextureStorage::instance().find("far"), nullptr);
        // For example, the case with the units kept between the long lists keeps units 0 and 1, so
        // the count grows by 2.
        EXPECT_EQ(qvTextureStorage::instance().getNumberOfImages(), storedImages + c.active.size());
        for (unsigned u : c.active)
            EXPECT_NE(pTexture->getTextureImage(u)->getTexture(), 0u);
        EXPECT_TRUE(messages().empty());
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
        // load appended this root, so it is popped here to keep TearDown from destroying it a
        // second time.
        loaded.pop_back();
    }
    float s = 0, t = 0;
    // If the load failed, textureOf answers null and the assertion stops the test before
    // loaded.back() is read, while loaded may be empty.
    ASSERT_NE(textureOf(load(many + "<Properties><TexRepeat s=\"2\" t=\"3\"/></Properties>")), nullptr);
    textureOf(loaded.back())->getTexRepeatFactor(s, t);
    EXPECT_EQ(s, 2.0f);
    EXPECT_EQ(t, 3.0f);
}

// Images that are missing, or named in another case than their files, are
// looked for in listings read once a load: a file added afterwards is found
// by the next load.
TEST_F(qvQSATexturesTest, MissingImagesAreFoundByALaterLoad)
{
    // Each unit keeps the last image the file gives it.
    std::string content = unit(0, "rg", "TEXTURES/RG.PNG");
    // All 200 units are numbered 1 and point at files that do not exist. Each one replaces the
    // last, so unit 1 ends with "late".
    for (int i = 0; i < 200; ++i)
        content += "<TextureUnit Unit=\"1\"><File Name=\"lost" + std::to_string(i) + "\" Path=\"Textures/Lost" +
                   std::to_string(i) + ".png\"/></TextureUnit>";
    // The file is named Late.PNG here, and the image written later is late.png. It is found by a
    // lookup that ignores case, as "TEXTURES/RG.PNG" is for rg.png.
    content += unit(1, "late", "textures/Late.PNG");
    const std::string file = dir.file("level/wall.qsa");
    std::ofstream(file) << wallScene(content);
    for (bool added : {false, true})
    {
        SCOPED_TRACE(added);
        if (added)
        {
            // The image is written between the two loads. The second load finds it only because
            // the folder listing is read again for each load.
            ASSERT_TRUE(qvWriteImage(dir.file("level/textures/late.png"), 1, 1, 3, {0, 0, 255}));
        }
        qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(file);
        ASSERT_NE(pRoot, nullptr);
        loaded.push_back(pRoot);
        EXPECT_NE(qvTextureStorage::instance().find("rg"), nullptr);
        EXPECT_EQ(qvTextureStorage::instance().find("late") != nullptr, added);
        EXPECT_EQ(qvTextureStorage::instance().find("lost0"), nullptr);
        // Each image found nowhere is a warning of its own.
        EXPECT_EQ(messages().size(), added ? 200u : 201u);
        for (const auto& message : messages())
            EXPECT_EQ(message.kind, 9) << message.text;
        // Cleared so the second round counts only its own warnings.
        m_messages.clear();
    }
}

TEST_F(qvQSATexturesTest, ANameAlreadyListedReusesItsImage)
{
    qvRCPtr<qvTextureImage> listed(new qvTextureImage);
    // The image is made from shade.png but listed under "rg" before the scene loads.
    ASSERT_TRUE(listed->createImage(dir.file("level/textures/shade.png"), "rg", QV_TEXTURE_2D));
    // Both units name "rg", so both get the listed image. Unit 0's missing path is never looked
    // for and gives no warning.
    qvSceneRoot* pRoot = load(unit(0, "rg", "textures/nowhere.png") + unit(1, "rg", "textures/rg.png"));
    ASSERT_NE(pRoot, nullptr);
    qvTextureRenderProperty* pTexture = textureOf(pRoot);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->getTextureImage(0), listed.get());
    EXPECT_EQ(pTexture->getTextureImage(1), listed.get());
    // The count of 3 is the test's pointer plus one for each of the two units holding the image.
    EXPECT_EQ(listed->getRefCount(), 3u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(qvQSATexturesTest, UnitsWithoutALoadableImageKeepWhatTheFileSays)
{
    const std::string garbage = dir.file("level/textures/garbage.png");
    std::ofstream(garbage) << "not an image";
    qvSceneRoot* pRoot = load(unit(0, "lost", "textures/lost.png") +
                              "<TextureUnit Unit=\"1\"><File/><Attributes/></TextureUnit>" +
                              unit(2 % units(), "garbage", "textures/garbage.png"));
    ASSERT_NE(pRoot, nullptr);
    qvTextureRenderProperty* pTexture = textureOf(pRoot);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->getActiveTextureUnits().getNumberOfElements(), units() > 2 ? 3u : 2u);

    // Not found: the path as written, for a save to write it again.
    qvTextureImage* pLost = pTexture->getTextureImage(0);
    ASSERT_NE(pLost, nullptr);
    EXPECT_EQ(pLost->getTexture(), 0u);
    EXPECT_EQ(pLost->getTextureFileName(), "textures/lost.png");
    EXPECT_EQ(pLost->getTextureLookUpName(), "lost");
    unsigned mag = 0, min = 0;
    pLost->getFilterMode(mag, min);
    EXPECT_EQ(mag, unsigned(GL_NEAREST));

    // A unit written without an image reads back as an active unit without one.
    EXPECT_EQ(pTexture->getActiveTextureUnits()[1], 1u);
    EXPECT_EQ(pTexture->getTextureImage(1), nullptr);

    // Without "Properties" the repeat factors are 1.
    float s = 0, t = 0;
    pTexture->getTexRepeatFactor(s, t);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(t, 1.0f);

    // The file found nowhere is a warning naming it and the scene file; the
    // file that exists but does not load is an error of the image.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].kind, 9);
    EXPECT_EQ(messages()[0].text, "The texture image textures/lost.png of " + dir.file("level/wall.qsa") +
                                      " could not be loaded (not found: No such file or directory); its shapes "
                                      "draw untextured");
    EXPECT_EQ(messages()[1].title, "qvTextureImage");
    EXPECT_EQ(messages()[1].kind, 14);
    // rfind with position 0 checks only that the text starts with the given words.
    EXPECT_EQ(messages()[1].text.rfind("Could not load file: ", 0), 0u);

    // Drawing with a unit that has no image and an image that has no texture must raise no GL
    // error.
    drawFrame(pRoot);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvQSATexturesTest, TheSampleSceneTilesItsFloorOnTwoUnits)
{
    // The sample scene is loaded from the source tree and pushed into loaded so that TearDown
    // destroys it.
    qvSceneRoot* pRoot = loader.load(qvSourcePath("scenes/sample.qsa"));
    ASSERT_NE(pRoot, nullptr);
    loaded.push_back(pRoot);
    qvTextureImage* pTiles = qvTextureStorage::instance().find("tiles");
    qvTextureImage* pGrid = qvTextureStorage::instance().find("grid");
    ASSERT_NE(pTiles, nullptr);
    ASSERT_NE(pGrid, nullptr);
    EXPECT_NE(pTiles->getTexture(), 0u);
    EXPECT_NE(pGrid->getTexture(), 0u);
    EXPECT_EQ(pTiles->getTextureType(), QV_TEXTURE_MIPMAPPED);
    EXPECT_EQ(pTiles->getWidth(), 8u);
    EXPECT_TRUE(messages().empty());
}
