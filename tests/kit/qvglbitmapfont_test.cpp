/*
 * Tests qvGLBitmapFont's creation with and without a context, its width measurement, its drawing
 * at scene or window coordinates, and that drawing leaves OpenGL's state as it found it. Before
 * each test the fixture clears the OSMesa buffer to black, loads identity matrices and creates a
 * 14-pixel Arial font. The tests then read the buffer back through litPixels and rowCount, which
 * count non-black pixels after glFinish.
 */
#include "qvglbitmapfont.h"

#include "qvgl.h"
#include "support/qvtestsupport.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// A fresh black frame with identity matrices over the whole test context.
class qvGLBitmapFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The viewport spans the whole buffer, so scene point (0, 0) lands at (width / 2, height /
        // 2), as the checks below expect.
        glViewport(0, 0, qvTestGL::width(), qvTestGL::height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // A failed ASSERT here skips the test body.
        ASSERT_TRUE(m_font.createFont("Arial", 14, 400, false, false));
    }

    struct Lit
    {
        int count = 0;
        // Minimums start huge and maximums at -1, so the first lit pixel sets both; with nothing
        // lit, count stays 0 and the extents keep these values.
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        bool otherColour = false;
    };
    // The pixels that are not black, with their extent; otherColour when one
    // of them is not the colour given.
    static Lit litPixels(unsigned char r, unsigned char g, unsigned char b)
    {
        // Rendering may still be pending; glFinish makes the buffer complete before it is read.
        glFinish();
        Lit lit;
        const unsigned char* pixels = qvTestGL::colorBuffer();
        for (int y = 0; y < qvTestGL::height(); ++y)
            for (int x = 0; x < qvTestGL::width(); ++x)
            {
                // Four bytes per pixel; row y counts up from the bottom like window coordinates,
                // which is why minY is compared with the raster y of 20 below.
                const unsigned char* p = pixels + (size_t(y) * qvTestGL::width() + x) * 4;
                // Only RGB decides black; alpha is ignored.
                if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                    continue;
                ++lit.count;
                lit.minX = std::min(lit.minX, x);
                lit.maxX = std::max(lit.maxX, x);
                lit.minY = std::min(lit.minY, y);
                lit.maxY = std::max(lit.maxY, y);
                if (p[0] != r || p[1] != g || p[2] != b)
                    lit.otherColour = true;
            }
        return lit;
    }

    // The lit pixels of one row.
    static int rowCount(int y)
    {
        glFinish();
        const unsigned char* row = qvTestGL::colorBuffer() + size_t(y) * qvTestGL::width() * 4;
        int count = 0;
        for (int x = 0; x < qvTestGL::width(); ++x)
            count += row[x * 4] != 0;
        return count;
    }

    qvGLBitmapFont m_font;
};
}

TEST_F(qvGLBitmapFontTest, CreatedWithoutAContext)
{
    qvGLBitmapFont font;
    EXPECT_FALSE(font.isCreated());
    ASSERT_TRUE(OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0));
    ASSERT_FALSE(qvGL::hasGLContext());
    // Creation succeeds without a context; the check waits until the context is back.
    const bool created = font.createFont("Arial", 14, 400, false, false);
    font.printString("X", 0, 0, 0, 1, 1, 1, true); // no context: nothing to draw into
    // The context is restored before the ASSERTs below, so a failing one cannot leave later tests
    // without a context.
    qvTestGL::resize(qvTestGL::width(), qvTestGL::height());

    ASSERT_TRUE(created);
    EXPECT_TRUE(font.isCreated());
    EXPECT_FALSE(font.getFontFile().empty());
    EXPECT_EQ("Arial", font.getFaceName());
    EXPECT_EQ(14, font.getHeight());
    EXPECT_EQ(400, font.getWeight());
}

TEST_F(qvGLBitmapFontTest, AnyFaceNameFindsAFont)
{
    // An empty name and an unknown name must still yield a usable font, here with a negative
    // height.
    for (const char* name : {"", "NoSuchFaceAnywhere", "DejaVu Sans Mono"})
    {
        qvGLBitmapFont font;
        EXPECT_TRUE(font.createFont(name, -20, 700, true, true)) << name;
        EXPECT_GT(font.getStringWidth("W"), 0) << name;
    }
}

TEST_F(qvGLBitmapFontTest, WidthsAddUpAndGrowWithHeight)
{
    const float x = m_font.getStringWidth("X");
    EXPECT_GT(x, 4);
    EXPECT_FLOAT_EQ(2 * x, m_font.getStringWidth("XX"));
    // The explicit length of 3 keeps "X\n\t" whole; the line feed and tab add no width.
    EXPECT_FLOAT_EQ(x, m_font.getStringWidth(std::string("X\n\t", 3)));
    EXPECT_FLOAT_EQ(0, m_font.getStringWidth(""));

    qvGLBitmapFont big;
    ASSERT_TRUE(big.createFont("Arial", 40, 400, false, false));
    // With height 40 against 14, one "X" is expected to be more than twice as wide.
    EXPECT_GT(big.getStringWidth("X"), 2 * x);
}

TEST_F(qvGLBitmapFontTest, PrintsAtAPointOfTheScene)
{
    // Colour, lighting, texturing and the raster position are set here so the checks below can
    // show that printString put them back.
    glColor4f(0.2f, 0.4f, 0.6f, 0.8f);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glRasterPos2f(0.9f, 0.9f);
    GLfloat rasterBefore[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, rasterBefore);

    // (0, 0) is the middle of the view: the text starts there.
    m_font.printString("XYZ", 0, 0, 0, 1, 0, 0, true);
    const Lit lit = litPixels(255, 0, 0);
    EXPECT_GT(lit.count, 20);
    EXPECT_FALSE(lit.otherColour);
    EXPECT_NEAR(qvTestGL::width() / 2, lit.minX, 2);
    EXPECT_NEAR(qvTestGL::height() / 2, lit.minY, 1);
    // The right edge is the start plus the measured width, within 3 pixels.
    EXPECT_NEAR(qvTestGL::width() / 2 + m_font.getStringWidth("XYZ"), lit.maxX, 3);
    // A 14-pixel font spans no more than 16 rows.
    EXPECT_LE(lit.maxY - lit.minY, 16);

    // Everything it touched is as it was.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(0.4f, colour[1]);
    EXPECT_FLOAT_EQ(0.8f, colour[3]);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat rasterAfter[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, rasterAfter);
    EXPECT_FLOAT_EQ(rasterBefore[0], rasterAfter[0]);
    EXPECT_FLOAT_EQ(rasterBefore[1], rasterAfter[1]);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // 4 is OpenGL's default unpack alignment, and printString must leave it unchanged.
    EXPECT_EQ(4, alignment);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvGLBitmapFontTest, PrintsAtWindowCoordinates)
{
    // The last argument false places the text at window pixel (10, 20).
    m_font.printString("T", 10, 20, 0, 1, 1, 1, false);
    Lit lit = litPixels(255, 255, 255);
    ASSERT_GT(lit.count, 10);
    EXPECT_NEAR(10, lit.minX, 2);
    EXPECT_EQ(20, lit.minY); // "T" sits on the baseline
    EXPECT_FALSE(lit.otherColour);
    // Upright: the bar of the "T" is at its top.
    EXPECT_GT(rowCount(lit.maxY), 2 * rowCount(lit.minY));

    // Latin-1 codes above 127 have glyphs too.
    glClear(GL_COLOR_BUFFER_BIT);
    m_font.printString("\xE9", 10, 20, 0, 1, 1, 1, false);
    EXPECT_GT(litPixels(255, 255, 255).count, 5);
}

TEST_F(qvGLBitmapFontTest, UnderlineRunsBelowTheBaseline)
{
    qvGLBitmapFont underlined;
    ASSERT_TRUE(underlined.createFont("Arial", 14, 400, false, true));
    underlined.printString("TT", 10, 20, 0, 1, 1, 1, false);
    const Lit lit = litPixels(255, 255, 255);
    // The underline puts lit pixels below baseline row 20.
    EXPECT_LT(lit.minY, 20);
    // The line spans the text.
    EXPECT_NEAR(underlined.getStringWidth("TT"), rowCount(lit.minY), 1);
}

TEST_F(qvGLBitmapFontTest, NothingBeforeCreateFontOrOutsideTheView)
{
    qvGLBitmapFont font;
    // A font never created draws nothing.
    font.printString("X", 0, 0, 0, 1, 1, 1, true);
    m_font.printString("X", 5, 5, 5, 1, 1, 1, true); // clipped: the raster position is invalid
    m_font.printString("", 0, 0, 0, 1, 1, 1, true);
    // None of the three calls above may light any pixel or raise an OpenGL error.
    EXPECT_EQ(0, litPixels(255, 255, 255).count);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
