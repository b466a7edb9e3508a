#include "scene/qv3dfontshape.h"

#include "base/qvboundingboxset.h"
#include "math/qvmatrix4f.h"
#include "scene/qvshapetestfixture.h"
#include "support/qvglfeedback.h"

#include "qvrcptr.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
typedef qvShapeFrameTest qv3DFontShapeTest;

const char kFace[] = "DejaVu Sans";

struct Extent
{
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
};

Extent extentOf(const std::vector<qvFedVertex>& v)
{
    Extent e;
    for (const qvFedVertex& f : v)
    {
        e.minX = std::min(e.minX, f.position.x);
        e.maxX = std::max(e.maxX, f.position.x);
        e.minY = std::min(e.minY, f.position.y);
        e.maxY = std::max(e.maxY, f.position.y);
        e.minZ = std::min(e.minZ, f.position.z);
        e.maxZ = std::max(e.maxZ, f.position.z);
    }
    return e;
}

std::vector<qvFedVertex> fed(qv3DFontShape* pShape)
{
    return qvFeedbackTriangles([pShape] { pShape->drawShape(nullptr); }, 50000);
}

qv3DFontShape* makeText(const std::string& text, float scale = 1, float depth = 0.2f)
{
    qv3DFontShape* pShape = new qv3DFontShape;
    pShape->createFont(kFace, scale, scale, depth, 400, false, false);
    pShape->setText(text);
    return pShape;
}

void expectNear(const qvVec3f& actual, const qvVec3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The box of the text, null when it has none.
const qvBoundingBox* boxOf(qv3DFontShape* pShape)
{
    qvBoundingBoxSet* pSet = pShape->getBoundingBoxSet();
    return pSet && pSet->getNumberOfBoxes() == 1 ? pSet->getAccumulatedBox() : nullptr;
}
}

TEST_F(qv3DFontShapeTest, ANewTextHasNoListsAndDefinedSettings)
{
    qvRCPtr<qv3DFontShape> shape(new qv3DFontShape);
    EXPECT_EQ(shape->getListBase(), 0u);
    EXPECT_EQ(shape->getDetectionType(), BOUNDINGBOX);
    EXPECT_EQ(shape->getDetectionState(), PASSIVE);
    std::string name = "x";
    float scaleX = 0, scaleY = 0, depth = 1;
    int weight = 0;
    bool italic = true, underline = true;
    shape->getFont(name, scaleX, scaleY, depth, weight, italic, underline);
    EXPECT_EQ(name, "");
    EXPECT_EQ(scaleX, 1.0f);
    EXPECT_EQ(scaleY, 1.0f);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(weight, 400);
    EXPECT_FALSE(italic);
    EXPECT_FALSE(underline);
    unsigned u = 1, v = 1;
    shape->getTesselation(u, v);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(v, 0u);
    // Every code, 255 among them, measures as nothing before a font.
    for (unsigned code = 0; code < 256; ++code)
        EXPECT_EQ(shape->getGlyphMetrics(static_cast<unsigned char>(code)).cellIncX, 0.0f) << code;

    // Text set before a font measures only the scale, and the box follows.
    shape->setText("ABC");
    EXPECT_EQ(shape->getWidth(), 1.0f);
    EXPECT_EQ(shape->getHeight(), 0.0f);
    EXPECT_NE(boxOf(shape.get()), nullptr);
}

// Without lists of its own a text draws nothing, rather than whatever lists
// other objects keep under the codes of its characters.
TEST_F(qv3DFontShapeTest, WithoutListsNothingIsCalled)
{
    unsigned char code = 'A';
    while (code < 'Z' && glIsList(code))
        ++code;
    ASSERT_FALSE(glIsList(code));
    glNewList(code, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0);
    glVertex3f(0.5f, 0, 0);
    glVertex3f(0, 0.5f, 0);
    glEnd();
    glEndList();
    ASSERT_EQ(qvFeedbackTriangles([code] { glCallList(code); }, 10).size(), 3u);

    qvRCPtr<qv3DFontShape> shape(new qv3DFontShape);
    shape->setText(std::string(1, char(code)));
    EXPECT_TRUE(fed(shape.get()).empty());
    // A font that cannot be made leaves the shape without lists too.
    shape->createFont("", 1, 1, 0.2f, 400, false, false);
    EXPECT_EQ(shape->getListBase(), 0u);
    EXPECT_TRUE(fed(shape.get()).empty());
    glDeleteLists(code, 1);
}

TEST_F(qv3DFontShapeTest, TheWeightIsCorrectedAndTheRestKept)
{
    const struct
    {
        int asked;
        int kept;
    } kCases[] = {{0, 400}, {-1, 400}, {901, 400}, {900, 900}, {1, 1}, {700, 700}};
    qvRCPtr<qv3DFontShape> shape(new qv3DFontShape);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.asked);
        shape->createFont(kFace, 2, 3, 0.5f, c.asked, true, true);
        std::string name;
        float scaleX = 0, scaleY = 0, depth = 0;
        int weight = 0;
        bool italic = false, underline = false;
        shape->getFont(name, scaleX, scaleY, depth, weight, italic, underline);
        EXPECT_EQ(weight, c.kept);
        EXPECT_EQ(name, kFace);
        EXPECT_EQ(scaleX, 2.0f);
        EXPECT_EQ(scaleY, 3.0f);
        EXPECT_EQ(depth, 0.5f);
        EXPECT_TRUE(italic);
        EXPECT_TRUE(underline);
        EXPECT_NE(shape->getListBase(), 0u);
    }
}

// "symbol" in any case asks for the symbol character set, which a face
// without symbols reads as Latin-1: no euro sign at 0x80 then.
TEST_F(qv3DFontShapeTest, TheSymbolNameAsksForTheSymbolCharacterSet)
{
    const struct
    {
        const char* name;
        bool euro;
    } kCases[] = {{kFace, true}, {"symbol", false}, {"Symbol", false}, {"SYMBOL", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        qvRCPtr<qv3DFontShape> shape(new qv3DFontShape);
        shape->createFont(c.name, 1, 1, 0.1f, 400, false, false);
        ASSERT_NE(shape->getListBase(), 0u);
        EXPECT_EQ(shape->getGlyphMetrics(0x80).cellIncX > 0, c.euro);
        EXPECT_GT(shape->getGlyphMetrics('A').cellIncX, 0);
    }
}

// Width: the advances of the characters plus scale x; height: the tallest
// black box. The box is the glyphs' as drawn, at the position moved by the
// pivot; turned, it turns with them.
TEST_F(qv3DFontShapeTest, TextIsMeasuredWithTheFontMetrics)
{
    qvRCPtr<qv3DFontShape> shape(new qv3DFontShape);
    shape->setPosition(qvVec3f(1, 2, 3));
    shape->setPivot(qvVec3f(0, 0, 1));
    shape->createFont(kFace, 2, 1, 0.25f, 400, false, false);
    shape->setText("AVj");
    const auto m = [&](char c) { return shape->getGlyphMetrics(static_cast<unsigned char>(c)); };
    const float width = m('A').cellIncX + m('V').cellIncX + m('j').cellIncX + 2;
    const float height = std::max({m('A').blackBoxY, m('V').blackBoxY, m('j').blackBoxY});
    EXPECT_FLOAT_EQ(shape->getWidth(), width);
    EXPECT_FLOAT_EQ(shape->getHeight(), height);
    EXPECT_FLOAT_EQ(height, m('j').blackBoxY); // it reaches below the baseline

    // Drawn from half the width left of the origin, at scale 2 across.
    const float pen[3] = {0, m('A').cellIncX, m('A').cellIncX + m('V').cellIncX};
    const char* const kText = "AVj";
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int i = 0; i < 3; ++i)
    {
        left = std::min(left, pen[i] + m(kText[i]).originX);
        right = std::max(right, pen[i] + m(kText[i]).originX + m(kText[i]).blackBoxX);
        bottom = std::min(bottom, m(kText[i]).originY - m(kText[i]).blackBoxY);
        top = std::max(top, m(kText[i]).originY);
    }
    const qvBoundingBox drawn = shape->getDrawnBox();
    EXPECT_NEAR(drawn.getMinPoint().x, -width / 2 + 2 * left, 1e-5);
    EXPECT_NEAR(drawn.getMaxPoint().x, -width / 2 + 2 * right, 1e-5);
    EXPECT_NEAR(drawn.getMinPoint().y, bottom, 1e-5);
    EXPECT_NEAR(drawn.getMaxPoint().y, top, 1e-5);
    EXPECT_NEAR(drawn.getMinPoint().z, -0.125f, 1e-6);
    EXPECT_NEAR(drawn.getMaxPoint().z, 0.125f, 1e-6);

    const qvBoundingBox* pBox = boxOf(shape.get());
    ASSERT_NE(pBox, nullptr);
    expectNear(pBox->getMinPoint(), drawn.getMinPoint() + qvVec3f(1, 2, 4));
    expectNear(pBox->getMaxPoint(), drawn.getMaxPoint() + qvVec3f(1, 2, 4));

    // A quarter turn about z, after the text or before it: x takes the
    // place of y. The measure does not turn.
    for (bool before : {false, true})
    {
        SCOPED_TRACE(before ? "turned before the text" : "turned after it");
        if (before)
            shape->setText("AVj");
        shape->setOrientation(90, 0, 0, 1);
        pBox = boxOf(shape.get());
        ASSERT_NE(pBox, nullptr);
        expectNear(pBox->getMinPoint(), qvVec3f(1 - top, 2 + drawn.getMinPoint().x, 3.875f));
        expectNear(pBox->getMaxPoint(), qvVec3f(1 - bottom, 2 + drawn.getMaxPoint().x, 4.125f));
        EXPECT_FLOAT_EQ(shape->getWidth(), width);
        shape->setOrientation(0, 0, 0, 0);
    }

    // Moved, the box moves with the text.
    shape->setPosition(qvVec3f(-1, 0, 0));
    expectNear(boxOf(shape.get())->getMinPoint(), drawn.getMinPoint() + qvVec3f(-1, 0, 1));
    expectNear(boxOf(shape.get())->getMaxPoint(), drawn.getMaxPoint() + qvVec3f(-1, 0, 1));

    // An empty text keeps the measure and the box, and draws nothing.
    shape->setOrientation(90, 0, 0, 1);
    const qvVec3f min = boxOf(shape.get())->getMinPoint();
    shape->setText("");
    EXPECT_EQ(shape->getText(), "");
    EXPECT_FLOAT_EQ(shape->getWidth(), width);
    EXPECT_FLOAT_EQ(shape->getHeight(), height);
    ASSERT_NE(boxOf(shape.get()), nullptr);
    EXPECT_EQ(boxOf(shape.get())->getMinPoint(), min);
    EXPECT_TRUE(fed(shape.get()).empty());
}

// The box holds every corner the text draws, and is no larger than it
// must be: in the text's own frame the drawn box is the corners' own box,
// and turned, the collision box is the box of that box's corners. Captured
// in feedback mode, drawn shrunk into the feedback cube.
TEST_F(qv3DFontShapeTest, TheBoxEnclosesWhatIsDrawnAtEveryScaleDepthAndOrientation)
{
    const float kShrink = 64; // every case draws within 64 units
    const struct
    {
        const char* what;
        const char* text;
        float scaleX, scaleY, depth;
        float angle, axisX, axisY, axisZ;
    } kCases[] = {
        {"scale 1", "Hello", 1, 1, 0.2f, 0, 0, 0, 0},
        {"scale 4", "Hello", 4, 4, 0.2f, 0, 0, 0, 0},
        {"scale 0.25", "Hello", 0.25f, 0.25f, 0.2f, 0, 0, 0, 0},
        {"wide and flat", "Wide", 3, 0.5f, 0, 0, 0, 0, 0},
        {"deep", "gj|", 2, 2, 3, 0, 0, 0, 0},
        {"extruded the other way draws flat", "Q", 1, 1, -0.5f, 0, 0, 0, 0},
        {"mirrored", "Back", -2, 1, 0.4f, 0, 0, 0, 0},
        {"blanks around", "  a b  ", 2, 2, 0.2f, 0, 0, 0, 0},
        {"a quarter about z at scale 4", "Hello", 4, 4, 0.2f, 90, 0, 0, 1},
        {"a quarter about x", "Hello", 2, 2, 1, 90, 1, 0, 0},
        {"a half about y", "Hello", 2, 2, 1, 180, 0, 1, 0},
        {"an axis of no unit length", "Hello", 2, 2, 1, 90, 0, -7, 0},
        {"45 degrees about (1, 1, 1)", "Hello", 3, 3, 0.5f, 45, 1, 1, 1},
        {"-120 degrees about (1, 2, 3)", "Turned", 1.5f, 2.5f, 0.75f, -120, 1, 2, 3},
        {"an angle about no axis", "Hello", 2, 2, 0.5f, 60, 0, 0, 0},
    };
    const qvVec3f position(-3, 1.5f, 2);
    for (const auto& c : kCases)
    {
        for (bool textFirst : {false, true})
        {
            SCOPED_TRACE(c.what);
            // Set last, the text is measured with the font; set first, it
            // keeps the measure of the font before, and its box follows the
            // placement, the turn and the font given after it.
            SCOPED_TRACE(textFirst ? "the text set first" : "the text set last");
            qvRCPtr<qv3DFontShape> shape(new qv3DFontShape);
            if (textFirst)
            {
                shape->createFont(kFace, 1, 1, 0.1f, 400, false, false);
                shape->setText(c.text);
            }
            shape->setPosition(position);
            shape->setOrientation(c.angle, c.axisX, c.axisY, c.axisZ);
            shape->createFont(kFace, c.scaleX, c.scaleY, c.depth, 400, false, false);
            if (!textFirst)
                shape->setText(c.text);
            const std::vector<qvFedVertex> drawnCorners = qvFeedbackTriangles(
                [&] {
                    glScalef(1 / kShrink, 1 / kShrink, 1 / kShrink);
                    shape->drawShape(nullptr);
                },
                50000);
            ASSERT_FALSE(drawnCorners.empty());
            const qvBoundingBox* pBox = boxOf(shape.get());
            ASSERT_NE(pBox, nullptr);
            const qvBoundingBox drawn = shape->getDrawnBox();
            ASSERT_FALSE(drawn.isEmpty());

            // The corners in the text's own frame: the turn undone.
            qvMatrix4f undo = qvIdentityMatrix4f;
            if (qvVec3f(c.axisX, c.axisY, c.axisZ).length() > 0)
                undo.rotate(-c.angle, qvVec3f(c.axisX, c.axisY, c.axisZ));
            qvBoundingBox corners;
            qvBoundingBox ownCorners;
            for (const qvFedVertex& v : drawnCorners)
            {
                const qvVec3f p = v.position * kShrink;
                corners.update(p);
                qvVec3f own = p - position;
                undo.transformVector(own);
                ownCorners.update(own);
            }
            const float tolerance = 2e-3f;
            expectNear(drawn.getMinPoint(), ownCorners.getMinPoint(), tolerance);
            expectNear(drawn.getMaxPoint(), ownCorners.getMaxPoint(), tolerance);
            // Every corner inside, up to what feedback keeps of it (Mesa feeds
            // window positions back to a few millionths, here a few 1e-4 units).
            qvBoundingBox wider;
            wider.update(pBox->getMinPoint() - qvVec3f(1, 1, 1) * 5e-4f);
            wider.update(pBox->getMaxPoint() + qvVec3f(1, 1, 1) * 5e-4f);
            for (const qvFedVertex& v : drawnCorners)
            {
                const qvVec3f p = v.position * kShrink;
                ASSERT_TRUE(wider.isPointInBox(p)) << "a corner outside: " << p.x << ", " << p.y << ", " << p.z;
            }
            qvBoundingBox turnedDrawn;
            for (float x : {drawn.getMinPoint().x, drawn.getMaxPoint().x})
                for (float y : {drawn.getMinPoint().y, drawn.getMaxPoint().y})
                    for (float z : {drawn.getMinPoint().z, drawn.getMaxPoint().z})
                    {
                        qvVec3f p(x, y, z);
                        qvMatrix4f turn = undo;
                        turn.inverse();
                        turn.transformVector(p);
                        turnedDrawn.update(p + position);
                    }
            expectNear(pBox->getMinPoint(), turnedDrawn.getMinPoint(), tolerance);
            expectNear(pBox->getMaxPoint(), turnedDrawn.getMaxPoint(), tolerance);
            // Not absurdly larger than what is drawn: at most the turn of the
            // text's own box adds.
            const qvVec3f drawnSize = corners.getMaxPoint() - corners.getMinPoint();
            const qvVec3f boxSize = pBox->getMaxPoint() - pBox->getMinPoint();
            const float longest = std::max({drawnSize.x, drawnSize.y, drawnSize.z});
            EXPECT_LE(boxSize.x, drawnSize.x + longest);
            EXPECT_LE(boxSize.y, drawnSize.y + longest);
            EXPECT_LE(boxSize.z, drawnSize.z + longest);
        }
    }
}

// Code 255 has no glyph list (the font builds 0 to 254) and measures as
// nothing; a text of every byte value measures, draws and leaves no error.
TEST_F(qv3DFontShapeTest, EveryByteValueMeasuresAndDraws)
{
    qvRCPtr<qv3DFontShape> shape(makeText("", 0.01f, 0.01f));
    EXPECT_EQ(shape->getGlyphMetrics(255).cellIncX, 0.0f);
    EXPECT_EQ(shape->getGlyphMetrics(255).blackBoxY, 0.0f);
    std::string all;
    float width = 0;
    for (unsigned code = 0; code < 256; ++code)
    {
        all.push_back(static_cast<char>(code));
        width += shape->getGlyphMetrics(static_cast<unsigned char>(code)).cellIncX;
    }
    shape->setText(all);
    EXPECT_FLOAT_EQ(shape->getWidth(), width + 0.01f);
    // 0xFE is the last code with a glyph list.
    EXPECT_GT(shape->getGlyphMetrics(254).cellIncX, 0);
    shape->setPosition(qvVec3f(0, 0, 0));
    glPushMatrix();
    glLoadIdentity();
    shape->drawShape(nullptr);
    glPopMatrix();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The glyphs are drawn one em high at the scale, centred across the width
// on the position, the extrusion centred on it in depth, with texture
// coordinates of the glyphs' own plane; the draw leaves the matrices and
// the list base as it found them.
TEST_F(qv3DFontShapeTest, GlyphsAreDrawnScaledAndCentredOnThePosition)
{
    const float scale = 0.5f;
    const float depth = 0.2f;
    const qvVec3f p(0.1f, -0.2f, 0.3f);
    qvRCPtr<qv3DFontShape> shape(makeText("I", scale, depth));
    shape->setPosition(p);
    const qvGLGlyphMetrics& bar = shape->getGlyphMetrics('I');
    const float left = p.x - shape->getWidth() / 2;

    const std::vector<qvFedVertex> one = fed(shape.get());
    ASSERT_FALSE(one.empty());
    const Extent e = extentOf(one);
    const float tolerance = 2e-3f;
    EXPECT_NEAR(e.minX, left + scale * bar.originX, tolerance);
    EXPECT_NEAR(e.maxX, left + scale * (bar.originX + bar.blackBoxX), tolerance);
    EXPECT_NEAR(e.minY, p.y + scale * (bar.originY - bar.blackBoxY), tolerance);
    EXPECT_NEAR(e.maxY, p.y + scale * bar.originY, tolerance);
    EXPECT_NEAR(e.minZ, p.z - depth / 2, tolerance);
    EXPECT_NEAR(e.maxZ, p.z + depth / 2, tolerance);
    // Generated coordinates are fed back only while texturing is on.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    const std::vector<qvFedVertex> textured = fed(shape.get());
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    ASSERT_EQ(textured.size(), one.size());
    for (const qvFedVertex& v : textured)
    {
        EXPECT_NEAR(v.s, (v.position.x - left) / scale, 5e-3);
        EXPECT_NEAR(v.t, (v.position.y - p.y) / scale, 5e-3);
    }

    // The second character stands one advance further on, and the whole
    // is centred anew on its longer width.
    shape->setText("II");
    const Extent two = extentOf(fed(shape.get()));
    EXPECT_NEAR(two.maxX - e.maxX, scale * bar.cellIncX - bar.cellIncX / 2, tolerance);

    // Turned a quarter about z, x takes the place of y.
    shape->setText("I");
    shape->setOrientation(90, 0, 0, 1);
    const Extent turned = extentOf(fed(shape.get()));
    EXPECT_NEAR(turned.minX, p.x - (e.maxY - p.y), tolerance);
    EXPECT_NEAR(turned.maxY, p.y + (e.maxX - p.x), tolerance);

    GLint listBase = -1;
    glGetIntegerv(GL_LIST_BASE, &listBase);
    EXPECT_EQ(listBase, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
}

// Through a frame, directly and through the shape's display list: the bars
// of "II" are lit where the metrics put them, the gap between them dark.
TEST_F(qv3DFontShapeTest, TheTextIsDrawnWhereItsMetricsPutIt)
{
    const float scale = 3;
    qv3DFontShape* pShape = makeText("II", scale, 0.5f);
    world->addChild(pShape);
    const qvGLGlyphMetrics& bar = pShape->getGlyphMetrics('I');
    const float left = -pShape->getWidth() / 2;
    const float y = scale * (bar.originY - bar.blackBoxY / 2);
    const float firstBar = left + scale * (bar.originX + bar.blackBoxX / 2);
    const float secondBar = firstBar + scale * bar.cellIncX;
    const float gap = left + scale * (2 * bar.originX + bar.blackBoxX + bar.cellIncX) / 2;
    for (bool list : {false, true})
    {
        SCOPED_TRACE(list ? "display list" : "direct");
        if (list)
            pShape->getRenderState().compileShape();
        frame();
        frame();
        EXPECT_NE(at(firstBar, y), (qvRGB{0, 0, 0}));
        EXPECT_NE(at(secondBar, y), (qvRGB{0, 0, 0}));
        EXPECT_EQ(at(gap, y), (qvRGB{0, 0, 0}));
        EXPECT_EQ(at(firstBar, y + 2), (qvRGB{0, 0, 0}));
    }
}

// Texts of one font and depth draw through one block of lists, which
// outlives any one of them; another font lets go of the block.
TEST_F(qv3DFontShapeTest, TextsOfOneFontShareTheirGlyphLists)
{
    qv3DFontShape* pFirst = makeText("I");
    pFirst->ref();
    qvRCPtr<qv3DFontShape> second(makeText("I"));
    qvRCPtr<qv3DFontShape> deeper(makeText("I", 1, 0.4f));
    EXPECT_NE(pFirst->getListBase(), 0u);
    EXPECT_EQ(second->getListBase(), pFirst->getListBase());
    EXPECT_NE(deeper->getListBase(), pFirst->getListBase());
    const std::size_t drawn = fed(second.get()).size();
    EXPECT_GT(drawn, 0u);
    pFirst->unref();
    EXPECT_EQ(fed(second.get()).size(), drawn);

    second->createFont("", 1, 1, 0.2f, 400, false, false);
    EXPECT_EQ(second->getListBase(), 0u);
    EXPECT_TRUE(fed(second.get()).empty());
}

// A block of glyph lists compiles only the characters texts use, so texts
// of many depths do not each compile 256 lists. A text that shares the
// block and uses other characters, or one set while a display list is
// being recorded, still draws every character, as one made the other way
// round does.
TEST_F(qv3DFontShapeTest, GlyphListsAreCompiledForTheCharactersTextsUse)
{
    const float kDepth = 0.3125f; // a depth no other test asks for
    qvRCPtr<qv3DFontShape> first(makeText("I", 1, kDepth));
    const unsigned base = first->getListBase();
    ASSERT_NE(base, 0u);
    // Calling the lists of other characters directly draws nothing yet.
    EXPECT_GT(qvFeedbackTriangles([base] { glCallList(base + 'I'); }, 50000).size(), 0u);
    EXPECT_TRUE(qvFeedbackTriangles([base] { glCallList(base + 'W'); }, 50000).empty());

    qvRCPtr<qv3DFontShape> second(makeText("WI", 1, kDepth));
    ASSERT_EQ(second->getListBase(), base);
    EXPECT_GT(qvFeedbackTriangles([base] { glCallList(base + 'W'); }, 50000).size(), 0u);

    // Set while a list is recorded: no list can be made then; the first
    // draw makes it.
    qvRCPtr<qv3DFontShape> third(makeText("", 1, kDepth));
    const GLuint recording = glGenLists(1);
    glNewList(recording, GL_COMPILE);
    third->setText("M");
    glEndList();
    glDeleteLists(recording, 1);
    EXPECT_TRUE(qvFeedbackTriangles([base] { glCallList(base + 'M'); }, 50000).empty());
    const std::size_t drawn = fed(third.get()).size();
    EXPECT_GT(drawn, 0u);
    EXPECT_EQ(qvFeedbackTriangles([base] { glCallList(base + 'M'); }, 50000).size(), drawn);

    // The kit's own request for the whole block compiles every list.
    qvGLDeviceContext* pContext = qvGL::getCurrentDeviceContext();
    ASSERT_NE(pContext, nullptr);
    auto whole = pContext->useFontOutlines(0, qv3DFontShape::kGlyphCodes, 0.0f, kDepth, nullptr);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->getListBase(), base);
    EXPECT_GT(qvFeedbackTriangles([base] { glCallList(base + 'Q'); }, 50000).size(), 0u);
}
