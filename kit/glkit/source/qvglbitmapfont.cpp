/*
 * Builds a Latin-1 bitmap font: createFont matches a face through fontconfig, opens it with
 * FreeType, sizes it, and renders codes 32 to 255 as one-bit glyphs flipped bottom up for
 * glBitmap, plus underline metrics. The FreeType library and face live only during createFont;
 * afterwards the font holds plain byte vectors. getStringWidth and printString both walk the same
 * per-code advances, so the measured width matches the drawn width and the underline length.
 */
#include "qvglbitmapfont.h"

#include "qvglfontmatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const int kGlyphCount = 256;
const int kDefaultHeight = 12;
}

qvGLBitmapFont::qvGLBitmapFont()
    : m_bCreated(false), m_nHeight(0), m_nWeight(0), m_bItalic(false), m_bUnderline(false),
      m_nUnderlineDepth(0), m_nUnderlineThickness(0)
{
}

qvGLBitmapFont::~qvGLBitmapFont()
{
}

void qvGLBitmapFont::clear()
{
    m_bCreated = false;
    m_fontFile.clear();
    m_glyphs.clear();
    m_nUnderlineDepth = 0;
    m_nUnderlineThickness = 0;
}

bool qvGLBitmapFont::createFont(const std::string& faceName, int height, int weight, bool italic, bool underline)
{
    clear();
    m_faceName = faceName;
    m_nHeight = height;
    m_nWeight = weight;
    m_bItalic = italic;
    m_bUnderline = underline;

    // Negative heights use their magnitude; for example -14 asks for 14 pixels and 0 for 12.
    const int pixels = height == 0 ? kDefaultHeight : std::abs(height);
    qvGLFontMatch match;
    if (!qvGLMatchFont(faceName, pixels, weight, italic, match))
        return false;
    const std::string& file = match.file;
    const int index = match.index;

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
    {
        FT_Done_FreeType(library);
        return false;
    }

    // A positive height asks for the whole cell (ascent plus descent), as
    // Windows reads it; the em size is then correspondingly smaller.
    int emPixels = pixels;
    // Example: 20 pixels, 2048 units per em, ascender 1854 and descender -434 give a cell of 2288
    // units and an em of round(20 * 2048 / 2288) = 18 pixels.
    const int cellUnits = face->ascender - face->descender;
    if (height > 0 && FT_IS_SCALABLE(face) && cellUnits > 0)
        emPixels = std::max(1, static_cast<int>(std::lround(double(pixels) * face->units_per_EM / cellUnits)));
    // A face that cannot be scaled to that size but has fixed strikes falls back to its first
    // strike.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) != 0 && face->num_fixed_sizes > 0)
        FT_Select_Size(face, 0);

    // Every code starts as an empty glyph, so codes 0 to 31 and codes that fail to load draw
    // nothing and advance 0.
    m_glyphs.assign(kGlyphCount, Glyph());
    // Control codes draw nothing and do not advance.
    for (int code = 32; code < kGlyphCount; ++code)
    {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph& glyph = m_glyphs[code];
        // FreeType gives the advance in 26.6 fixed point; dividing by 64 turns it into pixels.
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.width == 0 || bitmap.rows == 0)
            continue;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.xOrigin = static_cast<float>(-slot->bitmap_left);
        // glBitmap's origin is measured from the bitmap's lower-left corner; for example 10 rows
        // with the top 8 above the baseline give 2, putting two rows below it.
        glyph.yOrigin = static_cast<float>(glyph.rows - slot->bitmap_top);
        // Rows are packed to whole bytes without padding (width 9 takes 2 bytes), which relies on
        // printString setting unpack alignment 1.
        const int rowBytes = (glyph.width + 7) / 8;
        const int pitch = std::abs(bitmap.pitch);
        glyph.bits.assign(size_t(rowBytes) * glyph.rows, 0);
        // FreeType rows run top down (for a positive pitch), glBitmap's bottom up.
        for (int row = 0; row < glyph.rows; ++row)
        {
            // With a negative pitch the rows are already stored bottom up, so the source index is
            // mirrored too and row order is kept.
            const int sourceRow = bitmap.pitch >= 0 ? row : glyph.rows - 1 - row;
            const unsigned char* source = bitmap.buffer + size_t(sourceRow) * pitch;
            std::copy(source, source + rowBytes, glyph.bits.begin() + size_t(glyph.rows - 1 - row) * rowBytes);
        }
    }

    if (FT_IS_SCALABLE(face))
    {
        const long position = FT_MulFix(face->underline_position, face->size->metrics.y_scale);
        const long thickness = FT_MulFix(face->underline_thickness, face->size->metrics.y_scale);
        m_nUnderlineThickness = std::max(1, static_cast<int>(std::lround(thickness / 64.0)));
        // FreeType's underline position marks the centre of the line, so half the thickness is
        // added; for example -2 pixels with thickness 2 gives a depth of 3.
        m_nUnderlineDepth = std::max(0, static_cast<int>(std::lround(-position / 64.0)) + m_nUnderlineThickness / 2);
    }
    else
    {
        // Faces that cannot be scaled have no underline metrics, so a one-pixel line one pixel
        // below the baseline is used.
        m_nUnderlineThickness = 1;
        m_nUnderlineDepth = 1;
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // The file and flag are set only at the end, so every earlier return leaves the font uncreated
    // after clear().
    m_fontFile = file;
    m_bCreated = true;
    return true;
}

float qvGLBitmapFont::getStringWidth(const std::string& text) const
{
    if (!m_bCreated)
        return 0;
    float width = 0;
    for (char c : text)
        width += m_glyphs[static_cast<unsigned char>(c)].advance;
    return width;
}

void qvGLBitmapFont::printString(const std::string& text, float x, float y, float z, float r, float g, float b,
                                 bool bRasterPos3D) const
{
    if (!m_bCreated || text.empty())
        return;
    static const GLubyte kNoBits = 0;

    // These pushes undo the colour, raster position, enables and unpack settings changed below
    // when the matching pops run.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);

    // The raster colour is taken from the current colour when the raster
    // position is set.
    glColor3f(r, g, b);
    // glWindowPos places the text in window pixels without the matrices; glRasterPos transforms
    // the point and can leave the raster position invalid, in which case nothing is drawn.
    if (bRasterPos3D)
        glRasterPos3f(x, y, z);
    else
        glWindowPos3f(x, y, z);

    float width = 0;
    for (char c : text)
    {
        const Glyph& glyph = m_glyphs[static_cast<unsigned char>(c)];
        // Each call moves the raster position by the glyph's advance, so the glyphs follow one
        // another without setting the position again.
        glBitmap(glyph.width, glyph.rows, glyph.xOrigin, glyph.yOrigin, glyph.advance, 0,
                 glyph.bits.empty() ? &kNoBits : glyph.bits.data());
        width += glyph.advance;
    }

    if (m_bUnderline && width >= 1)
    {
        const int lineWidth = static_cast<int>(std::lround(width));
        const std::vector<GLubyte> line(size_t((lineWidth + 7) / 8) * m_nUnderlineThickness, 0xFF);
        // The raster position now sits at the end of the text: an x origin of width reaches back
        // to its start and the depth drops the line below the baseline; for example a width of
        // 37.4 gives 37 pixels, 5 bytes a row.
        glBitmap(lineWidth, m_nUnderlineThickness, width, static_cast<float>(m_nUnderlineDepth), 0, 0, line.data());
    }

    glPopClientAttrib();
    glPopAttrib();
}
