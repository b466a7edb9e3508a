#ifndef QV3DFONTSHAPE_H
#define QV3DFONTSHAPE_H

#include "base/qvboundingbox.h"
#include "scene/qvprimitive.h"

#include "qvgloutlinefont.h"

#include <cstddef>
#include <memory>
#include <string>

// A line of text drawn as extruded solid glyphs. createFont gets a block of
// 256 display lists, one per character code, with the glyphs of codes 0 to
// 254 from the outlines of an installed font, each glyph one em high,
// extruded by the depth towards -z and moving the current position by its
// advance, and keeps every glyph's metrics; setText measures the text with
// them and sizes the collision box. The shape is drawn at its position
// turned by its orientation, moved left by half its measured width (in
// ems, with the scale added to it, so that only a text of scale 1 stands
// about centred), scaled by the font's scale, its baseline through the
// position and its extrusion centred on it in depth, with texture
// coordinates generated in object space; its box encloses the glyphs so
// drawn. It ignores its tessellation.
// The block of lists is shared by every text of the same font and depth
// and deleted with the last of them; the shape does not own the device
// context it builds fonts in.
class qv3DFontShape : public qvPrimitive
{
public:
    // The weight a font is built with when the one asked for is not above 0
    // or is above 900.
    static constexpr int kDefaultWeight = 400;
    // The character codes with a glyph (0 to 254); the list of 255 draws
    // nothing.
    static constexpr unsigned kGlyphCodes = 255;
    // The longest text a scene file may give a shape. A text is one line (a
    // label, a sign, a title: tens of characters, a few hundred at most, and
    // a thousand ems long at scale 1), and every character is drawn in
    // every frame: about 6 ms a frame at this length with Mesa's software
    // rasteriser, where a text of a million characters took seconds. The
    // scene readers refuse longer ones; a host may set any text itself.
    static constexpr std::size_t kMaxFileTextLength = 1024;

    explicit qv3DFontShape(CollisionType type = BOUNDINGBOX, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_3D_FONT_SHAPE; }

    // Gets the glyph lists and metrics of the font from the device context
    // (the current OpenGL context's when none was set), letting go of those
    // of an earlier call. The name "symbol", in any case, asks for the symbol
    // character set. With an empty name, a name no installed font answers,
    // or no OpenGL context, the shape is left without lists (list base 0)
    // and with zero metrics. Scale, depth, weight and style are kept
    // whatever happens, the weight corrected to kDefaultWeight when not in
    // 1 to 900. Needs a current OpenGL context to make lists.
    void createFont(const std::string& name, float scaleX, float scaleY, float depth, int weight, bool italic,
                    bool underline);
    // What the last createFont was given, the weight as corrected.
    void getFont(std::string& name, float& scaleX, float& scaleY, float& depth, int& weight, bool& italic,
                 bool& underline) const;

    // Stores the text; a text that is not empty is measured with the
    // current metrics and its box rebuilt (an empty one keeps both).
    void setText(const std::string& text);
    const std::string& getText() const { return m_strText; }

    // The rotation applied before drawing: angle in degrees about the axis.
    // The box of a text that is set follows it.
    void setOrientation(float angle, float x, float y, float z);
    // Stores the position; the box of a text that is set follows it.
    void setPosition(const qvVec3f& v) override;
    void getOrientation(float& angle, float& x, float& y, float& z) const;

    // The device context the next createFont builds in; the shape does not
    // own it.
    void setDeviceContextManual(qvGLDeviceContext* pContext) { m_pDeviceContext = pContext; }
    qvGLDeviceContext* getDeviceContext() const { return m_pDeviceContext; }

    // The measured width (the glyphs' advances summed, plus scale x) and
    // height (the tallest glyph's black box) of the text, in ems, unscaled:
    // the text is drawn moved left by half this width before it is scaled.
    float getWidth() const { return m_fWidth; }
    float getHeight() const { return m_fHeight; }
    // The box the text's glyphs are drawn in, in the shape's own frame:
    // scaled and placed as drawn, before the orientation turns it and the
    // position moves it; empty when the text draws nothing. The collision
    // box is this box turned and placed (and moved by the pivot, as every
    // shape's box is).
    qvBoundingBox getDrawnBox() const;
    // The first of the 256 display lists (that of code 0), 0 when none.
    unsigned getListBase() const { return m_nListBase; }
    // The metrics of a character code; zero for codes without a glyph and
    // before a font is built.
    const qvGLGlyphMetrics& getGlyphMetrics(unsigned char code) const;

    // Nothing: the box is made by setText.
    void load() override;
    void updateBoundingBoxSet() override;
    // Draws the text through the glyph lists; nothing without text or lists.
    void drawShape(qvRenderAction* action) override;

protected:
    ~qv3DFontShape() override;

private:
    void deleteLists();
    // Rebuilds the collision box around what drawShape draws.
    void updateTextBox();
    // Has the lists of the text's characters compiled, where the context
    // allows it now.
    void prepareGlyphs();

    unsigned m_nListBase;
    float m_fScaleX;
    float m_fScaleY;
    float m_fAngle;
    float m_fAxisX;
    float m_fAxisY;
    float m_fAxisZ;
    std::string m_strText;
    std::string m_strFontName;
    float m_fWidth;
    float m_fHeight;
    float m_fDepth;
    int m_nWeight;
    bool m_bItalic;
    bool m_bUnderline;
    qvGLDeviceContext* m_pDeviceContext;
    // The block of glyph lists the list base names, held while it is used;
    // it keeps the glyph metrics too, which every text of the font shares.
    std::shared_ptr<const qvGLOutlineGlyphs> m_pGlyphs;
    // True once the block holds the lists of every character of the text:
    // the block compiles only the lists that some text needs.
    bool m_bGlyphsPrepared;
};

#endif
