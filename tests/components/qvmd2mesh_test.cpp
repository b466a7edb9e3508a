/*
 * Tests the IDP2 mesh loader from end to end. Files are built in memory by Md2Builder or read from
 * test data, and the tests cover decoding, rejecting malformed files (a std::runtime_error that
 * empties the mesh), and drawing an interpolated or blended pose captured through GL feedback.
 * They also cover clamping of out-of-range animation state, bounding boxes, transforms, deep
 * copies, the per-frame name dump, and the qvMeshFileShare cache through which meshes of one
 * unchanged file share their decoded and equally transformed arrays. Expected positions are worked
 * out here from the builder's own frames (expectedVertex, lerp), apart from the mesh's own
 * decoding.
 */
#include "components/qvmd2mesh.h"
#include "components/qvmeshfileshare.h"

#include "base/qvboundingbox.h"
#include "math/qvmath.h"
#include "math/qvmatrix4f.h"
#include "support/qvglfeedback.h"
#include "support/qvmd2builder.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>
#include "support/qvtempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace qvMD2Bytes;

// Two frames of a square of four vertices (two triangles), spread over
// [-1, 1) by a scale of 1/128 and a translation of -1.
Md2Builder squareFile()
{
    Md2Builder b;
    // Texture coordinates in skin pixels. Each s is divided by the skin width and each t is
    // flipped as 1 - t / height, so {256, 256} decodes to (1, 0) and {0, 256} to (0, 0), as the
    // decode test expects.
    b.texCoords = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    // The first three entries of a triangle are vertex indices and the last three are
    // texture-coordinate indices; the decode test compares entry i and entry 3 + i.
    b.triangles = {{0, 1, 2, 0, 1, 2}, {0, 2, 3, 3, 2, 0}};
    // With this scale and a translation of -1, a byte b decodes to b / 128 - 1. For example, byte
    // 10 gives -0.921875 and byte 200 gives 0.5625.
    const float s = 1.0f / 128;
    b.frames.push_back({{s, s, s}, {-1, -1, -1}, "stand01", {{10, 20, 30}, {200, 20, 40}, {200, 220, 50}, {10, 220, 60}}});
    // The second frame moves every vertex, so interpolating between the two frames shows at every
    // corner.
    b.frames.push_back({{s, s, s}, {-1, -1, -1}, "stand02", {{30, 40, 50}, {180, 60, 70}, {190, 200, 90}, {20, 240, 110}}});
    return b;
}

// The position the file's vertex v of frame f stands for: decoded, then its
// axes turned from (x, y, z) to (y, z, x).
qvVec3f expectedVertex(const Md2Builder& b, size_t f, size_t v)
{
    const Md2Builder::Frame& frame = b.frames[f];
    float p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = frame.vertices[v][i] * frame.scale[i] + frame.translate[i];
    // File x goes to the third component, y to the first and z to the second. A file vertex (1, 2,
    // 3) with unit scale ends up as (2, 3, 1).
    return qvVec3f(p[1], p[2], p[0]);
}

// Expected poses are built with the same qvMath::interpolate, so the only differences left to the
// tolerance are in rounding order.
qvVec3f lerp(const qvVec3f& a, const qvVec3f& b, float t)
{
    qvVec3f out;
    qvMath::interpolate(a, b, out, t);
    return out;
}

void parseBytes(qvMD2Mesh& mesh, const std::vector<uint8_t>& bytes)
{
    // parse takes an unsigned size; the test buffers are far below its range.
    mesh.parse(bytes.data(), unsigned(bytes.size()));
}

// An unblended state: frame current moving towards next, elapsed out of frameTime. With the
// default 150, an elapsed 75 is the midpoint.
qvMD2AnimationState pose(int current, int next, float elapsed, float frameTime = 150)
{
    qvMD2AnimationState s;
    s.m_nCurrentFrame = current;
    s.m_nNextFrame = next;
    s.m_fElapsed = elapsed;
    s.m_fFrameTime = frameTime;
    return s;
}

typedef qvFedVertex FedVertex;

// The corners the mesh draws at the state (see qvFeedbackTriangles).
std::vector<FedVertex> feedback(const qvMD2Mesh& mesh, const qvMD2AnimationState& state)
{
    // The mesh's triangle count is handed to the capture as the number of triangles to expect.
    return qvFeedbackTriangles([&] { mesh.drawFrame(state); }, size_t(mesh.getNumberOfTriangles()));
}

void expectNear(const qvVec3f& expected, const qvVec3f& actual, float tolerance = 2e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The corners drawn for every triangle, third corner first, must be the
// given per-vertex positions, each with its corner's texture coordinate.
void expectDrawn(const qvMD2Mesh& mesh, const std::vector<FedVertex>& fed, const std::function<qvVec3f(unsigned)>& at,
                 float tolerance = 2e-5f)
{
    // Three fed-back corners per triangle. The ASSERT stops the check here, before fed is indexed
    // past its end.
    ASSERT_EQ(size_t(mesh.getNumberOfTriangles()) * 3, fed.size());
    for (int t = 0; t < mesh.getNumberOfTriangles(); ++t)
    {
        const qvMD2Triangle& triangle = mesh.getTriangles()[t];
        for (int k = 0; k < 3; ++k)
        {
            SCOPED_TRACE("triangle " + std::to_string(t) + " emitted corner " + std::to_string(k));
            // Corners come out in reverse order, so emitted corner k is the triangle's corner 2 -
            // k: k = 0 is corner 2.
            const int corner = 2 - k;
            const FedVertex& v = fed[size_t(t) * 3 + k];
            // The position is checked against the vertex this corner names, and the texture
            // coordinate below against the same corner's texture index.
            expectNear(at(triangle.m_nVertex[corner]), v.position, tolerance);
            const qvVec2f& st = mesh.getTexCoords()[triangle.m_nTexCoord[corner]];
            EXPECT_NEAR(st.x, v.s, 1e-6);
            EXPECT_NEAR(st.y, v.t, 1e-6);
        }
    }
}

void expectEmpty(const qvMD2Mesh& mesh)
{
    EXPECT_EQ(0, mesh.getNumberOfFrames());
    EXPECT_EQ(0, mesh.getNumberOfVertices());
    EXPECT_EQ(0, mesh.getNumberOfTriangles());
    EXPECT_EQ(0, mesh.getNumberOfTexCoords());
    EXPECT_EQ(nullptr, mesh.getTexCoords());
    EXPECT_EQ(nullptr, mesh.getTriangles());
    EXPECT_EQ(nullptr, mesh.getFrame(0));
    EXPECT_TRUE(feedback(mesh, pose(0, 1, 75)).empty());
    std::unique_ptr<qvBoundingBox> box(mesh.getBoundingBox(0, 1));
    EXPECT_TRUE(box->isEmpty());
}

// The error text of a step that must fail with std::runtime_error.
std::string failureOf(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    ADD_FAILURE() << "no std::runtime_error";
    return std::string();
}

std::string readText(const fs::path& file)
{
    // Read in binary so the text is compared byte for byte, line endings included.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> readBytes(const std::string& file)
{
    // A file that cannot be opened yields an empty vector, which the callers' size checks then
    // catch.
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}

TEST(qvMD2Mesh, ANewMeshIsEmptyAndDrawsNothing)
{
    qvMD2Mesh mesh;
    expectEmpty(mesh);
    // The header is 17 little-endian 32-bit fields, 17 x 4 = 68 bytes.
    EXPECT_EQ(68u, qvMD2Mesh::getHeaderSize());
}

TEST(qvMD2Mesh, DecodesCountsTexCoordsTrianglesAndTurnedVertices)
{
    const Md2Builder b = squareFile();
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    EXPECT_EQ(2, mesh.getNumberOfFrames());
    EXPECT_EQ(4, mesh.getNumberOfVertices());
    EXPECT_EQ(2, mesh.getNumberOfTriangles());
    EXPECT_EQ(4, mesh.getNumberOfTexCoords());
    // Corner 2 is (256, 256) in pixels: 256 / 256 = 1 and 1 - 256 / 256 = 0. Corner 3 is (0, 256),
    // which gives (0, 0).
    EXPECT_EQ(qvVec2f(1, 0), mesh.getTexCoords()[2]);
    EXPECT_EQ(qvVec2f(0, 0), mesh.getTexCoords()[3]);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(b.triangles[t][i], mesh.getTriangles()[t].m_nVertex[i]);
            EXPECT_EQ(b.triangles[t][3 + i], mesh.getTriangles()[t].m_nTexCoord[i]);
        }
    for (int f = 0; f < 2; ++f)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(expectedVertex(b, f, v), mesh.getFrame(f)[v]) << "frame " << f << " vertex " << v;
    // Frame indices outside 0 to frames - 1, negative ones included, give null rather than a
    // pointer into other memory.
    EXPECT_EQ(nullptr, mesh.getFrame(2));
    EXPECT_EQ(nullptr, mesh.getFrame(-1));
}

TEST(qvMD2Mesh, VertexBytesTurnIntoTheSystemsAxes)
{
    Md2Builder b;
    // Unit scale and no translation show the axis turn alone: (1, 2, 3) becomes (2, 3, 1).
    b.frames.push_back({{1, 1, 1}, {0, 0, 0}, "f", {{1, 2, 3}}});
    // Decoded as (1 x 2 + 10, 2 x 0.5 + 20, 3 x 1 + 30) = (12, 21, 33), then turned to (21, 33,
    // 12).
    b.frames.push_back({{2, 0.5f, 1}, {10, 20, 30}, "g", {{1, 2, 3}}});
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    EXPECT_EQ(qvVec3f(2, 3, 1), mesh.getFrame(0)[0]);
    EXPECT_EQ(qvVec3f(21, 33, 12), mesh.getFrame(1)[0]);
}

TEST(qvMD2Mesh, TexCoordsDivideBySkinSizeAndAZeroSizeByOne)
{
    struct Case
    {
        int32_t width, height;
        int16_t s, t;
        qvVec2f expected;
    };
    // A side of 0 counts as 1. So {0, 64, 3, 16} gives (3 / 1, 1 - 16 / 64) = (3, 0.75), {64, 0,
    // 16, 4} gives (16 / 64, 1 - 4 / 1) = (0.25, -3), and no coordinate turns infinite.
    const Case cases[] = {
        {256, 256, -1, 0, qvVec2f(-0.00390625f, 1)},
        {256, 128, 128, 32, qvVec2f(0.5f, 0.75f)},
        {0, 64, 3, 16, qvVec2f(3, 0.75f)},
        {64, 0, 16, 4, qvVec2f(0.25f, -3)},
        {0, 0, -2, 5, qvVec2f(-2, -4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Md2Builder b;
        b.skinWidth = c.width;
        b.skinHeight = c.height;
        b.texCoords = {{c.s, c.t}};
        qvMD2Mesh mesh;
        parseBytes(mesh, b.bytes());
        ASSERT_EQ(1, mesh.getNumberOfTexCoords());
        EXPECT_EQ(c.expected, mesh.getTexCoords()[0]);
        EXPECT_TRUE(std::isfinite(mesh.getTexCoords()[0].x) && std::isfinite(mesh.getTexCoords()[0].y));
    }
}

TEST(qvMD2Mesh, AHeaderWithZeroCountsIsAnEmptyMesh)
{
    // All counts and offsets are 0 apart from the magic, which makes a valid file with nothing in
    // it.
    std::vector<uint8_t> bytes(68, 0);
    std::memcpy(bytes.data(), "IDP2", 4);
    qvMD2Mesh mesh;
    // A full file is parsed first, so the following parse must also throw away what was there.
    parseBytes(mesh, squareFile().bytes());
    parseBytes(mesh, bytes);
    expectEmpty(mesh);
    // checkHeader accepts a zero-count header but needs all 68 bytes, a non-null buffer and the
    // IDP2 magic.
    EXPECT_TRUE(qvMD2Mesh::checkHeader(bytes.data(), 68));
    EXPECT_FALSE(qvMD2Mesh::checkHeader(bytes.data(), 67));
    EXPECT_FALSE(qvMD2Mesh::checkHeader(nullptr, 68));
    // Byte 3 turns the magic into IDP3.
    bytes[3] = '3';
    EXPECT_FALSE(qvMD2Mesh::checkHeader(bytes.data(), 68));
}

// Every count and offset is checked against the file before anything is
// read; a file that fails empties the mesh, which stays usable.
TEST(qvMD2Mesh, MalformedFilesFailAndLeaveTheMeshEmptyAndUsable)
{
    typedef std::vector<uint8_t> Bytes;
    // spoil damages a copy of the good bytes; text only has to occur somewhere in the error
    // message.
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* text;
    };
    // Worked wraps: 0x40000001 texture coordinates x 4 bytes is 0x100000004, which is 4 in 32
    // bits. 0x15555556 triangles x 12 bytes is 0x100000008, which is 8. 0x40000000 vertices x 4 is
    // 0x100000000, which is 0, so 40 + 0 would pass a 56-byte frame. Offsets of size - 15 and size
    // - 23 place the 4 x 4 = 16 texture bytes and the 2 x 12 = 24 triangle bytes one byte past the
    // end. Triangles hold six 16-bit indices, so +10 is the low byte of triangle 0's third texture
    // index and +14 that of triangle 1's third vertex.
    const Case cases[] = {
        {"67 bytes", [](Bytes& b) { b.resize(67); }, "Invalid IDP2 lump buffer"},
        {"IDP3 magic", [](Bytes& b) { b[3] = '3'; }, "Wrong format of IDP2 file"},
        {"negative texture-coordinate count", [](Bytes& b) { putInt32(b, kTexCoordCount, -1); }, "negative number of texture coordinates"},
        {"negative triangle count", [](Bytes& b) { putInt32(b, kTriangleCount, -1); }, "negative number of triangles"},
        {"negative vertex count", [](Bytes& b) { putInt32(b, kVertexCount, -4); }, "negative number of vertices"},
        {"negative frame count", [](Bytes& b) { putInt32(b, kFrameCount, -2); }, "negative number of frames"},
        {"negative texture-coordinate offset", [](Bytes& b) { putInt32(b, kTexCoordOffset, -16); }, "negative offset of the texture coordinates"},
        {"negative triangle offset", [](Bytes& b) { putInt32(b, kTriangleOffset, -1); }, "negative offset of the triangles"},
        {"negative frame offset", [](Bytes& b) { putInt32(b, kFrameOffset, -1); }, "negative offset of the frames"},
        {"negative frame size", [](Bytes& b) { putInt32(b, kFrameSize, -56); }, "frame size -56 is below 40 + 4 x 4"},
        {"texture coordinates one byte past the end",
         [](Bytes& b) { putInt32(b, kTexCoordOffset, int32_t(b.size()) - 15); }, "texture coordinates lie outside"},
        {"texture-coordinate count x 4 beyond 32 bits",
         [](Bytes& b) { putInt32(b, kTexCoordCount, 0x40000001); }, "texture coordinates lie outside"},
        {"triangles one byte past the end",
         [](Bytes& b) { putInt32(b, kTriangleOffset, int32_t(b.size()) - 23); }, "triangles lie outside"},
        {"triangle count x 12 wrapping to 8 in 32 bits",
         [](Bytes& b) { putInt32(b, kTriangleCount, 0x15555556); }, "triangles lie outside"},
        {"triangle offset at the largest int",
         [](Bytes& b) { putInt32(b, kTriangleOffset, 0x7FFFFFFF); }, "triangles lie outside"},
        {"last frame one byte short", [](Bytes& b) { b.pop_back(); }, "frames lie outside"},
        {"frame count beyond the file", [](Bytes& b) { putInt32(b, kFrameCount, 3); }, "frames lie outside"},
        {"frame count x frame size wrapping to 0 in 32 bits",
         [](Bytes& b) {
             // Count and size are each allowed on their own, but their product, 0x10001 x 0x10000
             // = 0x100010000, does not fit 32 bits.
             putInt32(b, kFrameCount, 0x10001);
             putInt32(b, kFrameSize, 0x10000);
         },
         "frames lie outside"},
        {"frame offset at the largest int", [](Bytes& b) { putInt32(b, kFrameOffset, 0x7FFFFFFF); }, "frames lie outside"},
        {"frame size one below 40 + 4 x vertices", [](Bytes& b) { putInt32(b, kFrameSize, 55); }, "frame size 55 is below"},
        {"4 x vertices wrapping to 0 in 32 bits",
         [](Bytes& b) { putInt32(b, kVertexCount, 0x40000000); }, "frame size 56 is below 40 + 4 x 1073741824"},
        {"triangle naming the vertex past the last",
         [](Bytes& b) { b[getInt32(b, kTriangleOffset) + 12 + 2] = 4; }, "triangle 1 names vertex 4 of 4"},
        {"triangle naming the texture coordinate past the last",
         [](Bytes& b) { b[getInt32(b, kTriangleOffset) + 10] = 4; }, "triangle 0 names texture coordinate 4 of 4"},
        {"triangle index beyond a smaller vertex count",
         [](Bytes& b) {
             // The frame size stays 56, so the frame check (40 + 4 x 3 = 52) passes and only the
             // triangle check fails. Triangle 0 uses vertices 0 to 2, so triangle 1's vertex 3 is
             // the first out of range.
             putInt32(b, kVertexCount, 3);
             putInt32(b, kFrameSize, 56);
         },
         "triangle 1 names vertex 3 of 3"},
    };
    const Bytes good = squareFile().bytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.spoil(bad);
        qvMD2Mesh mesh;
        // The mesh holds a good file first, so a failed parse must clear earlier contents, not
        // keep them.
        parseBytes(mesh, good);
        const std::string text = failureOf([&] { parseBytes(mesh, bad); });
        // rfind at position 0 checks that the message starts with the prefix.
        EXPECT_EQ(0u, text.rfind("Load IDP2 mesh : ", 0)) << text;
        EXPECT_NE(std::string::npos, text.find(c.text)) << text;
        expectEmpty(mesh);
        // Parsing the good file again shows the failure left the mesh reusable; 6 corners are the
        // square's two triangles.
        parseBytes(mesh, good);
        EXPECT_EQ(2, mesh.getNumberOfFrames());
        EXPECT_EQ(6u, feedback(mesh, pose(0, 1, 0)).size());
    }
}

TEST(qvMD2Mesh, ParseRefusesANullOrShortBuffer)
{
    const std::vector<uint8_t> good = squareFile().bytes();
    qvMD2Mesh mesh;
    // A null buffer fails with the short-buffer message, even though the size claims 100 bytes.
    EXPECT_EQ("Load IDP2 mesh : Invalid IDP2 lump buffer", failureOf([&] { mesh.parse(nullptr, 100); }));
    parseBytes(mesh, good);
    // 67 is one byte short of the header. The failure also clears the good file parsed just
    // before.
    EXPECT_EQ("Load IDP2 mesh : Invalid IDP2 lump buffer", failureOf([&] { mesh.parse(good.data(), 67); }));
    expectEmpty(mesh);
}

TEST(qvMD2Mesh, LoadReportsAMissingNameOrFileAndEmptiesTheMesh)
{
    qvTempDir dir("qvmd2");
    const std::vector<uint8_t> square = squareFile().bytes();
    const std::string file = dir.write("square.md2", square.data(), square.size());
    const std::string missing = dir.path("missing.md2");
    qvMD2Mesh mesh;
    mesh.load(file.c_str());
    EXPECT_EQ(2, mesh.getNumberOfFrames());
    // A failed open names the path and the system's error text.
    EXPECT_EQ("Load IDP2 mesh : Couldn't open IDP2 file: " + missing + ": No such file or directory",
              failureOf([&] { mesh.load(missing.c_str()); }));
    expectEmpty(mesh);
    mesh.load(file.c_str());
    // A null name is refused before any open is tried, and the mesh loaded just before is emptied.
    EXPECT_EQ("Load IDP2 mesh : Empty mesh filename", failureOf([&] { mesh.load(nullptr); }));
    expectEmpty(mesh);
}

TEST(qvMD2Mesh, RealFilesLoadWithTheirHeadersCountsAndVertices)
{
    // Skips the test when the test data directory is absent.
    QV_SKIP_WITHOUT_TESTDATA("md2");
    struct Case
    {
        const char* file;
        int vertices, texCoords, triangles, frames;
    };
    const Case cases[] = {
        {"md2/faerie.md2", 366, 487, 654, 198},
        {"md2/sydney.md2", 342, 456, 679, 198},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = qvTestDataPath(c.file);
        const std::vector<uint8_t> bytes = readBytes(path);
        ASSERT_GT(bytes.size(), 68u);
        qvMD2Mesh mesh;
        mesh.load(path.c_str());
        ASSERT_EQ(c.frames, mesh.getNumberOfFrames());
        EXPECT_EQ(c.vertices, mesh.getNumberOfVertices());
        EXPECT_EQ(c.texCoords, mesh.getNumberOfTexCoords());
        EXPECT_EQ(c.triangles, mesh.getNumberOfTriangles());

        // The first and last vertex of the first and last frame, decoded here
        // from the file's own bytes.
        const int32_t frameSize = getInt32(bytes, kFrameSize);
        const int32_t frameOffset = getInt32(bytes, kFrameOffset);
        for (int f : {0, c.frames - 1})
            for (int v : {0, c.vertices - 1})
            {
                const size_t at = size_t(frameOffset) + size_t(f) * size_t(frameSize);
                float p[3];
                for (int i = 0; i < 3; ++i)
                    p[i] = bytes[at + 40 + size_t(v) * 4 + i] * getFloat(bytes, at + 4 * i) + getFloat(bytes, at + 12 + 4 * i);
                EXPECT_EQ(qvVec3f(p[1], p[2], p[0]), mesh.getFrame(f)[v]) << "frame " << f << " vertex " << v;
            }
        const int32_t skinWidth = getInt32(bytes, kSkinWidth);
        // s of the first texture coordinate is a little-endian signed 16-bit value at the
        // texture-coordinate offset.
        const int16_t s0 = int16_t(bytes[size_t(getInt32(bytes, kTexCoordOffset))] |
                                   bytes[size_t(getInt32(bytes, kTexCoordOffset)) + 1] << 8);
        // Only s is compared, since it is s / width with no flip.
        EXPECT_FLOAT_EQ(float(s0) / float(skinWidth), mesh.getTexCoords()[0].x);

        // The last frame, drawn and fed back after scaling the mesh into the
        // unit cube around its box over all frames.
        std::unique_ptr<qvBoundingBox> box(mesh.getBoundingBox(0, unsigned(c.frames)));
        ASSERT_FALSE(box->isEmpty());
        const qvVec3f centre = box->getCenter();
        // After centring and scaling, every position lies within 0.9 of the origin, so no corner
        // falls outside the [-1, 1] cube the feedback captures.
        const float f = 0.9f / box->getRadius();
        qvMatrix4f m;
        m.makeIdentity();
        m.uniformScale(f);
        m.translate(centre * -f);
        mesh.transform(m);
        const qvVec3f* last = mesh.getFrame(c.frames - 1);
        // With current and next both on the last frame and no time elapsed, the drawn pose is that
        // frame exactly.
        expectDrawn(mesh, feedback(mesh, pose(c.frames - 1, c.frames - 1, 0)), [&](unsigned v) { return last[v]; });
    }
}

TEST(qvMD2Mesh, TheMalformedZeroVertexFileFailsCleanly)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    const std::string path = qvTestDataPath("md2/malformed_zero_numvertices.md2");
    qvMD2Mesh mesh;
    mesh.load(qvTestDataPath("md2/sydney.md2").c_str());
    const std::string text = failureOf([&] { mesh.load(path.c_str()); });
    // load adds " in " and the path to the parse message; this file's triangle 0 names vertex 0
    // while there are 0 vertices.
    EXPECT_EQ("Load IDP2 mesh : Corrupt IDP2 file: triangle 0 names vertex 0 of 0 in " + path, text);
    expectEmpty(mesh);
}

TEST(qvMD2Mesh, DrawsEachTriangleThirdCornerFirstAtTheInterpolatedPose)
{
    const Md2Builder b = squareFile();
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    // 0, a quarter, half and all of the 150 frame time.
    for (float elapsed : {0.0f, 37.5f, 75.0f, 150.0f})
    {
        SCOPED_TRACE(elapsed);
        // For example, 37.5 / 150 = 0.25.
        const float r = elapsed / 150;
        expectDrawn(mesh, feedback(mesh, pose(0, 1, elapsed)),
                    [&](unsigned v) { return lerp(expectedVertex(b, 0, v), expectedVertex(b, 1, v), r); });
    }
    // One flat normal per triangle, from its corners third, second, first:
    // the last one sent is the second triangle's.
    feedback(mesh, pose(1, 0, 0));
    const qvMD2Triangle& t = mesh.getTriangles()[1];
    qvVec3f c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = expectedVertex(b, 1, t.m_nVertex[i]);
    float expected[3], current[4];
    // Corners are passed third, second, first, the order in which they are drawn.
    qvMath::calculateNormal(&c[2].x, &c[1].x, &c[0].x, expected);
    glGetFloatv(GL_CURRENT_NORMAL, current);
    expectNear(qvVec3f(expected[0], expected[1], expected[2]), qvVec3f(current[0], current[1], current[2]), 1e-6f);
}

TEST(qvMD2Mesh, ABlendCrossFadesTowardsTheTargetPair)
{
    Md2Builder b = squareFile();
    // Frame 2 starts as a copy of frame 0. The line below mirrors x and swaps y and z, so frame 2
    // differs from both other frames.
    b.frames.push_back(b.frames[0]);
    for (auto& v : b.frames[2].vertices)
        v = {uint8_t(255 - v[0]), uint8_t(v[2]), uint8_t(v[1])};
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    auto at = [&](int f, unsigned v) { return expectedVertex(b, size_t(f), v); };

    // Current pair 0 to 1 at 30 / 150 = 0.2; target pair 2 to 0 at 120 / 150 = 0.8; blend ratio
    // blendElapsed / 1000.
    qvMD2AnimationState s = pose(0, 1, 30);
    s.m_bBlending = true;
    s.m_nTargetFrame = 2;
    s.m_nTargetNextFrame = 0;
    s.m_fTargetElapsed = 120;
    s.m_fBlendTime = 1000;
    struct Case
    {
        float blendElapsed;
        float rb;
    };
    // 250 of 1000 gives 0.25, and 4000 is capped at 1.
    for (const Case& c : {Case{0, 0}, Case{250, 0.25f}, Case{1000, 1}, Case{4000, 1}})
    {
        SCOPED_TRACE(c.blendElapsed);
        s.m_fBlendElapsed = c.blendElapsed;
        expectDrawn(mesh, feedback(mesh, s), [&](unsigned v) {
            // Each pair's pose is interpolated first, then the two poses are mixed by the blend
            // ratio.
            return lerp(lerp(at(0, v), at(1, v), 0.2f), lerp(at(2, v), at(0, v), 0.8f), c.rb);
        });
    }
    // With no time elapsed in the blend the pose is the unblended one, exactly.
    s.m_fBlendElapsed = 0;
    const std::vector<FedVertex> blended = feedback(mesh, s);
    const std::vector<FedVertex> plain = feedback(mesh, pose(0, 1, 30));
    ASSERT_EQ(plain.size(), blended.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(plain[i].position, blended[i].position) << i;
}

// Every triangle of a real model carries the normal of its own corners at
// the pose drawn, a blend between two pairs of frames included.
TEST(qvMD2Mesh, EveryTriangleCarriesTheNormalOfItsDrawnCorners)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    qvMD2Mesh mesh;
    mesh.load(qvTestDataPath("md2/faerie.md2").c_str());
    ASSERT_EQ(654, mesh.getNumberOfTriangles());
    // Pose 3 to 4 at 60 / 150 = 0.4, target 50 to 51 at 30 / 150 = 0.2, blend 400 / 1000 = 0.4;
    // these are the ratios used at the corners below.
    qvMD2AnimationState s = pose(3, 4, 60);
    s.m_bBlending = true;
    s.m_nTargetFrame = 50;
    s.m_nTargetNextFrame = 51;
    s.m_fTargetElapsed = 30;
    s.m_fBlendTime = 1000;
    s.m_fBlendElapsed = 400;
    const int frames[4] = {3, 4, 50, 51};
    // The largest absolute coordinate over the four frames in the blend, handed to
    // qvFeedbackNormals with the draw.
    float extent = 0;
    for (int f : frames)
        for (int v = 0; v < mesh.getNumberOfVertices(); ++v)
        {
            const qvVec3f& p = mesh.getFrame(f)[v];
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
    ASSERT_GT(extent, 0.0f);
    const std::vector<qvVec3f> fed = qvFeedbackNormals([&] { mesh.drawFrame(s); }, 700, extent);
    // One fed-back normal per corner, three per triangle.
    ASSERT_EQ(size_t(654 * 3), fed.size());

    size_t checked = 0;
    for (int t = 0; t < 654; ++t)
    {
        const qvMD2Triangle& triangle = mesh.getTriangles()[t];
        qvVec3f corner[3];
        for (int i = 0; i < 3; ++i)
        {
            const unsigned v = triangle.m_nVertex[i];
            auto at = [&](int f) { return mesh.getFrame(f)[v]; };
            corner[i] = lerp(lerp(at(3), at(4), 0.4f), lerp(at(50), at(51), 0.2f), 0.4f);
        }
        float expected[3];
        // Corners third, second, first, as they are drawn.
        qvMath::calculateNormal(&corner[2].x, &corner[1].x, &corner[0].x, expected);
        if (!std::isfinite(expected[0]) || !std::isfinite(expected[1]) || !std::isfinite(expected[2]))
            continue; // corners in a line have no normal to light with
        ++checked;
        for (int k = 0; k < 3; ++k)
        {
            SCOPED_TRACE(testing::Message() << "triangle " << t << ", corner " << k);
            expectNear(qvVec3f(expected[0], expected[1], expected[2]), fed[size_t(t) * 3 + size_t(k)], 1e-3f);
        }
    }
    // At least 600 of the 654 triangles must be checked, so skipping straight ones cannot hide a
    // broken draw.
    EXPECT_GT(checked, 600u);
}

// No state makes a draw read a frame the mesh lacks or extrapolate.
TEST(qvMD2Mesh, FrameIndicesAndRatiosAreClampedToTheMesh)
{
    const Md2Builder b = squareFile();
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        qvMD2AnimationState state;
        int a, b;
        float r;
    };
    // m_fBlendTime is not set. The case expects the current pair's pose, 0 to 1 at 75 / 150 = 0.5,
    // despite 500 elapsed in the blend.
    qvMD2AnimationState blendWithoutTime = pose(0, 1, 75);
    blendWithoutTime.m_bBlending = true;
    blendWithoutTime.m_nTargetFrame = 1;
    blendWithoutTime.m_nTargetNextFrame = 1;
    blendWithoutTime.m_fBlendElapsed = 500;
    // A finished blend (1000 of 1000) shows the target pair alone: 9 clamps to frame 1, -9 to
    // frame 0, and 1e9 / 150 caps at 1, which gives frame 0 exactly.
    qvMD2AnimationState blendOutside = pose(0, 0, 0);
    blendOutside.m_bBlending = true;
    blendOutside.m_nTargetFrame = 9;
    blendOutside.m_nTargetNextFrame = -9;
    blendOutside.m_fTargetElapsed = 1e9f;
    blendOutside.m_fBlendTime = 1000;
    blendOutside.m_fBlendElapsed = 1000;
    // pose(1, 2, 75) has no frame 2, so next clamps to 1 and the ratio no longer shows. -3 and 7
    // clamp to 0 and 1 and keep 75 / 150 = 0.5. A frame time of 0 or below, or a negative or NaN
    // elapsed, gives ratio 0, and 300 / 150 = 2 caps at 1.
    const Case cases[] = {
        {"next frame past the last", pose(1, 2, 75), 1, 1, 0},
        {"frames far outside", pose(-3, 7, 75), 0, 1, 0.5f},
        {"frame time 0", pose(0, 1, 75, 0), 0, 1, 0},
        {"elapsed beyond the frame time", pose(0, 1, 300), 0, 1, 1},
        {"negative elapsed", pose(0, 1, -20), 0, 1, 0},
        {"negative frame time", pose(0, 1, 75, -150), 0, 1, 0},
        {"elapsed not a number", pose(0, 1, nan), 0, 1, 0},
        {"blend time 0", blendWithoutTime, 0, 1, 0.5f},
        {"target frames outside, target ratio beyond 1", blendOutside, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectDrawn(mesh, feedback(mesh, c.state),
                    [&](unsigned v) { return lerp(expectedVertex(b, size_t(c.a), v), expectedVertex(b, size_t(c.b), v), c.r); });
    }
}

TEST(qvMD2Mesh, AOneFrameMeshNeverReadsASecondFrame)
{
    Md2Builder b = squareFile();
    // Only frame 0 remains.
    b.frames.pop_back();
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    // Frame 0 towards "frame 1" stays at frame 0 (a read past the frames
    // would show under the address sanitizer and as another pose here).
    expectDrawn(mesh, feedback(mesh, pose(0, 1, 75)), [&](unsigned v) { return expectedVertex(b, 0, v); });
}

TEST(qvMD2Mesh, WithoutFramesNothingIsDrawn)
{
    Md2Builder b = squareFile();
    // The triangles still pass the index check against 4 vertices, so the file parses and only the
    // draw has nothing to read.
    b.vertexCount = 4; // triangles over four vertices, but no frame holds them
    b.frames.clear();
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    EXPECT_EQ(2, mesh.getNumberOfTriangles());
    EXPECT_EQ(0, mesh.getNumberOfFrames());
    EXPECT_TRUE(feedback(mesh, pose(0, 1, 75)).empty());
}

TEST(qvMD2Mesh, BoxesCoverTheFramesAskedForOrNothing)
{
    Md2Builder b = squareFile();
    b.frames.push_back(b.frames[0]);
    b.frames[2].translate[0] = 0.5f; // frame 2 lies further out along z
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    // A box over the decoded vertices of the listed frames, built independently of the mesh.
    auto boxOf = [&](std::initializer_list<int> frames) {
        qvBoundingBox box;
        for (int f : frames)
            for (int v = 0; v < 4; ++v)
                box.update(expectedVertex(b, size_t(f), size_t(v)));
        return box;
    };
    struct Case
    {
        unsigned first, end;
        qvBoundingBox expected;
    };
    // End is exclusive: {1, 2} covers frame 1 only. An end past the frames (4 with 3 frames), an
    // empty range or a reversed one gives an empty box rather than a partial one.
    const Case cases[] = {
        {0, 3, boxOf({0, 1, 2})}, {1, 2, boxOf({1})}, {2, 3, boxOf({2})}, {0, 4, qvBoundingBox()},
        {3, 3, qvBoundingBox()},  {2, 1, qvBoundingBox()}, {1, 1, qvBoundingBox()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.end));
        std::unique_ptr<qvBoundingBox> box(mesh.getBoundingBox(c.first, c.end));
        EXPECT_EQ(c.expected.getMinPoint(), box->getMinPoint());
        EXPECT_EQ(c.expected.getMaxPoint(), box->getMaxPoint());
    }
}

TEST(qvMD2Mesh, TransformMovesEveryVertexOfEveryFrameAndCopiesAreDeep)
{
    const Md2Builder b = squareFile();
    qvMD2Mesh mesh;
    parseBytes(mesh, b.bytes());
    // A copy taken before the transform; it must keep the decoded positions.
    const qvMD2Mesh before(mesh);
    qvMatrix4f m;
    m.makeIdentity();
    m.uniformScale(0.5f);
    m.translate(qvVec3f(0.25f, 0, -0.25f));
    mesh.transform(m);
    for (int f = 0; f < 2; ++f)
        for (int v = 0; v < 4; ++v)
        {
            qvVec3f p = expectedVertex(b, size_t(f), size_t(v));
            EXPECT_EQ(p, before.getFrame(f)[v]);
            m.transformPoint(p);
            EXPECT_EQ(p, mesh.getFrame(f)[v]);
        }
    qvMD2Mesh assigned;
    assigned = mesh;
    // Clearing the source leaves the assigned copy able to draw all 6 corners.
    mesh.clear();
    expectEmpty(mesh);
    EXPECT_EQ(2, assigned.getNumberOfFrames());
    EXPECT_EQ(6u, feedback(assigned, pose(0, 1, 0)).size());
    // The copies hold their texture coordinates at different addresses.
    EXPECT_NE(before.getTexCoords(), assigned.getTexCoords());
}

TEST(qvMD2Mesh, DumpWritesOneLinePerFrameBesideTheFile)
{
    Md2Builder b = squareFile();
    b.frames[1].name = "sixteen_chars_xy"; // no NUL inside its 16 bytes
    b.frames[1].vertices[0] = {'Z', 'Z', 'Z'}; // what a name read past its field would show
    // The embedded NUL ends the name, so the dump shows "run".
    b.frames[0].name = std::string("run\0old", 7);
    const std::vector<uint8_t> bytes = b.bytes();
    qvTempDir dir("qvmd2");
    struct Case
    {
        const char* file;
        const char* output;
    };
    // The text after the last dot of the file's own name is replaced by "ani". A name without a
    // dot gets "ani" appended directly, even when its directory name has a dot.
    const Case cases[] = {
        {"models/x.md2", "models/x.ani"},
        {"x.y.md2", "x.y.ani"},
        {"a.b/model", "a.b/modelani"},
        {"plain", "plainani"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string file = dir.write(c.file, bytes.data(), bytes.size());
        qvMD2Mesh::dumpAnimations(file.c_str());
        EXPECT_EQ("Frame #0 : run\nFrame #1 : sixteen_chars_xy\n", readText(dir.path(c.output)));
    }
}

TEST(qvMD2Mesh, DumpFailuresNameTheirCause)
{
    qvTempDir dir("qvmd2");
    std::vector<uint8_t> outside = squareFile().bytes();
    outside.pop_back();
    const std::string broken = dir.write("broken.md2", outside.data(), outside.size());
    const std::string missing = dir.path("missing.md2");
    // Dump messages have their own prefix and end with a period, and the open failure carries no
    // system error text, unlike load.
    EXPECT_EQ("Dump IDP2 animations : Empty mesh filename.", failureOf([] { qvMD2Mesh::dumpAnimations(nullptr); }));
    EXPECT_EQ("Dump IDP2 animations : Couldn't open IDP2 file: " + missing,
              failureOf([&] { qvMD2Mesh::dumpAnimations(missing.c_str()); }));
    EXPECT_EQ("Dump IDP2 animations : Corrupt IDP2 file: the frames lie outside the file",
              failureOf([&] { qvMD2Mesh::dumpAnimations(broken.c_str()); }));
    // A failed dump leaves no output file behind.
    EXPECT_FALSE(fs::exists(dir.path("broken.ani")));

    // An output that cannot be opened (a directory stands in its place) is skipped.
    const std::vector<uint8_t> square = squareFile().bytes();
    const std::string file = dir.write("blocked.md2", square.data(), square.size());
    // A directory takes the output's name; the dump is expected to return without throwing.
    fs::create_directory(dir.path("blocked.ani"));
    EXPECT_NO_THROW(qvMD2Mesh::dumpAnimations(file.c_str()));
}

TEST(qvMD2Mesh, DumpOfARealFileListsEveryFrame)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    qvTempDir dir("qvmd2");
    const std::string file = dir.file("sydney.md2");
    fs::copy_file(qvTestDataPath("md2/sydney.md2"), file);
    qvMD2Mesh::dumpAnimations(file.c_str());
    std::istringstream lines(readText(dir.path("sydney.ani")));
    std::string line;
    int n = 0;
    // Lines must be numbered from 0 in order, each name between 1 and 16 characters.
    while (std::getline(lines, line))
    {
        const std::string head = "Frame #" + std::to_string(n++) + " : ";
        ASSERT_EQ(0u, line.rfind(head, 0)) << line;
        EXPECT_GT(line.size(), head.size());
        EXPECT_LE(line.size(), head.size() + 16);
    }
    // One line for each of the file's 198 frames.
    EXPECT_EQ(198, n);
}

// Meshes that load one file, unchanged on disk, hold one copy of its
// decoded arrays; the copy goes with the last of them.
TEST(qvMD2Mesh, MeshesOfOneFileShareTheirArraysUntilTheLastGoes)
{
    QV_SKIP_WITHOUT_TESTDATA("md2");
    const std::string path = qvTestDataPath("md2/sydney.md2");
    // The cache is shared by the whole process, and other tests may leave entries, so counts are
    // taken relative to this one.
    const unsigned entries = qvMeshFileShare::getNumberOfEntries();
    std::unique_ptr<qvMD2Mesh> first(new qvMD2Mesh);
    first->load(path.c_str());
    qvMD2Mesh second;
    second.load(path.c_str());
    // The second load of the same file adds no entry.
    EXPECT_EQ(entries + 1, qvMeshFileShare::getNumberOfEntries());
    // Equal pointers show one shared array, not equal copies.
    EXPECT_EQ(first->getFrame(0), second.getFrame(0));
    EXPECT_EQ(first->getTriangles(), second.getTriangles());
    EXPECT_EQ(first->getTexCoords(), second.getTexCoords());
    // Scaled alike into the view of the feedback, they share the result.
    qvMatrix4f small;
    small.makeIdentity();
    small.uniformScale(1.0f / 100);
    first->transform(small);
    second.transform(small);
    // The same matrix applied to both meshes gives one shared result, not two copies.
    EXPECT_EQ(first->getFrame(0), second.getFrame(0));

    // The two draw different frames from the one copy.
    const std::vector<FedVertex> drawnFirst = feedback(*first, pose(0, 1, 0));
    const std::vector<FedVertex> drawnSecond = feedback(second, pose(5, 6, 0));
    ASSERT_EQ(drawnFirst.size(), drawnSecond.size());
    // More than half the corners differ between frames 0 and 5, so each mesh keeps its own pose
    // over the shared data.
    EXPECT_GT(qvMovedCorners(drawnFirst, drawnSecond, drawnFirst.size()), drawnFirst.size() / 2);

    // A mesh that goes leaves the other whole. The scaled frames keep the
    // file's own listed, so that a further mesh of the file reads nothing.
    first.reset();
    // While second lives there are two entries: its scaled frames, and the file's decoded content
    // kept for later loads.
    EXPECT_EQ(entries + 2, qvMeshFileShare::getNumberOfEntries());
    qvMD2Mesh fresh;
    // parse, unlike load, goes past the cache, which gives an independent reference.
    fresh.parse(readBytes(path).data(), unsigned(readBytes(path).size()));
    fresh.transform(small);
    for (int f = 0; f < second.getNumberOfFrames(); f += 37)
        for (int v = 0; v < second.getNumberOfVertices(); ++v)
            ASSERT_EQ(fresh.getFrame(f)[v], second.getFrame(f)[v]) << "frame " << f << " vertex " << v;
    EXPECT_EQ(drawnSecond.size(), feedback(second, pose(5, 6, 0)).size());
    second.clear();
    // Clearing the last mesh removes both entries.
    EXPECT_EQ(entries, qvMeshFileShare::getNumberOfEntries());
}

// A mesh scaled as its model is made ready keeps the file's content listed:
// a further mesh of the unchanged file takes it without reading the file
// (bytes changed behind the same size and time are not seen), and scaled
// alike shares the scaled frames; both listings go with the last mesh.
TEST(qvMD2Mesh, AFurtherLoadOfAScaledMeshsFileReadsNothing)
{
    qvTempDir dir("qvmd2share");
    const Md2Builder b = squareFile();
    const std::vector<uint8_t> bytes = b.bytes();
    const std::string file = dir.write("square.md2", bytes.data(), bytes.size());
    // The write time is kept so that it can be restored once the file is rewritten.
    const fs::file_time_type written = fs::last_write_time(file);
    const unsigned entries = qvMeshFileShare::getNumberOfEntries();
    qvMatrix4f half;
    half.makeIdentity();
    half.uniformScale(0.5f);
    std::unique_ptr<qvMD2Mesh> first(new qvMD2Mesh);
    first->load(file.c_str());
    first->transform(half);
    // Two entries: the file's content and the half-scaled frames.
    EXPECT_EQ(entries + 2, qvMeshFileShare::getNumberOfEntries());

    std::vector<uint8_t> garbage(bytes.size(), 0);
    // Same size, and below the original time, so the file looks unchanged.
    dir.rewrite("square.md2", garbage.data(), garbage.size());
    fs::last_write_time(file, written);
    qvMD2Mesh further;
    further.load(file.c_str());
    // The original vertex comes back, which shows that the garbage on disk was never read.
    EXPECT_EQ(expectedVertex(b, 1, 3), further.getFrame(1)[3]);
    further.transform(half);
    EXPECT_EQ(first->getFrame(0), further.getFrame(0));
    EXPECT_EQ(entries + 2, qvMeshFileShare::getNumberOfEntries());

    first.reset();
    further.clear();
    // Both entries go with the last mesh that holds them.
    EXPECT_EQ(entries, qvMeshFileShare::getNumberOfEntries());
}

// A file written again after it was shared is read again, in place or
// under another size; the meshes that read it before keep what they read.
TEST(qvMD2Mesh, AFileRewrittenAfterItWasSharedIsReadAgain)
{
    qvTempDir dir("qvmd2share");
    const Md2Builder b = squareFile();
    Md2Builder moved = squareFile();
    // Same size, but with different bytes.
    moved.frames[0].vertices[0] = {90, 90, 90};
    Md2Builder longer = squareFile();
    // A third frame makes the file longer.
    longer.frames.push_back(longer.frames[1]);
    longer.frames[2].name = "stand03";
    struct Case
    {
        const char* name;
        const Md2Builder* rewritten;
    } cases[] = {{"same size", &moved}, {"another size", &longer}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = dir.path(std::string(c.name) + ".md2");
        const std::vector<uint8_t> bytes = b.bytes();
        dir.write(std::string(c.name) + ".md2", bytes.data(), bytes.size());
        qvMD2Mesh before;
        before.load(file.c_str());
        const std::vector<uint8_t> again = c.rewritten->bytes();
        dir.rewrite(std::string(c.name) + ".md2", again.data(), again.size());
        qvMD2Mesh after;
        after.load(file.c_str());
        // The rewritten file is decoded anew into arrays of its own.
        EXPECT_NE(before.getFrame(0), after.getFrame(0));
        EXPECT_EQ(int(c.rewritten->frames.size()), after.getNumberOfFrames());
        EXPECT_EQ(2, before.getNumberOfFrames());
        EXPECT_EQ(expectedVertex(*c.rewritten, 0, 0), after.getFrame(0)[0]);
        EXPECT_EQ(expectedVertex(b, 0, 0), before.getFrame(0)[0]);
        // The rewritten file is shared from now on.
        qvMD2Mesh third;
        third.load(file.c_str());
        // A later load shares the new decoding, not the old one.
        EXPECT_EQ(after.getFrame(0), third.getFrame(0));
    }
}

// A damaged file shares nothing and fails as before, also where an intact
// version of it was shared; the meshes that hold the intact one keep it.
TEST(qvMD2Mesh, ADamagedFileSharesNothingAndFailsAsBefore)
{
    qvTempDir dir("qvmd2share");
    const std::vector<uint8_t> intact = squareFile().bytes();
    std::vector<uint8_t> damaged = intact;
    // One byte short, so the last frame lies outside the file.
    damaged.resize(damaged.size() - 1);
    const std::string file = dir.write("player.md2", intact.data(), intact.size());
    const unsigned entries = qvMeshFileShare::getNumberOfEntries();
    qvMD2Mesh held;
    held.load(file.c_str());
    const std::string other = dir.write("damaged.md2", damaged.data(), damaged.size());
    // The shared file is overwritten with the damaged bytes.
    dir.rewrite("player.md2", damaged.data(), damaged.size());
    qvMD2Mesh parsed;
    // The message parse gives for the damaged bytes; load must give the same with " in " and the
    // path added.
    const std::string expected = failureOf([&] { parseBytes(parsed, damaged); });
    EXPECT_NE("", expected);
    for (const std::string& path : {file, other})
    {
        SCOPED_TRACE(path);
        qvMD2Mesh mesh;
        EXPECT_EQ(expected + " in " + path, failureOf([&] { mesh.load(path.c_str()); }));
        expectEmpty(mesh);
        // Only held's entry remains; failed loads add none.
        EXPECT_EQ(entries + 1, qvMeshFileShare::getNumberOfEntries());
    }
    // held still has the intact file's frames.
    EXPECT_EQ(2, held.getNumberOfFrames());
    EXPECT_EQ(expectedVertex(squareFile(), 1, 3), held.getFrame(1)[3]);
}

// Meshes of one file scaled alike share the scaled frames; a mesh scaled
// otherwise, or not at all, keeps its own.
TEST(qvMD2Mesh, MeshesTransformedAlikeShareTheResult)
{
    qvTempDir dir("qvmd2share");
    const Md2Builder b = squareFile();
    const std::vector<uint8_t> bytes = b.bytes();
    const std::string file = dir.write("square.md2", bytes.data(), bytes.size());
    qvMatrix4f half;
    half.makeIdentity();
    half.uniformScale(0.5f);
    qvMatrix4f third;
    third.makeIdentity();
    third.uniformScale(1.0f / 3);
    qvMD2Mesh plain, a, b2, c;
    // Four meshes of one file; three are then transformed, two of them alike.
    for (qvMD2Mesh* pMesh : {&plain, &a, &b2, &c})
        pMesh->load(file.c_str());
    a.transform(half);
    b2.transform(half);
    c.transform(third);
    // Alike transforms share one array.
    EXPECT_EQ(a.getFrame(1), b2.getFrame(1));
    // A different scale, and no transform at all, each keep arrays of their own.
    EXPECT_NE(a.getFrame(1), c.getFrame(1));
    EXPECT_NE(a.getFrame(1), plain.getFrame(1));
    // The values agree with each mesh's own matrix applied to the decoded vertex.
    for (int v = 0; v < 4; ++v)
    {
        qvVec3f p = expectedVertex(b, 1, size_t(v));
        EXPECT_EQ(p, plain.getFrame(1)[v]);
        qvVec3f q = p;
        half.transformPoint(p);
        EXPECT_EQ(p, b2.getFrame(1)[v]);
        third.transformPoint(q);
        EXPECT_EQ(q, c.getFrame(1)[v]);
    }
}
