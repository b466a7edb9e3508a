#include "qvgloutlinefont.h"

#include "support/qvglfeedback.h"
#include "support/qvtestsupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const float kDepth = 0.25f;

// Outline lists of codes 0 to 255 of one font in one device context.
class qvGLOutlineFontTest : public ::testing::Test
{
protected:

    std::shared_ptr<qvGLOutlineFont> font(const std::string& name, bool italic = false,
                                          qvGLOutlineFont::Charset charset = qvGLOutlineFont::ANSI_CHARSET)
    {
        auto pFont = std::make_shared<qvGLOutlineFont>();
        EXPECT_TRUE(pFont->createFont(name, 400, italic, false, charset)) << name;
        return pFont;
    }

    // Builds the lists of every code with the font at the depth.
    void build(const std::shared_ptr<qvGLOutlineFont>& pFont, float depth = kDepth)
    {
        m_context.selectFont(pFont);
        m_pGlyphs = m_context.useFontOutlines(0, 256, 0.0f, depth, m_metrics);
        ASSERT_NE(m_pGlyphs, nullptr);
        m_nBase = m_pGlyphs->getListBase();
    }

    // The triangles the list of a code draws, in the glyph's own
    // coordinates. The glyph is drawn turned, so that no wall stands edge-on
    // to the view (which would drop it from what OpenGL feeds back), and
    // turned back here.
    std::vector<qvFedVertex> trianglesOf(unsigned char code) const
    {
        GLfloat m[16];
        std::vector<qvFedVertex> v = qvFeedbackTriangles(
            [&] {
                glRotatef(25, 1, 0, 0);
                glRotatef(35, 0, 1, 0);
                glGetFloatv(GL_MODELVIEW_MATRIX, m);
                glCallList(m_nBase + code);
            },
            20000);
        for (qvFedVertex& fed : v)
        {
            const qvVec3f p = fed.position;
            fed.position = qvVec3f(m[0] * p.x + m[1] * p.y + m[2] * p.z, m[4] * p.x + m[5] * p.y + m[6] * p.z,
                                   m[8] * p.x + m[9] * p.y + m[10] * p.z);
        }
        return v;
    }

    qvGLDeviceContext m_context;
    unsigned m_nBase = 0;
    qvGLGlyphMetrics m_metrics[256] = {};
    std::shared_ptr<const qvGLOutlineGlyphs> m_pGlyphs;
};

// The metrics FreeType itself gives a character of a font file, in ems.
struct FreeTypeGlyph
{
    float advance;
    float minX, maxX, minY, maxY;
};

FreeTypeGlyph freeTypeGlyph(const std::string& file, int index, unsigned long character)
{
    FreeTypeGlyph g{};
    FT_Library library = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(library, file.c_str(), index, &face), 0);
    if (face)
    {
        EXPECT_EQ(FT_Load_Char(face, character, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const float em = float(face->units_per_EM);
        FT_BBox box;
        FT_Outline_Get_BBox(&face->glyph->outline, &box);
        g = {float(face->glyph->metrics.horiAdvance) / em, float(box.xMin) / em, float(box.xMax) / em,
             float(box.yMin) / em, float(box.yMax) / em};
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return g;
}

// Twice the signed area of a triangle's projection on z = 0, positive
// when it winds counter-clockwise seen from +z.
float windingArea(const qvFedVertex* t)
{
    const qvVec3f a = t[1].position - t[0].position;
    const qvVec3f b = t[2].position - t[0].position;
    return a.x * b.y - a.y * b.x;
}

bool onPlane(const qvFedVertex* t, float z)
{
    const float tolerance = 1e-3f;
    return std::fabs(t[0].position.z - z) < tolerance && std::fabs(t[1].position.z - z) < tolerance &&
           std::fabs(t[2].position.z - z) < tolerance;
}

bool contains(const qvFedVertex* t, float x, float y)
{
    auto side = [&](const qvVec3f& a, const qvVec3f& b) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const float d0 = side(t[0].position, t[1].position);
    const float d1 = side(t[1].position, t[2].position);
    const float d2 = side(t[2].position, t[0].position);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

struct Faces
{
    float frontArea = 0;
    float backArea = 0;
    int clockwiseFront = 0;
    int counterClockwiseBack = 0;
    std::vector<const qvFedVertex*> front;
    std::vector<const qvFedVertex*> sides;
};

// Sorts the triangles into the front face (z = 0), the back face
// (z = -depth) and the side walls.
Faces facesOf(const std::vector<qvFedVertex>& v, float depth)
{
    Faces f;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
    {
        const qvFedVertex* t = &v[i];
        const float area = windingArea(t) / 2;
        if (onPlane(t, 0))
        {
            f.frontArea += area;
            f.clockwiseFront += area < 0;
            f.front.push_back(t);
        }
        else if (onPlane(t, -depth))
        {
            f.backArea += area;
            f.counterClockwiseBack += area > 0;
        }
        else
            f.sides.push_back(t);
    }
    return f;
}
}

TEST_F(qvGLOutlineFontTest, AFontIsFoundByNameAndNeverForAnEmptyName)
{
    qvGLOutlineFont none;
    EXPECT_FALSE(none.createFont("", 400, false, false, qvGLOutlineFont::ANSI_CHARSET));
    EXPECT_FALSE(none.isCreated());
    EXPECT_TRUE(none.getFontFile().empty());

    // An unknown name falls back to an installed face, as Windows does.
    for (const char* name : {"DejaVu Sans", "Arial", "No Such Face At All"})
    {
        SCOPED_TRACE(name);
        qvGLOutlineFont font;
        EXPECT_TRUE(font.createFont(name, 0, false, true, qvGLOutlineFont::ANSI_CHARSET));
        EXPECT_FALSE(font.getFontFile().empty());
        EXPECT_TRUE(font.isUnderline());
        EXPECT_FALSE(font.isSlanted());
    }
}

TEST_F(qvGLOutlineFontTest, MetricsAreThoseOfTheFaceInEms)
{
    auto pFont = font("DejaVu Sans");
    build(pFont);
    for (char c : {'A', 'V', 'I', 'W'})
    {
        SCOPED_TRACE(c);
        const FreeTypeGlyph g = freeTypeGlyph(pFont->getFontFile(), pFont->getFaceIndex(), c);
        const qvGLGlyphMetrics& m = m_metrics[static_cast<unsigned char>(c)];
        EXPECT_FLOAT_EQ(m.cellIncX, g.advance);
        EXPECT_EQ(m.cellIncY, 0.0f);
        // These glyphs are made of straight lines: the box is exact.
        EXPECT_NEAR(m.blackBoxX, g.maxX - g.minX, 1e-6);
        EXPECT_NEAR(m.blackBoxY, g.maxY - g.minY, 1e-6);
        EXPECT_NEAR(m.originX, g.minX, 1e-6);
        EXPECT_NEAR(m.originY, g.maxY, 1e-6);
    }
    // Curved glyphs: the box of the flattened outline is within the
    // deviation of the true one.
    const FreeTypeGlyph o = freeTypeGlyph(pFont->getFontFile(), pFont->getFaceIndex(), 'O');
    EXPECT_NEAR(m_metrics['O'].blackBoxY, o.maxY - o.minY, 2e-3);
    EXPECT_FLOAT_EQ(m_metrics['O'].cellIncX, o.advance);
}

// A glyph fills its outline once on each face, the front facing +z and the
// back facing -z, with walls facing outwards between them; its list then
// moves the current position by the advance.
TEST_F(qvGLOutlineFontTest, GlyphsAreSolidsOfTheirOutline)
{
    auto pFont = font("DejaVu Sans");
    build(pFont);

    // "I" is one rectangle.
    const qvGLGlyphMetrics& i = m_metrics['I'];
    const std::vector<qvFedVertex> bar = trianglesOf('I');
    Faces f = facesOf(bar, kDepth);
    const float tolerance = 1e-3f;
    EXPECT_NEAR(f.frontArea, i.blackBoxX * i.blackBoxY, tolerance);
    EXPECT_NEAR(f.backArea, -i.blackBoxX * i.blackBoxY, tolerance);
    EXPECT_EQ(f.clockwiseFront, 0);
    EXPECT_EQ(f.counterClockwiseBack, 0);
    ASSERT_EQ(f.sides.size(), 8u); // four walls of two triangles
    const float centreX = i.originX + i.blackBoxX / 2;
    const float centreY = i.originY - i.blackBoxY / 2;
    for (const qvFedVertex* t : f.sides)
    {
        const qvVec3f normal = (t[1].position - t[0].position) ^ (t[2].position - t[0].position);
        const qvVec3f middle = (t[0].position + t[1].position + t[2].position) / 3.0f;
        EXPECT_GT(normal.x * (middle.x - centreX) + normal.y * (middle.y - centreY), 0) << "a wall faces inwards";
        EXPECT_NEAR(normal.z, 0, 1e-5);
    }
    for (const qvFedVertex& v : bar)
    {
        EXPECT_GE(v.position.x, i.originX - tolerance);
        EXPECT_LE(v.position.x, i.originX + i.blackBoxX + tolerance);
        EXPECT_GE(v.position.y, i.originY - i.blackBoxY - tolerance);
        EXPECT_LE(v.position.y, i.originY + tolerance);
    }

    // "O" has a hole: nothing covers its middle, and its front is the ring.
    const std::vector<qvFedVertex> ring = trianglesOf('O');
    f = facesOf(ring, kDepth);
    EXPECT_EQ(f.clockwiseFront, 0);
    EXPECT_GT(f.frontArea, 0.1f);
    EXPECT_LT(f.frontArea, 0.5f * m_metrics['O'].blackBoxX * m_metrics['O'].blackBoxY);
    const float middleX = m_metrics['O'].originX + m_metrics['O'].blackBoxX / 2;
    const float middleY = m_metrics['O'].originY - m_metrics['O'].blackBoxY / 2;
    for (const qvFedVertex* t : f.front)
        EXPECT_FALSE(contains(t, middleX, middleY)) << "the hole is filled";

    // Each list moves by its advance, the glyphs of a space included.
    for (unsigned char c : {'I', 'O', ' '})
    {
        SCOPED_TRACE(c);
        glPushMatrix();
        glLoadIdentity();
        glCallList(m_nBase + c);
        GLfloat matrix[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
        glPopMatrix();
        EXPECT_FLOAT_EQ(matrix[12], m_metrics[c].cellIncX);
        EXPECT_GT(matrix[12], 0);
        EXPECT_EQ(matrix[13], 0);
    }
}

TEST_F(qvGLOutlineFontTest, FlatGlyphsHaveOnlyAFrontFace)
{
    build(font("DejaVu Sans"), 0.0f);
    const std::vector<qvFedVertex> v = trianglesOf('I');
    const Faces f = facesOf(v, 0.0f);
    EXPECT_EQ(f.front.size() * 3, v.size());
    EXPECT_NEAR(f.frontArea, m_metrics['I'].blackBoxX * m_metrics['I'].blackBoxY, 1e-3);
}

// Control codes, and codes the character set leaves undefined, draw nothing
// and do not move; the Windows Latin-1 page has the euro sign at 0x80, a
// symbol request on a face without symbols reads plain Latin-1.
TEST_F(qvGLOutlineFontTest, CodesMapThroughTheCharacterSet)
{
    const struct
    {
        const char* what;
        qvGLOutlineFont::Charset charset;
        unsigned char code;
        bool drawn;
    } kCases[] = {
        {"control code", qvGLOutlineFont::ANSI_CHARSET, 0x01, false},
        {"line feed", qvGLOutlineFont::ANSI_CHARSET, '\n', false},
        {"euro sign", qvGLOutlineFont::ANSI_CHARSET, 0x80, true},
        {"undefined in the code page", qvGLOutlineFont::ANSI_CHARSET, 0x81, false},
        {"y with diaeresis", qvGLOutlineFont::ANSI_CHARSET, 0xFF, true},
        {"symbol request, control code of Latin-1", qvGLOutlineFont::SYMBOL_CHARSET, 0x80, false},
        {"symbol request, letter", qvGLOutlineFont::SYMBOL_CHARSET, 'A', true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        build(font("DejaVu Sans", false, c.charset));
        const std::vector<qvFedVertex> v = trianglesOf(c.code);
        EXPECT_EQ(!v.empty(), c.drawn);
        EXPECT_EQ(m_metrics[c.code].cellIncX > 0, c.drawn);
        if (!c.drawn)
        {
            EXPECT_EQ(m_metrics[c.code].blackBoxY, 0.0f);
        }
    }
}

// An italic asked of a face without one is slanted to the right: the top of
// an upright bar lies further right than its foot.
TEST_F(qvGLOutlineFontTest, ItalicWithoutAnItalicFaceIsSlanted)
{
    auto pUpright = font("DejaVu Sans");
    build(pUpright);
    const float uprightWidth = m_metrics['I'].blackBoxX;
    auto pItalic = font("DejaVu Sans", true);
    EXPECT_TRUE(pItalic->isItalic());
    build(pItalic);
    // Either a face of its own or the slanted upright one: both lean.
    EXPECT_GT(m_metrics['I'].blackBoxX, uprightWidth * 1.5f);
}

// Fonts of one face and depth share one block of glyph lists; the lists of
// codes outside those asked for draw nothing and measure as nothing.
TEST_F(qvGLOutlineFontTest, GlyphListsAreSharedPerFaceAndDepth)
{
    auto pFont = font("DejaVu Sans");
    qvGLDeviceContext other;
    other.selectFont(font("DejaVu Sans"));
    build(pFont);
    auto same = other.useFontOutlines(0, 256, 0.0f, kDepth, nullptr);
    auto deeper = other.useFontOutlines(0, 256, 0.0f, kDepth * 2, nullptr);
    EXPECT_EQ(same, m_pGlyphs);
    ASSERT_NE(deeper, nullptr);
    EXPECT_NE(deeper, m_pGlyphs);
    EXPECT_NE(deeper->getListBase(), m_pGlyphs->getListBase());

    qvGLGlyphMetrics digits[10] = {};
    auto some = other.useFontOutlines('0', 10, 0.0f, kDepth, digits);
    ASSERT_NE(some, nullptr);
    EXPECT_EQ(some->getFirst(), unsigned('0'));
    EXPECT_EQ(some->getCount(), 10u);
    EXPECT_FLOAT_EQ(digits[1].cellIncX, m_metrics['1'].cellIncX);
    EXPECT_EQ(some->getMetrics('A').cellIncX, 0.0f);
    const unsigned digitBase = some->getListBase();
    EXPECT_FALSE(qvFeedbackTriangles([&] { glCallList(digitBase + '1'); }, 2000).empty());
    EXPECT_TRUE(qvFeedbackTriangles([&] { glCallList(digitBase + 'A'); }, 2000).empty());

    // Without a font nothing is built; selecting answers the font selected
    // before.
    qvGLDeviceContext empty;
    EXPECT_EQ(empty.useFontOutlines(0, 256, 0.0f, kDepth, nullptr), nullptr);
    EXPECT_EQ(other.selectFont(nullptr)->getFaceName(), "DejaVu Sans");
    EXPECT_EQ(other.getFont(), nullptr);
}

// A block lives while it is held, by its users or among the few the kit
// keeps at hand, and its lists go with it.
TEST_F(qvGLOutlineFontTest, ABlockGoesWithItsLastHolder)
{
    m_context.selectFont(font("DejaVu Sans"));
    auto pBlock = m_context.useFontOutlines(0, 256, 0.0f, 0.125f, nullptr);
    ASSERT_NE(pBlock, nullptr);
    const unsigned base = pBlock->getListBase();
    pBlock.reset();
    EXPECT_TRUE(glIsList(base + 'A'));
    // Enough other blocks push it out of the kit's hands.
    for (int i = 1; i <= 8; ++i)
        EXPECT_NE(m_context.useFontOutlines(0, 256, 0.0f, 0.125f + 0.01f * float(i), nullptr), nullptr);
    EXPECT_FALSE(glIsList(base + 'A'));
}
