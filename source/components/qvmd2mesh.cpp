#include "components/qvmd2mesh.h"

#include "base/qvboundingbox.h"
#include "components/qvkeyframes.h"
#include "io/qvbytereader.h"
#include "io/qvscenestorage.h"
#include "math/qvmath.h"
#include "math/qvmatrix4f.h"
#include "math/qvtransformpoints.h"
#include "qvmeshfileshare.h"
#include "qvmeshpose.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{
const char* const kLoadPrefix = "Load IDP2 mesh : ";
const char* const kDumpPrefix = "Dump IDP2 animations : ";

// The MD2 file: a 68-byte header of little-endian int32 fields after the
// magic, then lumps the header places by offset from the start of the file.
const size_t kHeaderSize = 68;
const size_t kTexCoordRecord = 4;  // int16 s, int16 t
const size_t kTriangleRecord = 12; // uint16 vertex[3], uint16 texCoord[3]
const size_t kVertexRecord = 4;    // uint8 x, y, z, normal index (not read)
// A frame: float scale[3], float translate[3], char name[16], then the vertices.
const size_t kFrameNameOffset = 24;
const size_t kFrameNameLength = 16;
const size_t kFrameHead = 40;

struct Md2Header
{
    int32_t skinWidth;
    int32_t skinHeight;
    int32_t frameSize;
    int32_t skinCount;
    int32_t vertexCount;
    int32_t texCoordCount;
    int32_t triangleCount;
    int32_t glCommandCount;
    int32_t frameCount;
    int32_t skinOffset;
    int32_t texCoordOffset;
    int32_t triangleOffset;
    int32_t frameOffset;
    int32_t glCommandOffset;
    int32_t endOffset;
};

[[noreturn]] void fail(const char* prefix, const std::string& reason)
{
    throw std::runtime_error(prefix + reason);
}

// Reads the header from the start of the reader; fails on a short buffer or
// a foreign magic.
Md2Header readHeader(qvByteReader& reader, const char* prefix)
{
    if (reader.size() < kHeaderSize)
        fail(prefix, "Invalid IDP2 lump buffer");
    char magic[4];
    reader.readBytes(magic, 4);
    if (std::memcmp(magic, "IDP2", 4) != 0)
        fail(prefix, "Wrong format of IDP2 file");
    int32_t version;
    reader.readInt32(version);
    Md2Header h;
    int32_t* fields[] = {&h.skinWidth,     &h.skinHeight,     &h.frameSize,      &h.skinCount,   &h.vertexCount,
                         &h.texCoordCount, &h.triangleCount,  &h.glCommandCount, &h.frameCount,  &h.skinOffset,
                         &h.texCoordOffset, &h.triangleOffset, &h.frameOffset,   &h.glCommandOffset, &h.endOffset};
    for (int32_t* pField : fields)
        reader.readInt32(*pField);
    return h;
}

// A lump of count records of recordSize bytes at offset must lie inside the
// file. Sums and products are taken in 64 bits, where no int32 inputs overflow.
void checkLump(const char* prefix, const char* what, int32_t count, int32_t offset, uint64_t recordSize,
               size_t fileSize)
{
    if (count < 0)
        fail(prefix, std::string("Corrupt IDP2 file: negative number of ") + what);
    if (offset < 0)
        fail(prefix, std::string("Corrupt IDP2 file: negative offset of the ") + what);
    if (uint64_t(offset) + uint64_t(count) * recordSize > fileSize)
        fail(prefix, std::string("Corrupt IDP2 file: the ") + what + " lie outside the file");
}

// The frames: frame i starts at the frame offset + i x frame size and holds
// its 40-byte head and one record per vertex, so the frame size must hold
// that much (frames may not overlap) and the last frame must end in the file.
void checkFrames(const char* prefix, const Md2Header& h, size_t fileSize)
{
    if (h.vertexCount < 0)
        fail(prefix, "Corrupt IDP2 file: negative number of vertices");
    if (h.frameCount < 0)
        fail(prefix, "Corrupt IDP2 file: negative number of frames");
    if (h.frameOffset < 0)
        fail(prefix, "Corrupt IDP2 file: negative offset of the frames");
    if (h.frameCount == 0)
        return;
    const uint64_t frameBytes = kFrameHead + uint64_t(h.vertexCount) * kVertexRecord;
    if (h.frameSize < 0 || uint64_t(h.frameSize) < frameBytes)
        fail(prefix, "Corrupt IDP2 file: frame size " + std::to_string(h.frameSize) + " is below 40 + 4 x " +
                         std::to_string(h.vertexCount) + " vertices");
    if (uint64_t(h.frameOffset) + uint64_t(h.frameCount - 1) * uint64_t(h.frameSize) + frameBytes > fileSize)
        fail(prefix, "Corrupt IDP2 file: the frames lie outside the file");
}

// A skin size of 0 would divide by zero; such a skin is taken as 1 wide.
float divisor(int32_t size)
{
    return size == 0 ? 1.0f : float(size);
}

// The next size bytes of the reader, read in place: the reader checks that
// they are there and moves past them. The lump checks make this succeed;
// should it not, reading fails rather than touching bytes that are not there.
const uint8_t* lump(qvByteReader& reader, size_t size)
{
    const uint8_t* p = reader.data() + reader.tell();
    if (!reader.skip(size))
        fail(kLoadPrefix, "Invalid IDP2 lump buffer");
    return p;
}

// Scales, translates and turns count packed vertices of one frame into out:
// the file's axes (x, y, z) become the system's (y, z, x).
void decodeVertices(const uint8_t* packed, size_t count, const float* scale, const float* translate, qvVec3f* out)
{
    const float sx = scale[0], sy = scale[1], sz = scale[2];
    const float tx = translate[0], ty = translate[1], tz = translate[2];
    for (size_t v = 0; v < count; ++v, packed += kVertexRecord)
        out[v] = qvVec3f(packed[1] * sy + ty, packed[2] * sz + tz, packed[0] * sx + tx);
}

}

// Everything one file holds, decoded; kept by the mesh only when all of it
// was read, and shared by the meshes that read the same file.
class qvMD2MeshData : public qvSharedMeshData
{
public:
    int frameCount = 0;
    int vertexCount = 0;
    std::vector<qvVec2f> texCoords;
    std::vector<qvMD2Triangle> triangles;
    // The frames one after the other, the vertex count positions each.
    std::vector<qvVec3f> vertices;
};

namespace
{
void decode(qvByteReader& reader, qvMD2MeshData& content)
{
    const Md2Header h = readHeader(reader, kLoadPrefix);
    const size_t fileSize = reader.size();
    checkLump(kLoadPrefix, "texture coordinates", h.texCoordCount, h.texCoordOffset, kTexCoordRecord, fileSize);
    checkLump(kLoadPrefix, "triangles", h.triangleCount, h.triangleOffset, kTriangleRecord, fileSize);
    checkFrames(kLoadPrefix, h, fileSize);

    content.frameCount = h.frameCount;
    content.vertexCount = h.vertexCount;
    const float width = divisor(h.skinWidth);
    const float height = divisor(h.skinHeight);
    content.texCoords.resize(size_t(h.texCoordCount));
    reader.seek(size_t(h.texCoordOffset));
    const uint8_t* p = lump(reader, content.texCoords.size() * kTexCoordRecord);
    for (qvVec2f& st : content.texCoords)
    {
        st.x = float(int16_t(qvLittleEndian::uint16At(p))) / width;
        st.y = 1.0f - float(int16_t(qvLittleEndian::uint16At(p + 2))) / height;
        p += kTexCoordRecord;
    }

    content.triangles.resize(size_t(h.triangleCount));
    reader.seek(size_t(h.triangleOffset));
    p = lump(reader, content.triangles.size() * kTriangleRecord);
    for (size_t i = 0; i < content.triangles.size(); ++i, p += kTriangleRecord)
    {
        qvMD2Triangle& triangle = content.triangles[i];
        for (int corner = 0; corner < 3; ++corner)
        {
            triangle.m_nVertex[corner] = qvLittleEndian::uint16At(p + 2 * corner);
            triangle.m_nTexCoord[corner] = qvLittleEndian::uint16At(p + 6 + 2 * corner);
            if (triangle.m_nVertex[corner] >= h.vertexCount)
                fail(kLoadPrefix, "Corrupt IDP2 file: triangle " + std::to_string(i) + " names vertex " +
                                      std::to_string(triangle.m_nVertex[corner]) + " of " +
                                      std::to_string(h.vertexCount));
            if (triangle.m_nTexCoord[corner] >= h.texCoordCount)
                fail(kLoadPrefix, "Corrupt IDP2 file: triangle " + std::to_string(i) +
                                      " names texture coordinate " + std::to_string(triangle.m_nTexCoord[corner]) +
                                      " of " + std::to_string(h.texCoordCount));
        }
    }

    const size_t vertexCount = size_t(h.vertexCount);
    content.vertices.resize(size_t(h.frameCount) * vertexCount);
    qvVec3f* pOut = content.vertices.data();
    for (int32_t f = 0; f < h.frameCount; ++f, pOut += vertexCount)
    {
        reader.seek(size_t(h.frameOffset) + size_t(f) * size_t(h.frameSize));
        float scale[3] = {}, translate[3] = {};
        for (float& value : scale)
            reader.readFloat(value);
        for (float& value : translate)
            reader.readFloat(value);
        reader.skip(kFrameNameLength);
        decodeVertices(lump(reader, vertexCount * kVertexRecord), vertexCount, scale, translate, pOut);
    }
}
}

qvMD2Mesh::qvMD2Mesh() : m_nTriangleCount(0), m_nFrameCount(0), m_nVertexCount(0), m_nTexCoordCount(0)
{
}

qvMD2Mesh::~qvMD2Mesh() = default;
qvMD2Mesh::qvMD2Mesh(const qvMD2Mesh& other) = default;
qvMD2Mesh& qvMD2Mesh::operator=(const qvMD2Mesh& other) = default;

void qvMD2Mesh::clear()
{
    hold(nullptr);
}

void qvMD2Mesh::hold(qvMD2MeshData* data)
{
    m_pData.reset(data);
    m_nTexCoordCount = data ? int(data->texCoords.size()) : 0;
    m_nTriangleCount = data ? int(data->triangles.size()) : 0;
    m_nFrameCount = data ? data->frameCount : 0;
    m_nVertexCount = data ? data->vertexCount : 0;
}

void qvMD2Mesh::load(const char* file)
{
    if (!file)
    {
        clear();
        fail(kLoadPrefix, "Empty mesh filename");
    }
    const std::string cannotOpen = std::string(kLoadPrefix) + "Couldn't open IDP2 file: ";
    try
    {
        hold(qvMeshFileShare::load<qvMD2MeshData>(file, decode, cannotOpen).get());
    }
    catch (...)
    {
        clear();
        throw;
    }
}

void qvMD2Mesh::parse(const void* buffer, unsigned size)
{
    if (!buffer || size < kHeaderSize)
    {
        clear();
        fail(kLoadPrefix, "Invalid IDP2 lump buffer");
    }
    qvByteReader reader(buffer, size);
    qvRCPtr<qvMD2MeshData> content(new qvMD2MeshData);
    try
    {
        decode(reader, *content);
    }
    catch (...)
    {
        clear();
        throw;
    }
    hold(content.get());
}

const qvVec2f* qvMD2Mesh::getTexCoords() const
{
    return m_pData && !m_pData->texCoords.empty() ? m_pData->texCoords.data() : nullptr;
}

const qvMD2Triangle* qvMD2Mesh::getTriangles() const
{
    return m_pData && !m_pData->triangles.empty() ? m_pData->triangles.data() : nullptr;
}

const qvVec3f* qvMD2Mesh::getFrame(int f) const
{
    if (f < 0 || f >= m_nFrameCount || !m_pData || m_pData->vertices.empty())
        return nullptr;
    return m_pData->vertices.data() + size_t(f) * size_t(m_nVertexCount);
}

void qvMD2Mesh::drawFrame(const qvMD2AnimationState& state) const
{
    if (m_nFrameCount <= 0 || !m_pData)
        return;
    const std::vector<qvVec3f>& vertices = m_pData->vertices;
    const std::vector<qvVec2f>& texCoords = m_pData->texCoords;
    // Frames outside the mesh (a one-frame mesh's "next" frame 1, a state
    // left from another model) are taken as the nearest frame there is.
    auto frame = [&](int f) {
        return vertices.data() + size_t(qvKeyFrames::clampFrame(f, m_nFrameCount)) * size_t(m_nVertexCount);
    };
    const qvVec3f* a = frame(state.m_nCurrentFrame);
    const qvVec3f* b = frame(state.m_nNextFrame);
    const float r = qvKeyFrames::ratio(state.m_fElapsed, state.m_fFrameTime);
    const bool blend = state.m_bBlending;
    const qvVec3f* c = blend ? frame(state.m_nTargetFrame) : nullptr;
    const qvVec3f* d = blend ? frame(state.m_nTargetNextFrame) : nullptr;
    const float r2 = blend ? qvKeyFrames::ratio(state.m_fTargetElapsed, state.m_fFrameTime) : 0;
    const float rb = blend ? qvKeyFrames::ratio(state.m_fBlendElapsed, state.m_fBlendTime) : 0;

    qvMeshPose& pose = qvMeshPose::scratch();
    pose.interpolate(a, b, size_t(m_nVertexCount), r);
    if (blend)
        pose.blendTowards(c, d, r2, rb);
    const std::vector<qvMD2Triangle>& triangles = m_pData->triangles;
    pose.computeNormals(triangles.data(), triangles.size(),
        [](const qvMD2Triangle& triangle, int i) { return triangle.m_nVertex[i]; });

    // Plain pointers across the GL calls: the pose is thread-local, and its
    // address would otherwise be looked up again after each call.
    const qvVec3f* pVertices = pose.vertices.data();
    const qvVec3f* pNormals = pose.normals.data();
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        glNormal3fv(&pNormals[t].x);
        for (int i = 2; i >= 0; --i)
        {
            glTexCoord2fv(&texCoords[triangles[t].m_nTexCoord[i]].x);
            glVertex3fv(&pVertices[triangles[t].m_nVertex[i]].x);
        }
    }
    glEnd();
}

qvBoundingBox* qvMD2Mesh::getBoundingBox(unsigned first, unsigned end) const
{
    qvBoundingBox* pBox = new qvBoundingBox;
    const unsigned frames = unsigned(m_nFrameCount);
    if (first < frames && end <= frames && first < end && m_pData)
        pBox->update(m_pData->vertices.data() + size_t(first) * size_t(m_nVertexCount),
                     unsigned(size_t(end - first) * size_t(m_nVertexCount)));
    return pBox;
}

void qvMD2Mesh::transform(const qvMatrix4f& m)
{
    if (!m_pData)
        return;
    if (!m_pData->isShared())
    {
        qvTransformPoints(m, m_pData->vertices.data(), m_pData->vertices.size());
        return;
    }
    // Meshes of one file scaled alike share the scaled frames too.
    const qvRCPtr<qvMD2MeshData> result = qvMeshFileShare::transformed(*m_pData, m, [&] {
        qvRCPtr<qvMD2MeshData> copy(new qvMD2MeshData(*m_pData));
        qvTransformPoints(m, copy->vertices.data(), copy->vertices.size());
        return copy;
    });
    hold(result.get());
}

unsigned qvMD2Mesh::getHeaderSize()
{
    return unsigned(kHeaderSize);
}

bool qvMD2Mesh::checkHeader(const void* buffer, unsigned byteCount)
{
    return buffer && byteCount >= kHeaderSize && std::memcmp(buffer, "IDP2", 4) == 0;
}

void qvMD2Mesh::dumpAnimations(const char* file)
{
    if (!file)
        fail(kDumpPrefix, "Empty mesh filename.");
    qvByteReader reader;
    if (!reader.loadFile(file))
        fail(kDumpPrefix, std::string("Couldn't open IDP2 file: ") + file);
    const Md2Header h = readHeader(reader, kDumpPrefix);
    checkFrames(kDumpPrefix, h, reader.size());

    // The ending is cut at the last '.' of the file name itself, never at one
    // in a directory; a name without one gets "ani" appended as it is.
    const std::string name(file);
    const std::string stem = qvSceneStorage::getFileStem(name);
    const std::string output = stem.size() == name.size() ? name + "ani" : stem + ".ani";
    std::ofstream out(output);
    if (!out)
        return;
    std::string frameName;
    for (int32_t f = 0; f < h.frameCount; ++f)
    {
        // The name ends at its first NUL and never runs past its 16 bytes.
        reader.seek(size_t(h.frameOffset) + size_t(f) * size_t(h.frameSize) + kFrameNameOffset);
        reader.readString(frameName, kFrameNameLength);
        out << "Frame #" << f << " : " << frameName << '\n';
    }
}
