/*
 * Checks how qvMeshSkin reads skin files of "surface,image" lines into an ordered list of surface
 * and texture pairs, where each image path is cut to its file name and looked for in the skin
 * file's own directory. Before each test the fixture writes a red TGA and a green PNG into a
 * temporary models/p directory. The helpers flatten a skin's list into strings and turn a thrown
 * runtime_error into its text. The cases cover parsing, error text, what a failed load gives back,
 * the check that reads no image, copies, stream input, and one shared texture per image in
 * qvTextureStorage, counted by references.
 */
#include "components/qvmeshskin.h"

#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A skin entry as plain strings, so expected and loaded lists compare with EXPECT_EQ; file holds
// the full image path once compared.
struct Surface
{
    std::string surface;
    std::string file;
};

// Walks the texture list from head to tail, so the result keeps load order; m_Second is the
// surface name and m_First the texture image, whose file name is taken.
std::vector<Surface> surfacesOf(const qvMeshSkin& skin)
{
    std::vector<Surface> out;
    for (const qvDCListNode<qvMeshSkin::SurfaceTexture>* pNode = skin.getTextures().getHead(); pNode;
         pNode = pNode->getNext())
        out.push_back({pNode->m_Value.m_Second, pNode->m_Value.m_First->getTextureFileName()});
    return out;
}

// Answers the message of a runtime_error thrown by load, or "no error" when the load succeeds, so
// a case compares the whole text in one expectation; other exception types pass through.
std::string errorOf(qvMeshSkin& skin, const std::string& file)
{
    try
    {
        skin.load(file);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no error";
}

// Builds on qvSceneGraphTest, whose messages() and m_messages are used below to see what the host
// reported during a load.
class qvMeshSkinTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // Images beside the skins: red and green, 2 x 2.
        for (const char* name : {"models/p/red_h.tga", "models/p/green_u.png"})
        {
            // The colour follows the name: red_h.tga gets pixels (255,0,0) and green_u.png gets
            // (0,255,0).
            const bool red = std::string(name).find("red") != std::string::npos;
            const unsigned char r = red ? 255 : 0, g = red ? 0 : 255;
            // Four pixels of three bytes each make twelve values; a fatal failure in SetUp keeps
            // the test body from running against missing images.
            ASSERT_TRUE(qvWriteImage(dir.file(name), 2, 2, 3, {r, g, 0, r, g, 0, r, g, 0, r, g, 0}));
        }
    }

    // Writes the skin file models/p/<name> and answers its path.
    std::string skinFile(const std::string& name, const std::string& text)
    {
        return dir.write("models/p/" + name, text);
    }

    // Answers where an image named in a skin should resolve: the skin's directory plus the bare
    // file name, whatever directories the line gave.
    std::string image(const std::string& name) { return dir.path("models/p/" + name); }

    qvTempDir dir{"qvskin"};
};
}

TEST_F(qvMeshSkinTest, ReadsASurfaceTextureForEveryLine)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<Surface> surfaces; // image names beside the skin
    };
    // A comment line of 100003 characters and a newline; the case using it checks that the reader
    // neither splits it nor loses the lines after it.
    const std::string longLine = "// " + std::string(100000, 'x') + "\n";
    // Each case gives skin text and the surfaces expected in order; e.g. "  u_torso ,
    // ,green_u.png,extra field" yields u_torso and green_u.png, as blanks are trimmed, empty
    // fields skipped and fields after the image ignored. Comment lines, empty lines and tag_ names
    // without an image add no surface.
    const Case cases[] = {
        {"directories of the image are dropped", "h_head,models/players/p/red_h.tga\n", {{"h_head", "red_h.tga"}}},
        {"Windows directories too", "h_head,models\\players\\p\\red_h.tga\n", {{"h_head", "red_h.tga"}}},
        {"mixed directories lead nowhere else", "h_head,models/players\\..\\..\\red_h.tga\n", {{"h_head", "red_h.tga"}}},
        {"an image without directory", "h_head,red_h.tga", {{"h_head", "red_h.tga"}}},
        {"tags and comments add nothing", "// the head\ntag_head,\ntag_weapon\nh_head,red_h.tga\n",
         {{"h_head", "red_h.tga"}}},
        {"runs of commas and blanks, further fields", "  u_torso , ,green_u.png,extra field\n",
         {{"u_torso", "green_u.png"}}},
        {"CRLF lines and trailing blanks", "h_head,red_h.tga \t \r\ntag_torso,\r\n\r\nu_torso,green_u.png\r\n",
         {{"h_head", "red_h.tga"}, {"u_torso", "green_u.png"}}},
        {"two lines of one surface", "h_head,red_h.tga\nh_head,green_u.png\n",
         {{"h_head", "red_h.tga"}, {"h_head", "green_u.png"}}},
        {"a line of any length is read whole, and the lines after it", "h_head,red_h.tga\n" + longLine +
         "u_torso,green_u.png\n", {{"h_head", "red_h.tga"}, {"u_torso", "green_u.png"}}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh skin per case, and head_red.skin is rewritten, so no case's surfaces carry over.
        qvMeshSkin skin("s");
        EXPECT_NO_THROW(skin.load(skinFile("head_red.skin", c.text)));
        std::vector<Surface> expected = c.surfaces;
        // Names in the table are bare; here they become full paths, e.g. red_h.tga becomes the
        // fixture's models/p/red_h.tga.
        for (Surface& s : expected)
            s.file = image(s.file);
        const std::vector<Surface> actual = surfacesOf(skin);
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(expected[i].surface, actual[i].surface);
            EXPECT_EQ(expected[i].file, actual[i].file);
        }
        // With at least one surface, the first texture's GL name must be nonzero and be what
        // getFirstTextureID and a lookup by the first surface both answer.
        if (!expected.empty())
        {
            const unsigned first = skin.getTextures().getHead()->m_Value.m_First->getTexture();
            EXPECT_NE(0u, first);
            EXPECT_EQ(first, skin.getFirstTextureID());
            EXPECT_EQ(first, skin.getTextureID(expected[0].surface));
        }
        // A prefix of h_head matches nothing and gives 0, so lookups compare whole names.
        EXPECT_EQ(0u, skin.getTextureID("h_hea"));
        // Gives back the references, so the next case starts with nothing held in the texture
        // storage.
        skin.releaseTextures();
    }
    EXPECT_TRUE(messages().empty());
}

// The skin's directory ends at its last '/' or '\': a ',' in the skin
// file's own name leaves the images where they are.
TEST_F(qvMeshSkinTest, ACommaInTheSkinFilesNameIsPartOfTheName)
{
    qvMeshSkin skin("s");
    EXPECT_NO_THROW(skin.load(skinFile("head,red.skin", "h_head,red_h.tga\n")));
    const std::vector<Surface> surfaces = surfacesOf(skin);
    ASSERT_EQ(1u, surfaces.size());
    EXPECT_EQ(image("red_h.tga"), surfaces[0].file);
    skin.releaseTextures();
    EXPECT_TRUE(messages().empty());
}

TEST_F(qvMeshSkinTest, FailuresNameTheFileAndGiveBackWhatTheLoadTook)
{
    // Eight bytes of text under a .tga name: the file exists but does not decode, which yields a
    // different error from a missing file.
    const std::string notAnImage = dir.write("models/p/bad.tga", std::string("no image"));
    struct Case
    {
        const char* what;
        std::string text;
        std::string error; // after "Load skin : "
        // How many messages the host must report; only the undecodable image reports one.
        size_t hostMessages;
    };
    // x.skin is rewritten at this path for every case, and the path appears in each expected
    // message.
    const std::string file = dir.path("models/p/x.skin");
    // Each bad line comes after h_head has already loaded red; a syntax error quotes the trimmed
    // line, so " u_torso " shows as "u_torso" and a line of separators as nothing.
    const Case cases[] = {
        {"a line without an image", "h_head,red_h.tga\n u_torso \n",
         "Syntax error in: " + file + " skin file! Line is : u_torso", 0},
        {"a line of separators", "h_head,red_h.tga\n,,, ,\n", "Syntax error in: " + file + " skin file! Line is : ", 0},
        {"an image that is not there", "h_head,red_h.tga\nu_torso,blue.tga\n",
         "Error loading texture in : " + file + " skin file! Loading skin : Couldn't load skin texture: " +
             image("blue.tga") + " (not found: No such file or directory)",
         0},
        {"an image that does not load", "h_head,red_h.tga\nu_torso,bad.tga\n",
         "Error loading texture in : " + file + " skin file! Loading skin : Couldn't load skin texture: " + notAnImage +
             " (not decoded: its bytes are no TGA image)",
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        skinFile("x.skin", c.text);
        qvMeshSkin skin;
        // What an earlier load added stays.
        skin.load(skinFile("head.skin", "h_hair,green_u.png\n"));
        qvTextureImage* pKept = skin.getTextures().getHead()->m_Value.m_First;
        // The text has two layers: "Load skin : " ahead of the file's message, which for an image
        // failure holds the "Loading skin : " text that addTexture throws.
        EXPECT_EQ("Load skin : " + c.error, errorOf(skin, file));
        // One texture left means the red surface from the failed file's first line was taken out
        // again.
        ASSERT_EQ(1u, skin.getNumberOfTextures());
        EXPECT_EQ(pKept, skin.getTextures().getHead()->m_Value.m_First);
        // The green texture is still held once: the failed load neither took nor dropped a
        // reference to it.
        EXPECT_EQ(1u, pKept->getRefCount());
        // The red image of the failed load went with its reference.
        EXPECT_EQ(nullptr, qvTextureStorage::instance().find(image("red_h.tga")));
        // The image library's own report of an image it cannot read.
        ASSERT_EQ(c.hostMessages, messages().size());
        if (c.hostMessages)
        {
            // The host's message repeats the image error with "Could not load file: " in front.
            EXPECT_EQ("Could not load file: " + notAnImage + " (not decoded: its bytes are no TGA image)",
                      messages()[0].text);
            EXPECT_EQ(14, messages()[0].kind);
        }
        skin.releaseTextures();
    }

    qvMeshSkin skin;
    // A skin file that cannot be opened fails before any line is read, naming only its path.
    EXPECT_EQ("Load skin : Couldn't open skin file: " + dir.path("none.skin"), errorOf(skin, dir.path("none.skin")));
    try
    {
        // addTexture on its own throws the inner message without the skin file prefix, and adds no
        // surface, as checked after.
        skin.addTexture(image("none.png"), "s");
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ("Loading skin : Couldn't load skin texture: " + image("none.png") +
                      " (not found: No such file or directory)",
                  std::string(error.what()));
    }
    EXPECT_EQ(0u, skin.getNumberOfTextures());
}

// Whether skin files can be read is told without decoding an image: every
// file opens and every line names an image, whether or not it is there.
TEST_F(qvMeshSkinTest, TellsWhetherSkinFilesCanBeReadWithoutDecodingAnImage)
{
    // bad.png exists but is no image; lower_a.skin names it and must still count as readable.
    dir.write("models/p/bad.png", std::string("no image"));
    const std::string lower = skinFile("lower_a.skin", "l_legs,bad.png\n");
    const std::string upper = skinFile("upper_a.skin", "u_torso,green_u.png\nu_arms,green_u.png\n");
    const std::string head = skinFile("head_a.skin", "h_head,red_h.tga\n");
    const std::string gone = skinFile("head_b.skin", "h_head,gone.png\n");
    const std::string broken = skinFile("head_c.skin", "h_head\n");
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        bool readable;
    };
    // Only a file that cannot be opened or a line without an image makes the list unreadable; an
    // empty list is readable and a missing image is not looked for.
    const Case cases[] = {
        {"images that are there, one that would not decode among them", {lower, upper, head}, true},
        {"no file", {}, true},
        {"an image that is not there", {lower, upper, gone}, true},
        {"a file that is not there", {upper, dir.path("models/p/none.skin")}, false},
        {"a line that names no image", {upper, broken}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        // canBeRead is static and needs only the paths.
        EXPECT_EQ(c.readable, qvMeshSkin::canBeRead(c.files));
        EXPECT_TRUE(messages().empty());
        // No host message and no green texture in storage show that no image was decoded.
        EXPECT_EQ(nullptr, qvTextureStorage::instance().find(image("green_u.png")));
    }
}

TEST_F(qvMeshSkinTest, CopiesShareTheTexturesWithoutReferences)
{
    qvMeshSkin skin("players/p/red");
    skin.addTexture(image("red_h.tga"), "h_head");
    skin.addTexture(image("green_u.png"), "u_torso");
    qvTextureImage* pRed = skin.getTextures().getHead()->m_Value.m_First;
    qvTextureImage* pGreen = skin.getTextures().getTail()->m_Value.m_First;
    EXPECT_EQ(pRed, qvTextureStorage::instance().find(image("red_h.tga")));
    // Textures added to a skin are created mipmapped.
    EXPECT_EQ(QV_TEXTURE_MIPMAPPED, pRed->getTextureType());
    {
        // Copy construction and assignment copy the name and surfaces but take no reference, so
        // red's count is 1 while the copies live and still 1 after they end.
        qvMeshSkin copy(skin);
        qvMeshSkin assigned;
        assigned = copy;
        EXPECT_EQ("players/p/red", assigned.getName());
        EXPECT_EQ(pGreen->getTexture(), assigned.getTextureID("u_torso"));
        EXPECT_EQ(1u, pRed->getRefCount());
    }
    EXPECT_EQ(1u, pRed->getRefCount());
    EXPECT_EQ(1u, pGreen->getRefCount());

    // getTextureFileNames appends: "kept" stays at index 0 and the two image paths follow in
    // surface order.
    qvDCList<std::string> names;
    names.pushBack("kept");
    skin.getTextureFileNames(names);
    ASSERT_EQ(3u, names.getNumberOfElements());
    EXPECT_EQ(image("red_h.tga"), names[1]);
    EXPECT_EQ(image("green_u.png"), names[2]);

    // Emptying the skin makes getFirstTextureID answer 0, and the last reference gone removes red
    // from storage.
    skin.releaseTextures();
    EXPECT_EQ(0u, skin.getNumberOfTextures());
    EXPECT_EQ(0u, skin.getFirstTextureID());
    EXPECT_EQ(nullptr, qvTextureStorage::instance().find(image("red_h.tga")));
}

TEST_F(qvMeshSkinTest, ReadsTheSharedPenguinSkinsWithTheirCRLFLines)
{
    QV_SKIP_WITHOUT_TESTDATA("md3/penguin");
    const std::string dirName = qvTestDataPath("md3/penguin/");
    qvMeshSkin skin("red");
    // Loads into one skin append, giving l_legs, u_torso and h_head in that order, all naming
    // skinred.tga.
    for (const char* part : {"lower_red.skin", "upper_red.skin", "head_red.skin"})
        skin.load(dirName + part);
    const std::vector<Surface> surfaces = surfacesOf(skin);
    ASSERT_EQ(3u, surfaces.size());
    const char* expected[] = {"l_legs", "u_torso", "h_head"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i], surfaces[i].surface);
        EXPECT_EQ(dirName + "skinred.tga", surfaces[i].file);
        EXPECT_NE(0u, skin.getTextureID(expected[i]));
    }
    EXPECT_TRUE(messages().empty());

    // The default head names skin.jpg, which is not there: the skin keeps
    // what it had and the failed file leaves nothing behind.
    const std::string missing = "Load skin : Error loading texture in : " + dirName +
                                "head_default.skin skin file! Loading skin : Couldn't load skin texture: " + dirName +
                                "skin.jpg (not found: No such file or directory)";
    // The one-argument load throws on the missing image and keeps the three surfaces already
    // there.
    EXPECT_EQ(missing, errorOf(skin, dirName + "head_default.skin"));
    EXPECT_EQ(3u, skin.getNumberOfTextures());
    skin.releaseTextures();

    // Read for a model, the default skin keeps the surfaces whose image is
    // there, and the one that is not is named.
    qvMeshSkin byDefault("default");
    // With a failures vector, image errors are collected as the same text the throwing load gives,
    // and surfaces whose image loaded stay: l_legs and u_torso, not h_head.
    std::vector<std::string> failures;
    for (const char* part : {"lower_default.skin", "upper_default.skin", "head_default.skin"})
        byDefault.load(dirName + part, failures);
    EXPECT_EQ(std::vector<std::string>{missing}, failures);
    ASSERT_EQ(2u, byDefault.getNumberOfTextures());
    EXPECT_NE(0u, byDefault.getTextureID("l_legs"));
    EXPECT_NE(0u, byDefault.getTextureID("u_torso"));
    EXPECT_EQ(0u, byDefault.getTextureID("h_head"));
    byDefault.releaseTextures();
}

// Read for a model, a skin file keeps every surface whose image loads and
// names each image that does not, in one line, with the skin file; a file
// that cannot be read or a line without an image still fails it whole.
TEST_F(qvMeshSkinTest, ReadForAModelASkinKeepsTheSurfacesWhoseImagesLoad)
{
    const std::string notAnImage = dir.write("models/p/bad.tga", std::string("no image"));
    const std::string file =
        skinFile("x.skin", "h_head,red_h.tga\nu_torso,blue.tga\nl_legs,bad.tga\nh_hat,green_u.png\n");
    m_messages.clear();
    qvMeshSkin skin;
    std::vector<std::string> failures;
    // h_head and h_hat load, blue.tga is missing and bad.tga does not decode, so failures gets two
    // entries in line order.
    skin.load(file, failures);
    const std::string in = "Load skin : Error loading texture in : " + file + " skin file! ";
    EXPECT_EQ((std::vector<std::string>{
                  in + "Loading skin : Couldn't load skin texture: " + image("blue.tga") +
                      " (not found: No such file or directory)",
                  in + "Loading skin : Couldn't load skin texture: " + notAnImage +
                      " (not decoded: its bytes are no TGA image)"}),
              failures);
    const std::vector<Surface> surfaces = surfacesOf(skin);
    ASSERT_EQ(2u, surfaces.size());
    EXPECT_EQ("h_head", surfaces[0].surface);
    EXPECT_EQ("h_hat", surfaces[1].surface);
    // Each failure is kept to one line.
    for (const std::string& failure : failures)
        EXPECT_EQ(std::string::npos, failure.find('\n'));
    // The image that is there but no image is reported by the image itself.
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ(14, messages()[0].kind);

    failures.clear();
    // A line without an image still throws despite the failures vector, and y.skin's green h_hair,
    // loaded before it, is taken out again, so the count stays 2.
    EXPECT_THROW(skin.load(skinFile("y.skin", "u_torso,blue.tga\nh_hair,green_u.png\nl_legs\n"), failures),
                 std::runtime_error);
    EXPECT_THROW(skin.load(dir.path("models/p/none.skin"), failures), std::runtime_error);
    EXPECT_EQ(2u, skin.getNumberOfTextures());
    skin.releaseTextures();
}

TEST_F(qvMeshSkinTest, ReadsFromAStreamAsFromTheNamedFile)
{
    // A stream has no path of its own; the name passed fixes the directory images resolve in,
    // textures/ is dropped and the CRLF ending trimmed.
    std::istringstream in("h_head,textures/red_h.tga\r\n");
    qvMeshSkin skin;
    skin.load(in, image("anything.skin"));
    ASSERT_EQ(1u, skin.getNumberOfTextures());
    EXPECT_EQ(image("red_h.tga"), surfacesOf(skin)[0].file);
    skin.releaseTextures();
}

// A skin of many lines naming one image makes one texture, which every
// surface of every skin naming that image shares through the texture
// storage, held once for each surface and given back with the last one.
TEST_F(qvMeshSkinTest, SurfacesThatNameOneImageShareItsTexture)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "s" + std::to_string(i) + (i % 2 ? ",models/players/p/red_h.tga\n" : ",red_h.tga\n");
    qvMeshSkin many("many");
    many.load(skinFile("many.skin", text));
    ASSERT_EQ(500u, many.getNumberOfTextures());
    qvTextureImage* pRed = qvTextureStorage::instance().find(image("red_h.tga"));
    ASSERT_NE(nullptr, pRed);
    for (const qvDCListNode<qvMeshSkin::SurfaceTexture>* pNode = many.getTextures().getHead(); pNode;
         pNode = pNode->getNext())
        ASSERT_EQ(pRed, pNode->m_Value.m_First);
    // All 500 entries point to one qvTextureImage holding one reference per surface.
    EXPECT_EQ(500u, pRed->getRefCount());

    // Another skin, and a surface added by hand, take the same texture.
    qvMeshSkin other("other");
    other.load(skinFile("other.skin", "h_head,red_h.tga\nu_torso,green_u.png\n"));
    other.addTexture(image("red_h.tga"), "l_legs");
    EXPECT_EQ(pRed->getTexture(), other.getTextureID("h_head"));
    EXPECT_EQ(pRed->getTexture(), other.getTextureID("l_legs"));
    EXPECT_NE(pRed->getTexture(), other.getTextureID("u_torso"));
    // 500 from many plus other's h_head and l_legs give 502.
    EXPECT_EQ(502u, pRed->getRefCount());

    const unsigned texture = pRed->getTexture();
    many.releaseTextures();
    EXPECT_EQ(2u, pRed->getRefCount());
    // The two references of other keep the GL texture alive after many lets go.
    EXPECT_TRUE(glIsTexture(texture));
    other.releaseTextures();
    EXPECT_EQ(nullptr, qvTextureStorage::instance().find(image("red_h.tga")));
    // With the last reference gone, the image leaves storage and its GL texture is deleted.
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_TRUE(messages().empty());
}
