#include "scene/qv3dfontshape.h"

#include "base/qvboundingboxset.h"
#include "math/qvmatrix4f.h"

#include "qvgl.h"

#include <GL/gl.h>

#include <strings.h>

namespace
{
// Every attribute group of OpenGL 1.1, as the text has always pushed them
// (later headers widen GL_ALL_ATTRIB_BITS to every bit).
const GLbitfield kAllAttributeGroups = 0x000FFFFF;
// An axis no longer than this turns nothing, as in glRotatef, unless it
// lies along one of the coordinate axes.
const float kShortestTurnAxis = 1.0e-4f;
}

qv3DFontShape::qv3DFontShape(CollisionType type, ObjectState state)
    : qvPrimitive(type, state), m_nListBase(0), m_fScaleX(1), m_fScaleY(1), m_fAngle(0), m_fAxisX(0), m_fAxisY(0),
      m_fAxisZ(0), m_fWidth(0), m_fHeight(0), m_fDepth(0), m_nWeight(kDefaultWeight), m_bItalic(false),
      m_bUnderline(false), m_pDeviceContext(nullptr), m_bGlyphsPrepared(false)
{
    setObjectType(QV_3D_FONT_SHAPE);
}

qv3DFontShape::~qv3DFontShape()
{
}

void qv3DFontShape::deleteLists()
{
    // The last text that uses a block of glyph lists deletes it.
    m_pGlyphs.reset();
    m_nListBase = 0;
    m_bGlyphsPrepared = false;
}

void qv3DFontShape::prepareGlyphs()
{
    if (m_pGlyphs && !m_bGlyphsPrepared)
        m_bGlyphsPrepared = m_pGlyphs->prepare(m_strText);
}

void qv3DFontShape::createFont(const std::string& name, float scaleX, float scaleY, float depth, int weight,
                               bool italic, bool underline)
{
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_fDepth = depth;
    m_nWeight = weight <= 0 || weight > 900 ? kDefaultWeight : weight;
    m_bItalic = italic;
    m_bUnderline = underline;

    // The lists and metrics of an earlier font go, also when this one
    // cannot be built.
    deleteLists();
    if (!m_pDeviceContext)
        m_pDeviceContext = qvGL::getCurrentDeviceContext();
    m_strFontName = name;

    if (name.empty() || !m_pDeviceContext)
        return;
    const qvGLOutlineFont::Charset charset =
        strcasecmp(name.c_str(), "symbol") == 0 ? qvGLOutlineFont::SYMBOL_CHARSET : qvGLOutlineFont::ANSI_CHARSET;
    auto pFont = std::make_shared<qvGLOutlineFont>();
    if (!pFont->createFont(name, m_nWeight, italic, underline, charset))
        return;
    m_pDeviceContext->selectFont(pFont);
    // Every text of one font and depth draws through the same block of
    // glyph lists: a block of its own per text would cost the OpenGL
    // library more with every list it already holds. Only the lists of the
    // characters texts use are compiled: a scene of texts of many depths
    // would otherwise compile all 256 for each depth.
    m_pGlyphs = m_pDeviceContext->useFontOutlines(0, kGlyphCodes, 0.0f, depth, nullptr, true);
    if (m_pGlyphs)
        m_nListBase = m_pGlyphs->getListBase();
    prepareGlyphs();
    // The text set before keeps its measure until the next setText, but is
    // drawn with the new glyphs, scale and depth: its box follows them.
    if (!m_strText.empty())
        updateTextBox();
    load();
}

void qv3DFontShape::getFont(std::string& name, float& scaleX, float& scaleY, float& depth, int& weight,
                            bool& italic, bool& underline) const
{
    name = m_strFontName;
    scaleX = m_fScaleX;
    scaleY = m_fScaleY;
    depth = m_fDepth;
    weight = m_nWeight;
    italic = m_bItalic;
    underline = m_bUnderline;
}

const qvGLGlyphMetrics& qv3DFontShape::getGlyphMetrics(unsigned char code) const
{
    static const qvGLGlyphMetrics kNone = {};
    return m_pGlyphs ? m_pGlyphs->getMetrics(code) : kNone;
}

void qv3DFontShape::setText(const std::string& text)
{
    m_strText = text;
    m_bGlyphsPrepared = false;
    prepareGlyphs();
    if (text.empty())
        return;

    // The scale is added to the width, not multiplied: the text has always
    // been centred so.
    float width = 0;
    float height = 0;
    for (char c : text)
    {
        const qvGLGlyphMetrics& metrics = getGlyphMetrics(static_cast<unsigned char>(c));
        width += metrics.cellIncX;
        if (metrics.blackBoxY > height)
            height = metrics.blackBoxY;
    }
    m_fWidth = width + m_fScaleX;
    m_fHeight = height;
    updateTextBox();
}

qvBoundingBox qv3DFontShape::getDrawnBox() const
{
    // As drawShape places the glyphs: each glyph's black box at the pen,
    // the pen moved on by its advance; then moved left by half the width
    // and scaled, and the extrusion (towards -z from the front face)
    // centred on the origin in depth.
    qvBoundingBox box;
    float penX = 0;
    float penY = 0;
    for (char c : m_strText)
    {
        const qvGLGlyphMetrics& metrics = getGlyphMetrics(static_cast<unsigned char>(c));
        // A glyph without outline (a blank, a code without glyph) draws
        // nothing.
        if (metrics.blackBoxX > 0 || metrics.blackBoxY > 0)
        {
            const float left = penX + metrics.originX;
            const float top = penY + metrics.originY;
            box.update(qvVec3f(left, top - metrics.blackBoxY, 0));
            box.update(qvVec3f(left + metrics.blackBoxX, top, 0));
        }
        penX += metrics.cellIncX;
        penY += metrics.cellIncY;
    }
    if (box.isEmpty())
        return box;
    const float back = m_fDepth > 0 ? -m_fDepth : 0.0f;
    qvBoundingBox drawn;
    for (float x : {box.getMinPoint().x, box.getMaxPoint().x})
        for (float y : {box.getMinPoint().y, box.getMaxPoint().y})
            for (float z : {0.0f, back})
                drawn.update(qvVec3f(-m_fWidth / 2 + m_fScaleX * x, m_fScaleY * y, m_fDepth / 2 + z));
    return drawn;
}

void qv3DFontShape::updateTextBox()
{
    if (!m_pBoundingBoxSet)
        m_pBoundingBoxSet = new qvBoundingBoxSet;
    m_pBoundingBoxSet->clear();
    qvBoundingBox* pBox = new qvBoundingBox;
    const qvBoundingBox drawn = getDrawnBox();
    if (!drawn.isEmpty())
    {
        // The corners of the drawn box turned as glRotatef turns them (no
        // turn about an axis too short to have a direction), then placed at
        // the position and, as every shape's box, moved by the pivot.
        qvMatrix4f turn = qvIdentityMatrix4f;
        const qvVec3f axis(m_fAxisX, m_fAxisY, m_fAxisZ);
        const bool onOneAxis = int(axis.x != 0) + int(axis.y != 0) + int(axis.z != 0) == 1;
        if (onOneAxis || axis.length() > kShortestTurnAxis)
            turn.rotate(m_fAngle, axis);
        const qvVec3f place = getPosition() + getPivot();
        for (float x : {drawn.getMinPoint().x, drawn.getMaxPoint().x})
            for (float y : {drawn.getMinPoint().y, drawn.getMaxPoint().y})
                for (float z : {drawn.getMinPoint().z, drawn.getMaxPoint().z})
                {
                    qvVec3f corner(x, y, z);
                    turn.transformVector(corner);
                    pBox->update(corner + place);
                }
    }
    // A text that draws nothing has an empty box, which takes part in no
    // collision.
    m_pBoundingBoxSet->addBox(pBox);
}

void qv3DFontShape::setOrientation(float angle, float x, float y, float z)
{
    m_fAngle = angle;
    m_fAxisX = x;
    m_fAxisY = y;
    m_fAxisZ = z;
    if (!m_strText.empty())
        updateTextBox();
}

void qv3DFontShape::setPosition(const qvVec3f& v)
{
    qvPrimitive::setPosition(v);
    // The text is drawn at its position: a box left behind would collide
    // where nothing is drawn (a text is usually placed after it is set).
    if (!m_strText.empty())
        updateTextBox();
}

void qv3DFontShape::getOrientation(float& angle, float& x, float& y, float& z) const
{
    angle = m_fAngle;
    x = m_fAxisX;
    y = m_fAxisY;
    z = m_fAxisZ;
}

void qv3DFontShape::load()
{
}

void qv3DFontShape::updateBoundingBoxSet()
{
}

void qv3DFontShape::drawShape(qvRenderAction*)
{
    // Without lists of its own the text would call whatever lists other
    // objects have at the codes of its characters.
    if (m_strText.empty() || m_nListBase == 0)
        return;
    // A text set while no context could compile its lists has them made
    // at its first draw (a direct one: a shape's own list is recorded
    // after it).
    prepareGlyphs();
    const qvVec3f& p = getPosition();
    glPushMatrix();
    glPushAttrib(kAllAttributeGroups);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTranslatef(p.x, p.y, p.z);
    glRotatef(m_fAngle, m_fAxisX, m_fAxisY, m_fAxisZ);
    glTranslatef(-m_fWidth / 2, 0, m_fDepth / 2);
    glScalef(m_fScaleX, m_fScaleY, 1);
    glPushAttrib(GL_LIST_BIT);
    glListBase(m_nListBase);
    glCallLists(GLsizei(m_strText.size()), GL_UNSIGNED_BYTE, m_strText.data());
    glPopAttrib();
    glPopAttrib();
    glPopMatrix();
}
