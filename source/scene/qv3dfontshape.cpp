#include "scene/qv3dfontshape.h"

#include "base/qvboundingboxset.h"
#include "math/qvmath.h"

#include "qvgl.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <strings.h>

qv3DFontShape::qv3DFontShape(CollisionType type, ObjectState state)
    : qvPrimitive(type, state), m_nListBase(0), m_fScaleX(1), m_fScaleY(1), m_fAngle(0), m_fAxisX(0), m_fAxisY(0),
      m_fAxisZ(0), m_fWidth(0), m_fHeight(0), m_fDepth(0), m_nWeight(kDefaultWeight), m_bItalic(false),
      m_bUnderline(false), m_pDeviceContext(nullptr), m_Metrics()
{
    setObjectType(QV_3D_FONT_SHAPE);
}

qv3DFontShape::~qv3DFontShape()
{
    deleteLists();
}

void qv3DFontShape::deleteLists()
{
    // Without a context the lists went with it.
    if (m_nListBase && qvGL::hasGLContext())
        glDeleteLists(m_nListBase, kListCount);
    m_nListBase = 0;
    m_pGlyphs.reset();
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

    deleteLists();
    // Metrics of an earlier font would measure text this one cannot draw.
    std::memset(m_Metrics, 0, sizeof(m_Metrics));
    if (qvGL::hasGLContext())
        m_nListBase = glGenLists(kListCount);

    if (!m_pDeviceContext)
        m_pDeviceContext = qvGL::getCurrentDeviceContext();
    m_strFontName = name;

    std::shared_ptr<qvGLOutlineFont> pFont;
    if (!name.empty() && m_nListBase && m_pDeviceContext)
    {
        const qvGLOutlineFont::Charset charset =
            strcasecmp(name.c_str(), "symbol") == 0 ? qvGLOutlineFont::SYMBOL_CHARSET : qvGLOutlineFont::ANSI_CHARSET;
        pFont = std::make_shared<qvGLOutlineFont>();
        if (!pFont->createFont(name, m_nWeight, italic, underline, charset))
            pFont.reset();
    }
    if (pFont)
    {
        m_pDeviceContext->selectFont(pFont);
        m_pGlyphs = m_pDeviceContext->useFontOutlines(0, kGlyphCodes, m_nListBase, 0.0f, depth, m_Metrics);
    }
    if (!m_pGlyphs)
    {
        deleteLists();
        std::memset(m_Metrics, 0, sizeof(m_Metrics));
    }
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

void qv3DFontShape::setText(const std::string& text)
{
    m_strText = text;
    if (text.empty())
        return;

    // The scale is added to the width, not multiplied: the box has always
    // been sized so.
    float width = 0;
    float height = 0;
    for (char c : text)
    {
        const qvGLGlyphMetrics& metrics = m_Metrics[static_cast<unsigned char>(c)];
        width += metrics.cellIncX;
        if (metrics.blackBoxY > height)
            height = metrics.blackBoxY;
    }
    m_fWidth = width + m_fScaleX;
    m_fHeight = height;

    if (!m_pBoundingBoxSet)
        m_pBoundingBoxSet = new qvBoundingBoxSet;
    m_pBoundingBoxSet->clear();
    const float angle = qvMath::deg2Rad(m_fAngle);
    qvVec3f centre = getPosition() + getPivot();
    centre.y += m_fHeight;
    qvBoundingBox* pBox = new qvBoundingBox;
    pBox->setBoundingBox(centre, std::cos(angle) + m_fWidth, m_fHeight, std::sin(angle) + m_fDepth);
    m_pBoundingBoxSet->addBox(pBox);
}

void qv3DFontShape::setOrientation(float angle, float x, float y, float z)
{
    m_fAngle = angle;
    m_fAxisX = x;
    m_fAxisY = y;
    m_fAxisZ = z;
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
    const qvVec3f& p = getPosition();
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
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
