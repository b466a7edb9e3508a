#include "qvgloutlinefont.h"

#include "qvgl.h"
#include "qvglfontmatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace
{
const unsigned kCodes = 256;
// The cell height CreateFont is asked for; outline glyphs come out one em
// high whatever it is, so it only guides the choice among faces.
const double kRequestPixels = 16;
// The slant given to an upright face asked for in italic (FreeType's own
// oblique, about 12 degrees).
const FT_Fixed kSlant = 0x0366A;
// The most segments one curve is cut into, whatever the deviation.
const int kMaxCurveSegments = 64;
// How many faces' geometry and how many blocks of glyph lists stay ready
// after their last user is gone (a scene loaded again finds them), and how
// many font requests are remembered with what they found.
const std::size_t kRecentFaces = 4;
const std::size_t kRecentGlyphSets = 4;
const std::size_t kRememberedRequests = 256;

// Code page 1252 from 0x80 to 0x9F; 0 where it defines nothing.
const unsigned kCp1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// One character's solid glyph, in ems.
struct Glyph
{
    // Corners of the filled outline, x and y, three a triangle, counter-
    // clockwise seen from +z.
    std::vector<float> triangles;
    // The outline's edges: x0, y0, x1, y1 and the outward normal nx, ny.
    std::vector<float> edges;
    qvGLGlyphMetrics metrics{};
};

// The glyphs of codes 0 to 255 of one face as one character set maps them.
struct FaceGeometry
{
    std::array<Glyph, kCodes> glyphs;
};

// What decides a face's glyphs.
struct FaceKey
{
    std::string file;
    int index;
    bool slanted;
    int charset;
    float deviation;
    bool operator<(const FaceKey& o) const
    {
        return std::tie(file, index, slanted, charset, deviation) <
               std::tie(o.file, o.index, o.slanted, o.charset, o.deviation);
    }
};

struct RequestKey
{
    std::string name;
    int weight;
    bool italic;
    bool operator<(const RequestKey& o) const
    {
        return std::tie(name, weight, italic) < std::tie(o.name, o.weight, o.italic);
    }
};

struct GlyphSetKey
{
    FaceKey face;
    unsigned first;
    unsigned count;
    float extrusion;
    bool operator<(const GlyphSetKey& o) const
    {
        return std::tie(face, first, count, extrusion) < std::tie(o.face, o.first, o.count, o.extrusion);
    }
};

unsigned unicodeOf(unsigned code, qvGLOutlineFont::Charset charset)
{
    if (charset == qvGLOutlineFont::ANSI_CHARSET && code >= 0x80 && code < 0xA0)
        return kCp1252[code - 0x80];
    return code;
}

// The outline cut into straight contours, in font units.
class Flattener
{
public:
    explicit Flattener(double tolerance) : m_tolerance(tolerance) {}

    bool run(FT_Outline* outline)
    {
        FT_Outline_Funcs funcs;
        std::memset(&funcs, 0, sizeof(funcs));
        funcs.move_to = &Flattener::moveTo;
        funcs.line_to = &Flattener::lineTo;
        funcs.conic_to = &Flattener::conicTo;
        funcs.cubic_to = &Flattener::cubicTo;
        return FT_Outline_Decompose(outline, &funcs, this) == 0;
    }

    // Closed contours of at least three distinct points, without repeats.
    std::vector<std::vector<std::array<double, 3>>> contours() const
    {
        std::vector<std::vector<std::array<double, 3>>> out;
        for (const std::vector<std::array<double, 3>>& contour : m_contours)
        {
            std::vector<std::array<double, 3>> clean;
            for (const std::array<double, 3>& p : contour)
                if (clean.empty() || p[0] != clean.back()[0] || p[1] != clean.back()[1])
                    clean.push_back(p);
            while (clean.size() > 1 && clean.front()[0] == clean.back()[0] && clean.front()[1] == clean.back()[1])
                clean.pop_back();
            if (clean.size() >= 3)
                out.push_back(std::move(clean));
        }
        return out;
    }

private:
    static Flattener& self(void* user) { return *static_cast<Flattener*>(user); }

    // The current point; a contour that starts without a move starts here.
    void add(double x, double y)
    {
        if (m_contours.empty())
            m_contours.emplace_back();
        m_contours.back().push_back({x, y, 0.0});
        m_x = x;
        m_y = y;
    }

    // Segments enough to keep a curve whose second differences reach dd
    // within the tolerance (the error of n chords falls with n squared).
    int segments(double dd) const
    {
        const double n = std::ceil(std::sqrt(dd / m_tolerance));
        return n < 1 ? 1 : (n > kMaxCurveSegments ? kMaxCurveSegments : static_cast<int>(n));
    }

    static int moveTo(const FT_Vector* to, void* user)
    {
        self(user).m_contours.emplace_back();
        self(user).add(double(to->x), double(to->y));
        return 0;
    }

    static int lineTo(const FT_Vector* to, void* user)
    {
        self(user).add(double(to->x), double(to->y));
        return 0;
    }

    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        Flattener& f = self(user);
        const double x0 = f.m_x, y0 = f.m_y;
        const double x1 = double(control->x), y1 = double(control->y);
        const double x2 = double(to->x), y2 = double(to->y);
        const double dd = std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2) / 4;
        const int n = f.segments(dd);
        for (int i = 1; i <= n; ++i)
        {
            const double t = double(i) / n, u = 1 - t;
            f.add(u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2);
        }
        return 0;
    }

    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        Flattener& f = self(user);
        const double x0 = f.m_x, y0 = f.m_y;
        const double x1 = double(c1->x), y1 = double(c1->y);
        const double x2 = double(c2->x), y2 = double(c2->y);
        const double x3 = double(to->x), y3 = double(to->y);
        const double dd = 0.75 * std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                                          std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
        const int n = f.segments(dd);
        for (int i = 1; i <= n; ++i)
        {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            f.add(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
        }
        return 0;
    }

    double m_tolerance;
    double m_x = 0;
    double m_y = 0;
    std::vector<std::vector<std::array<double, 3>>> m_contours;
};

// The GLU tessellator's output, gathered as separate triangles.
struct Tessellation
{
    std::vector<const double*> corners;
    // Points the tessellator made where edges cross; a deque keeps them put.
    std::deque<std::array<double, 3>> made;
    bool failed = false;

    static void GLAPIENTRY begin(GLenum, void*) {}
    static void GLAPIENTRY end(void*) {}
    // Its presence makes the tessellator give separate triangles only.
    static void GLAPIENTRY edgeFlag(GLboolean, void*) {}
    static void GLAPIENTRY vertex(void* vertex, void* data)
    {
        static_cast<Tessellation*>(data)->corners.push_back(static_cast<const double*>(vertex));
    }
    static void GLAPIENTRY combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
    {
        Tessellation& t = *static_cast<Tessellation*>(data);
        t.made.push_back({coords[0], coords[1], coords[2]});
        *out = t.made.back().data();
    }
    static void GLAPIENTRY error(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }
};

// Fills glyph from the outline in the face's slot, in font units scaled by
// scale into ems.
void buildGlyph(FT_Outline* outline, double tolerance, bool evenOdd, double scale, Glyph& glyph)
{
    Flattener flattener(tolerance);
    if (!flattener.run(outline))
        return;
    std::vector<std::vector<std::array<double, 3>>> contours = flattener.contours();
    if (contours.empty())
        return;

    double minX = contours[0][0][0], maxX = minX, minY = contours[0][0][1], maxY = minY;
    for (const auto& contour : contours)
        for (const auto& p : contour)
        {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
    glyph.metrics.blackBoxX = float((maxX - minX) * scale);
    glyph.metrics.blackBoxY = float((maxY - minY) * scale);
    glyph.metrics.originX = float(minX * scale);
    glyph.metrics.originY = float(maxY * scale);

    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return;
    Tessellation t;
    typedef void(GLAPIENTRY * Callback)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&Tessellation::begin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&Tessellation::end));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&Tessellation::edgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&Tessellation::vertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&Tessellation::combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&Tessellation::error));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &t);
    for (auto& contour : contours)
    {
        gluTessBeginContour(tess);
        for (auto& p : contour)
            gluTessVertex(tess, p.data(), p.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (!t.failed)
        for (std::size_t i = 0; i + 2 < t.corners.size(); i += 3)
        {
            const double* a = t.corners[i];
            const double* b = t.corners[i + 1];
            const double* c = t.corners[i + 2];
            const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            if (area == 0)
                continue;
            if (area < 0)
                std::swap(b, c);
            for (const double* p : {a, b, c})
            {
                glyph.triangles.push_back(float(p[0] * scale));
                glyph.triangles.push_back(float(p[1] * scale));
            }
        }

    // TrueType outlines are filled on the right of their direction,
    // PostScript ones on the left; the side walls face away from the fill.
    const bool fillRight = FT_Outline_Get_Orientation(outline) != FT_ORIENTATION_POSTSCRIPT;
    for (const auto& contour : contours)
        for (std::size_t i = 0; i < contour.size(); ++i)
        {
            const auto& p0 = contour[i];
            const auto& p1 = contour[(i + 1) % contour.size()];
            const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
            const double length = std::hypot(dx, dy);
            if (length == 0)
                continue;
            const double nx = fillRight ? -dy / length : dy / length;
            const double ny = fillRight ? dx / length : -dx / length;
            for (double v : {p0[0] * scale, p0[1] * scale, p1[0] * scale, p1[1] * scale, nx, ny})
                glyph.edges.push_back(float(v));
        }
}

// Reads the glyphs of every code from the face; null when it cannot be read.
std::shared_ptr<const FaceGeometry> readFace(const FaceKey& key)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, key.file.c_str(), key.index, &face) != 0 || !FT_IS_SCALABLE(face) ||
        face->units_per_EM == 0)
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return nullptr;
    }

    const qvGLOutlineFont::Charset charset = static_cast<qvGLOutlineFont::Charset>(key.charset);
    // A symbol face keeps its symbols at 0xF000 plus their code.
    const bool symbolMap =
        charset == qvGLOutlineFont::SYMBOL_CHARSET && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
    if (!symbolMap)
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    const double unitsPerEm = face->units_per_EM;
    const double scale = 1.0 / unitsPerEm;
    // A deviation of 0 is one unit of the design grid.
    const double tolerance = key.deviation > 0 ? double(key.deviation) * unitsPerEm : 1.0;
    FT_Matrix slant = {0x10000, kSlant, 0, 0x10000};

    auto geometry = std::make_shared<FaceGeometry>();
    for (unsigned code = 32; code < kCodes; ++code)
    {
        FT_UInt index = 0;
        if (symbolMap)
        {
            index = FT_Get_Char_Index(face, 0xF000 + code);
            if (!index)
                index = FT_Get_Char_Index(face, code);
        }
        else if (const unsigned unicode = unicodeOf(code, charset))
            index = FT_Get_Char_Index(face, unicode);
        if (!index || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        Glyph& glyph = geometry->glyphs[code];
        FT_Outline* outline = &face->glyph->outline;
        if (key.slanted)
            FT_Outline_Transform(outline, &slant);
        buildGlyph(outline, tolerance, (outline->flags & FT_OUTLINE_EVEN_ODD_FILL) != 0, scale, glyph);
        glyph.metrics.cellIncX = float(double(face->glyph->metrics.horiAdvance) * scale);
        glyph.metrics.cellIncY = 0;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return geometry;
}

void drawGlyph(const Glyph& glyph, float extrusion)
{
    // One batch of separate triangles: the front, the back and the walls
    // (quads would be cut into the same triangles anyway).
    const std::vector<float>& t = glyph.triangles;
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    for (std::size_t i = 0; i + 1 < t.size(); i += 2)
        glVertex3f(t[i], t[i + 1], 0);
    if (extrusion > 0)
    {
        // The back face, wound the other way so that it faces -z.
        glNormal3f(0, 0, -1);
        for (std::size_t i = 0; i + 5 < t.size(); i += 6)
        {
            glVertex3f(t[i], t[i + 1], -extrusion);
            glVertex3f(t[i + 4], t[i + 5], -extrusion);
            glVertex3f(t[i + 2], t[i + 3], -extrusion);
        }
        // Each edge's wall, counter-clockwise seen from outside.
        const std::vector<float>& e = glyph.edges;
        for (std::size_t i = 0; i + 5 < e.size(); i += 6)
        {
            glNormal3f(e[i + 4], e[i + 5], 0);
            glVertex3f(e[i], e[i + 1], 0);
            glVertex3f(e[i + 2], e[i + 3], 0);
            glVertex3f(e[i + 2], e[i + 3], -extrusion);
            glVertex3f(e[i], e[i + 1], 0);
            glVertex3f(e[i + 2], e[i + 3], -extrusion);
            glVertex3f(e[i], e[i + 1], -extrusion);
        }
    }
    glEnd();
    glTranslatef(glyph.metrics.cellIncX, glyph.metrics.cellIncY, 0);
}

// What the kit has built, shared by every font and context of the process.
struct Caches
{
    std::mutex lock;
    std::map<RequestKey, qvGLFontMatch> requests;
    std::map<FaceKey, std::weak_ptr<const FaceGeometry>> faces;
    std::deque<std::shared_ptr<const FaceGeometry>> recentFaces;
    std::map<GlyphSetKey, std::weak_ptr<const qvGLOutlineGlyphs>> glyphSets;
    std::deque<std::shared_ptr<const qvGLOutlineGlyphs>> recentGlyphSets;
};

// Keeps item among the last few used of the list.
template <class T> void keepRecent(std::deque<T>& recent, const T& item, std::size_t most)
{
    recent.erase(std::remove(recent.begin(), recent.end(), item), recent.end());
    recent.push_back(item);
    if (recent.size() > most)
        recent.pop_front();
}

Caches& caches()
{
    static Caches* pCaches = new Caches; // outlives every static holder of glyphs
    return *pCaches;
}

template <class Map> void dropExpired(Map& map)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->second.expired() ? map.erase(it) : std::next(it);
}
}

struct qvGLOutlineGlyphs::Source
{
    std::shared_ptr<const FaceGeometry> geometry;
    float extrusion;
};

qvGLOutlineGlyphs::qvGLOutlineGlyphs(unsigned listBase, unsigned first, unsigned count)
    : m_nListBase(listBase), m_nFirst(first), m_nCount(count), m_Metrics(), m_bCompiled(), m_nMissing(0)
{
}

bool qvGLOutlineGlyphs::prepare(const std::string& text) const
{
    bool wanted[kCodes] = {};
    for (char c : text)
        wanted[static_cast<unsigned char>(c)] = true;
    if (!qvGL::hasGLContext())
        return false;
    // Lists cannot be made while one is being compiled.
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0)
        return false;
    std::lock_guard<std::mutex> guard(caches().lock);
    compile(wanted);
    return true;
}

void qvGLOutlineGlyphs::compile(const bool (&wanted)[256]) const
{
    if (m_nMissing == 0 || !m_pSource)
        return;
    for (unsigned code = 0; code < kCodes; ++code)
    {
        if (!wanted[code] || m_bCompiled[code])
            continue;
        glNewList(m_nListBase + code, GL_COMPILE);
        if (code >= m_nFirst && code < m_nFirst + m_nCount)
            drawGlyph(m_pSource->geometry->glyphs[code], m_pSource->extrusion);
        glEndList();
        m_bCompiled[code] = true;
        --m_nMissing;
    }
    if (m_nMissing == 0)
        m_pSource.reset();
}

qvGLOutlineGlyphs::~qvGLOutlineGlyphs()
{
    if (m_nListBase && qvGL::hasGLContext())
        glDeleteLists(m_nListBase, GLsizei(kCodes));
}

qvGLOutlineFont::qvGLOutlineFont()
{
    clear();
}

qvGLOutlineFont::~qvGLOutlineFont()
{
}

void qvGLOutlineFont::clear()
{
    m_faceName.clear();
    m_fontFile.clear();
    m_nFaceIndex = 0;
    m_nWeight = 0;
    m_bItalic = false;
    m_bSlanted = false;
    m_bUnderline = false;
    m_eCharset = ANSI_CHARSET;
}

bool qvGLOutlineFont::createFont(const std::string& faceName, int weight, bool italic, bool underline,
                                 Charset charset)
{
    clear();
    m_faceName = faceName;
    m_nWeight = weight;
    m_bItalic = italic;
    m_bUnderline = underline;
    m_eCharset = charset;
    if (faceName.empty())
        return false;

    qvGLFontMatch match;
    bool found = false;
    {
        Caches& c = caches();
        std::lock_guard<std::mutex> guard(c.lock);
        const RequestKey key{faceName, weight, italic};
        auto it = c.requests.find(key);
        if (it != c.requests.end())
        {
            match = it->second;
            found = true;
        }
        else if (qvGLMatchFont(faceName, kRequestPixels, weight, italic, match))
        {
            if (c.requests.size() >= kRememberedRequests)
                c.requests.clear();
            c.requests.emplace(key, match);
            found = true;
        }
    }
    if (!found)
        return false;
    m_fontFile = match.file;
    m_nFaceIndex = match.index;
    m_bSlanted = italic && !match.italic;
    return true;
}

qvGLDeviceContext::qvGLDeviceContext()
{
}

qvGLDeviceContext::~qvGLDeviceContext()
{
}

std::shared_ptr<const qvGLOutlineFont> qvGLDeviceContext::selectFont(std::shared_ptr<const qvGLOutlineFont> font)
{
    std::swap(font, m_pFont);
    return font;
}

std::shared_ptr<const qvGLOutlineGlyphs> qvGLDeviceContext::useFontOutlines(unsigned first, unsigned count,
                                                                           float deviation, float extrusion,
                                                                           qvGLGlyphMetrics* metrics,
                                                                           bool onDemand) const
{
    if (!m_pFont || !m_pFont->isCreated() || !qvGL::hasGLContext())
        return nullptr;
    // Lists cannot be made while one is being compiled.
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0)
        return nullptr;
    const unsigned used = first >= kCodes ? 0 : std::min(count, kCodes - first);
    // Flat glyphs and the finest deviation for values that mean nothing.
    if (!(deviation > 0) || !std::isfinite(deviation))
        deviation = 0;
    if (!(extrusion > 0) || !std::isfinite(extrusion))
        extrusion = 0;

    const FaceKey faceKey{m_pFont->getFontFile(), m_pFont->getFaceIndex(), m_pFont->isSlanted(),
                          int(m_pFont->getCharset()), deviation};
    const GlyphSetKey setKey{faceKey, used ? first : 0, used, extrusion};
    std::shared_ptr<const qvGLOutlineGlyphs> glyphs;
    {
        Caches& c = caches();
        std::lock_guard<std::mutex> guard(c.lock);
        auto found = c.glyphSets.find(setKey);
        if (found != c.glyphSets.end())
            glyphs = found->second.lock();
        if (!glyphs)
        {
            std::shared_ptr<const FaceGeometry> geometry;
            auto face = c.faces.find(faceKey);
            if (face != c.faces.end())
                geometry = face->second.lock();
            if (!geometry)
            {
                geometry = readFace(faceKey);
                if (!geometry)
                    return nullptr;
                dropExpired(c.faces);
                c.faces[faceKey] = geometry;
            }
            keepRecent(c.recentFaces, geometry, kRecentFaces);

            const GLuint base = glGenLists(GLsizei(kCodes));
            if (!base)
                return nullptr;
            auto made = std::make_shared<qvGLOutlineGlyphs>(base, setKey.first, used);
            for (unsigned code = setKey.first; code < setKey.first + used; ++code)
                made->m_Metrics[code] = geometry->glyphs[code].metrics;
            made->m_pSource = std::make_shared<qvGLOutlineGlyphs::Source>(qvGLOutlineGlyphs::Source{geometry, extrusion});
            made->m_nMissing = kCodes;
            glyphs = made;
            dropExpired(c.glyphSets);
            c.glyphSets[setKey] = glyphs;
        }
        if (!onDemand)
        {
            bool all[kCodes];
            std::fill(std::begin(all), std::end(all), true);
            glyphs->compile(all);
        }
        keepRecent(c.recentGlyphSets, glyphs, kRecentGlyphSets);
    }

    if (metrics)
        for (unsigned i = 0; i < count; ++i)
            metrics[i] = i < used ? glyphs->getMetrics(static_cast<unsigned char>(first + i)) : qvGLGlyphMetrics{};
    return glyphs;
}

namespace qvGL
{
qvGLDeviceContext* getCurrentDeviceContext()
{
    if (!hasGLContext())
        return nullptr;
    static thread_local qvGLDeviceContext context;
    return &context;
}

void releaseRecentGlyphs()
{
    std::deque<std::shared_ptr<const FaceGeometry>> faces;
    std::deque<std::shared_ptr<const qvGLOutlineGlyphs>> glyphs;
    {
        Caches& c = caches();
        std::lock_guard<std::mutex> hold(c.lock);
        faces.swap(c.recentFaces);
        glyphs.swap(c.recentGlyphSets);
    }
    // Released outside the lock: a block's end deletes its lists.
}
}
