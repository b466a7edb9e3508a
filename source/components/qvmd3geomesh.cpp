#include "components/qvmd3geomesh.h"

#include "base/qvboundingbox.h"
#include "base/qvfilereason.h"
#include "components/qvkeyframes.h"
#include "components/qvmeshskin.h"
#include "io/qvbytereader.h"
#include "math/qvmath.h"
#include "math/qvquaternion.h"
#include "math/qvtransformpoints.h"
#include "qvmeshfileshare.h"
#include "qvmeshpose.h"

#include <GL/gl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{
using namespace qvLittleEndian;

const char* const kLoadPrefix = "Load IDP3 mesh : ";
const char* const kDumpPrefix = "Dump IDP3 surfaces : ";

// The MD3 file: a 108-byte header, the tags (frames x tags records of 112
// bytes, frame by frame) and a chain of surfaces, each placed by the end
// offset of the one before. All numbers are little-endian.
const uint64_t kHeaderSize = 108;
const uint64_t kNameLength = 64;
const uint64_t kTagRecord = 112;       // char name[64], float origin[3], float axis[3][3]
const uint64_t kSurfaceHeader = 108;   // ident, name[64], then ten int32 fields
const uint64_t kTriangleRecord = 12;   // int32 vertex[3]
const uint64_t kTexCoordRecord = 8;    // float s, t
const uint64_t kVertexRecord = 8;      // int16 x, y, z, normal (not read)
const float kVertexScale = 1.0f / 64.0f;

[[noreturn]] void fail(const char* prefix, const std::string& reason)
{
    throw std::runtime_error(prefix + reason);
}

[[noreturn]] void corrupt(const std::string& reason)
{
    fail(kLoadPrefix, "Corrupt IDP3 file: " + reason);
}

// A fixed name field: it ends at its first zero byte and never runs past
// its 64 bytes.
std::string nameAt(const uint8_t* p)
{
    const void* end = std::memchr(p, 0, kNameLength);
    return std::string(reinterpret_cast<const char*>(p),
                       end ? static_cast<const uint8_t*>(end) - p : std::ptrdiff_t(kNameLength));
}

// A block of count records of recordSize bytes at offset from base must lie
// inside the file; where an empty block would start does not matter. Sums
// and products are 64-bit, where no int32 inputs overflow.
void checkBlock(const std::string& what, int64_t base, int32_t offset, uint64_t count, uint64_t recordSize,
                uint64_t fileSize)
{
    if (count == 0)
        return;
    const int64_t start = base + offset;
    if (start < 0 || uint64_t(start) + count * recordSize > fileSize)
        corrupt("the " + what + " lie outside the file");
}

void checkCount(const std::string& what, int32_t count)
{
    if (count < 0)
        corrupt("negative number of " + what);
}
}

// Everything one file holds, decoded; kept by a mesh only when all of it was
// read, and shared by the meshes that read the same file (or transformed it
// alike). Its surfaces have no texture: each mesh's own list has.
class qvMD3MeshData : public qvSharedMeshData
{
public:
    int frameCount = 0;
    int tagCount = 0;
    qvSharedArray<qvMD3Tag> tags;
    std::vector<qvMD3Surface> surfaces;
};

namespace
{
void decodeSurface(const uint8_t* data, uint64_t fileSize, int64_t start, int index, qvMD3Surface& surface,
                   int32_t& endOffset)
{
    const std::string where = "surface " + std::to_string(index);
    if (uint64_t(start) + kSurfaceHeader > fileSize)
        corrupt("the header of " + where + " lies outside the file");
    const uint8_t* p = data + start;
    surface.m_strName = nameAt(p + 4);
    const int32_t frames = int32At(p + 72);
    const int32_t vertices = int32At(p + 80);
    const int32_t triangles = int32At(p + 84);
    const int32_t triangleOffset = int32At(p + 88);
    const int32_t texCoordOffset = int32At(p + 96);
    const int32_t vertexOffset = int32At(p + 100);
    endOffset = int32At(p + 104);
    checkCount("frames in " + where, frames);
    checkCount("vertices in " + where, vertices);
    checkCount("triangles in " + where, triangles);
    checkBlock("triangles of " + where, start, triangleOffset, uint64_t(triangles), kTriangleRecord, fileSize);
    checkBlock("texture coordinates of " + where, start, texCoordOffset, uint64_t(vertices), kTexCoordRecord,
               fileSize);
    checkBlock("vertices of " + where, start, vertexOffset, uint64_t(frames) * uint64_t(vertices), kVertexRecord,
               fileSize);
    // The chain moves on by at least a surface header, so that it can
    // neither loop nor pile up surfaces that the file does not hold.
    if (endOffset < int32_t(kSurfaceHeader) || uint64_t(start) + uint64_t(endOffset) > fileSize)
        corrupt("the end of " + where + " lies outside it or the file");

    surface.m_nFrameCount = frames;
    surface.m_nVertexCount = vertices;
    surface.m_nTriangleCount = triangles;

    std::vector<qvMD3Triangle> triangleList(static_cast<size_t>(triangles));
    const uint8_t* t = data + start + triangleOffset;
    for (size_t i = 0; i < triangleList.size(); ++i, t += kTriangleRecord)
        for (int corner = 0; corner < 3; ++corner)
        {
            const int32_t v = int32At(t + 4 * corner);
            if (v < 0 || v >= vertices)
                corrupt("triangle " + std::to_string(i) + " of " + where + " names vertex " + std::to_string(v) +
                        " of " + std::to_string(vertices));
            triangleList[i].m_nVertex[corner] = v;
        }
    surface.m_Triangles = qvSharedArray<qvMD3Triangle>(std::move(triangleList));

    std::vector<qvVec2f> texCoords(static_cast<size_t>(vertices));
    const uint8_t* st = data + start + texCoordOffset;
    for (qvVec2f& coordinate : texCoords)
    {
        coordinate.x = floatAt(st);
        coordinate.y = 1.0f - floatAt(st + 4);
        st += kTexCoordRecord;
    }
    surface.m_TexCoords = qvSharedArray<qvVec2f>(std::move(texCoords));

    std::vector<qvVec3f> positions(size_t(frames) * size_t(vertices));
    const uint8_t* xyz = data + start + vertexOffset;
    for (qvVec3f& vertex : positions)
    {
        vertex = qvVec3f(int16At(xyz) * kVertexScale, int16At(xyz + 2) * kVertexScale,
                         int16At(xyz + 4) * kVertexScale);
        xyz += kVertexRecord;
    }
    surface.m_Vertices = qvSharedArray<qvVec3f>(std::move(positions));
}

void decode(const qvByteReader& reader, qvMD3MeshData& content)
{
    const uint64_t fileSize = reader.size();
    if (fileSize < kHeaderSize)
        fail(kLoadPrefix, "Invalid IDP3 lump buffer");
    const uint8_t* data = reader.data();
    if (std::memcmp(data, "IDP3", 4) != 0)
        fail(kLoadPrefix, "Wrong format of IDP3 file");
    const int32_t frames = int32At(data + 76);
    const int32_t tags = int32At(data + 80);
    const int32_t surfaces = int32At(data + 84);
    const int32_t tagOffset = int32At(data + 96);
    const int32_t surfaceOffset = int32At(data + 100);
    checkCount("frames", frames);
    checkCount("tags", tags);
    checkCount("surfaces", surfaces);
    // The tags of one frame name the links; there cannot be more of them
    // than the file could hold, whether or not it has frames.
    if (uint64_t(tags) * kTagRecord > fileSize)
        corrupt(std::to_string(tags) + " tags a frame do not fit in the file");
    const uint64_t tagRecords = uint64_t(frames) * uint64_t(tags);
    checkBlock("tags", 0, tagOffset, tagRecords, kTagRecord, fileSize);
    if (uint64_t(surfaces) * kSurfaceHeader > fileSize)
        corrupt(std::to_string(surfaces) + " surfaces do not fit in the file");

    content.frameCount = frames;
    content.tagCount = tags;
    std::vector<qvMD3Tag> tagList(static_cast<size_t>(tagRecords));
    const uint8_t* p = data + tagOffset;
    for (qvMD3Tag& tag : tagList)
    {
        tag.m_strName = nameAt(p);
        tag.m_vOrigin = qvVec3f(floatAt(p + 64), floatAt(p + 68), floatAt(p + 72));
        for (unsigned i = 0; i < 9; ++i)
            tag.m_mAxis[i] = floatAt(p + 76 + 4 * i);
        p += kTagRecord;
    }
    content.tags = qvSharedArray<qvMD3Tag>(std::move(tagList));

    content.surfaces.resize(size_t(surfaces));
    int64_t start = surfaceOffset;
    if (surfaces > 0 && start < 0)
        corrupt("negative offset of the surfaces");
    for (int32_t i = 0; i < surfaces; ++i)
    {
        int32_t endOffset = 0;
        decodeSurface(data, fileSize, start, i, content.surfaces[size_t(i)], endOffset);
        start += endOffset;
    }
}

// A copy of data with every vertex moved as a point and every tag origin as
// a vector by m, in arrays of its own; the triangles and texture
// coordinates stay shared.
qvRCPtr<qvMD3MeshData> transformedCopy(const qvMD3MeshData& data, const qvMatrix4f& m)
{
    qvRCPtr<qvMD3MeshData> copy(new qvMD3MeshData(data));
    for (qvMD3Surface& surface : copy->surfaces)
    {
        std::vector<qvVec3f> vertices = surface.m_Vertices.toVector();
        qvTransformPoints(m, vertices.data(), vertices.size());
        surface.m_Vertices = qvSharedArray<qvVec3f>(std::move(vertices));
    }
    std::vector<qvMD3Tag> tags = copy->tags.toVector();
    for (qvMD3Tag& tag : tags)
        m.transformVector(tag.m_vOrigin);
    copy->tags = qvSharedArray<qvMD3Tag>(std::move(tags));
    return copy;
}

// The mesh's own draw of one surface at the pose between frames a and b.
void drawSurface(const qvMD3Surface& surface, const qvVec3f* a, const qvVec3f* b, float r)
{
    qvMeshPose& pose = qvMeshPose::scratch();
    pose.interpolate(a, b, size_t(surface.m_nVertexCount), r);
    const qvSharedArray<qvMD3Triangle>& triangles = surface.m_Triangles;
    pose.computeNormals(triangles.data(), triangles.size(),
        [](const qvMD3Triangle& triangle, int i) { return triangle.m_nVertex[i]; });

    // Plain pointers across the GL calls: the pose is thread-local, and its
    // address would otherwise be looked up again after each call.
    const qvVec3f* pVertices = pose.vertices.data();
    const qvVec3f* pNormals = pose.normals.data();
    glBindTexture(GL_TEXTURE_2D, surface.m_nTexture);
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        glNormal3fv(&pNormals[t].x);
        for (int i = 2; i >= 0; --i)
        {
            const size_t v = size_t(triangles[t].m_nVertex[i]);
            glTexCoord2fv(&surface.m_TexCoords[v].x);
            glVertex3fv(&pVertices[v].x);
        }
    }
    glEnd();
}

// q scaled to unit length; q itself when it has none to scale.
qvQuaternion normalised(const qvQuaternion& q)
{
    const float length = std::sqrt(q.dot(q));
    if (!(length > 0) || !std::isfinite(1.0f / length))
        return q;
    const float f = 1.0f / length;
    return qvQuaternion(q.x * f, q.y * f, q.z * f, q.w * f);
}
}

const qvVec3f* qvMD3Surface::getFrame(int f) const
{
    if (f < 0 || f >= m_nFrameCount || m_nVertexCount <= 0)
        return nullptr;
    return m_Vertices.data() + size_t(f) * size_t(m_nVertexCount);
}

qvMD3GeoMesh::qvMD3GeoMesh(unsigned part)
    : m_nTagCount(0), m_nTagRecordCount(0), m_nSurfaceCount(0), m_nFrameCount(0), m_nPart(part)
{
}

qvMD3GeoMesh::~qvMD3GeoMesh() = default;

qvMD3GeoMesh::qvMD3GeoMesh(const qvMD3GeoMesh& other)
    : m_Tags(other.m_Tags),
      m_Surfaces(other.m_Surfaces),
      m_Links(other.m_Links.size(), nullptr),
      m_nTagCount(other.m_nTagCount),
      m_nTagRecordCount(other.m_nTagRecordCount),
      m_nSurfaceCount(other.m_nSurfaceCount),
      m_nFrameCount(other.m_nFrameCount),
      m_nPart(other.m_nPart),
      m_pShare(other.m_pShare)
{
    for (qvMD3Surface& surface : m_Surfaces)
        surface.m_nTexture = 0;
}

qvMD3GeoMesh& qvMD3GeoMesh::operator=(const qvMD3GeoMesh& other)
{
    if (this != &other)
    {
        qvMD3GeoMesh copy(other);
        m_Tags.swap(copy.m_Tags);
        m_Surfaces.swap(copy.m_Surfaces);
        m_Links.swap(copy.m_Links);
        m_nTagCount = copy.m_nTagCount;
        m_nTagRecordCount = copy.m_nTagRecordCount;
        m_nSurfaceCount = copy.m_nSurfaceCount;
        m_nFrameCount = copy.m_nFrameCount;
        m_nPart = copy.m_nPart;
        std::swap(m_pShare, copy.m_pShare);
    }
    return *this;
}

void qvMD3GeoMesh::clear()
{
    hold(nullptr);
}

void qvMD3GeoMesh::hold(qvMD3MeshData* data)
{
    std::vector<qvMD3Surface> surfaces;
    if (data)
        surfaces = data->surfaces;
    m_Surfaces.swap(surfaces);
    m_Tags = data ? data->tags : qvSharedArray<qvMD3Tag>();
    std::vector<qvMD3GeoMesh*>(data ? size_t(data->tagCount) : 0, nullptr).swap(m_Links);
    m_nTagCount = data ? data->tagCount : 0;
    m_nTagRecordCount = int(m_Tags.size());
    m_nSurfaceCount = int(m_Surfaces.size());
    m_nFrameCount = data ? data->frameCount : 0;
    m_pShare.reset(data);
}

void qvMD3GeoMesh::load(const char* file)
{
    if (!file)
    {
        clear();
        fail(kLoadPrefix, "Empty mesh filename");
    }
    const std::string cannotOpen = std::string(kLoadPrefix) + "Couldn't open IDP3 file: ";
    try
    {
        hold(qvMeshFileShare::load<qvMD3MeshData>(file, decode, cannotOpen).get());
    }
    catch (...)
    {
        clear();
        throw;
    }
}

void qvMD3GeoMesh::parse(const void* buffer, unsigned size)
{
    if (!buffer || size < kHeaderSize)
    {
        clear();
        fail(kLoadPrefix, "Invalid IDP3 lump buffer");
    }
    const qvByteReader reader(buffer, size);
    qvRCPtr<qvMD3MeshData> content(new qvMD3MeshData);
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

const qvMD3Tag* qvMD3GeoMesh::getTag(int frame, int tag) const
{
    if (frame < 0 || tag < 0 || tag >= m_nTagCount)
        return nullptr;
    const int64_t record = int64_t(frame) * m_nTagCount + tag;
    return record < m_nTagRecordCount ? &m_Tags[size_t(record)] : nullptr;
}

int qvMD3GeoMesh::findTag(const char* tagName) const
{
    if (!tagName)
        return -1;
    for (int i = 0; i < m_nTagCount && i < m_nTagRecordCount; ++i)
        if (m_Tags[size_t(i)].m_strName == tagName)
            return i;
    return -1;
}

qvMD3GeoMesh* qvMD3GeoMesh::getLink(int tag) const
{
    return tag >= 0 && size_t(tag) < m_Links.size() ? m_Links[size_t(tag)] : nullptr;
}

void qvMD3GeoMesh::linkTag(const char* tagName, qvMD3GeoMesh* mesh)
{
    const int tag = findTag(tagName);
    if (tag < 0)
        return;
    // A mesh that carries this one, however far down, would draw it again
    // and again: the walk keeps its own list of the meshes still to see.
    std::vector<const qvMD3GeoMesh*> pending;
    if (mesh)
        pending.push_back(mesh);
    while (!pending.empty())
    {
        const qvMD3GeoMesh* pMesh = pending.back();
        pending.pop_back();
        if (pMesh == this)
            return;
        for (const qvMD3GeoMesh* pLink : pMesh->m_Links)
            if (pLink)
                pending.push_back(pLink);
    }
    m_Links[size_t(tag)] = mesh;
}

void qvMD3GeoMesh::unlinkTag(const char* tagName)
{
    const int tag = findTag(tagName);
    if (tag >= 0)
        m_Links[size_t(tag)] = nullptr;
}

void qvMD3GeoMesh::render(qvMD3AnimationState& block)
{
    const qvMD3PartState& s = block.part(m_nPart);
    drawFrame(s);
    const float r = qvKeyFrames::ratio(s.m_fElapsed, s.m_fFrameTime);
    for (size_t i = 0; i < m_Links.size(); ++i)
    {
        qvMD3GeoMesh* pMesh = m_Links[i];
        if (!pMesh)
            continue;
        qvVec3f origin;
        if (!getTagPlacement(int(i), s.m_nCurrentFrame, s.m_nNextFrame, r, origin, block.m_mTagRotation))
        {
            pMesh->render(block);
            continue;
        }
        glPushMatrix();
        glTranslatef(origin.x, origin.y, origin.z);
        glMultMatrixf(block.m_mTagRotation.getMatrix());
        pMesh->render(block);
        glPopMatrix();
    }
}

bool qvMD3GeoMesh::getTagPlacement(int tag, int current, int next, float ratio, qvVec3f& origin,
                                   qvMatrix4f& rotation) const
{
    const qvMD3Tag* a = getTag(current, tag);
    const qvMD3Tag* b = getTag(next, tag);
    if (!a || !b)
        return false;
    qvMath::interpolate(a->m_vOrigin, b->m_vOrigin, origin, ratio);
    qvQuaternion qa(a->m_mAxis);
    qvQuaternion qb(b->m_mAxis);
    qa.slerp(qb, ratio);
    rotation.setMatrix(normalised(qa));
    return true;
}

void qvMD3GeoMesh::drawFrame(const qvMD3PartState& state) const
{
    const float r = qvKeyFrames::ratio(state.m_fElapsed, state.m_fFrameTime);
    for (const qvMD3Surface& surface : m_Surfaces)
    {
        if (surface.m_nFrameCount <= 0 || surface.m_nVertexCount <= 0)
            continue;
        // Each surface keeps to its own frames.
        const qvVec3f* a = surface.getFrame(qvKeyFrames::clampFrame(state.m_nCurrentFrame, surface.m_nFrameCount));
        const qvVec3f* b = surface.getFrame(qvKeyFrames::clampFrame(state.m_nNextFrame, surface.m_nFrameCount));
        drawSurface(surface, a, b, r);
    }
}

void qvMD3GeoMesh::setSkin(const qvMeshSkin& skin)
{
    for (qvMD3Surface& surface : m_Surfaces)
        surface.m_nTexture = skin.getTextureID(surface.m_strName);
}

qvBoundingBox* qvMD3GeoMesh::getBoundingBox(unsigned first, unsigned end) const
{
    qvBoundingBox* pBox = new qvBoundingBox;
    if (first >= end)
        return pBox;
    for (const qvMD3Surface& surface : m_Surfaces)
    {
        const unsigned frames = unsigned(surface.m_nFrameCount);
        if (frames <= first || frames < end || surface.m_nVertexCount <= 0)
            continue;
        const size_t vertices = size_t(surface.m_nVertexCount);
        pBox->update(surface.m_Vertices.data() + size_t(first) * vertices, unsigned(size_t(end - first) * vertices));
    }
    return pBox;
}

void qvMD3GeoMesh::transform(const qvMatrix4f& m)
{
    if (!m_pShare)
        return;
    // New arrays, shared with the meshes of the file transformed alike;
    // the surfaces keep their textures and the tags their links.
    const qvRCPtr<qvMD3MeshData> result =
        qvMeshFileShare::transformed(*m_pShare, m, [&] { return transformedCopy(*m_pShare, m); });
    // Every array is taken from the result, not the vertices alone: the
    // triangles of a mesh that read its file anew go with the read.
    m_Tags = result->tags;
    for (size_t i = 0; i < m_Surfaces.size(); ++i)
    {
        const qvMD3Surface& from = result->surfaces[i];
        qvMD3Surface& surface = m_Surfaces[i];
        surface.m_Triangles = from.m_Triangles;
        surface.m_TexCoords = from.m_TexCoords;
        surface.m_Vertices = from.m_Vertices;
    }
    m_pShare = result;
}

unsigned qvMD3GeoMesh::getHeaderSize()
{
    return unsigned(kHeaderSize);
}

bool qvMD3GeoMesh::checkHeader(const void* buffer, unsigned byteCount)
{
    return buffer && byteCount >= kHeaderSize && std::memcmp(buffer, "IDP3", 4) == 0;
}

void qvMD3GeoMesh::dumpSurfaceNames(const char* file) const
{
    std::ofstream out;
    if (file)
        out.open(file);
    if (!out)
    {
        const int error = file ? errno : ENOENT;
        fail(kDumpPrefix, std::string("Couldn't open file: ") + (file ? file : "") + ": " + qvSystemReason(error));
    }
    for (const qvMD3Surface& surface : m_Surfaces)
        out << surface.m_strName << ",skinFile???\n";
}
