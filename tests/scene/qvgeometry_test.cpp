#include "scene/qvgeometry.h"
#include "scene/qvquads.h"
#include "scene/qvquadstripset.h"
#include "scene/qvtrianglefan.h"
#include "scene/qvtriangles.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"

#include "math/qvvec2f.h"
#include "render/qvrenderaction.h"
#include "render/qvscenegraphstates.h"
#include "scene/qvvertexcontainertestutil.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <string>
#include <vector>

namespace
{
typedef qvIndexRows Rows;

struct Colour
{
    unsigned char r, g, b;
};
const Colour kBlack = {0, 0, 0};
const Colour kRed = {255, 0, 0};
const Colour kGreen = {0, 255, 0};
const Colour kBlue = {0, 0, 255};

// The four corners of the whole view, counter-clockwise from the lower left.
const qvVec3f kCorners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

class qvGeometryTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        m_pStates = new qvSceneGraphStates;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glColor3f(0, 0, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        for (qvObject* p : m_held)
            p->unref();
        delete m_pStates;
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        if (m_nTexture)
            glDeleteTextures(1, &m_nTexture);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        qvSceneGraphTest::TearDown();
    }

    template <class T>
    T* hold(T* p)
    {
        p->ref();
        m_held.push_back(p);
        return p;
    }

    // A container over the given vertices with one row per face set.
    qvVertexContainer* makeContainer(const std::vector<qvVec3f>& vertices, const Rows& rows)
    {
        qvVertexContainer* vc = hold(new qvVertexContainer);
        qvFillContainer(vc, vertices, rows);
        return vc;
    }

    static void fillColours(qvVertexContainer* vc, unsigned n, const qvVec3f& colour)
    {
        vc->initColorArray(n, false);
        for (unsigned i = 0; i < n; ++i)
            vc->m_pColorArray->pushBack(colour);
    }

    template <class Kind>
    Kind* makeGeometry(qvVertexContainer* vc)
    {
        Kind* g = hold(new Kind);
        g->setVertexContainer(vc);
        return g;
    }

    // The pixel at a point of the view given in normalised coordinates.
    static Colour pixelAt(float x, float y)
    {
        unsigned char rgba[4];
        qvTestGL::readPixel(int((x + 1) / 2 * qvTestGL::width()), int((y + 1) / 2 * qvTestGL::height()), rgba);
        return Colour{rgba[0], rgba[1], rgba[2]};
    }

    static void expectPixel(float x, float y, const Colour& c)
    {
        const Colour p = pixelAt(x, y);
        EXPECT_EQ(p.r, c.r) << "at " << x << "," << y;
        EXPECT_EQ(p.g, c.g) << "at " << x << "," << y;
        EXPECT_EQ(p.b, c.b) << "at " << x << "," << y;
    }

    // A 2 x 1 texture, red on the left half and green on the right.
    void bindRedGreenTexture()
    {
        const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &m_nTexture);
        glBindTexture(GL_TEXTURE_2D, m_nTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnable(GL_TEXTURE_2D);
    }

    // What the render action does for a geometry: the frame's scene-graph
    // states take the container's arrays, then the geometry draws.
    void draw(qvGeometry* g)
    {
        if (qvVertexContainer* vc = g->getVertexContainer())
            m_pStates->update(vc->m_pVertexArray, vc->m_pNormalsArray, vc->m_pColorArray,
                vc->m_pTextureCoordinateArray);
        g->drawGeometry(nullptr);
    }

    qvSceneGraphStates* m_pStates = nullptr;
    std::vector<qvObject*> m_held;
    GLuint m_nTexture = 0;
};

template <class Kind>
qvGeometry* newKind()
{
    return new Kind;
}

struct KindCase
{
    const char* name;
    qvGeometry* (*make)();
    qvObjectType type;
    Rows fullView; // index arrays that cover the whole view with kCorners
};
}

TEST_F(qvGeometryTest, EveryKindDrawsItsFaceSetsInItsMode)
{
    const KindCase cases[] = {
        {"triangles", &newKind<qvTriangles>,
            QV_TRIANGLES, {{0, 1, 2}, {0, 2, 3}}},
        {"strips", &newKind<qvTriangleStripSet>,
            QV_TRIANGLE_STRIP_SET, {{0, 1, 3, 2}}},
        {"fan", &newKind<qvTriangleFan>,
            QV_TRIANGLE_FAN, {{0, 1, 2, 3}}},
        {"quads", &newKind<qvQuads>,
            QV_QUADS, {{0, 1, 2, 3}}},
        {"quad strips", &newKind<qvQuadStripSet>,
            QV_QUAD_STRIP_SET, {{0, 1, 3, 2}}},
    };
    for (const KindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        qvVertexContainer* vc = makeContainer({kCorners, kCorners + 4}, c.fullView);
        fillColours(vc, 4, qvVec3f(1, 0, 0));
        qvGeometry* g = hold(c.make());
        g->setVertexContainer(vc);
        EXPECT_EQ(g->getObjectType(), c.type);
        draw(g);
        expectPixel(0, 0, kRed);
        expectPixel(-0.9f, -0.9f, kRed);
        expectPixel(0.9f, 0.9f, kRed);
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    }
    EXPECT_EQ(qvTriangles::getClassType(), QV_TRIANGLES);
    EXPECT_EQ(qvTriangleStripSet::getClassType(), QV_TRIANGLE_STRIP_SET);
    EXPECT_EQ(qvTriangleFan::getClassType(), QV_TRIANGLE_FAN);
    EXPECT_EQ(qvQuads::getClassType(), QV_QUADS);
    EXPECT_EQ(qvQuadStripSet::getClassType(), QV_QUAD_STRIP_SET);
    EXPECT_EQ(qvGeometry::getClassType(), QV_GEOMETRY);
}

// The same index row covers different parts of the view in each mode. The
// view's diagonals cut it into four regions: bottom, right, top and left.
// A kind drawn in any other mode would cover another set of regions.
TEST_F(qvGeometryTest, EachKindUsesItsOwnPrimitiveMode)
{
    const qvVec3f probes[] = {{0.5f, -0.6f, 0}, {0.6f, 0.5f, 0}, {-0.5f, 0.6f, 0}, {-0.6f, -0.5f, 0}};
    struct Case
    {
        const char* name;
        qvGeometry* (*make)();
        std::vector<unsigned> row;
        const char* covered; // bottom, right, top, left: 'x' drawn, '.' not
    };
    const Case cases[] = {
        // Separate triangles: the fourth index starts no triangle.
        {"triangles", &newKind<qvTriangles>, {0, 1, 2, 3}, "xx.."},
        {"triangles", &newKind<qvTriangles>, {0, 1, 3, 2}, "x..x"},
        {"triangles", &newKind<qvTriangles>, {0, 1, 2}, "xx.."},
        // Strips: each index after the second adds a triangle on the last edge.
        {"strips", &newKind<qvTriangleStripSet>, {0, 1, 2, 3}, "xxx."},
        {"strips", &newKind<qvTriangleStripSet>, {0, 1, 3, 2}, "xxxx"},
        {"strips", &newKind<qvTriangleStripSet>, {0, 1, 2}, "xx.."},
        // Fan: every triangle shares the first index.
        {"fan", &newKind<qvTriangleFan>, {0, 1, 2, 3}, "xxxx"},
        {"fan", &newKind<qvTriangleFan>, {0, 1, 3, 2}, "x.xx"},
        {"fan", &newKind<qvTriangleFan>, {0, 1, 2}, "xx.."},
        // Quads: four indices make one; three make none.
        {"quads", &newKind<qvQuads>, {0, 1, 2, 3}, "xxxx"},
        {"quads", &newKind<qvQuads>, {0, 1, 2}, "...."},
        // Quad strips: pairs of indices make the sides of each quad.
        {"quad strips", &newKind<qvQuadStripSet>, {0, 1, 3, 2}, "xxxx"},
        {"quad strips", &newKind<qvQuadStripSet>, {0, 1, 2}, "...."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.covered);
        glClear(GL_COLOR_BUFFER_BIT);
        qvVertexContainer* vc = makeContainer({kCorners, kCorners + 4}, {c.row});
        fillColours(vc, 4, qvVec3f(1, 0, 0));
        qvGeometry* g = hold(c.make());
        g->setVertexContainer(vc);
        draw(g);
        for (unsigned i = 0; i < 4; ++i)
            expectPixel(probes[i].x, probes[i].y, c.covered[i] == 'x' ? kRed : kBlack);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvGeometryTest, EachFaceSetIsDrawnWithItsOwnIndices)
{
    // Left half red, right half green: two rows over one container.
    const std::vector<qvVec3f> vertices = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0},
        {0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Case
    {
        Rows rows;
        Colour left, right;
    } cases[] = {
        {{{0, 1, 2, 3}, {4, 5, 6, 7}}, kRed, kGreen},
        {{{0, 1, 2, 3}}, kRed, kBlack},
        {{{}, {4, 5, 6, 7}}, kBlack, kGreen},
        {{{}, {}}, kBlack, kBlack},
        {{}, kBlack, kBlack},
    };
    for (const Case& c : cases)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        qvVertexContainer* vc = makeContainer(vertices, c.rows);
        vc->initColorArray(8, false);
        for (unsigned i = 0; i < 8; ++i)
            vc->m_pColorArray->pushBack(i < 4 ? qvVec3f(1, 0, 0) : qvVec3f(0, 1, 0));
        draw(makeGeometry<qvQuads>(vc));
        expectPixel(-0.5f, 0, c.left);
        expectPixel(0.5f, 0, c.right);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvGeometryTest, NothingIsDrawnWithoutContainerOrVertices)
{
    glColor3f(1, 1, 1);
    draw(makeGeometry<qvQuads>(nullptr));
    expectPixel(0, 0, kBlack);

    // Vertices announced but not yet appended: the indices refer to nothing.
    qvVertexContainer* vc = makeContainer({}, {{0, 1, 2, 3}});
    vc->initVertexArray(4, false);
    draw(makeGeometry<qvQuads>(vc));
    expectPixel(0, 0, kBlack);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(qvGeometryTest, ContainerHeldOnceAndReleasedWithTheGeometry)
{
    qvVertexContainer* vc = makeContainer({kCorners, kCorners + 4}, {{0, 1, 2, 3}});
    qvQuads* g = new qvQuads;
    g->ref();
    g->setVertexContainer(vc);
    g->setVertexContainer(vc);
    EXPECT_EQ(vc->getRefCount(), 2u);
    EXPECT_EQ(g->getVertexContainer(), vc);

    qvVertexContainer* other = makeContainer({}, {});
    g->setVertexContainer(other);
    EXPECT_EQ(vc->getRefCount(), 1u);
    EXPECT_EQ(other->getRefCount(), 2u);
    g->setVertexContainer(nullptr);
    EXPECT_EQ(g->getVertexContainer(), nullptr);
    EXPECT_EQ(other->getRefCount(), 1u);

    g->setVertexContainer(vc);
    g->unref();
    EXPECT_EQ(vc->getRefCount(), 1u);
}

TEST_F(qvGeometryTest, AbsentAttributesAreDrawnWithTheCurrentValue)
{
    qvVertexContainer* withColours = makeContainer({kCorners, kCorners + 4}, {{0, 1, 2, 3}});
    fillColours(withColours, 4, qvVec3f(1, 0, 0));
    qvVertexContainer* without = makeContainer({kCorners, kCorners + 4}, {{0, 1, 2, 3}});

    draw(makeGeometry<qvQuads>(withColours));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    expectPixel(0, 0, kRed);

    glColor3f(0, 0, 1);
    draw(makeGeometry<qvQuads>(without));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(m_pStates->isColourArrayOn());
    expectPixel(0, 0, kBlue);
}

// Drawn with a render action, the geometry itself hands its container to the
// action's scene-graph states: each client array is on exactly while the
// container holds that attribute, and vertices announced but not appended
// yet leave the vertex array off until they are.
TEST_F(qvGeometryTest, ActionSwitchesTheClientArraysByTheContainer)
{
    struct Case
    {
        const char* name;
        bool vertices, normals, colours;
        Colour seen; // at the centre of the view, glColor being blue
    };
    const Case cases[] = {
        {"all", true, true, true, kRed},
        {"no normals", true, false, true, kRed},
        {"no colours", true, true, false, kBlue},
        {"positions only", true, false, false, kBlue},
        {"vertices announced only", false, false, false, kBlack},
    };
    qvRenderAction* pAction = new qvRenderAction;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0, 0, 1);
        qvVertexContainer* vc = makeContainer({}, {{0, 1, 2, 3}});
        vc->initVertexArray(4, false);
        if (c.vertices)
            for (const qvVec3f& v : kCorners)
                vc->m_pVertexArray->pushBack(v);
        if (c.normals)
        {
            vc->initNormalsArray(4, false);
            for (unsigned i = 0; i < 4; ++i)
                vc->m_pNormalsArray->pushBack(qvVec3f(0, 0, 1));
        }
        if (c.colours)
            fillColours(vc, 4, qvVec3f(1, 0, 0));
        makeGeometry<qvQuads>(vc)->drawGeometry(pAction);
        EXPECT_EQ(bool(glIsEnabled(GL_VERTEX_ARRAY)), c.vertices);
        EXPECT_EQ(bool(glIsEnabled(GL_NORMAL_ARRAY)), c.normals);
        EXPECT_EQ(bool(glIsEnabled(GL_COLOR_ARRAY)), c.colours);
        expectPixel(0, 0, c.seen);
    }
    delete pAction;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvGeometryTest, ShortAttributeArraysAreNotRead)
{
    // Four vertices but colours for two only: the colour array would be read
    // past its end, so it is off for the draw and the current colour applies.
    struct Case
    {
        unsigned colours;
        Colour expected;
    } cases[] = {{4, kRed}, {3, kGreen}, {2, kGreen}};
    for (const Case& c : cases)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0, 1, 0);
        qvVertexContainer* vc = makeContainer({kCorners, kCorners + 4}, {{0, 1, 2, 3}});
        fillColours(vc, c.colours, qvVec3f(1, 0, 0));
        draw(makeGeometry<qvQuads>(vc));
        expectPixel(0, 0, c.expected);
        // The scene-graph states' switch is what OpenGL holds after the draw.
        EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY)) << c.colours;
        EXPECT_TRUE(m_pStates->isColourArrayOn());
    }

    // A face set that uses only the vertices the colours cover keeps them.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 1, 0);
    qvVertexContainer* vc = makeContainer({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    fillColours(vc, 3, qvVec3f(1, 0, 0));
    draw(makeGeometry<qvTriangles>(vc));
    expectPixel(-0.5f, -0.5f, kRed);
}

TEST_F(qvGeometryTest, IndicesPastTheVerticesAreNeverSent)
{
    struct Case
    {
        const char* name;
        bool triangles;
        Rows rows;
        Colour lowerRight, upperLeft;
    } cases[] = {
        // The second triangle names vertex 99: it is left out whole.
        {"triangle", true, {{0, 1, 2, 0, 2, 99}}, kRed, kBlack},
        {"leading bad triangle", true, {{0, 2, 99, 0, 2, 3}}, kBlack, kRed},
        {"all bad", true, {{4, 5, 6}}, kBlack, kBlack},
        // A strip drops the index alone.
        {"strip", false, {{0, 1, 4, 3, 2}}, kRed, kRed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        qvVertexContainer* vc = makeContainer({kCorners, kCorners + 4}, c.rows);
        fillColours(vc, 4, qvVec3f(1, 0, 0));
        qvGeometry* g = c.triangles ? static_cast<qvGeometry*>(makeGeometry<qvTriangles>(vc))
                                    : static_cast<qvGeometry*>(makeGeometry<qvTriangleStripSet>(vc));
        draw(g);
        expectPixel(0.5f, -0.5f, c.lowerRight);
        expectPixel(-0.5f, 0.5f, c.upperLeft);
    }
}

TEST_F(qvGeometryTest, LeftoverTextureCoordinatesAreNotRead)
{
    bindRedGreenTexture();
    // An earlier shape left its texture coordinates on, all on the green texel.
    const float leftover[] = {0.75f, 0.5f, 0.75f, 0.5f, 0.75f, 0.5f, 0.75f, 0.5f};
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, leftover);

    struct Case
    {
        const char* name;
        unsigned texCoords; // of this container, on the red texel
        Colour expected;
    } cases[] = {{"none", 0, kRed}, {"too few", 2, kRed}, {"one per vertex", 4, kRed}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        glTexCoord2f(0.25f, 0.5f);
        qvVertexContainer* vc = makeContainer({kCorners, kCorners + 4}, {{0, 1, 2, 3}});
        vc->initTextureCoordinateArray(c.texCoords, false);
        for (unsigned i = 0; i < c.texCoords; ++i)
            vc->m_pTextureCoordinateArray->pushBack(qvVec2f(0.25f, 0.5f));
        draw(makeGeometry<qvQuads>(vc));
        expectPixel(0, 0, c.expected);

        // Whatever the draw switched off for itself is back as it was.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        GLvoid* pPointer = nullptr;
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pPointer);
        EXPECT_EQ(pPointer, static_cast<const void*>(leftover));
        GLint nClientUnit = 0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &nClientUnit);
        EXPECT_EQ(nClientUnit, GL_TEXTURE0);
    }
}

TEST_F(qvGeometryTest, DisplayListRecordsOnlyWhatTheContainerHolds)
{
    glColor3f(0, 1, 0);
    qvVertexContainer* vc = makeContainer({kCorners, kCorners + 4}, {{0, 1, 2, 0, 2, 7}});
    fillColours(vc, 2, qvVec3f(1, 0, 0));
    qvTriangles* g = makeGeometry<qvTriangles>(vc);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    draw(g);
    glEndList();
    expectPixel(0.5f, -0.5f, kBlack);

    glCallList(list);
    expectPixel(0.5f, -0.5f, kGreen);
    expectPixel(-0.5f, 0.5f, kBlack);
    glDeleteLists(list, 1);
}
