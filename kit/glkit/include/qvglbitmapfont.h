#ifndef QVGLBITMAPFONT_H
#define QVGLBITMAPFONT_H

#include <string>
#include <vector>

// A bitmap font for labels drawn into an OpenGL view. createFont picks the
// installed face that best matches the request and renders its glyphs for the
// character codes 0 to 255 (Latin-1) into one-bit bitmaps held by the font;
// it needs no OpenGL context, so a font can be made before any exists.
// printString draws with glBitmap into the current context. The font owns its
// glyph bitmaps; it holds no OpenGL objects.
class qvGLBitmapFont
{
public:
    qvGLBitmapFont();
    ~qvGLBitmapFont();
    qvGLBitmapFont(const qvGLBitmapFont&) = delete;
    qvGLBitmapFont& operator=(const qvGLBitmapFont&) = delete;

    // Renders the glyphs of the face that best matches the face name (empty
    // for the default sans-serif face), height and weight in the ways of the
    // Windows font request: a height above 0 is the cell height in pixels, below
    // 0 the character height, 0 a default of 12; weight 0 is any weight, 400
    // normal, 700 bold. Replaces the glyphs of an earlier call. False, leaving
    // the font without glyphs, when no face can be found or read.
    bool createFont(const std::string& faceName, int height, int weight, bool italic, bool underline);
    bool isCreated() const { return m_bCreated; }

    // What the last createFont asked for, and the font file that serves it.
    const std::string& getFaceName() const { return m_faceName; }
    const std::string& getFontFile() const { return m_fontFile; }
    int getHeight() const { return m_nHeight; }
    int getWeight() const { return m_nWeight; }
    bool isItalic() const { return m_bItalic; }
    bool isUnderline() const { return m_bUnderline; }

    // The distance from the start of text to the start of the next, in pixels.
    float getStringWidth(const std::string& text) const;

    // Draws text in colour (r, g, b) into the current context, the baseline
    // starting at the raster position of (x, y, z): with bRasterPos3D a point
    // placed by the current modelview and projection matrices, otherwise
    // window coordinates in pixels (z the window depth). Lighting and
    // texturing are off for the text; every OpenGL setting it touches, the
    // current colour and raster position included, is restored afterwards.
    // Does nothing before a successful createFont.
    void printString(const std::string& text, float x, float y, float z, float r, float g, float b,
                     bool bRasterPos3D) const;

private:
    struct Glyph
    {
        int width = 0;
        int rows = 0;
        float xOrigin = 0;
        float yOrigin = 0;
        float advance = 0;
        std::vector<unsigned char> bits; // rows bottom up, (width + 7) / 8 bytes each
    };

    void clear();

    bool m_bCreated;
    std::string m_faceName;
    std::string m_fontFile;
    int m_nHeight;
    int m_nWeight;
    bool m_bItalic;
    bool m_bUnderline;
    int m_nUnderlineDepth;     // pixels from the baseline down to the underline's bottom
    int m_nUnderlineThickness; // pixels
    std::vector<Glyph> m_glyphs;
};

#endif
