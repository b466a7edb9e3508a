/*
 * Exercises qvMD3GeoMesh against MD3 files built in memory by Md3Builder, and against a real part
 * where that test data exists. It covers decoding of the header, surfaces and tags, rejection of
 * malformed counts and offsets, tag links between part meshes, frame interpolation, and the
 * triangles, texture coordinates and normals fed to GL. It also covers bounding boxes, transforms,
 * copies and the dump of surface names. Helpers build a two-frame file, parse or load it, and
 * capture through GL feedback what render or drawFrame emits. The later tests check the sharing
 * kept by qvMeshFileShare: meshes of one unchanged file, and their copies, point at the same
 * arrays until their transforms differ, and its entry count rises and falls as meshes come and go.
 */
#include "components/qvmd3geomesh.h"
#include "components/qvmeshfileshare.h"

#include "base/qvboundingbox.h"
#include "math/qvmath.h"
#include "math/qvmatrix4f.h"
#include "math/qvquaternion.h"
#include "support/qvglfeedback.h"
#include "support/qvmd3builder.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace qvMD3Bytes;
// Raw file contents, as Md3Builder::bytes returns them and as parse takes them.
typedef std::vector<uint8_t> Bytes;

// Converts degrees to radians, for turnAboutZ and for the angles the tag tests expect.
const float kDegree = 3.14159265f / 180;

// The axis of a turn by degrees about z: its rows are the turned x, y and z
// axes, as a file stores them.
std::array<float, 9> turnAboutZ(float degrees)
{
    // For 90 degrees, c is about 0 and s is 1, so the stored x row becomes about (0, 1, 0) and the
    // y row about (-1, 0, 0).
    const float c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}

// Two frames of one surface "body" of three vertices, with the tags "tag_a"
// and "tag_b" in every frame.
Md3Builder twoFrameFile()
{
    Md3Builder b;
    // Each frame holds tagsPerFrame records, so tags lists frame 0's two records and then frame
    // 1's two, four in all.
    b.frames = 2;
    b.tagsPerFrame = 2;
    b.tags = {{"tag_a", {1, 2, 3}, identityAxis()},
              {"tag_b", {0, 0, 0}, turnAboutZ(90)},
              {"tag_a", {2, 4, 6}, identityAxis()},
              {"tag_b", {0, 0, 1}, turnAboutZ(180)}};
    Surface s;
    s.name = "body";
    s.frames = 2;
    s.triangles = {{0, 1, 2}};
    // The third coordinate's t of 0.25 is read back as 0.75, because decoding stores 1 - t.
    s.texCoords = {{0, 0}, {1, 0}, {0.25f, 0.25f}};
    // Three vertices per frame, in 64ths: the first, (64, -128, 32), decodes to (1, -2, 0.5).
    s.vertices = {{64, -128, 32}, {0, 16, 0}, {0, 0, 16}, {16, 0, 0}, {0, 32, 0}, {0, 0, 32}};
    b.surfaces.push_back(s);
    return b;
}

void parseBytes(qvMD3GeoMesh& mesh, const Bytes& bytes)
{
    // Passes the vector's buffer and its length, narrowed to the unsigned that parse takes.
    mesh.parse(bytes.data(), unsigned(bytes.size()));
}

// Parses b into a fresh mesh of the given part; a mesh built with the default constructor also
// reports QV_MD3_HEAD, as the first test checks.
qvMD3GeoMesh meshOf(const Md3Builder& b, unsigned part = QV_MD3_HEAD)
{
    qvMD3GeoMesh mesh(part);
    parseBytes(mesh, b.bytes());
    return mesh;
}

// Runs f and returns the text of the std::runtime_error it throws, or "no failure" when f returns
// normally; exceptions of other types pass on to the test.
std::string failureOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "no failure";
}

// The state after a failed parse: no frames, tags, tag records or surfaces, and no link even at
// index 0.
void expectEmpty(const qvMD3GeoMesh& mesh)
{
    EXPECT_EQ(0, mesh.getNumberOfFrames());
    EXPECT_EQ(0, mesh.getNumberOfTags());
    EXPECT_EQ(0, mesh.getNumberOfTagRecords());
    EXPECT_EQ(0, mesh.getNumberOfSurfaces());
    EXPECT_TRUE(mesh.getSurfaces().empty());
    EXPECT_TRUE(mesh.getTags().empty());
    EXPECT_EQ(nullptr, mesh.getLink(0));
}

// Compares component by component; callers pass a tolerance of 0 where decoding should give exact
// floats such as 1, -2 and 0.5.
void expectNear(const qvVec3f& expected, const qvVec3f& actual, float tolerance = 2e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The blend ratio is elapsed / frameTime: for example, 35 of 70 is one half of the way from
// current to next.
qvMD3PartState pose(int current, int next, float elapsed, float frameTime = 70)
{
    qvMD3PartState s;
    s.m_nCurrentFrame = current;
    s.m_nNextFrame = next;
    s.m_fElapsed = elapsed;
    s.m_fFrameTime = frameTime;
    return s;
}

// Reads the whole file through stream iterators; a file that cannot be opened yields an empty
// vector.
std::vector<uint8_t> readBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where a mesh's arrays lie: the tags, then each surface's triangles,
// texture coordinates and vertices. Meshes that share them answer the same.
std::vector<const void*> arraysOf(const qvMD3GeoMesh& mesh)
{
    // The tag array comes first, then three addresses per surface, so two meshes compare equal
    // only when every array is the same object.
    std::vector<const void*> out{mesh.getTags().data()};
    for (const qvMD3Surface& s : mesh.getSurfaces())
        out.insert(out.end(), {s.m_Triangles.data(), s.m_TexCoords.data(), s.m_Vertices.data()});
    return out;
}

// The addresses of the vertex arrays alone.
std::vector<const void*> verticesOf(const qvMD3GeoMesh& mesh)
{
    std::vector<const void*> out;
    for (const qvMD3Surface& s : mesh.getSurfaces())
        out.push_back(s.m_Vertices.data());
    return out;
}

// Every vertex of every surface's frames and every tag origin are equal.
void expectSameContent(const qvMD3GeoMesh& expected, const qvMD3GeoMesh& actual)
{
    // The counts must match before the loops index both meshes with the expected mesh's sizes.
    ASSERT_EQ(expected.getNumberOfSurfaces(), actual.getNumberOfSurfaces());
    ASSERT_EQ(expected.getNumberOfTagRecords(), actual.getNumberOfTagRecords());
    for (size_t i = 0; i < expected.getTags().size(); ++i)
        ASSERT_EQ(expected.getTags()[i].m_vOrigin, actual.getTags()[i].m_vOrigin) << "tag record " << i;
    for (size_t i = 0; i < expected.getSurfaces().size(); ++i)
    {
        const qvMD3Surface& a = expected.getSurfaces()[i];
        const qvMD3Surface& b = actual.getSurfaces()[i];
        ASSERT_EQ(a.m_Vertices.size(), b.m_Vertices.size());
        for (size_t v = 0; v < a.m_Vertices.size(); ++v)
            ASSERT_EQ(a.m_Vertices[v], b.m_Vertices[v]) << "surface " << i << " vertex " << v;
    }
}

// The corners a mesh tree draws with the block.
std::vector<qvFedVertex> feedback(qvMD3GeoMesh& mesh, qvMD3AnimationState& block, size_t maxTriangles = 16)
{
    // Captures the corners that render feeds for at most maxTriangles triangles; render also draws
    // the meshes linked to tags, as the linked-mesh test shows.
    return qvFeedbackTriangles([&] { mesh.render(block); }, maxTriangles);
}
}

// Reads one file both ways, parsed from memory and loaded from disk, and expects the same content
// from each; only the part differs, as given to the constructor.
TEST(qvMD3GeoMesh, DecodesSurfacesAndTagsAsTheFileHoldsThem)
{
    const Md3Builder b = twoFrameFile();
    qvTempDir dir("qvmd3mesh");
    const Bytes bytes = b.bytes();
    const std::string file = dir.write("two.md3", bytes.data(), bytes.size());
    // parsed takes the default part and loaded takes QV_MD3_UPPER; the last two checks tell them
    // apart.
    qvMD3GeoMesh parsed, loaded(QV_MD3_UPPER);
    parseBytes(parsed, bytes);
    loaded.load(file.c_str());
    for (const qvMD3GeoMesh* mesh : {&parsed, &loaded})
    {
        SCOPED_TRACE(mesh == &parsed ? "parsed" : "loaded");
        EXPECT_EQ(2, mesh->getNumberOfFrames());
        EXPECT_EQ(2, mesh->getNumberOfTags());
        // Four records: two frames times two tags a frame.
        EXPECT_EQ(4, mesh->getNumberOfTagRecords());
        ASSERT_EQ(1, mesh->getNumberOfSurfaces());
        const qvMD3Surface& s = mesh->getSurfaces()[0];
        EXPECT_EQ("body", s.m_strName);
        EXPECT_EQ(2, s.m_nFrameCount);
        EXPECT_EQ(3, s.m_nVertexCount);
        EXPECT_EQ(1, s.m_nTriangleCount);
        // Parsing sets no texture, so the field reads 0.
        EXPECT_EQ(0u, s.m_nTexture);
        // 64ths, and t turned upside down.
        expectNear(qvVec3f(1, -2, 0.5f), s.getFrame(0)[0], 0);
        // Frame 1's third vertex is (0, 0, 32), which is 0.5 in z.
        expectNear(qvVec3f(0, 0, 0.5f), s.getFrame(1)[2], 0);
        // A frame past the surface's two gives null.
        EXPECT_EQ(nullptr, s.getFrame(2));
        EXPECT_EQ(0.25f, s.m_TexCoords[2].x);
        // The file's 0.25 becomes 1 - 0.25.
        EXPECT_EQ(0.75f, s.m_TexCoords[2].y);
        // A t of 0 becomes 1.
        EXPECT_EQ(1.0f, s.m_TexCoords[0].y);
        // The records frame by frame, each axis row a vector of the file.
        const qvMD3Tag* tag = mesh->getTag(1, 1);
        ASSERT_NE(nullptr, tag);
        EXPECT_EQ("tag_b", tag->m_strName);
        expectNear(qvVec3f(0, 0, 1), tag->m_vOrigin, 0);
        const std::array<float, 9> axis = turnAboutZ(180);
        for (unsigned i = 0; i < 9; ++i)
            EXPECT_EQ(axis[i], tag->m_mAxis[i]);
        expectNear(qvVec3f(2, 4, 6), mesh->getTag(1, 0)->m_vOrigin, 0);
        // A frame or tag index out of range gives null, including a negative frame.
        EXPECT_EQ(nullptr, mesh->getTag(2, 0));
        EXPECT_EQ(nullptr, mesh->getTag(-1, 0));
        EXPECT_EQ(nullptr, mesh->getTag(0, 2));
        // findTag gives a tag's index within a frame, or -1 for an unknown name.
        EXPECT_EQ(1, mesh->findTag("tag_b"));
        EXPECT_EQ(-1, mesh->findTag("tag_c"));
    }
    EXPECT_EQ(unsigned(QV_MD3_UPPER), loaded.getPart());
    EXPECT_EQ(unsigned(QV_MD3_HEAD), parsed.getPart());
}

TEST(qvMD3GeoMesh, TheHeaderDecidesWhatIsAnMD3File)
{
    // With no frames, tags or surfaces, the file is just its 108-byte header, and it parses to an
    // empty mesh.
    Md3Builder empty;
    empty.frames = 0;
    Bytes bytes = empty.bytes();
    ASSERT_EQ(108u, bytes.size());
    qvMD3GeoMesh mesh;
    parseBytes(mesh, bytes);
    expectEmpty(mesh);
    EXPECT_EQ(108u, qvMD3GeoMesh::getHeaderSize());
    EXPECT_TRUE(qvMD3GeoMesh::checkHeader(bytes.data(), 108));
    // One byte short of the header fails checkHeader, and parse then throws.
    EXPECT_FALSE(qvMD3GeoMesh::checkHeader(bytes.data(), 107));
    EXPECT_FALSE(qvMD3GeoMesh::checkHeader(nullptr, 108));

    EXPECT_EQ("Load IDP3 mesh : Invalid IDP3 lump buffer", failureOf([&] { mesh.parse(bytes.data(), 107); }));
    EXPECT_EQ("Load IDP3 mesh : Invalid IDP3 lump buffer", failureOf([&] { mesh.parse(nullptr, 108); }));
    // Changing one byte of the identifier at the file's start makes checkHeader reject the file.
    bytes[3] = '2';
    EXPECT_FALSE(qvMD3GeoMesh::checkHeader(bytes.data(), 108));
    EXPECT_EQ("Load IDP3 mesh : Wrong format of IDP3 file", failureOf([&] { parseBytes(mesh, bytes); }));
    EXPECT_EQ("Load IDP3 mesh : Empty mesh filename", failureOf([&] { mesh.load(nullptr); }));
    qvTempDir dir("qvmd3mesh");
    const std::string missing = dir.path("none.md3");
    // The message ends with the path and the system's text for a missing file.
    EXPECT_EQ("Load IDP3 mesh : Couldn't open IDP3 file: " + missing + ": No such file or directory",
              failureOf([&] { mesh.load(missing.c_str()); }));
}

// Every count and offset is checked against the file before anything is
// read; a file that fails empties the mesh, which stays usable.
TEST(qvMD3GeoMesh, MalformedFilesFailAndLeaveTheMeshEmptyAndUsable)
{
    // Where the first (and only) surface starts, and its fields.
    const size_t s0 = surfaceStart(twoFrameFile().bytes(), 0);
    // Field offsets inside the surface header are counted from s0, so each case spoils only
    // surface 0.
    auto surfaceField = [s0](size_t field) { return s0 + field; };
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* text;
    };
    const Case cases[] = {
        {"negative frame count", [](Bytes& b) { putInt32(b, kFrameCount, -1); }, "negative number of frames"},
        {"negative tag count", [](Bytes& b) { putInt32(b, kTagCount, -1); }, "negative number of tags"},
        {"negative surface count", [](Bytes& b) { putInt32(b, kSurfaceCount, -1); }, "negative number of surfaces"},
        {"no frames and the largest tag count",
         [](Bytes& b) {
             // With no frames, frames times tags is 0, so the expected text shows that the
             // per-frame tag count is checked on its own.
             putInt32(b, kFrameCount, 0);
             putInt32(b, kTagCount, 0x7FFFFFFF);
         },
         "2147483647 tags a frame do not fit in the file"},
        {"tags one byte past the end", [](Bytes& b) { putInt32(b, kTagOffset, int32_t(b.size()) - 4 * 112 + 1); },
         "the tags lie outside the file"},
        {"frames x tags x 112 wrapping in 32 bits",
         [](Bytes& b) {
             // 2^30 frames × 2 tags × 112 bytes is 7 × 2^35, which is 0 modulo 2^32, so a size
             // kept in 32 bits would seem to fit.
             putInt32(b, kFrameCount, 0x40000000);
             putInt32(b, kTagCount, 2);
         },
         "the tags lie outside the file"},
        {"negative tag offset", [](Bytes& b) { putInt32(b, kTagOffset, -112); }, "the tags lie outside the file"},
        {"more surfaces than the file holds", [](Bytes& b) { putInt32(b, kSurfaceCount, 1000000); },
         "1000000 surfaces do not fit in the file"},
        {"a second surface the file does not hold", [](Bytes& b) { putInt32(b, kSurfaceCount, 2); },
         "the header of surface 1 lies outside the file"},
        {"negative surface offset", [](Bytes& b) { putInt32(b, kSurfaceOffset, -4); }, "negative offset of the surfaces"},
        {"surface header past the end", [](Bytes& b) { putInt32(b, kSurfaceOffset, int32_t(b.size()) - 107); },
         "the header of surface 0 lies outside the file"},
        {"negative surface frames", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceFrames), -2); },
         "negative number of frames in surface 0"},
        {"negative surface vertices", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceVertices), -3); },
         "negative number of vertices in surface 0"},
        {"negative surface triangles", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceTriangles), -1); },
         "negative number of triangles in surface 0"},
        {"triangles past the end", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceTriangles), 1000); },
         "the triangles of surface 0 lie outside the file"},
        {"triangle offset before the file", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceTriangleOffset), -int32_t(s0) - 1); },
         "the triangles of surface 0 lie outside the file"},
        {"texture coordinates at the largest offset",
         [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceTexCoordOffset), 0x7FFFFFFF); },
         "the texture coordinates of surface 0 lie outside the file"},
        {"vertices one byte short", [](Bytes& b) { b.pop_back(); }, "the vertices of surface 0 lie outside the file"},
        {"frames x 3 vertices x 8 wrapping to 8 in 32 bits",
         [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceFrames), 0x0AAAAAAB); },
         "the vertices of surface 0 lie outside the file"},
        {"a triangle naming the vertex past the last", [&](Bytes& b) { b[s0 + 108 + 4] = 3; },
         "triangle 0 of surface 0 names vertex 3 of 3"},
        {"a triangle naming a negative vertex", [&](Bytes& b) { putInt32(b, s0 + 108 + 8, -1); },
         "triangle 0 of surface 0 names vertex -1 of 3"},
        {"a surface that ends where it starts", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceEnd), 0); },
         "the end of surface 0 lies outside it or the file"},
        {"a surface that ends inside its header", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceEnd), 107); },
         "the end of surface 0 lies outside it or the file"},
        {"a surface that ends before it starts", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceEnd), -int32_t(s0)); },
         "the end of surface 0 lies outside it or the file"},
        {"a surface that ends past the file", [&](Bytes& b) { putInt32(b, surfaceField(kSurfaceEnd), int32_t(b.size())); },
         "the end of surface 0 lies outside it or the file"},
    };
    // Each case spoils a fresh copy of this good file.
    const Bytes good = twoFrameFile().bytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.spoil(bad);
        qvMD3GeoMesh mesh;
        // Parsing the good file first means the failure has real content to discard, which
        // expectEmpty then confirms.
        parseBytes(mesh, good);
        const std::string text = failureOf([&] { parseBytes(mesh, bad); });
        // An rfind at position 0 checks that the message starts with this prefix.
        EXPECT_EQ(0u, text.rfind("Load IDP3 mesh : Corrupt IDP3 file: ", 0)) << text;
        EXPECT_NE(std::string::npos, text.find(c.text)) << text;
        expectEmpty(mesh);
        qvMD3AnimationState block;
        // An emptied mesh feeds nothing.
        EXPECT_TRUE(feedback(mesh, block).empty());
        // The same mesh parses again after failing.
        parseBytes(mesh, good);
        EXPECT_EQ(2, mesh.getNumberOfFrames());
        // pose(1, 1, 0) draws frame 1; one surface with one triangle feeds 3 corners.
        block.part(QV_MD3_HEAD) = pose(1, 1, 0);
        EXPECT_EQ(3u, feedback(mesh, block).size());
    }
}

// A file with two surfaces yields both, and names that fill their 64-byte field with no terminator
// are kept whole.
TEST(qvMD3GeoMesh, NamesEndAtTheirFieldAndChainedSurfacesAreRead)
{
    Md3Builder b = twoFrameFile();
    b.surfaces.push_back(triangleSurface("second", 1, 16, 16, 16));
    b.surfaces[1].frames = 1;
    // A tag name that fills its whole 64-byte field.
    b.tags[0].name = std::string(64, 'n');
    Bytes bytes = b.bytes();
    // A surface name without an end: its 64 bytes are the name.
    std::fill(bytes.begin() + long(surfaceStart(bytes, 1) + kSurfaceName),
              bytes.begin() + long(surfaceStart(bytes, 1) + kSurfaceName + 64), 's');
    qvMD3GeoMesh mesh;
    parseBytes(mesh, bytes);
    ASSERT_EQ(2, mesh.getNumberOfSurfaces());
    EXPECT_EQ(std::string(64, 's'), mesh.getSurfaces()[1].m_strName);
    EXPECT_EQ(1, mesh.getSurfaces()[1].m_nFrameCount);
    // findTag matches the full 64-character name.
    EXPECT_EQ(std::string(64, 'n'), mesh.getTag(0, 0)->m_strName);
    EXPECT_EQ(0, mesh.findTag(std::string(64, 'n').c_str()));
}

// linkTag attaches a mesh to the first tag of a name; an unknown name, a null name or a cycle
// leaves the links as they were.
TEST(qvMD3GeoMesh, LinkTagLinksTheFirstTagOfThatName)
{
    Md3Builder b = twoFrameFile();
    // Records 0 and 1 of each frame now share the name tag_a, so only index 0 should take the
    // link.
    b.tags[1].name = "tag_a";
    b.tags[3].name = "tag_a";
    qvMD3GeoMesh mesh = meshOf(b);
    qvMD3GeoMesh carried, other;
    // No tag has this name, so nothing is linked.
    mesh.linkTag("tag_torso", &carried);
    EXPECT_EQ(nullptr, mesh.getLink(0));
    EXPECT_EQ(nullptr, mesh.getLink(1));
    mesh.linkTag("tag_a", &carried);
    EXPECT_EQ(&carried, mesh.getLink(0));
    EXPECT_EQ(nullptr, mesh.getLink(1));
    // Linking a name again replaces the mesh linked before.
    mesh.linkTag("tag_a", &other);
    EXPECT_EQ(&other, mesh.getLink(0));
    mesh.unlinkTag("tag_a");
    EXPECT_EQ(nullptr, mesh.getLink(0));
    // Unlinking an unknown name does nothing.
    mesh.unlinkTag("tag_none");
    mesh.linkTag(nullptr, &carried);
    EXPECT_EQ(nullptr, mesh.getLink(0));

    // A mesh may not carry itself, nor a mesh that carries it: the drawing
    // would never end.
    qvMD3GeoMesh lower = meshOf(twoFrameFile()), upper = meshOf(twoFrameFile());
    lower.linkTag("tag_a", &upper);
    // Refused, because lower already carries upper.
    upper.linkTag("tag_b", &lower);
    EXPECT_EQ(nullptr, upper.getLink(1));
    // Refused, because a mesh cannot carry itself.
    lower.linkTag("tag_b", &lower);
    EXPECT_EQ(nullptr, lower.getLink(1));
    // mesh carries nothing, so upper may carry it.
    upper.linkTag("tag_b", &mesh);
    EXPECT_EQ(&mesh, upper.getLink(1));
}

// The carried mesh stands at the blend of its tag's two records: r = 0 the
// current frame's, r = 1 the next's, between them the blend, turned as far
// as the blend says and never shrunk.
TEST(qvMD3GeoMesh, LinkedMeshesDrawAtTheirInterpolatedTags)
{
    Md3Builder lowerFile;
    lowerFile.frames = 2;
    lowerFile.tagsPerFrame = 1;
    // One tag a frame: frame 0 at (0.25, 0, 0) and unturned, frame 1 at (0, 0.25, 0) and turned 50
    // degrees.
    lowerFile.tags = {{"tag_torso", {0.25f, 0, 0}, identityAxis()}, {"tag_torso", {0, 0.25f, 0}, turnAboutZ(50)}};
    lowerFile.surfaces.push_back(triangleSurface("legs", 1, 8, 8, 8));
    Md3Builder upperFile;
    upperFile.surfaces.push_back(triangleSurface("torso", 1, 32, 16, 16));
    qvMD3GeoMesh lower = meshOf(lowerFile, QV_MD3_LOWER), upper = meshOf(upperFile, QV_MD3_UPPER);
    lower.linkTag("tag_torso", &upper);

    struct Case
    {
        const char* what;
        int current, next;
        float elapsed;
        qvVec3f origin;
        float degrees;
        bool atTag;
    };
    // r = 1/2 blends the origins to (0.125, 0.125, 0) and the turn to 25 degrees.
    const float h = 0.125f;
    // In the case past 1, frames 1 then 0 with 700 of 70 elapsed hold r at 1, which gives frame
    // 0's record. When a frame lies outside the two records, the upper mesh is drawn as it stands,
    // unmoved and unturned.
    const Case cases[] = {
        {"r = 0", 0, 1, 0, qvVec3f(0.25f, 0, 0), 0, true},
        {"r = 1", 0, 1, 70, qvVec3f(0, 0.25f, 0), 50, true},
        {"r = 1/2", 0, 1, 35, qvVec3f(h, h, 0), 25, true},
        {"r past 1 held at 1", 1, 0, 700, qvVec3f(0.25f, 0, 0), 0, true},
        {"the next frame past the records", 1, 2, 0, qvVec3f(), 0, false},
        {"a negative frame", -1, 0, 0, qvVec3f(), 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvMD3AnimationState block;
        block.part(QV_MD3_LOWER) = pose(c.current, c.next, c.elapsed);
        // The upper mesh draws its own frame 0.
        block.part(QV_MD3_UPPER) = pose(0, 0, 0);
        const std::vector<qvFedVertex> fed = feedback(lower, block);
        // The lower surface first, then the upper one, each third corner first.
        ASSERT_EQ(6u, fed.size());
        // The legs' third corner, 8/64 in z.
        expectNear(qvVec3f(0, 0, 0.125f), fed[0].position);
        // The torso's corners as drawn, third first: 16, 16 and 32 in 64ths.
        const qvVec3f torso[3] = {qvVec3f(0, 0, 0.25f), qvVec3f(0, 0.25f, 0), qvVec3f(0.5f, 0, 0)};
        const float a = c.degrees * kDegree;
        for (int i = 0; i < 3; ++i)
        {
            const qvVec3f& v = torso[i];
            // Turns each corner about z by the blended angle, then moves it to the blended origin.
            const qvVec3f expected =
                c.atTag ? c.origin + qvVec3f(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z)
                        : v;
            expectNear(expected, fed[size_t(3 + i)].position, 1e-5f);
            // Each corner's distance from the origin equals its own length, so the turn never
            // scales it.
            EXPECT_NEAR(v.length(), (fed[size_t(3 + i)].position - (c.atTag ? c.origin : qvVec3f())).length(), 1e-5f);
        }
    }
    // The scratch matrix of the block holds the last tag's rotation.
    qvMD3AnimationState block;
    // r = 1 picks the next record, turned 50 degrees.
    block.part(QV_MD3_LOWER) = pose(0, 1, 70);
    feedback(lower, block);
    qvMatrix4f expected = qvIdentityMatrix4f;
    // A quaternion with z = sin 25° and w = cos 25° turns by 50 degrees about z.
    expected.setMatrix(qvQuaternion(0, 0, std::sin(25 * kDegree), std::cos(25 * kDegree)));
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], block.m_mTagRotation[i], 1e-6f);
}

// Each surface keeps to its own frames, the ratio to 0..1; the corners go
// third first with their texture coordinates and one flat normal.
TEST(qvMD3GeoMesh, DrawFrameInterpolatesWithinEachSurfacesFrames)
{
    Md3Builder b;
    b.frames = 3;
    // The first surface has three frames, each the unit triangle scaled by 16, 32 and 48 in 64ths;
    // the second surface has one frame.
    Surface three = triangleSurface("three", 1, 16, 16, 16);
    three.frames = 3;
    three.vertices = {{16, 0, 0}, {0, 16, 0}, {0, 0, 16}, {32, 0, 0}, {0, 32, 0}, {0, 0, 32},
                      {48, 0, 0}, {0, 48, 0}, {0, 0, 48}};
    b.surfaces = {three, triangleSurface("one", 1, 8, 8, 8)};
    qvMD3GeoMesh mesh = meshOf(b);
    struct Case
    {
        const char* what;
        qvMD3PartState state;
        float scale; // of the three-frame surface, in 64ths
    };
    // Halfway from 32 to 48 is 40. 140 of 70 is 2, held at 1, which gives frame 1's 32. -35 of 70
    // is held at 0, which gives frame 2's 48. With no frame time the current frame 1 is drawn.
    // Frames 7 and 9 clamp to 2, and -5 and -1 clamp to 0.
    const Case cases[] = {
        {"frame 0", pose(0, 1, 0), 16},
        {"halfway from 1 to 2", pose(1, 2, 35), 40},
        {"a ratio past 1 held at 1", pose(0, 1, 140), 32},
        {"a negative ratio held at 0", pose(2, 0, -35), 48},
        {"no frame time", pose(1, 2, 35, 0), 32},
        {"frames past the surface taken as its last", pose(7, 9, 35), 48},
        {"negative frames taken as its first", pose(-5, -1, 0), 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Room for 4 triangles, more than the two present, so any extra corner would fail the
        // count.
        const std::vector<qvFedVertex> fed = qvFeedbackTriangles([&] { mesh.drawFrame(c.state); }, 4);
        ASSERT_EQ(6u, fed.size());
        const float s = c.scale / 64;
        // The third corner is fed first.
        expectNear(qvVec3f(0, 0, s), fed[0].position);
        expectNear(qvVec3f(0, s, 0), fed[1].position);
        expectNear(qvVec3f(s, 0, 0), fed[2].position);
        EXPECT_EQ(0.0f, fed[0].s);
        EXPECT_EQ(0.0f, fed[0].t);
        EXPECT_EQ(1.0f, fed[1].s);
        EXPECT_EQ(1.0f, fed[1].t);
        // The one-frame surface shows its only frame.
        expectNear(qvVec3f(0, 0, 0.125f), fed[3].position);
        expectNear(qvVec3f(0.125f, 0, 0), fed[5].position);
    }
}

// Every triangle of every surface of a real part carries the normal of its
// own corners at the pose drawn.
TEST(qvMD3GeoMesh, EveryTriangleCarriesTheNormalOfItsDrawnCorners)
{
    // Skipped when the test data file is absent.
    QV_SKIP_WITHOUT_TESTDATA("md3/penguin/upper.md3");
    qvMD3GeoMesh mesh(QV_MD3_UPPER);
    mesh.load(qvTestDataPath("md3/penguin/upper.md3").c_str());
    ASSERT_FALSE(mesh.getSurfaces().empty());
    const qvMD3PartState state = pose(2, 5, 28); // 0.4 of the way
    size_t triangles = 0;
    // The largest coordinate over both poses, passed to qvFeedbackNormals as the extent of its
    // view.
    float extent = 0;
    for (const qvMD3Surface& surface : mesh.getSurfaces())
    {
        triangles += surface.m_Triangles.size();
        // Surfaces with fewer frames clamp to their last, as the drawFrame test shows.
        for (int f : {2, 5})
        {
            const qvVec3f* frame = surface.getFrame(std::min(f, surface.m_nFrameCount - 1));
            for (int v = 0; frame && v < surface.m_nVertexCount; ++v)
                extent = std::max({extent, std::fabs(frame[v].x), std::fabs(frame[v].y), std::fabs(frame[v].z)});
        }
    }
    ASSERT_GT(extent, 0.0f);
    // Room for 16 triangles beyond the mesh's own, so feeding more than expected shows in the
    // count.
    const std::vector<qvVec3f> fed = qvFeedbackNormals([&] { mesh.drawFrame(state); }, triangles + 16, extent);
    ASSERT_EQ(triangles * 3, fed.size());

    size_t corner = 0, checked = 0;
    for (const qvMD3Surface& surface : mesh.getSurfaces())
    {
        const qvVec3f* a = surface.getFrame(std::min(2, surface.m_nFrameCount - 1));
        const qvVec3f* b = surface.getFrame(std::min(5, surface.m_nFrameCount - 1));
        for (size_t t = 0; t < surface.m_Triangles.size(); ++t, corner += 3)
        {
            qvVec3f c[3];
            for (int i = 0; i < 3; ++i)
            {
                const size_t v = size_t(surface.m_Triangles[t].m_nVertex[i]);
                // Blends the two frames as drawFrame does at a ratio of 0.4.
                qvMath::interpolate(a[v], b[v], c[i], 0.4f);
            }
            float expected[3];
            // The corners go third first, the order in which they are drawn.
            qvMath::calculateNormal(&c[2].x, &c[1].x, &c[0].x, expected);
            if (!std::isfinite(expected[0]) || !std::isfinite(expected[1]) || !std::isfinite(expected[2]))
                continue; // corners in a line have no normal to light with
            ++checked;
            for (size_t k = 0; k < 3; ++k)
            {
                SCOPED_TRACE(testing::Message() << surface.m_strName << ", triangle " << t << ", corner " << k);
                expectNear(qvVec3f(expected[0], expected[1], expected[2]), fed[corner + k], 1e-3f);
            }
        }
    }
    // Most triangles must be checked rather than skipped as degenerate.
    EXPECT_GT(checked, triangles / 2);
}

TEST(qvMD3GeoMesh, BoxesCoverTheFramesOfTheSurfacesThatHaveThem)
{
    Md3Builder b;
    b.frames = 6;
    Surface six = triangleSurface("six", 1, 16, 16, 16);
    six.frames = 6;
    six.vertices.clear();
    // Frame f puts the first corner at x = f + 1 and the other two at 1 in y and in z.
    for (int16_t f = 0; f < 6; ++f)
        for (int i = 0; i < 3; ++i)
            six.vertices.push_back({int16_t(i == 0 ? 64 * (f + 1) : 0), int16_t(i == 1 ? 64 : 0), int16_t(i == 2 ? 64 : 0)});
    // The surface "one" has a single frame at -2 on every axis.
    b.surfaces = {six, triangleSurface("one", 1, -128, -128, -128)};
    const qvMD3GeoMesh mesh = meshOf(b);
    struct Case
    {
        unsigned first, end;
        bool empty;
        qvVec3f min, max;
    };
    // Frames 0 to 1 include one's -2 corner. Frames 5 to 6 and 1 to 4 lie past one's only frame,
    // so only six counts, reaching x = 6 and x = 4. An end past the six frames, an empty range or
    // a reversed range gives an empty box.
    const Case cases[] = {
        {0, 1, false, qvVec3f(-2, -2, -2), qvVec3f(1, 1, 1)},
        {5, 6, false, qvVec3f(0, 0, 0), qvVec3f(6, 1, 1)},
        {1, 4, false, qvVec3f(0, 0, 0), qvVec3f(4, 1, 1)},
        {0, 7, true, qvVec3f(), qvVec3f()},
        {6, 6, true, qvVec3f(), qvVec3f()},
        {3, 2, true, qvVec3f(), qvVec3f()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.end));
        // The caller owns the box that getBoundingBox returns.
        std::unique_ptr<qvBoundingBox> box(mesh.getBoundingBox(c.first, c.end));
        EXPECT_EQ(c.empty, box->isEmpty());
        if (c.empty)
            continue;
        expectNear(c.min, box->getMinPoint(), 0);
        expectNear(c.max, box->getMaxPoint(), 0);
    }
}

TEST(qvMD3GeoMesh, TransformMovesVerticesAndTurnsTagOrigins)
{
    qvMD3GeoMesh mesh = meshOf(twoFrameFile());
    qvMatrix4f m = qvIdentityMatrix4f;
    m.uniformScale(2);
    // Scales by 2, then moves 10 in x: (1, -2, 0.5) goes to (12, -4, 1).
    m.translate(qvVec3f(10, 0, 0));
    mesh.transform(m);
    expectNear(qvVec3f(12, -4, 1), mesh.getSurfaces()[0].getFrame(0)[0], 0);
    // (0, 0, 0.5) goes to (10, 0, 1).
    expectNear(qvVec3f(10, 0, 1), mesh.getSurfaces()[0].getFrame(1)[2], 0);
    // Origins are scaled, never translated; axes stay.
    expectNear(qvVec3f(2, 4, 6), mesh.getTag(0, 0)->m_vOrigin, 0);
    // (0, 0, 1) is scaled to (0, 0, 2) with no move.
    expectNear(qvVec3f(0, 0, 2), mesh.getTag(1, 1)->m_vOrigin, 0);
    EXPECT_EQ(1.0f, mesh.getTag(0, 0)->m_mAxis[0]);
}

TEST(qvMD3GeoMesh, CopiesAreDeepAndCarryNoLinks)
{
    qvMD3GeoMesh mesh = meshOf(twoFrameFile(), QV_MD3_LOWER);
    qvMD3GeoMesh carried;
    mesh.linkTag("tag_a", &carried);
    // Checks both the copy constructor and assignment.
    qvMD3GeoMesh copy(mesh);
    qvMD3GeoMesh assigned;
    assigned = mesh;
    for (const qvMD3GeoMesh* other : {&copy, &assigned})
    {
        EXPECT_EQ(unsigned(QV_MD3_LOWER), other->getPart());
        EXPECT_EQ(4, other->getNumberOfTagRecords());
        // The link to carried stays with the source mesh.
        EXPECT_EQ(nullptr, other->getLink(0));
        EXPECT_EQ(mesh.getSurfaces()[0].getFrame(1)[2], other->getSurfaces()[0].getFrame(1)[2]);
        // The arrays are shared until one of the meshes changes.
        EXPECT_EQ(mesh.getSurfaces()[0].getFrame(0), other->getSurfaces()[0].getFrame(0));
    }
    qvMatrix4f m = qvIdentityMatrix4f;
    m.uniformScale(3);
    // Transforming the copy gives it frames of its own, scaled by 3: (1, -2, 0.5) becomes (3, -6,
    // 1.5).
    copy.transform(m);
    EXPECT_NE(mesh.getSurfaces()[0].getFrame(0), copy.getSurfaces()[0].getFrame(0));
    expectNear(qvVec3f(3, -6, 1.5f), copy.getSurfaces()[0].getFrame(0)[0], 0);
    expectNear(qvVec3f(3, 6, 9), copy.getTag(0, 0)->m_vOrigin, 0);
    for (const qvMD3GeoMesh* other : {&mesh, &assigned})
    {
        expectNear(qvVec3f(1, -2, 0.5f), other->getSurfaces()[0].getFrame(0)[0], 0);
        expectNear(qvVec3f(1, 2, 3), other->getTag(0, 0)->m_vOrigin, 0);
    }
    // The source keeps its link through copying.
    EXPECT_EQ(&carried, mesh.getLink(0));
}

TEST(qvMD3GeoMesh, DumpWritesOneTemplateLinePerSurface)
{
    Md3Builder b = twoFrameFile();
    b.surfaces.push_back(triangleSurface("Cube.002", 1, 1, 1, 1));
    const qvMD3GeoMesh mesh = meshOf(b);
    qvTempDir dir("qvmd3mesh");
    const std::string file = dir.path("gun.dump");
    mesh.dumpSurfaceNames(file.c_str());
    // Each line is the surface name, a comma and a fixed placeholder skin name.
    EXPECT_EQ("body,skinFile???\nCube.002,skinFile???\n", dir.read("gun.dump"));
    const std::string bad = dir.path("no/such/dir/gun.dump");
    EXPECT_EQ("Dump IDP3 surfaces : Couldn't open file: " + bad + ": No such file or directory",
              failureOf([&] { mesh.dumpSurfaceNames(bad.c_str()); }));
}

// Meshes that load one file, unchanged on disk, hold one copy of its
// decoded arrays, as do their copies; the copy goes with the last of them.
// Each draws its own frames from it.
TEST(qvMD3GeoMesh, MeshesOfOneFileShareTheirArraysUntilTheLastGoes)
{
    QV_SKIP_WITHOUT_TESTDATA("md3/penguin/upper.md3");
    const std::string path = qvTestDataPath("md3/penguin/upper.md3");
    // Entries left by earlier tests are counted, so the checks stay relative.
    const unsigned entries = qvMeshFileShare::getNumberOfEntries();
    std::unique_ptr<qvMD3GeoMesh> first(new qvMD3GeoMesh(QV_MD3_UPPER));
    first->load(path.c_str());
    qvMD3GeoMesh second(QV_MD3_UPPER);
    second.load(path.c_str());
    // Two loads of one file add one entry.
    EXPECT_EQ(entries + 1, qvMeshFileShare::getNumberOfEntries());
    ASSERT_EQ(200, second.getNumberOfFrames());
    EXPECT_EQ(arraysOf(*first), arraysOf(second));
    for (const void* p : arraysOf(second))
        EXPECT_NE(nullptr, p);
    qvMD3GeoMesh copy(second);
    // A copy shares the same arrays too.
    EXPECT_EQ(arraysOf(second), arraysOf(copy));

    // Scaled alike into the view of the feedback, the two share the result;
    // the copy keeps the frames as read, and all keep the triangles.
    qvMatrix4f small = qvIdentityMatrix4f;
    small.uniformScale(1.0f / 64);
    first->transform(small);
    second.transform(small);
    EXPECT_EQ(arraysOf(*first), arraysOf(second));
    // The copy still holds the arrays as read, so its vertices and tags differ from second's,
    // while the triangles, which transform leaves as they are, stay shared.
    EXPECT_NE(verticesOf(copy), verticesOf(second));
    EXPECT_NE(copy.getTags().data(), second.getTags().data());
    EXPECT_EQ(copy.getSurfaces()[0].m_Triangles.data(), second.getSurfaces()[0].m_Triangles.data());
    // The transformed arrays form a second entry.
    EXPECT_EQ(entries + 2, qvMeshFileShare::getNumberOfEntries());

    size_t triangles = 0;
    for (const qvMD3Surface& s : second.getSurfaces())
        triangles += size_t(s.m_nTriangleCount);
    auto drawn = [&](const qvMD3GeoMesh& mesh, const qvMD3PartState& state) {
        return qvFeedbackTriangles([&] { mesh.drawFrame(state); }, triangles);
    };
    const std::vector<qvFedVertex> drawnFirst = drawn(*first, pose(0, 1, 0));
    // Different poses drawn from one shared array: most corners must differ.
    const std::vector<qvFedVertex> drawnSecond = drawn(second, pose(120, 121, 35));
    ASSERT_EQ(triangles * 3, drawnFirst.size());
    ASSERT_EQ(drawnFirst.size(), drawnSecond.size());
    EXPECT_GT(qvMovedCorners(drawnFirst, drawnSecond, drawnFirst.size()), drawnFirst.size() / 2);

    // A mesh that goes leaves the others whole.
    first.reset();
    // second and copy still hold the two entries.
    EXPECT_EQ(entries + 2, qvMeshFileShare::getNumberOfEntries());
    const std::vector<uint8_t> bytes = readBytes(path);
    qvMD3GeoMesh fresh;
    fresh.parse(bytes.data(), unsigned(bytes.size()));
    // copy matches the file as read, and second matches it scaled by 1/64.
    expectSameContent(fresh, copy);
    fresh.transform(small);
    expectSameContent(fresh, second);
    const std::vector<qvFedVertex> again = drawn(second, pose(120, 121, 35));
    ASSERT_EQ(drawnSecond.size(), again.size());
    // Drawing second again after first is gone gives the same corners.
    EXPECT_EQ(0u, qvMovedCorners(drawnSecond, again, again.size()));
    second.clear();
    // second was the last holder of the transformed entry.
    EXPECT_EQ(entries + 1, qvMeshFileShare::getNumberOfEntries());
    copy = qvMD3GeoMesh();
    // Assigning an empty mesh drops copy's arrays, the last holder of the file's entry as read.
    EXPECT_EQ(entries, qvMeshFileShare::getNumberOfEntries());
}

// A file written again after it was shared is read again, whether or not
// its size changed; the meshes that read it before keep what they read.
TEST(qvMD3GeoMesh, AFileRewrittenAfterItWasSharedIsReadAgain)
{
    qvTempDir dir("qvmd3share");
    const Md3Builder b = twoFrameFile();
    Md3Builder moved = twoFrameFile();
    // The same size as the original, with different contents.
    moved.surfaces[0].vertices[0] = {-64, 128, 64};
    moved.tags[0].origin = {7, 8, 9};
    Md3Builder longer = twoFrameFile();
    // An extra surface makes the file longer.
    longer.surfaces.push_back(triangleSurface("more", 1, 8, 8, 8));
    struct Case
    {
        const char* name;
        const Md3Builder* rewritten;
        int surfaces;
    } cases[] = {{"same size", &moved, 1}, {"another size", &longer, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".md3";
        const Bytes bytes = b.bytes();
        const std::string file = dir.write(name, bytes.data(), bytes.size());
        qvMD3GeoMesh before;
        before.load(file.c_str());
        const Bytes again = c.rewritten->bytes();
        // Confirms which case changes the size.
        ASSERT_EQ(c.surfaces == 1, again.size() == bytes.size());
        dir.rewrite(name, again.data(), again.size());
        qvMD3GeoMesh after;
        after.load(file.c_str());
        // after reads the file anew instead of taking before's shared arrays.
        EXPECT_NE(before.getSurfaces()[0].m_Vertices.data(), after.getSurfaces()[0].m_Vertices.data());
        EXPECT_EQ(c.surfaces, after.getNumberOfSurfaces());
        expectSameContent(meshOf(*c.rewritten), after);
        // before keeps what it read.
        expectSameContent(meshOf(b), before);
        // The rewritten file is shared from now on.
        qvMD3GeoMesh third;
        third.load(file.c_str());
        EXPECT_EQ(arraysOf(after), arraysOf(third));
    }
}

// A damaged file shares nothing and fails as before, also where an intact
// version of it was shared; the meshes that hold the intact one keep it.
TEST(qvMD3GeoMesh, ADamagedFileSharesNothingAndFailsAsBefore)
{
    qvTempDir dir("qvmd3share");
    const Bytes intact = twoFrameFile().bytes();
    Bytes damaged = intact;
    // One byte short, which the malformed-file test shows fails.
    damaged.resize(damaged.size() - 1);
    const std::string file = dir.write("player.md3", intact.data(), intact.size());
    const unsigned entries = qvMeshFileShare::getNumberOfEntries();
    qvMD3GeoMesh held;
    held.load(file.c_str());
    const std::string other = dir.write("damaged.md3", damaged.data(), damaged.size());
    // player.md3 now fails on disk, where held had shared its intact version.
    dir.rewrite("player.md3", damaged.data(), damaged.size());
    qvMD3GeoMesh parsed;
    // The parse failure text, which load repeats with " in " and the path appended.
    const std::string expected = failureOf([&] { parseBytes(parsed, damaged); });
    EXPECT_NE("no failure", expected);
    // other is tried twice: a failed load must leave no entry that a second try could take.
    for (const std::string& path : {file, other, other})
    {
        SCOPED_TRACE(path);
        qvMD3GeoMesh mesh;
        EXPECT_EQ(expected + " in " + path, failureOf([&] { mesh.load(path.c_str()); }));
        expectEmpty(mesh);
        // Only held's entry remains.
        EXPECT_EQ(entries + 1, qvMeshFileShare::getNumberOfEntries());
    }
    // held still has the intact content.
    expectSameContent(meshOf(twoFrameFile()), held);
}

// Meshes of one file transformed alike share the result; a mesh
// transformed otherwise, or not at all, keeps its own and is not changed
// by the others'. Each keeps its own textures and links.
TEST(qvMD3GeoMesh, MeshesTransformedAlikeShareTheResult)
{
    qvTempDir dir("qvmd3share");
    const Bytes bytes = twoFrameFile().bytes();
    const std::string file = dir.write("two.md3", bytes.data(), bytes.size());
    qvMatrix4f half = qvIdentityMatrix4f;
    half.uniformScale(0.5f);
    qvMatrix4f third = qvIdentityMatrix4f;
    third.uniformScale(1.0f / 3);
    qvMD3GeoMesh plain, a, b, c, carried;
    for (qvMD3GeoMesh* pMesh : {&plain, &a, &b, &c})
        pMesh->load(file.c_str());
    // Linked before the transform; the link stays with a alone.
    a.linkTag("tag_b", &carried);
    a.transform(half);
    b.transform(half);
    c.transform(third);
    // a and b, scaled alike, share every array, tags included.
    EXPECT_EQ(arraysOf(a), arraysOf(b));
    EXPECT_NE(verticesOf(a), verticesOf(c));
    EXPECT_NE(a.getTags().data(), c.getTags().data());
    // plain keeps the frames as read.
    EXPECT_NE(verticesOf(a), verticesOf(plain));
    EXPECT_EQ(&carried, a.getLink(1));
    EXPECT_EQ(nullptr, b.getLink(1));

    // A parsed mesh is listed under no file: transformed alike, it has
    // frames of its own, equal to the loaded meshes'.
    qvMD3GeoMesh parsed = meshOf(twoFrameFile());
    parsed.transform(half);
    EXPECT_NE(verticesOf(a), verticesOf(parsed));
    // parsed has equal content but not the same arrays.
    expectSameContent(parsed, b);
    struct Case
    {
        const char* what;
        const qvMD3GeoMesh* mesh;
        float scale;
    } cases[] = {{"plain", &plain, 1}, {"half", &b, 0.5f}, {"a third", &c, 1.0f / 3}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        qvMatrix4f m = qvIdentityMatrix4f;
        m.uniformScale(k.scale);
        qvVec3f p(0, 0, 0.5f), origin(2, 4, 6);
        // The expected values are frame 1's third vertex as a point and tag 0's origin as a
        // vector, each scaled by that mesh's factor.
        m.transformPoint(p);
        m.transformVector(origin);
        EXPECT_EQ(p, k.mesh->getSurfaces()[0].getFrame(1)[2]);
        EXPECT_EQ(origin, k.mesh->getTag(1, 0)->m_vOrigin);
    }

    // Once no mesh holds the frames as read, a mesh that reads the file
    // anew and transforms it alike takes every array of the result.
    plain.clear();
    qvMD3GeoMesh late;
    late.load(file.c_str());
    late.transform(half);
    EXPECT_EQ(arraysOf(a), arraysOf(late));
}
