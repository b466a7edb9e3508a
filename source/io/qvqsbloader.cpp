/*
 * Reads a binary scene file into a new scene, or only its world group, with one loader reused from
 * read to read. readFile takes the whole file into the byte reader, checks the file header's magic
 * number, reads the scene header, then walks the chunks. For each chunk the factory makes an
 * object, and the registry row of the object's kind reads the payload into it through the reader.
 * Objects are indexed by their file identifiers so that later payloads can name them, and
 * hierarchy children and switch choices are linked only after the last chunk. A reason passed to
 * reject fails the whole read. A limit breach passed to refuse is reported, leaves that object at
 * its defaults, and the read goes on.
 */
#include "io/qvqsbloader.h"

#include "base/qvassert.h"
#include "base/qvfilereason.h"
#include "entitynet/qventitynetloader.h"
#include "io/qvbytereader.h"
#include "base/qvflagscope.h"
#include "io/qvqsaloader.h"
#include "io/qvqsaobjectindex.h"
#include "io/qvqsbformat.h"
#include "io/qvscenetextures.h"
#include "io/qvscenestorage.h"
#include "physics/qvcollisionproperty.h"
#include "render/qvrenderstate.h"
#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcube.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvdrawitem.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgeometry.h"
#include "scene/qvgroup.h"
#include "scene/qvhierarchy.h"
#include "scene/qvhostmessage.h"
#include "scene/qvkindregistry.h"
#include "scene/qvlight.h"
#include "scene/qvlinkbatch.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvmodel.h"
#include "scene/qvplane.h"
#include "scene/qvpointlight.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvprimitive.h"
#include "scene/qvquadricshape.h"
#include "scene/qvrenderproperty.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsceneobjectfactory.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginterface.h"
#include "scene/qvshape.h"
#include "scene/qvsphere.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvterrain.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvtube.h"
#include "scene/qvvertexcontainer.h"

#include "qvfilelocator.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

using namespace qvQSBFormat;

namespace
{
// Title of every message box the loader raises.
const char kTitle[] = "Binary Scene Loader";

// The bytes a texture unit takes at the least: its index, two empty
// strings and four GL enums.
const size_t kMinTextureUnitBytes = 4 + 4 + 4 + 4 * 4;

// Decimal text of a value for messages. Signed values are cast first, so a chunk type of -1 passed
// as uint32_t shows as 4294967295.
std::string numberText(unsigned long long value)
{
    return std::to_string(value);
}
}

// Adds nothing to the format's scene header; it only gives that record the loader's own nested
// name.
struct qvQSBLoader::SceneHeader : qvQSBFormat::SceneHeader
{
};

// Lets go of the references the loader holds and of the file's bytes, on
// every exit from a read, also when an exception passes through.
class qvQSBLoader::ReadScope
{
public:
    // Releasing on entry means a read never starts with objects, links or a damage reason left
    // from the one before.
    explicit ReadScope(qvQSBLoader& loader) : m_loader(loader) { m_loader.releaseAll(); }
    ~ReadScope() { m_loader.releaseAll(); }

    // One scope per read: a copy would release the loader a second time at its own end.
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    qvQSBLoader& m_loader;
};

qvQSBLoader::qvQSBLoader()
    : m_pObjectFactory(new qvSceneObjectFactory), m_pReader(new qvByteReader), m_pObjects(new qvQSAObjectIndex)
{
}

qvQSBLoader::~qvQSBLoader()
{
    // The held objects and the maps go before the factory is deleted.
    releaseAll();
    delete m_pObjectFactory;
}

// A fresh loader with its own factory, reader and object index.
qvSceneLoader* qvQSBLoader::reInstance()
{
    return new qvQSBLoader;
}

// Opens the file and compares its first four bytes, read little-endian, with the magic number.
// Version and revision are not looked at, and a file shorter than four bytes is not readable.
bool qvQSBLoader::isReadable(const std::string& sstrFileName)
{
    if (sstrFileName.empty())
        return false;
    std::FILE* pFile = std::fopen(sstrFileName.c_str(), "rb");
    if (!pFile)
        return false;
    uint8_t bytes[4];
    const bool complete = std::fread(bytes, 1, sizeof bytes, pFile) == sizeof bytes;
    std::fclose(pFile);
    uint32_t magic = 0;
    return complete && qvByteReader(bytes, sizeof bytes).readUInt32(magic) && magic == kMagic;
}

// Builds a scene root from the scene header once every chunk is in. An identifier of 0, or one
// naming no object of the needed kind, leaves the root's own camera or world root in place. The
// camera is chosen last, after the world root is set.
qvSceneRoot* qvQSBLoader::load(const std::string& sstrFileName)
{
    if (sstrFileName.empty())
        return nullptr;
    qvFlagScope inUse(m_bInUse);
    // Declared before the root is made, so its release runs on return, after the root has been
    // handed the camera and the world group.
    ReadScope scope(*this);

    SceneHeader header;
    if (!readFile(sstrFileName, header))
        return nullptr;

    qvSceneRoot* pRoot = qvSgSingletons::getSceneManager().createNewScene();
    pRoot->setFileName(sstrFileName);
    pRoot->setName(header.name);
    pRoot->setAssemblyID(header.assemblyID);
    if (qvCamera* pCamera = lookUp<qvCamera>(header.cameraID))
        pRoot->setSceneCamera(pCamera);
    // A network file that cannot be read costs the scene its network only.
    if (!header.networkFile.empty())
        qvEntityNetLoader::loadSceneNetwork(qvQSALoader::locateSceneFile(m_strSceneFile, header.networkFile),
                                            pRoot->getEntityNet());
    if (qvGroup* pWorld = lookUp<qvGroup>(header.worldID))
        pRoot->setWorldRoot(pWorld);
    pRoot->chooseCameraAfterLoading();
    return pRoot;
}

// Reads the file like load, but answers only the world group named in the scene header and builds
// no scene root.
qvNode* qvQSBLoader::attach(const std::string& sstrFileName)
{
    if (sstrFileName.empty())
        return nullptr;
    qvFlagScope inUse(m_bInUse);
    ReadScope scope(*this);

    SceneHeader header;
    if (!readFile(sstrFileName, header))
        return nullptr;
    qvGroup* pGroup = lookUp<qvGroup>(header.worldID);
    // Without a world group nothing is answered, and the scope lets every loaded object go.
    if (!pGroup)
        return nullptr;
    // The caller takes the group over: it outlives the loader's references
    // without one of its own.
    pGroup->ref();
    releaseAll();
    // The extra reference kept the group alive while releaseAll dropped the loader's. This drops
    // the extra one without deleting the group, so it is answered with no reference of its own.
    pGroup->unrefNoDelete();
    return pGroup;
}

void qvQSBLoader::report(const std::string& text) const
{
    // Shown to the host as an error; the loader's state is left as it was.
    qvShowHostMessage(kTitle, text, qvSGInterface::QV_MSG_ERROR);
}

void qvQSBLoader::refuse(const qvObject* pObject, const std::string& what) const
{
    // Reports a value past a limit, naming the object's type and the scene file. It records no
    // damage, so the read goes on.
    report(getStringByObjectType(pObject->getObjectType()) + " in " + m_strSceneFile + ": " + what +
           "; the object keeps its defaults");
}

void qvQSBLoader::reject(const std::string& reason)
{
    // Keeps only the first reason, so the message names the first fault found. Any reason stops
    // readChunks and makes readFile fail.
    if (m_strDamage.empty())
        m_strDamage = reason;
}

// Opens the file and checks its header, reads the scene header and the chunks, then links the
// hierarchies. An unopenable file or a wrong magic number is reported on its own and records no
// damage. m_strSceneFile is what the read methods resolve relative file names against.
bool qvQSBLoader::readFile(const std::string& fileName, SceneHeader& header)
{
    m_strSceneFile = fileName;
    qvBKSingletons::getFileLocator().addFilePath(fileName);

    qvByteReader& in = *m_pReader;
    if (!in.loadFile(fileName))
    {
        report("Cannot open the scene file " + fileName + ": " + qvSystemReason(in.getLoadError()));
        return false;
    }
    FileHeader fileHeader;
    // Fails on fewer than twelve bytes. Version and revision are read but not compared.
    if (!read(in, fileHeader) || fileHeader.magic != kMagic)
    {
        report(fileName + " is no binary scene file");
        return false;
    }
    if (!read(in, header))
        reject("its scene header runs past the end of the file");
    else
        readChunks();
    if (!m_strDamage.empty())
    {
        report("The scene file " + fileName + " is damaged: " + m_strDamage);
        return false;
    }
    // Deferred to the end: a hierarchy's children may come in chunks after its own.
    linkHierarchyChildren();
    return true;
}

// Reads chunk after chunk until the bytes run out or a reason is recorded. readFile goes by
// m_strDamage rather than by the answer.
bool qvQSBLoader::readChunks()
{
    qvByteReader& in = *m_pReader;
    // Chunks follow one another up to the end of the file.
    while (!in.atEnd())
    {
        // Start offset of the chunk, used only for messages.
        const size_t start = in.tell();
        ChunkHeader chunk;
        if (!read(in, chunk))
        {
            reject("the chunk header at byte " + numberText(start) + " runs past the end of the file");
            return false;
        }
        // Compared with the bytes left before any addition, so a payload size near 2^64 is
        // rejected rather than wrapping the end offset below.
        if (chunk.payloadSize > in.remaining())
        {
            reject("the chunk at byte " + numberText(start) + " (type " + numberText(uint32_t(chunk.type)) +
                   ") runs past the end of the file: its payload of " + numberText(chunk.payloadSize) +
                   " bytes has " + numberText(in.remaining()) + " left");
            return false;
        }
        // The next chunk starts where this one says it ends, whatever its
        // payload reader took.
        const size_t end = in.tell() + static_cast<size_t>(chunk.payloadSize);
        {
            // The window spans this chunk's payload only while its object is read; the block ends
            // it before the failure check and the seek.
            qvByteWindow window(in, chunk.payloadSize);
            readChunk(chunk.type, chunk.objectID);
        }
        // A short payload only drops the object inside readChunk; here it becomes damage that
        // fails the file.
        if (in.failed())
            reject("the payload of the chunk at byte " + numberText(start) + " (type " +
                   numberText(uint32_t(chunk.type)) + ") is shorter than its fields");
        if (!m_strDamage.empty())
            return false;
        // Skips whatever the payload reader left unread, including whole payloads of unknown
        // types, duplicate identifiers and refused objects.
        in.seek(end);
    }
    return true;
}

qvObject* qvQSBLoader::objectOf(int64_t objectID) const
{
    // Identifier 0 names no object and is never looked up.
    return objectID == 0 ? nullptr : m_pObjects->find(static_cast<long long>(objectID));
}

// Makes one chunk's object and reads its payload. The object is kept only if the whole payload
// read cleanly. A duplicate identifier, an unknown type, a kind without a binary reader, or a
// failed or damaged read leaves nothing behind: the held reference lets the new object go.
void qvQSBLoader::readChunk(int32_t type, int64_t objectID)
{
    // An identifier already read keeps its first object.
    if (objectOf(objectID))
        return;
    qvObject* pObject = nullptr;
    try
    {
        // The factory throws UnknownType for a type code it cannot make.
        pObject = m_pObjectFactory->CreateObject(static_cast<qvObjectType>(type));
    }
    catch (const qvSceneObjectFactory::UnknownType&)
    {
        // Not an object of this library: passed over.
        return;
    }
    // Released on every way out but the one that keeps it.
    qvRCPtr<qvObject> held(pObject);
    // The kind is taken from the object the factory made, not from the chunk's raw code.
    const qvObjectKind* pKind = qvKindRegistry::find(pObject->getObjectType());
    if (!pKind || !pKind->readBinary)
        return;

    qvByteReader& in = *m_pReader;
    // Read into the loader's own strings, which keep their room from object
    // to object.
    if (!in.readSizedString(m_Name) || !in.readSizedString(m_AssemblyID))
        return;
    pKind->readBinary(*this, in, pObject);
    if (in.failed() || !m_strDamage.empty())
        return;
    // Name and assembly identifier are set only once the kind's fields are in.
    pObject->setName(m_Name);
    pObject->setAssemblyID(m_AssemblyID);

    // An object under identifier 0 is still held and loaded, but no other payload can name it.
    if (objectID != 0)
        m_pObjects->insert(static_cast<long long>(objectID), pObject);
    // m_Held keeps each object alive until releaseAll, in the order the objects were read.
    m_Held.push_back(std::move(held));
    // Every node builds what it derives from its settings once they are read.
    if (qvNode* pNode = qvKindRegistry::cast<qvNode>(pObject))
        pNode->load();
}

template <class T> T* qvQSBLoader::lookUp(int64_t objectID) const
{
    // Null for identifier 0, for an unknown identifier, and for an object of another kind than T.
    return qvKindRegistry::cast<T>(objectOf(objectID));
}

// Adds to each hierarchy the children it listed, then reapplies the switch choices. Each pending
// link is a range of m_ChildIDs: first 3 with count 2 adds the nodes named by entries 3 and 4.
// Identifiers naming no node are skipped.
void qvQSBLoader::linkHierarchyChildren()
{
    // The subtrees are validated once, when every link is made.
    qvLinkBatch batch;
    for (const PendingLink& link : m_PendingLinks)
    {
        for (size_t i = link.first; i < link.first + link.count; ++i)
        {
            // The hierarchy refuses a child that holds it, or that would get
            // more paths than a node may keep.
            if (qvNode* pChild = lookUp<qvNode>(m_ChildIDs[i]))
                link.pHierarchy->addChild(pChild);
        }
    }
    // Applied again now that the switches have their children; readSwitch could only record the
    // choice.
    for (const auto& entry : m_Switches)
        entry.first->setVisibleChild(entry.second);
}

void qvQSBLoader::releaseAll()
{
    // The maps name objects that may die below. Their room goes too, as the
    // file's bytes do: a loader lives as long as the library, idle between
    // reads.
    m_pObjects->clear();
    // Swapping with empty vectors frees their room as well, which clear would keep.
    std::vector<PendingLink>().swap(m_PendingLinks);
    std::vector<int64_t>().swap(m_ChildIDs);
    std::vector<std::pair<qvSwitch*, unsigned>>().swap(m_Switches);
    // Cleared so that the next read is judged on its own bytes.
    m_strDamage.clear();
    *m_pReader = qvByteReader();
    // m_Held is emptied before any object is let go, and the objects then go first-made first.
    std::vector<qvRCPtr<qvObject>> held;
    held.swap(m_Held);
    // In the order they were made.
    for (qvRCPtr<qvObject>& object : held)
        object.reset();
}

// A node payload is one flag; when it is missing, the node keeps its enable state.
void qvQSBLoader::readNode(qvByteReader& in, qvNode* pNode)
{
    bool enabled = false;
    if (readFlag(in, enabled))
        pNode->setEnable(enabled);
}

// A camera payload is a positioning record followed by the 40-byte camera values. Nothing is set
// unless both are complete.
void qvQSBLoader::readCamera(qvByteReader& in, qvCamera* pCamera)
{
    Positioning positioning;
    CameraValues values;
    if (!read(in, positioning) || !read(in, values))
        return;
    pCamera->setPosition(positioning.position);
    // The last position is set to the loaded position, as for draw items and lights.
    pCamera->setLastPosition(positioning.position);
    // The file holds what getOrientation answers: the negated yaw.
    pCamera->setOrientation(-values.yaw, values.pitch);
    pCamera->setFieldOfView(values.fieldOfView);
    pCamera->setClippingPlane(values.nearDistance, values.farDistance);
    pCamera->setRotationMode(static_cast<qvCamera::qvCameraRotationMode>(values.rotationMode));
    // Setting the mode replaced the pivot with the mode's offset; the pivot
    // that was saved is the one the camera had.
    pCamera->setPivot(positioning.pivot);
}

// A hierarchy payload is its child count, its transform's identifier and one eight-byte identifier
// per child. The children are only recorded here, as a range of m_ChildIDs, for
// linkHierarchyChildren.
void qvQSBLoader::readHierarchy(qvByteReader& in, qvHierarchy* pHierarchy)
{
    uint64_t count = 0;
    int64_t transformID = 0;
    if (!in.readUInt64(count) || !in.readInt64(transformID))
        return;
    // Checked at eight bytes a child before any room is taken: 1000 children with 80 bytes left is
    // damage, not a large allocation.
    if (!in.hasRoomFor(count, 8))
    {
        reject("a hierarchy lists " + numberText(count) + " children in " + numberText(in.remaining()) + " bytes");
        return;
    }
    const size_t first = m_ChildIDs.size();
    m_ChildIDs.resize(first + static_cast<size_t>(count));
    for (size_t i = first; i < m_ChildIDs.size(); ++i)
        in.readInt64(m_ChildIDs[i]);
    m_PendingLinks.push_back(PendingLink{pHierarchy, first, static_cast<size_t>(count)});
    // Transforms are written before hierarchies, so a named transform is already in the index.
    if (qvTransform* pTransform = lookUp<qvTransform>(transformID))
        pHierarchy->setTransform(pTransform);
}

// A switch payload is its visible type as 16 bits and its visible child index as 64 bits.
void qvQSBLoader::readSwitch(qvByteReader& in, qvSwitch* pSwitch)
{
    uint16_t type = 0;
    uint64_t index = 0;
    if (!in.readUInt16(type) || !in.readUInt64(index))
        return;
    // The switch counts its children in 32 bits.
    if (index > UINT_MAX)
    {
        reject("a switch's visible child index " + numberText(index) + " is out of range");
        return;
    }
    pSwitch->setVisibleType(static_cast<qvSwitch::VISIBLE_TYPE>(type));
    // Only recorded: the children are linked later.
    pSwitch->setVisibleChild(static_cast<unsigned>(index));
    m_Switches.emplace_back(pSwitch, static_cast<unsigned>(index));
}

void qvQSBLoader::readDrawItem(qvByteReader& in, qvDrawItem* pDrawItem)
{
    // A draw item payload is one collision record, set through the draw item's collision-property
    // base.
    Collision collision;
    if (!read(in, collision))
        return;
    // Types and states the collision property has no algorithm or list for
    // would be refused by it with an exception.
    if (collision.type > TERRAINCOLLISIONSET || collision.state > PASSIVE)
    {
        reject("a draw item's collision type " + numberText(collision.type) + " or state " +
               numberText(collision.state) + " is unknown");
        return;
    }
    qvCollisionProperty* pProperty = pDrawItem;
    pProperty->setPosition(collision.positioning.position);
    pProperty->setLastPosition(collision.positioning.position);
    pProperty->setPivot(collision.positioning.pivot);
    pProperty->setDetectionType(static_cast<CollisionType>(collision.type));
    pProperty->setDetectionState(static_cast<ObjectState>(collision.state));
    pProperty->setEnableDetection(collision.enabled);
}

// A shape payload is two flags, compiled and culled, then its render-property set's identifier.
// Compiling happens only for true, while culling is set either way.
void qvQSBLoader::readShape(qvByteReader& in, qvShape* pShape)
{
    bool compiled = false;
    bool culled = false;
    int64_t setID = 0;
    if (!readFlag(in, compiled) || !readFlag(in, culled) || !in.readInt64(setID))
        return;
    if (compiled)
        pShape->getRenderState().compileShape();
    pShape->getRenderState().setEnableCulling(culled);
    // Sets are written before shapes, so a named set is already in the index.
    if (qvRenderPropertySet* pSet = lookUp<qvRenderPropertySet>(setID))
        pShape->setRenderPropertySet(pSet);
}

// A primitive payload is its tessellation as two 32-bit counts.
void qvQSBLoader::readPrimitive(qvByteReader& in, qvPrimitive* pPrimitive)
{
    uint32_t s = 0;
    uint32_t t = 0;
    if (!in.readUInt32(s) || !in.readUInt32(t))
        return;
    // A tessellation never set is written as (0, 0) and stays unset.
    if (s == 0 && t == 0)
        return;
    // The product is taken in 64 bits, so two counts within the per-direction limit cannot wrap
    // before they are compared with the vertex limit.
    if (s > qvPrimitive::kMaxTesselation || t > qvPrimitive::kMaxTesselation ||
        uint64_t(s) * t > qvPrimitive::kMaxVertices)
    {
        refuse(pPrimitive, "the tessellation " + numberText(s) + " x " + numberText(t) + " passes the limit of " +
                               numberText(qvPrimitive::kMaxTesselation) + " a direction and " +
                               numberText(qvPrimitive::kMaxVertices) + " vertices");
        return;
    }
    // A tube stores its counts as given; the other primitives store one more
    // than they are given, which the savers write.
    if (qvKindRegistry::cast<qvTube>(pPrimitive))
        pPrimitive->setTesselation(s, t);
    else
        pPrimitive->setTesselation(s > 0 ? s - 1 : 0, t > 0 ? t - 1 : 0);
}

void qvQSBLoader::readCube(qvByteReader& in, qvCube* pCube)
{
    float width = 0;
    float height = 0;
    float depth = 0;
    // Set only when all three dimensions are present.
    if (in.readFloat(width) && in.readFloat(height) && in.readFloat(depth))
        pCube->setDimension(width, height, depth);
}

void qvQSBLoader::readSphere(qvByteReader& in, qvSphere* pSphere)
{
    float radius = 0;
    // Set only when the radius is present.
    if (in.readFloat(radius))
        pSphere->setRadius(radius);
}

void qvQSBLoader::readPlane(qvByteReader& in, qvPlane* pPlane)
{
    qvVec3f s;
    qvVec3f t;
    // Set only when both vectors are present.
    if (readVec3(in, s) && readVec3(in, t))
        pPlane->setSize(s, t);
}

// A tube payload is its radius, a 64-bit point count and twelve bytes per point.
void qvQSBLoader::readTube(qvByteReader& in, qvTube* pTube)
{
    float radius = 0;
    uint64_t count = 0;
    if (!in.readFloat(radius) || !in.readUInt64(count))
        return;
    if (!in.hasRoomFor(count, 12))
    {
        reject("a tube lists " + numberText(count) + " control points in " + numberText(in.remaining()) +
               " bytes");
        return;
    }
    // Checked after the room check: a count the payload cannot hold fails the file, while one it
    // holds but over the limit only refuses the tube.
    if (count > qvQSALoader::kMaxControlPoints)
    {
        refuse(pTube, "more than " + numberText(qvQSALoader::kMaxControlPoints) + " control points");
        return;
    }
    std::vector<qvVec3f> points(static_cast<size_t>(count));
    for (qvVec3f& point : points)
        readVec3(in, point);
    // The radius first: the one build, after the last point, uses it.
    pTube->setRadius(radius);
    pTube->setControlPoints(points);
}

// A terrain payload is the height range, the two size counts and the terrain map's name. Nothing
// is set unless every field is present.
void qvQSBLoader::readTerrain(qvByteReader& in, qvTerrain* pTerrain)
{
    float minimum = 0;
    float maximum = 0;
    uint32_t s = 0;
    uint32_t t = 0;
    std::string map;
    if (!in.readFloat(minimum) || !in.readFloat(maximum) || !in.readUInt32(s) || !in.readUInt32(t) ||
        !in.readSizedString(map))
        return;
    pTerrain->setSize(s, t);
    // As the terrain held it: not relative to the scene file.
    pTerrain->setTerrainMap(map);
    pTerrain->scaleHeight(minimum, maximum);
}

// A 3D text payload is four orientation floats, the font's name, size, weight and style flags,
// then the text. Nothing is set unless every field reads and the text is within the limit.
void qvQSBLoader::read3DFontShape(qvByteReader& in, qv3DFontShape* pShape)
{
    float orientation[4];
    std::string name;
    float width = 0;
    float height = 0;
    float depth = 0;
    int32_t weight = 0;
    bool italic = false;
    bool underlined = false;
    std::string text;
    for (float& value : orientation)
        if (!in.readFloat(value))
            return;
    if (!in.readSizedString(name) || !in.readFloat(width) || !in.readFloat(height) || !in.readFloat(depth) ||
        !in.readInt32(weight) || !readFlag(in, italic) || !readFlag(in, underlined) || !in.readSizedString(text))
        return;
    if (text.size() > qv3DFontShape::kMaxFileTextLength)
    {
        refuse(pShape, "a text of " + numberText(text.size()) + " characters passes the limit of " +
                           numberText(qv3DFontShape::kMaxFileTextLength) + " characters");
        return;
    }
    pShape->setOrientation(orientation[0], orientation[1], orientation[2], orientation[3]);
    // The text is measured with the glyphs of its own font.
    pShape->createFont(name, width, height, depth, weight, italic, underlined);
    pShape->setText(text);
}

void qvQSBLoader::readQuadricShape(qvByteReader& in, qvQuadricShape* pShape)
{
    uint16_t type = 0;
    QuadricValues record;
    // The record holds as many doubles as the type needs, so the type must be read first.
    if (!in.readUInt16(type) || !read(in, type, record))
        return;
    // A type without record leaves the shape as it was made.
    if (quadricDoubles(type) == 0)
        return;
    // GLU walks every subdivision at every draw.
    for (const int32_t count : {record.slices, record.stacks})
    {
        if (count > qvQuadricShape::kMaxSubdivisions)
        {
            refuse(pShape, "a subdivision count of " + std::to_string(count) + " passes the limit of " +
                               numberText(qvQuadricShape::kMaxSubdivisions) +
                               "; the quadric is left without parameters");
            return;
        }
    }
    qvQuadricShape::QuadricData* pData = nullptr;
    const double* v = record.values;
    // A type that is none of the first three but has a record falls to the partial-disk case,
    // whose four doubles are inner and outer radius, start and sweep angle. A disk record, by
    // contrast, fills only v[0] and v[1].
    switch (type)
    {
    case qvQuadricShape::CYLINDER:
    {
        auto* pCylinder = new qvQuadricShape::CylinderData;
        pCylinder->m_dBaseRadius = v[0];
        pCylinder->m_dTopRadius = v[1];
        pCylinder->m_dHeight = v[2];
        pData = pCylinder;
        break;
    }
    case qvQuadricShape::DISK:
    {
        auto* pDisk = new qvQuadricShape::DiskData;
        pDisk->m_dInnerRadius = v[0];
        pDisk->m_dOuterRadius = v[1];
        pData = pDisk;
        break;
    }
    case qvQuadricShape::SPHERE:
    {
        auto* pSphere = new qvQuadricShape::SphereData;
        pSphere->m_dRadius = v[0];
        pData = pSphere;
        break;
    }
    default:
    {
        auto* pPartialDisk = new qvQuadricShape::PartialDiskData;
        pPartialDisk->m_dInnerRadius = v[0];
        pPartialDisk->m_dOuterRadius = v[1];
        pPartialDisk->m_dStartAngle = v[2];
        pPartialDisk->m_dSweepAngle = v[3];
        pData = pPartialDisk;
        break;
    }
    }
    pData->m_nSlices = record.slices;
    pData->m_nStacks = record.stacks;
    // The parameters are handed over before the type that they belong to.
    pShape->setQuadricData(pData);
    pShape->setQuadricType(static_cast<qvQuadricShape::QuadricType>(type));
}

// A particles payload is two counts, three floats, four vectors (colour, velocity, gravity, wind),
// a flag, a float and the texture's name. Nothing is set unless every field is present.
void qvQSBLoader::readParticles(qvByteReader& in, qvPointSpritesParticles* pParticles)
{
    uint32_t maxParticles = 0;
    uint32_t numToRelease = 0;
    float releaseInterval = 0;
    float lifeCycle = 0;
    float size = 0;
    qvVec3f vectors[4]; // colour, velocity, gravity, wind
    bool airResistence = false;
    float velocityVar = 0;
    std::string texture;
    if (!in.readUInt32(maxParticles) || !in.readUInt32(numToRelease) || !in.readFloat(releaseInterval) ||
        !in.readFloat(lifeCycle) || !in.readFloat(size))
        return;
    for (qvVec3f& vector : vectors)
        if (!readVec3(in, vector))
            return;
    if (!readFlag(in, airResistence) || !in.readFloat(velocityVar) || !in.readSizedString(texture))
        return;
    // Counts past the limit are refused; the shape keeps its own.
    const std::pair<const char*, uint32_t> counts[] = {{"maximum particles", maxParticles},
                                                        {"particles released at a time", numToRelease}};
    // Each count is judged alone: a maximum over the limit with 50 released at a time gives one
    // report, keeps the shape's maximum and still sets 50.
    for (const auto& count : counts)
        if (count.second > qvPointSpritesParticles::kMaxParticleCount)
            refuse(pParticles, std::string("its ") + count.first + " " + numberText(count.second) +
                                   " pass the limit of " + numberText(qvPointSpritesParticles::kMaxParticleCount));
    if (maxParticles <= qvPointSpritesParticles::kMaxParticleCount)
        pParticles->setMaxParticles(maxParticles);
    if (numToRelease <= qvPointSpritesParticles::kMaxParticleCount)
        pParticles->setNumToRelease(numToRelease);
    pParticles->setReleaseInterval(releaseInterval);
    pParticles->setLifeCycle(lifeCycle);
    pParticles->setSize(size);
    pParticles->setColor(vectors[0]);
    pParticles->setVelocity(vectors[1]);
    pParticles->setGravity(vectors[2]);
    pParticles->setWind(vectors[3]);
    pParticles->setAirResistence(airResistence);
    pParticles->setVelocityVar(velocityVar);
    pParticles->setTexture(texture);
}

// A custom shape payload is its geometry's identifier. Geometries come before shapes, so a named
// geometry is already in the index.
void qvQSBLoader::readCustomShape(qvByteReader& in, qvCustomShape* pShape)
{
    int64_t geometryID = 0;
    if (!in.readInt64(geometryID))
        return;
    if (qvGeometry* pGeometry = lookUp<qvGeometry>(geometryID))
        pShape->setGeometry(pGeometry);
    // The shape's own load builds nothing, and nothing else would: as the
    // shape's owner the loader bounds it, so that a loaded shape takes part
    // in collisions.
    pShape->updateBoundingBoxSet();
}

// A model payload is its mesh file's name and a list of skin file names. Each name is resolved
// against the scene file before the scene storage loads the model.
void qvQSBLoader::readModel(qvByteReader& in, qvModel* pModel)
{
    std::string mesh;
    uint32_t count = 0;
    if (!in.readSizedString(mesh) || !in.readUInt32(count))
        return;
    // Each skin name takes at least its four-byte length, so that is the smallest room a name can
    // need.
    if (!in.hasRoomFor(count, 4))
    {
        reject("a model lists " + numberText(count) + " skins in " + numberText(in.remaining()) + " bytes");
        return;
    }
    std::vector<std::string> names(count);
    for (std::string& name : names)
        if (!in.readSizedString(name))
            return;
    // The files are written relative to the scene file.
    qvDCList<std::string> skins;
    for (const std::string& name : names)
        skins.pushBack(qvQSALoader::locateSceneFile(m_strSceneFile, name));
    qvSgSingletons::getSceneStorage().loadModel(pModel, qvQSALoader::locateSceneFile(m_strSceneFile, mesh), skins);
}

// A light payload is a positioning record followed by the 52-byte light values. Nothing is set
// unless both are complete.
void qvQSBLoader::readLight(qvByteReader& in, qvLight* pLight)
{
    Positioning positioning;
    LightValues values;
    if (!read(in, positioning) || !read(in, values))
        return;
    pLight->setPosition(positioning.position);
    pLight->setLastPosition(positioning.position);
    pLight->setPivot(positioning.pivot);
    const float* a = values.ambient;
    const float* d = values.diffuse;
    const float* s = values.specular;
    pLight->setAmbientIntensity(a[0], a[1], a[2], a[3]);
    pLight->setDiffuseIntensity(d[0], d[1], d[2], d[3]);
    pLight->setSpecularIntensity(s[0], s[1], s[2], s[3]);
    pLight->setEnableShape(values.shapeEnabled);
}

// A point light's payload is the 8-byte attenuation record; the light keeps its attenuation when
// the record is short.
void qvQSBLoader::readPointLight(qvByteReader& in, qvPointLight* pLight)
{
    AttenuationValues values;
    if (read(in, values))
        pLight->setLightAttenuation(values.attenuation, static_cast<qvLight::qvLightAttenuation>(values.kind));
}

// A spot light's payload is the 28-byte spot record, applied only when it is complete.
void qvQSBLoader::readSpotLight(qvByteReader& in, qvSpotLight* pLight)
{
    SpotValues values;
    if (!read(in, values))
        return;
    pLight->setLightAttenuation(values.attenuation, static_cast<qvLight::qvLightAttenuation>(values.attenuationKind));
    pLight->setCutOffAngle(values.cutOff);
    pLight->setExponent(values.exponent);
    pLight->setDirection(values.direction[0], values.direction[1], values.direction[2]);
}

// A directional light's payload is one direction vector.
void qvQSBLoader::readDirectionalLight(qvByteReader& in, qvDirectionalLight* pLight)
{
    qvVec3f direction;
    if (readVec3(in, direction))
        pLight->setDirection(direction);
}

// The two blending factors are passed on as written.
void qvQSBLoader::readBlending(qvByteReader& in, qvBlendingRenderProperty* pBlending)
{
    uint32_t source = 0;
    uint32_t destination = 0;
    if (!in.readUInt32(source) || !in.readUInt32(destination))
        return;
    pBlending->setSourceFactor(source);
    pBlending->setDestinationFactor(destination);
}

// Five RGBA colours in the order ambient, diffuse, specular, shininess, emission. A sixth-field
// shortfall in any of them leaves the material untouched.
void qvQSBLoader::readMaterial(qvByteReader& in, qvMaterialRenderProperty* pMaterial)
{
    float colors[5][4];
    for (float* color : colors)
        if (!readColor(in, color))
            return;
    pMaterial->setAmbientIntensity(colors[0][0], colors[0][1], colors[0][2], colors[0][3]);
    pMaterial->setDiffuseIntensity(colors[1][0], colors[1][1], colors[1][2], colors[1][3]);
    pMaterial->setSpecularIntensity(colors[2][0], colors[2][1], colors[2][2], colors[2][3]);
    pMaterial->setShininessIntensity(colors[3][0], colors[3][1], colors[3][2], colors[3][3]);
    pMaterial->setEmissionIntensity(colors[4][0], colors[4][1], colors[4][2], colors[4][3]);
}

// A fog payload is its colour, range start and end, density and mode. Nothing is set unless every
// field is present.
void qvQSBLoader::readFog(qvByteReader& in, qvFogRenderProperty* pFog)
{
    float color[4];
    float start = 0;
    float end = 0;
    float density = 0;
    uint32_t mode = 0;
    if (!readColor(in, color) || !in.readFloat(start) || !in.readFloat(end) || !in.readFloat(density) ||
        !in.readUInt32(mode))
        return;
    pFog->setFogColor(color[0], color[1], color[2], color[3]);
    pFog->setFogRange(start, end);
    pFog->setFogDensity(density);
    pFog->setFogMode(mode);
}

void qvQSBLoader::readTexture(qvByteReader& in, qvTextureRenderProperty* pTexture)
{
    // One texture unit as written: its unit index, image file and name, then four GL enums.
    struct Unit
    {
        uint32_t index = 0;
        std::string file;
        std::string name;
        uint32_t magFilter = 0;
        uint32_t minFilter = 0;
        uint32_t wrap = 0;
        uint32_t environment = 0;
    };
    float s = 1;
    float t = 1;
    uint32_t count = 0;
    if (!in.readFloat(s) || !in.readFloat(t) || !in.readUInt32(count))
        return;
    // Checked against the smallest unit of 28 bytes before room is taken for the units.
    if (!in.hasRoomFor(count, kMinTextureUnitBytes))
    {
        reject("a texture property lists " + numberText(count) + " units in " + numberText(in.remaining()) +
               " bytes");
        return;
    }
    // Every unit is read before any is applied, so a payload cut short leaves the property
    // unchanged.
    std::vector<Unit> units(count);
    for (Unit& unit : units)
    {
        if (!in.readUInt32(unit.index) || !in.readSizedString(unit.file) || !in.readSizedString(unit.name) ||
            !in.readUInt32(unit.magFilter) || !in.readUInt32(unit.minFilter) || !in.readUInt32(unit.wrap) ||
            !in.readUInt32(unit.environment))
            return;
    }

    pTexture->setTexRepeatFactor(s, t);
    for (const Unit& unit : units)
    {
        // A unit this context does not have is left out, image and all.
        if (unit.index >= pTexture->getNumberOfTextureUnits())
            continue;
        // A unit written without image stays one.
        if (unit.file.empty() && unit.name.empty())
        {
            pTexture->setTextureImage(nullptr, unit.index);
            continue;
        }
        // Bound to the unit whether or not its file loads.
        qvRCPtr<qvTextureImage> image(qvSceneTextures::imageOf(m_strSceneFile, unit.file, unit.name, unit.magFilter,
                                                               unit.minFilter, unit.wrap, unit.environment));
        pTexture->setTextureImage(image.get(), unit.index);
    }
}

// A render-property set payload is a count followed by that many eight-byte property identifiers.
void qvQSBLoader::readRenderPropertySet(qvByteReader& in, qvRenderPropertySet* pSet)
{
    uint32_t count = 0;
    if (!in.readUInt32(count))
        return;
    if (!in.hasRoomFor(count, 8))
    {
        reject("a render-property set lists " + numberText(count) + " properties in " +
               numberText(in.remaining()) + " bytes");
        return;
    }
    std::vector<int64_t> ids(count);
    // The room check above covers each read.
    for (int64_t& id : ids)
        in.readInt64(id);
    // Identifiers naming no render property are skipped. Properties are written before sets, so
    // any named property is already indexed.
    for (int64_t id : ids)
        if (qvRenderProperty* pProperty = lookUp<qvRenderProperty>(id))
            pSet->addRenderProperty(pProperty);
}

// A geometry payload is its vertex container's identifier; containers are written first of all.
void qvQSBLoader::readGeometry(qvByteReader& in, qvGeometry* pGeometry)
{
    int64_t containerID = 0;
    if (!in.readInt64(containerID))
        return;
    if (qvVertexContainer* pContainer = lookUp<qvVertexContainer>(containerID))
        pGeometry->setVertexContainer(pContainer);
}

// Sixteen floats in the matrix's own index order; a short payload leaves the transform's matrix as
// it was.
void qvQSBLoader::readTransform(qvByteReader& in, qvTransform* pTransform)
{
    qvMatrix4f matrix;
    for (unsigned i = 0; i < 16; ++i)
        if (!in.readFloat(matrix[i]))
            return;
    pTransform->setMatrix(matrix);
}

void qvQSBLoader::readVertexContainer(qvByteReader& in, qvVertexContainer* pContainer)
{
    // Index arrays, then vertex, normal, colour and texture-coordinate floats.
    uint64_t counts[5] = {0, 0, 0, 0, 0};
    for (uint64_t& count : counts)
        if (!in.readUInt64(count))
            return;
    // rowCount is the number of index arrays; each array is its 64-bit size followed by 32-bit
    // indices.
    const uint64_t rowCount = counts[0];
    // Each index array takes eight bytes for its count at the least; the
    // container counts its arrays in 31 bits.
    if (!in.hasRoomFor(rowCount, 8) || rowCount > INT_MAX)
    {
        reject("a vertex container lists " + numberText(rowCount) + " index arrays in " +
               numberText(in.remaining()) + " bytes");
        return;
    }
    std::vector<std::vector<unsigned>> rows(static_cast<size_t>(rowCount));
    for (std::vector<unsigned>& row : rows)
    {
        uint64_t size = 0;
        if (!in.readUInt64(size))
            return;
        // The 32-bit limit is checked alongside the room, before the row takes room for its
        // indices.
        if (!in.hasRoomFor(size, 4) || size > UINT_MAX)
        {
            reject("an index array of " + numberText(size) + " indices has " + numberText(in.remaining()) +
                   " bytes");
            return;
        }
        row.resize(static_cast<size_t>(size));
        for (unsigned& index : row)
        {
            uint32_t value = 0;
            // The room checked above covers these reads.
            in.readUInt32(value);
            index = value;
        }
    }

    // The float blocks, each checked against the bytes left before room is
    // taken for it.
    const unsigned tupleSizes[4] = {3, 3, 3, 2};
    std::vector<float> blocks[4];
    for (int b = 0; b < 4; ++b)
    {
        const uint64_t floats = counts[b + 1];
        // The tuple count must fit the 32 bits the arrays are sized in.
        if (!in.hasRoomFor(floats, 4) || floats / tupleSizes[b] > UINT_MAX)
        {
            reject("a vertex container's block of " + numberText(floats) + " floats has " +
                   numberText(in.remaining()) + " bytes");
            return;
        }
        blocks[b].resize(static_cast<size_t>(floats));
        for (float& value : blocks[b])
            in.readFloat(value);
    }
    // Any short read above leaves the container untouched; readChunks records the damage.
    if (in.failed())
        return;

    // A block that is no whole number of tuples is dropped; so is an
    // attribute array with fewer entries than there are vertices, as OpenGL
    // reads an attribute for every vertex drawn.
    unsigned tuples[4];
    // For example, vertices of 9 floats give 3 vertices. Normals of 7 floats are no whole tuple
    // and are dropped. Colours of 6 floats give 2 tuples, fewer than 3, and are dropped. Texture
    // coordinates of 8 floats give 4 tuples and are kept.
    for (int b = 0; b < 4; ++b)
        tuples[b] = blocks[b].size() % tupleSizes[b] == 0 ? static_cast<unsigned>(blocks[b].size() / tupleSizes[b]) : 0;
    const unsigned vertices = tuples[0];
    for (int b = 1; b < 4; ++b)
        if (tuples[b] < vertices)
            tuples[b] = 0;
    qvArray3f* arrays3[3] = {pContainer->m_pVertexArray, pContainer->m_pNormalsArray, pContainer->m_pColorArray};
    for (int b = 0; b < 3; ++b)
    {
        // init runs with 0 for a dropped block as well.
        arrays3[b]->init(tuples[b], true);
        if (tuples[b] > 0)
            std::memcpy(arrays3[b]->getArray(), blocks[b].data(), sizeof(float) * 3 * tuples[b]);
    }
    pContainer->m_pTextureCoordinateArray->init(tuples[3], true);
    if (tuples[3] > 0)
        std::memcpy(pContainer->m_pTextureCoordinateArray->getArray(), blocks[3].data(), sizeof(float) * 2 * tuples[3]);

    // Indices of vertices the container does not have are dropped.
    pContainer->initIndexArray(static_cast<unsigned>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        std::vector<unsigned>& row = rows[i];
        size_t kept = 0;
        for (unsigned index : row)
            if (index < vertices)
                row[kept++] = index;
        // A row left with no index gets no vector.
        if (kept == 0)
            continue;
        qvDynamicVector<unsigned, qvBaseTypeHandlingPolicy>& target =
            pContainer->m_IndexArrays.initVector(static_cast<unsigned>(i), static_cast<unsigned>(kept));
        std::memcpy(target.getArray(), row.data(), sizeof(unsigned) * kept);
    }
}
