// The ASCII scene file's content of three-dimensional texts, quadric shapes
// and particle systems: what the saver writes, what the loader reads back
// (also from incomplete and hostile files).
#include "io/qvqsaloader.h"

#include "base/qvassert.h"
#include "io/qvprimitivecases.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "io/qvscenetestframe.h"
#include "base/qvboundingboxset.h"
#include "render/qvrenderaction.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvgroup.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvquadricshape.h"
#include "scene/qvsceneroot.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

using namespace qvSaveTest;

namespace
{
// A scene document whose "Shapes" section holds the elements given, each
// of them a child of the world.
std::string sceneOf(const std::string& shapes, std::initializer_list<int> worldIds)
{
    // Each id becomes an empty SceneObject reference in World, in the order given, so that order
    // sets the child index that child<T> reads back, and a shape whose OID is left out is defined
    // in Shapes but never placed in the world.
    std::string world;
    for (int id : worldIds)
        world += "<SceneObject OID=\"" + std::to_string(id) + "\"/>";
    // The header, an empty Camera and the Root after Shapes are the same in every document, so a
    // test controls only the shape elements and the world's order.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
           "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
           "<Shapes>" + shapes + "</Shapes><Root><Camera/><World>" + world + "</World></Root></qvSceneRoot>\n";
}

// Fixture whose saves and loads all go through the scene storage singleton, with every file kept
// in one temporary directory that the fixture owns; loaded roots pass through keep from the base
// fixture.
class qvQSATextQuadricParticlesTest : public qvSaveTestFixture
{
protected:
    // A save that fails records a non-fatal failure and still returns whatever text the file then
    // holds, so the test goes on and its later checks show what went wrong.
    std::string save(qvSceneRoot* pRoot, const std::string& name)
    {
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(name)));
        return m_dir.read(name);
    }

    // The text always lands in scene.qsa in the temporary directory, which is why
    // TextsPastTheLimitAreRefused expects that path in its error message.
    qvSceneRoot* loadText(const std::string& text)
    {
        return keep(qvSgSingletons::getSceneStorage().loadScene(m_dir.write("scene.qsa", text)));
    }

    // Saved, loaded and saved again: the second text is answered, the
    // loaded scene kept.
    std::string saveLoadSave(qvSceneRoot* pRoot, const std::string& first, qvSceneRoot*& pLoaded)
    {
        // The caller has usually saved first.qsa already; this save overwrites it from the same
        // root, so the file loaded is this one, while the comparison below uses the caller's text.
        save(pRoot, "first.qsa");
        pLoaded = keep(qvSgSingletons::getSceneStorage().loadScene(m_dir.path("first.qsa")));
        EXPECT_NE(pLoaded, nullptr);
        // On a failed load the expectation above records the failure, pLoaded stays null and an
        // empty string comes back, so callers must check pLoaded before using it.
        if (!pLoaded)
            return std::string();
        const std::string second = save(pLoaded, "second.qsa");
        // The two texts are compared after both pass through numberIdentifiers, not byte for byte.
        EXPECT_EQ(numberIdentifiers(second), numberIdentifiers(first));
        return second;
    }

    // Gives null for a missing root, a missing world, an index past the last child, or a child of
    // another type through the dynamic_cast, so a caller can assert on the result before using it.
    template <class T> static T* child(qvSceneRoot* pRoot, unsigned index)
    {
        if (!pRoot || !pRoot->getWorldRoot() || index >= pRoot->getWorldRoot()->getChildCount())
            return nullptr;
        return dynamic_cast<T*>(pRoot->getWorldRoot()->getChild(index));
    }

    // Each message of kind 14 that contains the phrase adds the bool's 0 or 1. Messages build up
    // across loads, so a test that loads several times clears m_messages first.
    size_t refusals() const
    {
        size_t n = 0;
        for (const auto& message : messages())
            n += message.kind == 14 && message.text.find("beyond the limit") != std::string::npos;
        return n;
    }

    // Every file a test writes, from saved scenes to the texture path, lives under this one
    // directory.
    qvTempDir m_dir{"qvqsaprims"};
};

}

// Every setting of the three kinds is written and read back, and the
// second save writes the text of the first; objects made and never set
// (no font, no quadric data, default particles) too.
TEST_F(qvQSATextQuadricParticlesTest, SettingsSaveLoadAndSaveToTheSameText)
{
    // The path is only used as a string: it is expected verbatim in the Texture element and back
    // from getTexture.
    const std::string texture = m_dir.file("spark.tga");
    qvSceneRoot* pRoot = newScene();
    // The text shape returned is kept as the reference that expectTextReadBack compares the loaded
    // text against.
    qv3DFontShape* pText = fillTextsQuadricsAndParticles(pRoot, texture);
    ASSERT_NE(pText, nullptr);
    // Clearing the assertion record first makes lastFailure below report only what happened during
    // this save.
    qvAssert::reset();
    const std::string first = save(pRoot, "first.qsa");
    // The quadric without data is written without quadric content.
    EXPECT_EQ(qvAssert::lastFailure(), "pData != NULL");
    // Each entry is an exact fragment and how often it occurs in the first text. TriangleCount's
    // count of 2 covers two texts written with no tessellation, and the bare "<Orientation Angle"
    // counted once beside the full element shows that no other text wrote an orientation.
    const struct
    {
        std::string text;
        size_t count;
    } kWritten[] = {
        {"<Font Italic=\"true\" Underlined=\"true\" Width=\"2\" Height=\"1.5\" Depth=\"0.3\" "
         "Weight=\"700\" Name=\"DejaVu Sans\"/>", 1},
        {"<Text>Hello, world</Text>", 1},
        // Written for the turned text only: one that is not turned is
        // written as it always was.
        {"<Orientation Angle=\"30\" X=\"0.25\" Y=\"-0.5\" Z=\"1\"/>", 1},
        {"<Orientation Angle", 1},
        {"<TriangleCount s=\"0\" t=\"0\"/>", 2},
        {"Type=\"CYLINDER\"", 1},
        {"<Properties Slices=\"12\" Stacks=\"4\" BaseRadius=\"1.5\" TopRadius=\"0.5\" Height=\"3\"/>", 1},
        {"<Properties Slices=\"20\" Stacks=\"3\" InnerRadius=\"0.25\" OuterRadius=\"2\"/>", 1},
        {"<Properties Slices=\"16\" Stacks=\"8\" Radius=\"1.2345678901234\"/>", 1},
        {"<Properties Slices=\"24\" Stacks=\"2\" StartAngle=\"30\" SweepAngle=\"120\" InnerRadius=\"0.5\" "
         "OuterRadius=\"1\"/>", 1},
        {"<Font Italic=\"false\" Underlined=\"false\" Width=\"1\" Height=\"1\" Depth=\"0\" Weight=\"400\" "
         "Name=\"\"/>", 1},
        {"<Velocity X=\"1\" Y=\"-2\" Z=\"4.5\"/>", 1},
        {"<NumToRelease>7</NumToRelease>", 1},
        {"<MaxParticles>250</MaxParticles>", 1},
        {"<ReleaseInterval>0.125</ReleaseInterval>", 1},
        {"<Size>12</Size>", 1},
        {"<VelocityVar>0.75</VelocityVar>", 1},
        {"<LifeCycle>3.5</LifeCycle>", 1},
        {"<Texture>" + texture + "</Texture>", 1},
        {"<Texture/>", 1},
    };
    for (const auto& w : kWritten)
    {
        // The trace names the fragment whose count failed.
        SCOPED_TRACE(w.text);
        EXPECT_EQ(countOf(first, w.text), w.count);
    }
    // The particle system's parts stand in their order.
    std::size_t at = first.find("<qvPointSpritesParticles");
    for (const char* part : {"<AirResistence>false<", "<Color ", "<Gravity ", "<Velocity ", "<Wind ",
                             "<RandomVector ", "<NumToRelease>", "<MaxParticles>", "<ReleaseInterval>", "<Size>",
                             "<VelocityVar>", "<LifeCycle>", "<Texture>"})
    {
        SCOPED_TRACE(part);
        const std::size_t next = first.find(part, at);
        ASSERT_NE(next, std::string::npos);
        at = next;
    }

    qvSceneRoot* pLoaded = nullptr;
    // The returned text is not used here; the comparison with the first save happens inside
    // saveLoadSave.
    saveLoadSave(pRoot, first, pLoaded);
    ASSERT_NE(pLoaded, nullptr);

    qv3DFontShape* pTextRead = child<qv3DFontShape>(pLoaded, 0);
    ASSERT_NE(pTextRead, nullptr);
    std::string name;
    float scaleX = 0, scaleY = 0, depth = 0;
    int weight = 0;
    bool italic = false, underline = false;
    // getFont fills every value through its reference parameters.
    pTextRead->getFont(name, scaleX, scaleY, depth, weight, italic, underline);
    EXPECT_EQ(name, kFace);
    EXPECT_EQ(scaleX, 2.0f);
    EXPECT_EQ(scaleY, 1.5f);
    EXPECT_EQ(depth, 0.3f);
    EXPECT_EQ(weight, 700);
    EXPECT_TRUE(italic);
    EXPECT_TRUE(underline);
    expectTextReadBack(pTextRead, pText);

    expectQuadric(child<qvQuadricShape>(pLoaded, 1), qvQuadricShape::CYLINDER, 12, 4, {1.5, 0.5, 3});
    EXPECT_EQ(child<qvQuadricShape>(pLoaded, 1)->getDetectionType(), BOUNDINGBOX);
    expectQuadric(child<qvQuadricShape>(pLoaded, 2), qvQuadricShape::DISK, 20, 3, {0.25, 2});
    // The radius has thirteen significant digits, and kWritten checks that the saved text carries
    // them all; the read value must match as well.
    expectQuadric(child<qvQuadricShape>(pLoaded, 3), qvQuadricShape::SPHERE, 16, 8, {1.2345678901234});
    expectQuadric(child<qvQuadricShape>(pLoaded, 4), qvQuadricShape::PARTIAL_DISK, 24, 2, {0.5, 1, 30, 120});

    qvPointSpritesParticles* pRead = child<qvPointSpritesParticles>(pLoaded, 5);
    ASSERT_NE(pRead, nullptr);
    EXPECT_FALSE(pRead->getAirResistence());
    EXPECT_EQ(pRead->getColor(), qvVec3f(0.25f, 0.5f, 1));
    EXPECT_EQ(pRead->getGravity(), qvVec3f(0, 0, -9.5f));
    EXPECT_EQ(pRead->getVelocity(), qvVec3f(1, -2, 4.5f));
    EXPECT_EQ(pRead->getWind(), qvVec3f(0.5f, 0, 0));
    EXPECT_EQ(pRead->getNumToRelease(), 7ul);
    EXPECT_EQ(pRead->getMaxParticles(), 250ul);
    EXPECT_EQ(pRead->getReleaseInterval(), 0.125f);
    EXPECT_EQ(pRead->getSize(), 12.0f);
    EXPECT_EQ(pRead->getVelocityVar(), 0.75f);
    EXPECT_EQ(pRead->getLifeCycle(), 3.5f);
    EXPECT_EQ(pRead->getTexture(), texture);

    // The quadric made without data, which made the save report the assertion, reads back still
    // without data rather than with a default one.
    qvQuadricShape* pEmpty = child<qvQuadricShape>(pLoaded, 7);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->getQuadricData(), nullptr);
    EXPECT_EQ(child<qvPointSpritesParticles>(pLoaded, 8)->getTexture(), "");

    // Drawing the loaded scene must leave no OpenGL error behind.
    qvDrawSceneFrame(pLoaded, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// What a file leaves out reads as the format's defaults: for a quadric the
// parameter object's own, for particles 10 released, 100 at most, 1 for the
// times and sizes, no air, zero vectors; a velocity is clamped as every
// velocity is.
TEST_F(qvQSATextQuadricParticlesTest, MissingPartsReadTheirDefaults)
{
    // OIDs run in world order, so child index is OID minus 1: an empty text, a sphere with no
    // Properties, a cylinder with only some properties, a lower-case type name, empty particles,
    // particles with a fast velocity and no room, and two texts with partial orientations.
    qvSceneRoot* pRoot = loadText(sceneOf(
        "<qv3DFontShape OID=\"1\"/>"
        "<qvQuadricShape OID=\"2\" Type=\"SPHERE\"/>"
        "<qvQuadricShape OID=\"3\" Type=\"CYLINDER\"><Properties Slices=\"5\" TopRadius=\"0\"/></qvQuadricShape>"
        "<qvQuadricShape OID=\"4\" Type=\"sphere\"><Properties Radius=\"2\"/></qvQuadricShape>"
        "<qvPointSpritesParticles OID=\"5\"/>"
        "<qvPointSpritesParticles OID=\"6\"><Velocity X=\"10\" Y=\"-7\" Z=\"1\"/><MaxParticles>0</MaxParticles>"
        "</qvPointSpritesParticles>"
        "<qv3DFontShape OID=\"7\"><Orientation Angle=\"45\"/></qv3DFontShape>"
        "<qv3DFontShape OID=\"8\"><Orientation Angle=\"-90\" Y=\"1.5\"/></qv3DFontShape>",
        {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_NE(pRoot, nullptr);

    qv3DFontShape* pText = child<qv3DFontShape>(pRoot, 0);
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->getListBase(), 0u);
    EXPECT_EQ(pText->getText(), "");
    // The variables start at values other than the expected ones, so each check shows that getFont
    // overwrote them.
    std::string name = "x";
    float scaleX = 1, scaleY = 1, depth = 1;
    int weight = 0;
    bool italic = true, underline = true;
    pText->getFont(name, scaleX, scaleY, depth, weight, italic, underline);
    EXPECT_EQ(name, "");
    EXPECT_EQ(scaleX, 0.0f);
    EXPECT_EQ(weight, 400);
    EXPECT_FALSE(italic);
    // Files of texts that are not turned have no orientation, and one that
    // gives part of it reads the rest as 0.
    const struct
    {
        unsigned child;
        float orientation[4];
    } kOrientations[] = {{0, {0, 0, 0, 0}}, {6, {45, 0, 0, 0}}, {7, {-90, 0, 1.5f, 0}}};
    for (const auto& o : kOrientations)
    {
        SCOPED_TRACE(o.child);
        qv3DFontShape* pTurned = child<qv3DFontShape>(pRoot, o.child);
        ASSERT_NE(pTurned, nullptr);
        // Starting at 1 makes any value that getOrientation left untouched fail the check.
        float read[4] = {1, 1, 1, 1};
        pTurned->getOrientation(read[0], read[1], read[2], read[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(read[i], o.orientation[i]) << i;
    }

    // With no Properties the sphere reads 16 slices, 16 stacks and radius 1; the cylinder's Slices
    // 5 and TopRadius 0 replace only those two, so stacks stay 16 and base radius and height stay
    // 1.
    expectQuadric(child<qvQuadricShape>(pRoot, 1), qvQuadricShape::SPHERE, 16, 16, {1});
    expectQuadric(child<qvQuadricShape>(pRoot, 2), qvQuadricShape::CYLINDER, 5, 16, {1, 0, 1});
    // The kind's name must match exactly.
    ASSERT_NE(child<qvQuadricShape>(pRoot, 3), nullptr);
    // A type name that does not match, here lower case, still loads the shape but leaves it
    // without quadric data.
    EXPECT_EQ(child<qvQuadricShape>(pRoot, 3)->getQuadricData(), nullptr);

    qvPointSpritesParticles* pDefaults = child<qvPointSpritesParticles>(pRoot, 4);
    ASSERT_NE(pDefaults, nullptr);
    EXPECT_FALSE(pDefaults->getAirResistence());
    EXPECT_EQ(pDefaults->getColor(), qvVec3f(0, 0, 0));
    EXPECT_EQ(pDefaults->getNumToRelease(), 10ul);
    EXPECT_EQ(pDefaults->getMaxParticles(), 100ul);
    EXPECT_EQ(pDefaults->getReleaseInterval(), 1.0f);
    EXPECT_EQ(pDefaults->getSize(), 1.0f);
    EXPECT_EQ(pDefaults->getVelocityVar(), 1.0f);
    EXPECT_EQ(pDefaults->getLifeCycle(), 1.0f);
    EXPECT_EQ(pDefaults->getTexture(), "");
    qvPointSpritesParticles* pFast = child<qvPointSpritesParticles>(pRoot, 5);
    ASSERT_NE(pFast, nullptr);
    // The file's (10, -7, 1) reads as (5, -5, 1): components past ±5 are held at the bound and the
    // one within it is kept.
    EXPECT_EQ(pFast->getVelocity(), qvVec3f(5, -5, 1));
    // A maximum of 0 is taken as written and raises no refusal, as the count below checks.
    EXPECT_EQ(pFast->getMaxParticles(), 0ul);
    EXPECT_EQ(refusals(), 0u);
}

// Hostile values: each file loads, draws and animates without a crash or a
// runaway; sizes past the limits are refused with a message and leave the
// object at its defaults.
TEST_F(qvQSATextQuadricParticlesTest, HostileValuesAreBoundedOrRefused)
{
    std::string everyByte;
    // Bytes 1 to 255 are used, with no 0; '<' and '&' are written as entities so the document
    // stays well formed. The check asks for at least 250 characters, so a few bytes may be changed
    // or dropped on the way in.
    for (int code = 1; code < 256; ++code)
    {
        if (code == '<')
            everyByte += "&lt;";
        else if (code == '&')
            everyByte += "&amp;";
        else
            everyByte.push_back(char(code));
    }
    const std::string font = "<Font Name=\"DejaVu Sans\" Width=\"0.1\" Height=\"0.1\" Depth=\"0.1\"/>";
    // Each case gives a label, the shape element, the refusals expected from its load, and a check
    // run on the world's first child after the frames have run.
    const struct
    {
        const char* what;
        std::string shape;
        size_t refused;
        std::function<void(qvNode*)> check;
    } kCases[] = {
        {"text of every byte value",
         "<qv3DFontShape OID=\"1\">" + font + "<Text>" + everyByte + "</Text></qv3DFontShape>", 0,
         [](qvNode* pNode) {
             auto* pText = dynamic_cast<qv3DFontShape*>(pNode);
             ASSERT_NE(pText, nullptr);
             EXPECT_GE(pText->getText().size(), 250u);
             EXPECT_GT(pText->getWidth(), 1.0f);
         }},
        {"text with a tessellation of 4e9",
         "<qv3DFontShape OID=\"1\"><TriangleCount s=\"4000000000\" t=\"4000000000\"/>" + font +
             "<Text>Tall order</Text></qv3DFontShape>",
         0,
         [](qvNode* pNode) {
             auto* pText = dynamic_cast<qv3DFontShape*>(pNode);
             ASSERT_NE(pText, nullptr);
             EXPECT_EQ(pText->getText(), "Tall order");
         }},
        {"particles: 4e9 of them", "<qvPointSpritesParticles OID=\"1\"><MaxParticles>4000000000</MaxParticles>"
                                   "<NumToRelease>3</NumToRelease><ReleaseInterval>0</ReleaseInterval>"
                                   "</qvPointSpritesParticles>",
         1,
         [](qvNode* pNode) {
             auto* pParticles = dynamic_cast<qvPointSpritesParticles*>(pNode);
             ASSERT_NE(pParticles, nullptr);
             // After the one refusal the maximum reads 1, and the live count must not pass it even
             // though 3 are released each frame at a zero interval.
             EXPECT_EQ(pParticles->getMaxParticles(), 1ul);
             EXPECT_EQ(pParticles->getNumToRelease(), 3ul);
             EXPECT_LE(pParticles->getLiveCount(), 1u);
         }},
        {"particles: 4e9 released at once",
         "<qvPointSpritesParticles OID=\"1\"><NumToRelease>4000000000</NumToRelease>"
         "<MaxParticles>4000000000</MaxParticles><ReleaseInterval>0</ReleaseInterval></qvPointSpritesParticles>",
         2,
         [](qvNode* pNode) {
             auto* pParticles = dynamic_cast<qvPointSpritesParticles*>(pNode);
             ASSERT_NE(pParticles, nullptr);
             // Both sizes pass the limit, giving two refusals, and each then reads 1.
             EXPECT_EQ(pParticles->getNumToRelease(), 1ul);
             EXPECT_EQ(pParticles->getMaxParticles(), 1ul);
         }},
        {"particles: none, and a negative count",
         "<qvPointSpritesParticles OID=\"1\"><NumToRelease>0</NumToRelease><MaxParticles>-1</MaxParticles>"
         "<ReleaseInterval>0</ReleaseInterval></qvPointSpritesParticles>",
         1,
         [](qvNode* pNode) {
             auto* pParticles = dynamic_cast<qvPointSpritesParticles*>(pNode);
             ASSERT_NE(pParticles, nullptr);
             // NumToRelease 0 is kept as written, so no particle lives after the frames; the
             // single refusal is for MaxParticles.
             EXPECT_EQ(pParticles->getNumToRelease(), 0ul);
             EXPECT_EQ(pParticles->getLiveCount(), 0u);
         }},
        {"quadric of 100,000 slices",
         "<qvQuadricShape OID=\"1\" Type=\"SPHERE\"><Properties Slices=\"100000\" Stacks=\"8\"/></qvQuadricShape>", 1,
         [](qvNode* pNode) {
             auto* pQuadric = dynamic_cast<qvQuadricShape*>(pNode);
             ASSERT_NE(pQuadric, nullptr);
             EXPECT_EQ(pQuadric->getQuadricData(), nullptr);
         }},
        {"quadric of 4e9 stacks",
         "<qvQuadricShape OID=\"1\" Type=\"DISK\"><Properties Slices=\"8\" Stacks=\"4000000000\"/></qvQuadricShape>",
         1,
         [](qvNode* pNode) {
             auto* pQuadric = dynamic_cast<qvQuadricShape*>(pNode);
             ASSERT_NE(pQuadric, nullptr);
             EXPECT_EQ(pQuadric->getQuadricData(), nullptr);
         }},
        {"quadric at the limit, and negative",
         "<qvQuadricShape OID=\"1\" Type=\"CYLINDER\"><Properties Slices=\"1024\" Stacks=\"-3\"/></qvQuadricShape>",
         0,
         [](qvNode* pNode) {
             auto* pQuadric = dynamic_cast<qvQuadricShape*>(pNode);
             ASSERT_NE(pQuadric, nullptr);
             ASSERT_NE(pQuadric->getQuadricData(), nullptr);
             // 1024 slices raise no refusal and read back as kMaxSubdivisions, and the negative
             // stack count is not refused.
             EXPECT_EQ(pQuadric->getQuadricData()->m_nSlices, qvQuadricShape::kMaxSubdivisions);
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Clearing the messages makes refusals count only this case's load.
        m_messages.clear();
        qvSceneRoot* pRoot = loadText(sceneOf(c.shape, {1}));
        ASSERT_NE(pRoot, nullptr);
        EXPECT_EQ(refusals(), c.refused);
        // Three frames of physics at 0.1 s, each followed by a render, run release and ageing
        // several times on every hostile setting before the checks.
        for (int frame = 0; frame < 3; ++frame)
        {
            qvRenderAction action;
            action.setScene(pRoot);
            action.applyPhysics(0.1f);
            action.applyRender();
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The check sees the object only after it has been animated and drawn.
        c.check(child<qvNode>(pRoot, 0));
        // Saving the hostile scene must also succeed; save records a failure if it does not, and
        // the text is not inspected.
        save(pRoot, "hostile-saved.qsa");
    }
}

// A text longer than a scene file may give is refused with one error that
// names the element and the file; the shape stays in the world as made and
// everything beside it loads. A text of the longest length loads.
TEST_F(qvQSATextQuadricParticlesTest, TextsPastTheLimitAreRefused)
{
    std::string shapes;
    int oid = 1;
    for (const std::string& characters : qvLimitTexts())
    {
        // When oid reaches 3, a sphere takes that identifier first, so the texts stand on both
        // sides of a shape that has no text, and that shape must load whatever happens to them.
        if (oid == 3)
            shapes += "<qvQuadricShape OID=\"" + std::to_string(oid++) + "\" Type=\"SPHERE\"/>";
        // Every text is turned and given a tiny named font, so a text that loads is really built
        // and drawn.
        shapes += "<qv3DFontShape OID=\"" + std::to_string(oid++) + "\"><Orientation Angle=\"90\" Z=\"1\"/>"
                  "<Font Name=\"DejaVu Sans\" Width=\"0.01\" Height=\"0.01\" Depth=\"0.01\"/><Text>" +
                  characters + "</Text></qv3DFontShape>";
    }
    // The root is not checked here; expectLongTextsRefused receives it together with the messages.
    qvSceneRoot* pRoot = loadText(sceneOf(shapes, {1, 2, 3, 4, 5}));
    const std::string file = m_dir.path("scene.qsa");
    // The lambda builds the exact error expected for a refused text of a given length: the element
    // name, the loaded file's path, the length and qv3DFontShape::kMaxFileTextLength.
    expectLongTextsRefused(pRoot, messages(), [&file](std::size_t length) {
        return "qv3DFontShape in " + file + ": \"Text\" of " + std::to_string(length) +
               " characters passes the limit of " + std::to_string(qv3DFontShape::kMaxFileTextLength) +
               " characters; the object keeps its defaults";
    });
}
