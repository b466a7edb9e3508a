#ifndef QVGLOUTLINEFONT_H
#define QVGLOUTLINEFONT_H

#include <memory>
#include <string>

// Solid glyphs for three-dimensional text, in the ways of the Windows font
// machinery that such text was first written for: a font is asked for by
// face name, weight and style (CreateFont), selected into a device context
// (SelectObject), and the context compiles one OpenGL display list per
// character code with the glyph's outline filled and extruded, and reports
// each glyph's metrics (wglUseFontOutlines with polygons). Faces are found
// through fontconfig and read with FreeType; the GLU tessellator fills the
// outlines.
//
// Units: a glyph is built one em high (the font's em square is 1 x 1), its
// origin on the baseline at (0, 0, 0), its front face in the plane z = 0
// facing +z, extruded towards -z by the extrusion depth; its list ends by
// moving the current position (the modelview matrix) by the glyph's cell
// advance.

// The metrics of one glyph, in ems, as wglUseFontOutlines reports them.
struct qvGLGlyphMetrics
{
    // The width and height of the smallest box around the glyph's outline.
    float blackBoxX;
    float blackBoxY;
    // The upper-left corner of that box, relative to the glyph's origin.
    float originX;
    float originY;
    // How far the glyph moves the current position.
    float cellIncX;
    float cellIncY;
};

// A block of 256 display lists, one per character code (list base + code),
// each drawing its glyph and then moving by its advance, as a device
// context built them. Blocks are shared: every request for the same face,
// character set, codes, deviation and extrusion gets the same one, and its
// lists are deleted when the last holder lets go (with an OpenGL context
// current then; without one they went with their context). The kit holds
// the last few blocks built itself, for the scene loaded next.
//
// A block asked for on demand compiles the list of a code only when a text
// needs it (prepare): most texts use a few of the 256 codes, and a scene of
// many depths would otherwise compile 256 lists for each. Until then the
// list names are reserved and draw nothing.
class qvGLOutlineGlyphs
{
public:
    qvGLOutlineGlyphs(unsigned listBase, unsigned first, unsigned count);
    ~qvGLOutlineGlyphs();
    qvGLOutlineGlyphs(const qvGLOutlineGlyphs&) = delete;
    qvGLOutlineGlyphs& operator=(const qvGLOutlineGlyphs&) = delete;

    // The list of character code 0.
    unsigned getListBase() const { return m_nListBase; }
    // The codes that have glyphs; the lists of the others draw nothing.
    unsigned getFirst() const { return m_nFirst; }
    unsigned getCount() const { return m_nCount; }
    // The metrics of a code; zero outside the codes built.
    const qvGLGlyphMetrics& getMetrics(unsigned char code) const { return m_Metrics[code]; }

    // Compiles the lists of the text's codes that are not compiled yet.
    // Needs the OpenGL context the block was made in current, outside the
    // compiling of a display list; false, and nothing compiled, otherwise.
    bool prepare(const std::string& text) const;

private:
    friend class qvGLDeviceContext;
    struct Source;

    // Compiles the lists of the codes marked in wanted that are missing;
    // the caller has checked the context.
    void compile(const bool (&wanted)[256]) const;

    unsigned m_nListBase;
    unsigned m_nFirst;
    unsigned m_nCount;
    qvGLGlyphMetrics m_Metrics[256];
    // What the missing lists are compiled from; let go once all are.
    mutable std::shared_ptr<const Source> m_pSource;
    mutable bool m_bCompiled[256];
    mutable unsigned m_nMissing;
};

// A font for outline glyphs. Creating it only finds the face; the outlines
// are read when a device context it is selected into builds them.
class qvGLOutlineFont
{
public:
    enum Charset
    {
        // Codes 0 to 255 as the Windows Latin-1 code page (1252) reads them.
        ANSI_CHARSET,
        // Codes 0 to 255 as a symbol font's own codes; Latin-1 for a face
        // that has none.
        SYMBOL_CHARSET
    };

    qvGLOutlineFont();
    ~qvGLOutlineFont();
    qvGLOutlineFont(const qvGLOutlineFont&) = delete;
    qvGLOutlineFont& operator=(const qvGLOutlineFont&) = delete;

    // Finds the installed scalable face that best matches the face name,
    // weight (400 normal, 700 bold, 0 any) and style; an italic asked of a
    // face that has none is slanted. False, and no face, for an empty name
    // or when nothing matches. The underline is noted only: outline glyphs
    // carry none, as on Windows.
    bool createFont(const std::string& faceName, int weight, bool italic, bool underline, Charset charset);
    bool isCreated() const { return !m_fontFile.empty(); }

    const std::string& getFaceName() const { return m_faceName; }
    // The file of the face found, empty when none.
    const std::string& getFontFile() const { return m_fontFile; }
    int getFaceIndex() const { return m_nFaceIndex; }
    int getWeight() const { return m_nWeight; }
    bool isItalic() const { return m_bItalic; }
    // True when the italic is made by slanting an upright face.
    bool isSlanted() const { return m_bSlanted; }
    bool isUnderline() const { return m_bUnderline; }
    Charset getCharset() const { return m_eCharset; }

private:
    void clear();

    std::string m_faceName;
    std::string m_fontFile;
    int m_nFaceIndex;
    int m_nWeight;
    bool m_bItalic;
    bool m_bSlanted;
    bool m_bUnderline;
    Charset m_eCharset;
};

// The place a font is selected into, standing in for a Windows device
// context. It holds the selected font (shared with whoever made it).
class qvGLDeviceContext
{
public:
    qvGLDeviceContext();
    ~qvGLDeviceContext();
    qvGLDeviceContext(const qvGLDeviceContext&) = delete;
    qvGLDeviceContext& operator=(const qvGLDeviceContext&) = delete;

    // Makes the font current; answers the one current before (null none).
    std::shared_ptr<const qvGLOutlineFont> selectFont(std::shared_ptr<const qvGLOutlineFont> font);
    const std::shared_ptr<const qvGLOutlineFont>& getFont() const { return m_pFont; }

    // The block of glyph lists of the selected font (wglUseFontOutlines
    // with polygons): for each character code from first on, count of them
    // (codes above 255 are left out), the glyph's outline filled, extruded
    // by extrusion towards -z (flat when extrusion is not above 0), with
    // normals, then the move by its cell advance; a code whose glyph the
    // face lacks, a control code or a code outside the range gives a list
    // that neither draws nor moves. metrics, when given, receives count
    // records, of the codes from first on. deviation is the largest distance
    // of the flattened curves from the true outline, in ems; 0 means one unit
    // of the face's design grid. Needs a current OpenGL context, outside the
    // compiling of a display list. Null without a selected font, without a
    // context, or when the face cannot be read.
    // With onDemand, the block's lists are compiled as texts need them
    // (qvGLOutlineGlyphs::prepare) rather than all at once.
    std::shared_ptr<const qvGLOutlineGlyphs> useFontOutlines(unsigned first, unsigned count, float deviation,
                                                             float extrusion, qvGLGlyphMetrics* metrics,
                                                             bool onDemand = false) const;

private:
    std::shared_ptr<const qvGLOutlineFont> m_pFont;
};

namespace qvGL
{
// The device context of the calling thread's current OpenGL context, made
// on first use; null while no OpenGL context is current.
qvGLDeviceContext* getCurrentDeviceContext();
// Lets go of the glyph blocks and faces the kit keeps for the next load:
// a block nobody else holds has its lists deleted now (call it with the
// context they were built in current, as shut-down does).
void releaseRecentGlyphs();
}

#endif
