#include "io/qv3dsloader.h"

#include "base/qvfilereason.h"
#include "io/qv3dschunks.h"
#include "io/qvbytereader.h"
#include "base/qvflagscope.h"
#include "math/qvmath.h"
#include "math/qvvec3f.h"
#include "render/qvtextureimage.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvgroup.h"
#include "scene/qvhostmessage.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginterface.h"
#include "scene/qvspotlight.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"

#include "qvfilelocator.h"
#include "qvrcptr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

using namespace qv3DSChunks;

namespace
{
const char kTitle[] = "3dsLoader";

// Tells the host that the file could not be read, and the system's reason.
void reportUnreadable(const std::string& fileName, const qvByteReader& reader)
{
    qvShowHostMessage(kTitle,
                      "Could not load file: " + fileName + " (cannot be read: " +
                          qvSystemReason(reader.getLoadError()) + ")",
                      qvSGInterface::QV_MSG_ERROR);
}

[[noreturn]] void corrupt(const std::string& what)
{
    throw std::runtime_error("Corrupt 3DS file: " + what);
}

// Puts the node before the group's first child; insertChild only inserts
// before an existing child, so the first one is appended.
void putInFront(qvGroup* pGroup, qvNode* pNode)
{
    if (pGroup->getChildCount() == 0)
        pGroup->addChild(pNode);
    else
        pGroup->insertChild(pNode, 0u);
}

// The end of a chunk that starts at start with the given length inside a
// parent that ends at parentEnd: a length below the header's own ends the
// chunk with its header, and one past the parent ends it with the parent.
size_t chunkEnd(size_t start, uint32_t length, size_t parentEnd)
{
    const uint64_t own = std::max<uint64_t>(length, kHeaderSize);
    return size_t(std::min<uint64_t>(uint64_t(start) + own, parentEnd));
}

// value held to lo..hi; lo for a value that is not a number.
float limited(float value, float lo, float hi)
{
    return !(value > lo) ? lo : (value < hi ? value : hi);
}

// The cone of a 3DS spot light as an OpenGL spot light shows it. The file
// gives the full angles, in degrees, of the hotspot (the light at full
// strength) and of the falloff (where the light ends). OpenGL cuts its
// light off at a half angle of 0 to 90 degrees and fades it from the axis
// as cos^exponent, 0 to 128: the cut-off is half the falloff, and the
// exponent gives the light half its strength midway between the edges of
// the hotspot and the falloff, where the file's light, fading from one edge
// to the other, has half of it too. Either angle may be the wider one.
void spotCone(float hotspot, float falloff, float& cutOff, float& exponent)
{
    const float kMaxCutOff = 90.0f;
    const float kMaxExponent = 128.0f;
    cutOff = limited(std::max(hotspot, falloff) / 2.0f, 0.0f, kMaxCutOff);
    const float middle = limited((hotspot + falloff) / 4.0f, 0.0f, cutOff);
    const float c = std::cos(qvMath::deg2Rad(middle));
    if (!(c > 0.0f))
        exponent = 0.0f;
    else if (!(c < 1.0f))
        exponent = kMaxExponent;
    else
        exponent = limited(std::log(0.5f) / std::log(c), 0.0f, kMaxExponent);
}

// Four floats computed at once where the processor can; the compilers the
// library is built with (GCC, clang) know these vectors.
typedef float Float4 __attribute__((vector_size(16)));

Float4 load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}

// (y, z, x) and (z, x, y) of (x, y, z): the factors of a cross product.
Float4 yzx(Float4 v)
{
    return __builtin_shufflevector(v, v, 1, 2, 0, 3);
}

Float4 zxy(Float4 v)
{
    return __builtin_shufflevector(v, v, 2, 0, 1, 3);
}

// A new-made object handed over without the reference that held it while
// it was built, as every new scene object is.
template <class T> T* handOver(qvRCPtr<T>& held)
{
    T* p = held.release();
    p->unrefNoDelete();
    return p;
}
}

// One import: the chunk walk over the file's bytes and everything built so
// far. Nested chunks are read through a stack of their own, never by the
// host's call stack. Every object made is held by a reference of the import
// until it is handed over, so a failed import releases all of it.
class qv3DSLoader::Import
{
public:
    // fileName names the file in what the host is told.
    Import(qvByteReader& reader, const std::string& fileName) : m_reader(reader), m_fileName(fileName) {}

    // Reads the sub-chunks of the main chunk, which ends at mainEnd, and
    // gives every mesh its render-property set. Throws on a fault of the
    // file.
    qvRCPtr<qvGroup> run(size_t mainEnd)
    {
        m_group.reset(new qvGroup);
        m_stack.push_back({mainEnd, Routine::Scene});
        while (!m_stack.empty())
            step();
        giveSets();
        m_materials.clear();
        m_meshes.clear();
        return std::move(m_group);
    }

private:
    // How the sub-chunks of an open chunk are read.
    enum class Routine : uint8_t
    {
        Scene,     // the main chunk and the editor chunks
        Object,    // a named object
        Mesh,      // a triangle mesh
        Light,     // a light
        Material,  // a material
        TextureMap // a texture map inside a material: read as the material
    };
    struct Frame
    {
        size_t end;
        Routine routine;
    };
    struct Chunk
    {
        uint16_t id;
        size_t end;
    };
    // A mesh shape and the name of its material, which only a face-material
    // group gives.
    struct MeshEntry
    {
        qvRCPtr<qvCustomShape> shape;
        bool named;
        std::string material;
    };
    // The lists of the mesh being read, kept only when its chunk ends.
    struct MeshLists
    {
        qvVertexContainer* pContainer = nullptr;
        size_t entry = 0;
        size_t vertexCount = 0;
        std::unique_ptr<float[]> vertices;
        bool hasFaces = false;
        size_t faceCount = 0;
        std::unique_ptr<uint16_t[]> faces; // four values per face
        size_t texCoordCount = 0;
        std::unique_ptr<float[]> texCoords;
    };
    struct LightValues
    {
        float position[3] = {};
        float color[3] = {};
        bool spot = false;
        float target[3] = {};
        float hotspot = 0;
        float falloff = 0;
        bool off = false;
    };

    size_t room(size_t end) const { return end - m_reader.tell(); }

    void need(const Chunk& chunk, size_t bytes, const char* what) const
    {
        if (room(chunk.end) < bytes)
            corrupt(std::string(what) + " runs past its chunk");
    }

    // The reads are checked against their chunks first, which lie inside the
    // file; a read that fails all the same ends the import.
    static void check(bool read)
    {
        if (!read)
            corrupt("a read past the end of the file");
    }

    void skipTo(size_t end) { check(m_reader.skip(end - m_reader.tell())); }

    Chunk readHeader(size_t parentEnd)
    {
        const size_t start = m_reader.tell();
        uint16_t id = 0;
        uint32_t length = 0;
        check(m_reader.readUInt16(id) && m_reader.readUInt32(length));
        return {id, chunkEnd(start, length, parentEnd)};
    }

    // A name that ends with its zero byte, or with the chunk.
    std::string readName(const Chunk& chunk)
    {
        std::string name;
        check(m_reader.readZeroTerminated(name, room(chunk.end), kNameKept));
        return name;
    }

    uint16_t readCount(const Chunk& chunk, size_t recordSize, const char* what)
    {
        need(chunk, kCountSize, what);
        uint16_t count = 0;
        check(m_reader.readUInt16(count));
        need(chunk, count * recordSize, what);
        return count;
    }

    void readFloats(float* values, size_t count) { check(m_reader.readFloatArray(values, count)); }

    // A list of count records of float32 values, with one float of padding
    // after them; what the chunk holds beyond them is skipped.
    std::unique_ptr<float[]> readFloatList(const Chunk& chunk, size_t recordSize, const char* what, size_t& count)
    {
        const size_t floatsPerRecord = recordSize / sizeof(float);
        const size_t records = readCount(chunk, recordSize, what);
        // One float more: the normals read each vertex as four floats.
        std::unique_ptr<float[]> values(new float[records * floatsPerRecord + 1]);
        values[records * floatsPerRecord] = 0;
        readFloats(values.get(), records * floatsPerRecord);
        skipTo(chunk.end);
        count = records;
        return values;
    }

    void push(size_t end, Routine routine) { m_stack.push_back({end, routine}); }

    // Reads the next sub-chunk of the innermost open chunk, or closes that
    // chunk when it holds no further one.
    void step()
    {
        const Frame top = m_stack.back();
        if (room(top.end) < kHeaderSize)
        {
            // Too little is left for a chunk.
            skipTo(top.end);
            m_stack.pop_back();
            close(top.routine);
            return;
        }
        const Chunk chunk = readHeader(top.end);
        switch (top.routine)
        {
        case Routine::Scene:
            sceneChunk(chunk);
            break;
        case Routine::Object:
            objectChunk(chunk);
            break;
        case Routine::Mesh:
            meshChunk(chunk);
            break;
        case Routine::Light:
            lightChunk(chunk);
            break;
        case Routine::Material:
        case Routine::TextureMap:
            materialChunk(chunk);
            break;
        }
    }

    void close(Routine routine)
    {
        switch (routine)
        {
        case Routine::Object:
            closeObject();
            break;
        case Routine::Mesh:
            closeMesh();
            break;
        case Routine::Light:
            closeLight();
            break;
        case Routine::Material:
            // Named sets live on in the material map.
            m_material.reset();
            break;
        case Routine::Scene:
        case Routine::TextureMap:
            break;
        }
    }

    void sceneChunk(const Chunk& chunk)
    {
        switch (chunk.id)
        {
        case kVersion:
            if (room(chunk.end) >= kVersionRecord)
            {
                int32_t version = 0;
                check(m_reader.readInt32(version));
                if (version > kNewestVersion)
                    qvShowHostMessage(kTitle, "This 3DS file is over version 3 so it may load incorrectly",
                                      qvSGInterface::QV_MSG_VERSION_WARNING);
            }
            skipTo(chunk.end);
            break;
        case kEditor:
            // Its first sub-chunk is the mesh version, whatever its identifier.
            if (room(chunk.end) >= kHeaderSize)
                skipTo(readHeader(chunk.end).end);
            push(chunk.end, Routine::Scene);
            break;
        case kMaterial:
            m_material.reset(new qvRenderPropertySet);
            push(chunk.end, Routine::Material);
            break;
        case kNamedObject:
            m_objectName = readName(chunk);
            m_object.reset();
            push(chunk.end, Routine::Object);
            break;
        default:
            skipTo(chunk.end);
            break;
        }
    }

    void objectChunk(const Chunk& chunk)
    {
        switch (chunk.id)
        {
        case kTriangleMesh:
            openMesh();
            push(chunk.end, Routine::Mesh);
            break;
        case kLight:
            m_light = LightValues();
            need(chunk, kPositionRecord, "a light's position");
            readFloats(m_light.position, 3);
            push(chunk.end, Routine::Light);
            break;
        default:
            skipTo(chunk.end);
            break;
        }
    }

    void meshChunk(const Chunk& chunk)
    {
        switch (chunk.id)
        {
        case kVertexList:
            m_mesh.vertices = readFloatList(chunk, kVertexRecord, "a vertex list", m_mesh.vertexCount);
            break;
        case kFaceList:
        {
            const uint16_t count = readCount(chunk, kFaceRecord, "a face list");
            std::unique_ptr<uint16_t[]> faces(new uint16_t[size_t(count) * 4]);
            check(m_reader.readUInt16Array(faces.get(), size_t(count) * 4));
            m_mesh.faces = std::move(faces);
            m_mesh.faceCount = count;
            m_mesh.hasFaces = true;
            // The face-material groups inside follow as chunks of the mesh.
            break;
        }
        case kFaceMaterial:
        {
            MeshEntry& entry = m_meshes[m_mesh.entry];
            entry.material = readName(chunk);
            entry.named = true;
            skipTo(chunk.end);
            break;
        }
        case kTexCoords:
            m_mesh.texCoords = readFloatList(chunk, kTexCoordRecord, "a texture-coordinate list", m_mesh.texCoordCount);
            break;
        default:
            skipTo(chunk.end);
            break;
        }
    }

    void lightChunk(const Chunk& chunk)
    {
        switch (chunk.id)
        {
        case kColorFloats:
        case kColorBytes:
            readColor(chunk, m_light.color);
            break;
        case kLightOff:
            m_light.off = true;
            skipTo(chunk.end);
            break;
        case kSpotLight:
        {
            need(chunk, kSpotRecord, "a spot light");
            float spot[5];
            readFloats(spot, 5);
            std::copy(spot, spot + 3, m_light.target);
            m_light.hotspot = spot[3];
            m_light.falloff = spot[4];
            m_light.spot = true;
            // Shadow and roll chunks inside are read as chunks of the light.
            break;
        }
        default:
            skipTo(chunk.end);
            break;
        }
    }

    void materialChunk(const Chunk& chunk)
    {
        switch (chunk.id)
        {
        case kMaterialName:
        {
            const std::string name = readName(chunk);
            skipTo(chunk.end);
            m_material->setName(name);
            // A name given twice keeps its first material.
            m_materials.emplace(name, m_material);
            break;
        }
        case kDiffuse:
            readDiffuse(chunk);
            break;
        case kTextureMap:
            push(chunk.end, Routine::TextureMap);
            break;
        case kMapFileName:
        {
            const std::string file = readName(chunk);
            skipTo(chunk.end);
            // The file name is also the look-up name: materials naming the
            // same file share its image.
            qvRCPtr<qvTextureRenderProperty> texture(new qvTextureRenderProperty);
            texture->setTexture(file, file, QV_TEXTURE_MIPMAPPED, 0);
            m_material->addRenderProperty(texture.get());
            warnIfMissing(texture->getTextureImage(0));
            break;
        }
        default:
            skipTo(chunk.end);
            break;
        }
    }

    // The material property of a diffuse colour, from the colour chunk that
    // comes first inside it, read by its form; the rest of the diffuse chunk
    // (the gamma-corrected forms) is read as chunks of the material.
    void readDiffuse(const Chunk& chunk)
    {
        qvRCPtr<qvMaterialRenderProperty> material(new qvMaterialRenderProperty);
        material->setAmbientIntensity(0.6f, 0.6f, 0.6f, 1.0f);
        m_material->addRenderProperty(material.get());
        if (room(chunk.end) < kHeaderSize)
            corrupt("a diffuse colour without its colour");
        const Chunk color = readHeader(chunk.end);
        float rgb[3] = {};
        if (readColor(color, rgb))
            material->setDiffuseIntensity(rgb[0], rgb[1], rgb[2], 1.0f);
        skipTo(color.end);
    }

    // The red, green and blue (0 to 1) of a colour chunk of either form,
    // bytes or floats; false, and nothing read, for a chunk of another kind.
    bool readColor(const Chunk& color, float* pRGB)
    {
        if (color.id == kColorBytes)
        {
            need(color, kColorBytesRecord, "a colour");
            uint8_t rgb[3] = {};
            check(m_reader.readBytes(rgb, sizeof rgb));
            for (int i = 0; i < 3; ++i)
                pRGB[i] = rgb[i] / 255.0f;
            return true;
        }
        if (color.id == kColorFloats)
        {
            need(color, kColorFloatsRecord, "a colour");
            readFloats(pRGB, 3);
            return true;
        }
        return false;
    }

    void openMesh()
    {
        qvRCPtr<qvCustomShape> shape(new qvCustomShape(BOUNDINGSPHERE, PASSIVE));
        qvRCPtr<qvTriangles> triangles(new qvTriangles);
        qvRCPtr<qvVertexContainer> container(new qvVertexContainer);
        triangles->setVertexContainer(container.get());
        shape->setGeometry(triangles.get());
        m_meshes.push_back({shape, false, std::string()});
        m_mesh = MeshLists();
        m_mesh.pContainer = container.get();
        m_mesh.entry = m_meshes.size() - 1;
    }

    // Keeps the lists of the mesh whose chunk ends: faces that name a vertex
    // the mesh lacks are dropped (the faces may come before the vertices),
    // texture coordinates only when there is one per vertex; then the vertex
    // normals.
    void closeMesh()
    {
        MeshLists& mesh = m_mesh;
        qvVertexContainer* pContainer = mesh.pContainer;
        const size_t n = mesh.vertexCount;
        const float* pVertices = mesh.vertices.get();
        // Per vertex the sum of its faces' normals and a fourth float, so
        // that a face adds to each of its vertices at once.
        std::vector<float> sums(n * 4, 0.0f);
        if (mesh.hasFaces)
        {
            const size_t faceCount = mesh.faceCount;
            pContainer->initIndexArray(1);
            qvDynamicVector<unsigned>& row = pContainer->m_IndexArrays.initVector(0, unsigned(faceCount * 3));
            unsigned* pOut = faceCount > 0 ? row.getArray() : nullptr;
            const uint16_t* pFace = mesh.faces.get();
            size_t kept = 0;
            for (size_t i = 0; i < faceCount; ++i, pFace += 4)
            {
                const unsigned a = pFace[0], b = pFace[1], c = pFace[2];
                if (a >= n || b >= n || c >= n)
                    continue;
                pOut[0] = a;
                pOut[1] = b;
                pOut[2] = c;
                pOut += 3;
                ++kept;
                addFaceNormal(pVertices, a, b, c, sums.data());
            }
            if (kept < faceCount)
                row.resize(unsigned(kept * 3), true);
        }
        if (n > 0)
        {
            pContainer->initNormalsArray(unsigned(n), true);
            normalsFromSums(sums.data(), n, pContainer->m_pNormalsArray->getArray());
            pContainer->m_pVertexArray->attach(mesh.vertices.release(), unsigned(n * 3));
        }
        if (n > 0 && mesh.texCoordCount == n)
            pContainer->m_pTextureCoordinateArray->attach(mesh.texCoords.release(), unsigned(n * 2));
        m_object.reset(m_meshes[mesh.entry].shape.get());
        mesh = MeshLists();
    }

    // The normal (vc - va) x (vb - vc) of a face, added to the sums of its
    // three vertices. The vertices hold a float of padding after the last
    // one, so that every vertex is read as four floats.
    static void addFaceNormal(const float* pVertices, unsigned a, unsigned b, unsigned c, float* pSums)
    {
        const Float4 va = load4(pVertices + 3 * size_t(a));
        const Float4 vb = load4(pVertices + 3 * size_t(b));
        const Float4 vc = load4(pVertices + 3 * size_t(c));
        const Float4 ca = vc - va;
        const Float4 bc = vb - vc;
        Float4 normal = yzx(ca) * zxy(bc) - zxy(ca) * yzx(bc);
        normal[3] = 0;
        for (unsigned index : {a, b, c})
        {
            float* pSum = pSums + 4 * size_t(index);
            store4(pSum, load4(pSum) + normal);
        }
    }

    // The normal of a vertex points away from the sum of the normals of the
    // faces that use it: the sum divided by minus the number of faces, made
    // unit, which is the sum's own direction reversed. A vertex without
    // such a sum (no face, or faces that cancel out) gets +Z.
    static void normalsFromSums(const float* pSums, size_t n, float* pNormals)
    {
        for (size_t j = 0; j < n; ++j, pSums += 4, pNormals += 3)
        {
            const float squared = pSums[0] * pSums[0] + pSums[1] * pSums[1] + pSums[2] * pSums[2];
            if (squared > 0 && std::isfinite(squared))
            {
                const float scale = -1.0f / std::sqrt(squared);
                pNormals[0] = pSums[0] * scale;
                pNormals[1] = pSums[1] * scale;
                pNormals[2] = pSums[2] * scale;
            }
            else
            {
                pNormals[0] = 0;
                pNormals[1] = 0;
                pNormals[2] = 1;
            }
        }
    }

    void closeLight()
    {
        const LightValues& values = m_light;
        const qvVec3f position(values.position[0], values.position[1], values.position[2]);
        qvRCPtr<qvLight> light;
        if (values.spot)
        {
            // It stands where the light is and aims at its target; a target
            // on the light itself leaves the spot's own direction.
            qvRCPtr<qvSpotLight> spot(new qvSpotLight);
            spot->setPosition(position);
            qvVec3f aim = qvVec3f(values.target[0], values.target[1], values.target[2]) - position;
            const float length = aim.length();
            if (length > 0 && std::isfinite(length))
                spot->setDirection(aim / length);
            float cutOff = 0;
            float exponent = 0;
            spotCone(values.hotspot, values.falloff, cutOff, exponent);
            spot->setCutOffAngle(cutOff);
            spot->setExponent(exponent);
            light.reset(spot.get());
        }
        else
        {
            qvRCPtr<qvDirectionalLight> directional(new qvDirectionalLight);
            directional->setDirection(position);
            light.reset(directional.get());
        }
        light->setDiffuseIntensity(values.color[0], values.color[1], values.color[2], 1.0f);
        light->setEnable(!values.off);
        m_object.reset(light.get());
    }

    // The node a named object built takes its name and joins the group:
    // lights in front, everything else behind.
    void closeObject()
    {
        if (!m_object)
            return;
        m_object->setName(m_objectName);
        if (dynamic_cast<qvLight*>(m_object.get()))
            putInFront(m_group.get(), m_object.get());
        else
            m_group->addChild(m_object.get());
        m_object.reset();
    }

    // Every mesh gets the set of the material it names, or a grey set of its
    // own when it names none that the file defines.
    void giveSets()
    {
        for (MeshEntry& entry : m_meshes)
        {
            const auto found = entry.named ? m_materials.find(entry.material) : m_materials.end();
            if (found != m_materials.end())
            {
                entry.shape->setRenderPropertySet(found->second.get());
                continue;
            }
            qvRCPtr<qvRenderPropertySet> set(new qvRenderPropertySet);
            qvRCPtr<qvMaterialRenderProperty> material(new qvMaterialRenderProperty);
            material->setAmbientIntensity(0.6f, 0.6f, 0.6f, 1.0f);
            material->setDiffuseIntensity(0.9f, 0.9f, 0.9f, 1.0f);
            set->addRenderProperty(material.get());
            entry.shape->setRenderPropertySet(set.get());
        }
    }

    // The shapes of a material whose image is not there draw untextured:
    // the host is warned, once an image however many materials name it (an
    // image that is there but does not load is reported by the image).
    void warnIfMissing(const qvTextureImage* pImage)
    {
        if (!pImage || pImage->isFileFound() || !m_missingImages.insert(pImage->getTextureLookUpName()).second)
            return;
        qvShowHostMessage(kTitle,
                          "The texture image " + pImage->getTextureLookUpName() + " of material \"" +
                              m_material->getName() + "\" in " + m_fileName + " could not be loaded (" +
                              pImage->getFailure() + ")",
                          qvSGInterface::QV_MSG_WARNING);
    }

    qvByteReader& m_reader;
    const std::string& m_fileName;
    std::set<std::string> m_missingImages;
    std::vector<Frame> m_stack;
    qvRCPtr<qvGroup> m_group;
    // The shape map, in the order the meshes were read.
    std::vector<MeshEntry> m_meshes;
    // The material map: one reference on every named set.
    std::map<std::string, qvRCPtr<qvRenderPropertySet>> m_materials;
    // The material being read.
    qvRCPtr<qvRenderPropertySet> m_material;
    // The named object being read and the node it built so far.
    std::string m_objectName;
    qvRCPtr<qvNode> m_object;
    MeshLists m_mesh;
    LightValues m_light;
};

qv3DSLoader::qv3DSLoader()
{
}

qv3DSLoader::~qv3DSLoader()
{
}

qvSceneLoader* qv3DSLoader::reInstance()
{
    return new qv3DSLoader;
}

bool qv3DSLoader::isReadable(const std::string& fileName)
{
    qvByteReader header;
    uint16_t id = 0;
    return header.loadFile(fileName, 2) && header.readUInt16(id) && id == kMain;
}

qvNode* qv3DSLoader::attach(const std::string& fileName)
{
    qvFlagScope inUse(m_bInUse);
    if (fileName.empty())
        return nullptr;
    // Each material's image is looked for in the same directories: their
    // listings are read once for the import, not once an image, also when
    // the importer is called without the scene storage.
    qvFileLocator::ListingScope listings;
    // Textures are found beside the file.
    qvBKSingletons::getFileLocator().addFilePath(fileName);

    // The header first: only what the main chunk holds is read into memory.
    qvByteReader reader;
    if (!reader.loadFile(fileName, kHeaderSize))
    {
        reportUnreadable(fileName, reader);
        return nullptr;
    }
    uint16_t id = 0;
    uint32_t length = 0;
    if (!reader.readUInt16(id) || !reader.readUInt32(length) || id != kMain)
    {
        qvShowHostMessage(kTitle, "Could not load file: " + fileName + " (it does not begin with a 3DS main chunk)",
                          qvSGInterface::QV_MSG_ERROR);
        return nullptr;
    }

    // A file cut short holds less than its main chunk announces: what it
    // holds is read all the same, and the host is told.
    std::string cutShort;
    try
    {
        const size_t announced = std::max<size_t>(length, kHeaderSize);
        if (!reader.loadFile(fileName, announced) || !reader.skip(kHeaderSize))
        {
            reportUnreadable(fileName, reader);
            return nullptr;
        }
        if (reader.size() < announced)
            cutShort = "it holds " + std::to_string(reader.size()) + " of the " + std::to_string(announced) +
                       " bytes its main chunk announces";
        Import import(reader, fileName);
        qvRCPtr<qvGroup> group = import.run(chunkEnd(0, length, reader.size()));
        if (!cutShort.empty())
            qvShowHostMessage(kTitle,
                              "The file " + fileName + " is cut short: " + cutShort + "; what they hold is loaded",
                              qvSGInterface::QV_MSG_WARNING);
        return handOver(group);
    }
    catch (const std::exception& error)
    {
        qvShowHostMessage(kTitle,
                          "Error, while loading file: " + fileName + " (" + error.what() +
                              (cutShort.empty() ? "" : "; the file is cut short: " + cutShort) + ")",
                          qvSGInterface::QV_MSG_ERROR);
        return nullptr;
    }
}

qvSceneRoot* qv3DSLoader::load(const std::string& fileName)
{
    qvFlagScope inUse(m_bInUse);
    qvRCPtr<qvGroup> group(static_cast<qvGroup*>(attach(fileName)));
    if (!group)
        return nullptr;

    qvSceneRoot* pRoot = qvSgSingletons::getSceneManager().createNewScene();
    pRoot->init();
    pRoot->setFileName(fileName);
    pRoot->setWorldRoot(group.get());

    qvRCPtr<qvDirectionalLight> headLight(new qvDirectionalLight);
    headLight->setName("HeadLight");
    // The default direction, set as a direction is, so that the light's
    // position holds it too, as the scene files store a directional light.
    headLight->setDirection(headLight->getDirection());
    qvRCPtr<qvDirectionalLight> opposite(new qvDirectionalLight);
    opposite->setName("Opposite headLight");
    opposite->setDirection(qvVec3f(-1.0f, -0.1f, -0.5f));
    putInFront(group.get(), opposite.get());
    putInFront(group.get(), headLight.get());
    return pRoot;
}
