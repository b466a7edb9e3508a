#include "io/qvqsaloader.h"

#include "base/qvassert.h"
#include "base/qvfilereason.h"
#include "entitynet/qventitynetloader.h"
#include "base/qvflagscope.h"
#include "io/qvqsaobjectindex.h"
#include "io/qvscenetextures.h"
#include "io/qvqsanames.h"
#include "io/qvqsaoutline.h"
#include "io/qvqsascenestructure.h"
#include "io/qvscenestorage.h"
#include "io/qvxmlloaderutils.h"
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
#include "scene/qvhostmessage.h"
#include "scene/qvhierarchy.h"
#include "scene/qvkindregistry.h"
#include "scene/qvlinkbatch.h"
#include "scene/qvlight.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvmd2model.h"
#include "scene/qvmd3model.h"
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
#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlexception.h"
#include "qvxmlfstream.h"
#include "qvxmlnode.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

using namespace qvXMLLoaderUtils;

namespace
{
const std::size_t kMarkSearchBytes = 1024;

// The "Count" of a list as the room its reader is given: one more, as the
// lists are written.
unsigned listCount(unsigned count)
{
    return count == UINT_MAX ? count : count + 1;
}

// The colour rule of lights and materials: every colour element is read
// into one set of components, so an absent element or component repeats the
// one read before.
void readColor(const qvXMLElement* pElement, const char* name, float color[4])
{
    const qvXMLElement* pColor = firstChild(pElement, name);
    if (!pColor)
        return;
    readAttribute<float>(pColor, "Red", color[0]);
    readAttribute<float>(pColor, "Green", color[1]);
    readAttribute<float>(pColor, "Blue", color[2]);
    readAttribute<float>(pColor, "Alpha", color[3]);
}

unsigned glEnumAttribute(const qvXMLElement* pElement, const std::string& name)
{
    std::string text;
    readAttribute<std::string>(pElement, name, text);
    return text.empty() ? 0u : static_cast<unsigned>(stringToGLEnum(text));
}

// The "Attenuation" of point and spot lights: factor 0 and kind NONE when
// absent, NONE also for an unknown kind.
void readAttenuation(const qvXMLElement* pElement, float& value, qvLight::qvLightAttenuation& kind)
{
    std::string text;
    const qvXMLElement* pAttenuation = firstChild(pElement, "Attenuation");
    readAttribute<float>(pAttenuation, "Value", value);
    readAttribute<std::string>(pAttenuation, "Type", text);
    kind = qvQSANames::toValue(qvQSANames::kAttenuations, text, qvQSANames::kUnknownAttenuation);
}

template <class T, class From> T* objectAs(From* pObject)
{
    return qvKindRegistry::cast<T>(pObject);
}

// Tells the host that a size read for an object is beyond what the library
// takes, and what is kept instead.
void reportRefusedSize(const qvObject* pObject, const std::string& what, const std::string& value,
                       const std::string& limit, const std::string& kept)
{
    qvShowHostMessage("Scene loader",
                      getStringByObjectType(pObject->getObjectType()) + " \"" + pObject->getName() + "\": " + what +
                          " " + value + " is beyond the limit of " + limit + "; " + kept + ".",
                      qvSGInterface::QV_MSG_ERROR);
}

// A particle count of the element's child text, when it is present and
// within the limit; otherwise false, with a message for a refused one.
bool readParticleCount(const qvXMLElement* pElement, const char* name, const qvObject* pObject, unsigned long& count)
{
    const qvXMLElement* pChild = firstChild(pElement, name);
    if (!pChild)
        return true;
    long long value = static_cast<long long>(count);
    readValue<long long>(pChild, value);
    if (value >= 0 && static_cast<unsigned long long>(value) <= qvPointSpritesParticles::kMaxParticleCount)
    {
        count = static_cast<unsigned long>(value);
        return true;
    }
    reportRefusedSize(pObject, std::string("\"") + name + "\"", pChild->getValue(),
                      std::to_string(qvPointSpritesParticles::kMaxParticleCount), "the value is not set");
    return false;
}

}

// Holds the loader's state for one read: the references are let go, the
// document's element pointers forgotten and the read's memory given back on
// every exit, also when an exception passes through.
class qvQSALoader::ReadScope
{
public:
    explicit ReadScope(qvQSALoader& loader) : m_loader(loader) {}
    ~ReadScope()
    {
        m_loader.releaseAll();
        m_loader.m_pSceneStructure->clear();
        // The memory blocks the small documents of the read left for the
        // next one on the thread go as well: after a load the host holds
        // the scene and nothing of its reading.
        qvXMLDocument::releaseSpareMemory();
    }

private:
    qvQSALoader& m_loader;
};

qvQSALoader::qvQSALoader()
    : m_pSceneStructure(new qvQSASceneStructure),
      m_pObjectFactory(new qvSceneObjectFactory),
      m_pObjects(new qvQSAObjectIndex),
      m_pOutline(new qvQSAOutline)
{
}

qvQSALoader::~qvQSALoader()
{
    releaseAll();
    delete m_pSceneStructure;
    delete m_pObjectFactory;
}

qvSceneLoader* qvQSALoader::reInstance()
{
    return new qvQSALoader;
}

bool qvQSALoader::isReadable(const std::string& sstrFileName)
{
    QV_ASSERT(!sstrFileName.empty());
    if (sstrFileName.empty())
        return false;
    std::ifstream file(sstrFileName, std::ios::binary);
    if (!file)
        return false;
    char buffer[kMarkSearchBytes + 1];
    file.read(buffer, kMarkSearchBytes);
    buffer[file.gcount()] = '\0';
    // A zero byte ends the searched text.
    return std::strstr(buffer, qvQSANames::kFormatMark) != nullptr;
}

qvSceneRoot* qvQSALoader::load(const std::string& sstrFileName)
{
    QV_ASSERT(!sstrFileName.empty());
    if (sstrFileName.empty())
        return nullptr;
    qvFlagScope inUse(m_bInUse);
    ReadScope scope(*this);
    // The nodes are validated once, when the world is linked under its
    // root: linking the hierarchies and attaching the world each walk the
    // whole tree otherwise.
    qvLinkBatch batch;

    try
    {
        readDocument(sstrFileName);
        // Read ahead of the root, so that a faulty camera element fails the
        // load like any other object element before a scene root exists.
        readCameras();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }

    qvSceneRoot* pRoot = qvSgSingletons::getSceneManager().createNewScene();
    pRoot->setFileName(sstrFileName);
    try
    {
        readRoot(pRoot);
    }
    catch (...)
    {
        // The exception goes to the caller, which never receives the root:
        // no half-built scene stays in the manager.
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
        throw;
    }
    return pRoot;
}

qvNode* qvQSALoader::attach(const std::string& sstrFileName)
{
    QV_ASSERT(!sstrFileName.empty());
    if (sstrFileName.empty())
        return nullptr;
    qvFlagScope inUse(m_bInUse);
    ReadScope scope(*this);
    qvLinkBatch batch;

    try
    {
        readDocument(sstrFileName);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }

    // Nobody holds the group: the caller takes it over.
    qvGroup* pGroup = new qvGroup;
    try
    {
        attachWorld(pGroup);
    }
    catch (...)
    {
        pGroup->ref();
        pGroup->unref();
        throw;
    }
    return pGroup;
}

std::string qvQSALoader::locateSceneFile(const std::string& sceneFileName, const std::string& name)
{
    if (name.empty())
        return name;
    if (name[0] != '/')
    {
        std::string directory;
        qvFileLocator::getPath(sceneFileName, directory);
        if (!directory.empty())
        {
            std::string beside = qvFileLocator::resolveCase(directory + name);
            if (!beside.empty())
                return beside;
        }
    }
    std::string found = name;
    qvBKSingletons::getFileLocator().locateFile(name, found);
    return found;
}

void qvQSALoader::readDocument(const std::string& fileName)
{
    releaseAll();
    m_pSceneStructure->clear();

    m_strSceneFile = fileName;
    qvBKSingletons::getFileLocator().addFilePath(m_strSceneFile);

    std::size_t size = 0;
    try
    {
        m_pText = qvXMLFStream().readText(fileName, size);
    }
    catch (const qvXMLException& error)
    {
        // A name misspelt gives no scene: the host learns which and why.
        qvShowHostMessage("Loader error",
                          "Cannot open the scene file " + fileName + ": " + qvSystemReason(error.getSystemError()),
                          qvSGInterface::QV_MSG_ERROR);
        throw;
    }
    m_Text = std::string_view(m_pText.get(), size);
    if (!m_pOutline->scan(m_Text, fileName, qvTextureRenderProperty::getContextTextureUnits()))
        throw std::runtime_error("No top level element available.");
    // Texts in another encoding than UTF-8 are read under the document's
    // own declaration, piece by piece as a whole.
    const std::size_t start = m_Text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (m_Text.compare(start, 5, "<?xml") == 0)
        m_Declaration = std::string(m_Text.substr(start, m_Text.find("?>", start) + 2 - start));

    // Every reference names an object of a section read before its own;
    // hierarchy children are linked once every node exists.
    for (int section = qvQSAOutline::RENDER_PROPERTIES; section < qvQSAOutline::ROOT; ++section)
        readSection(section);

    if (m_pOutline->hasSection(qvQSAOutline::ROOT))
    {
        // The root without its world: the world's entries are in the outline.
        std::string text = m_Declaration;
        m_pOutline->appendText(m_Text, m_pOutline->root(), text);
        m_pRootDocument.reset(new qvXMLDocument);
        qvXMLFStream().readDocumentFromString(*m_pRootDocument, text);
        m_pSceneStructure->m_pRoot = m_pRootDocument->getTopLevelElement();
    }
    // Nothing reads the file's text any more, nor where its objects stood:
    // they go before the scene grows by its links and its root.
    m_Text = std::string_view();
    m_pText.reset();
    m_pOutline->releaseObjects();
    linkHierarchyChildren();
}

void qvQSALoader::readSection(int section)
{
    // The objects are read in batches of some ten kilobytes of text, each
    // batch a small document of its own, so that only one batch is ever
    // held as a tree.
    static const std::size_t kBatchBytes = 16 * 1024;
    const std::vector<qvQSAOutline::Piece>& pieces = m_pOutline->objects(static_cast<qvQSAOutline::Section>(section));
    qvXMLDocument batch;
    std::string text;
    for (std::size_t first = 0; first < pieces.size();)
    {
        std::size_t last = first;
        text = m_Declaration;
        text += "<qvObjects>";
        while (last < pieces.size() && (last == first || text.size() < kBatchBytes))
            m_pOutline->appendText(m_Text, pieces[last++], text);
        text += "</qvObjects>";
        qvXMLFStream().readDocumentFromString(batch, text);
        const qvXMLElement* pObjects = batch.getTopLevelElement();
        for (std::size_t i = first; i < last; ++i)
        {
            const qvQSAOutline::Piece& piece = pieces[i];
            m_bChildrenTaken = piece.cut;
            m_nTakenFirst = piece.entries.first;
            m_nTakenCount = piece.entries.count;
            readObject(pObjects->getChild(i - first));
            m_bChildrenTaken = false;
        }
        first = last;
    }
}

qvObject* qvQSALoader::lookUp(const qvXMLElement* pReference) const
{
    if (!pReference)
        return nullptr;
    const char* oid = pReference->findAttribute("OID");
    if (!oid || !*oid)
        return nullptr;
    return m_pObjects->find(oid);
}

void qvQSALoader::hold(qvObject* pObject)
{
    qvRCPtr<qvObject> held(pObject);
    m_Held.push_back(std::move(held));
}

void qvQSALoader::release(qvObject* pObject)
{
    for (std::size_t i = m_Held.size(); i-- > 0;)
    {
        if (m_Held[i] == pObject)
        {
            m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void qvQSALoader::releaseAll()
{
    // The map and the pending links name objects that may die below. What
    // the read held goes with its room: a loader lives as long as the
    // library, idle between reads.
    m_pObjects->clear();
    std::vector<PendingLink>().swap(m_PendingLinks);
    std::vector<qvCamera*>().swap(m_Cameras);
    m_pSceneStructure->clear();
    m_pRootDocument.reset();
    m_pOutline->clear();
    m_Text = std::string_view();
    m_pText.reset();
    m_Declaration.clear();
    std::vector<qvRCPtr<qvObject>> held;
    held.swap(m_Held);
    // In the order they were made.
    for (qvRCPtr<qvObject>& object : held)
        object.reset();
}

qvObject* qvQSALoader::readObject(const qvXMLElement* pElement)
{
    if (!pElement)
        return nullptr;
    const char* oid = pElement->findAttribute("OID");
    if (oid && *oid)
    {
        if (qvObject* pKnown = m_pObjects->find(oid))
            return pKnown;
    }

    qvObject* pObject = m_pObjectFactory->CreateObject(getObjectTypeByString(pElement->getName()));
    hold(pObject);

    const char* text = pElement->findAttribute("AssemblyID");
    pObject->setAssemblyID(text ? text : "");
    text = pElement->findAttribute("Name");
    pObject->setName(text ? text : "");

    const qvObjectKind* pKind = qvKindRegistry::find(pObject->getObjectType());
    if (!pKind || !pKind->readAscii)
    {
        QV_ASSERT(!"Unknown derived type.");
        release(pObject);
        return nullptr;
    }
    pKind->readAscii(*this, pElement, pObject);
    // Every node builds what it derives from its settings once they are read.
    if (qvNode* pNode = objectAs<qvNode>(pObject))
        pNode->load();

    // An object without identifier can be named by nothing.
    if (oid && *oid)
        m_pObjects->insert(oid, pObject);
    return pObject;
}

void qvQSALoader::readNode(const qvXMLElement* pElement, qvNode* pNode)
{
    bool enable = false;
    readAttribute<bool>(pElement, "Enable", enable);
    pNode->setEnable(enable);
}

void qvQSALoader::readCamera(const qvXMLElement* pElement, qvCamera* pCamera)
{
    readPositioningProperty(pElement, pCamera);

    double fov = 0.0;
    double nearDist = 0.0;
    double farDist = 0.0;
    const qvXMLElement* pFrustum = firstChild(pElement, "Frustrum");
    readAttribute<double>(pFrustum, "Fov", fov);
    readAttribute<double>(pFrustum, "Near", nearDist);
    readAttribute<double>(pFrustum, "Far", farDist);
    pCamera->setFieldOfView(fov);
    pCamera->setClippingPlane(nearDist, farDist);

    float yaw = 0.0f;
    float pitch = 0.0f;
    std::string mode;
    const qvXMLElement* pOrientation = firstChild(pElement, "Orientation");
    readAttribute<float>(pOrientation, "Yaw", yaw);
    readAttribute<float>(pOrientation, "Pitch", pitch);
    readAttribute<std::string>(pOrientation, "RotationMode", mode);
    // The file holds what getOrientation answers: the negated yaw.
    pCamera->setOrientation(-yaw, pitch);

    pCamera->setRotationMode(
        qvQSANames::toValue(qvQSANames::kRotationModes, mode, qvQSANames::kUnknownRotationMode));
    // Setting the mode replaced the pivot with the mode's offset; the pivot
    // that was saved is the one the camera had.
    if (firstChild(pElement, "Pivot"))
        pCamera->setPivot(readVec3f(pElement, "Pivot"));
}

void qvQSALoader::readHierarchy(const qvXMLElement* pElement, qvHierarchy* pHierarchy)
{
    if (m_bChildrenTaken)
    {
        // The outline holds the children the object's text left out.
        m_PendingLinks.push_back(PendingLink{pHierarchy, m_nTakenFirst, m_nTakenCount});
        m_bChildrenTaken = false;
    }
    else
    {
        const std::size_t first = m_pOutline->identifierCount();
        if (const qvXMLElement* pChildren = firstChild(pElement, "Children"))
        {
            const std::size_t count = pChildren->getChildCount();
            for (std::size_t i = 0; i < count; ++i)
            {
                const qvXMLElement* pChild = pChildren->getChild(i);
                const char* oid = pChild->getName() == "Child" ? pChild->findAttribute("OID") : nullptr;
                if (oid)
                    m_pOutline->addIdentifier(oid);
            }
        }
        m_PendingLinks.push_back(PendingLink{pHierarchy, first, m_pOutline->identifierCount() - first});
    }

    if (const qvXMLElement* pTransform = firstChild(pElement, "Transform"))
    {
        if (qvObject* pObject = lookUp(pTransform))
            pHierarchy->setTransform(objectAs<qvTransform>(pObject));
    }
}

void qvQSALoader::readSwitch(const qvXMLElement* pElement, qvSwitch* pSwitch)
{
    std::string type;
    unsigned index = 0;
    const qvXMLElement* pProperties = firstChild(pElement, "SwitchProperties");
    readAttribute<std::string>(pProperties, "Type", type);
    readAttribute<unsigned>(pProperties, "ActiveChildIndex", index);
    pSwitch->setVisibleType(qvQSANames::toValue(qvQSANames::kSwitchTypes, type, qvQSANames::kUnknownSwitchType));
    // Only recorded: the children are linked later.
    pSwitch->setVisibleChild(index);
}

void qvQSALoader::readDrawItem(const qvXMLElement* pElement, qvDrawItem* pDrawItem)
{
    readCollisionProperty(pElement, static_cast<qvCollisionProperty*>(pDrawItem));
}

void qvQSALoader::readShape(const qvXMLElement* pElement, qvShape* pShape)
{
    bool displayList = false;
    bool culling = false;
    readAttribute<bool>(pElement, "DisplayList", displayList);
    readAttribute<bool>(pElement, "Culling", culling);
    if (displayList)
        pShape->getRenderState().compileShape();
    pShape->getRenderState().setEnableCulling(culling);

    if (qvObject* pObject = lookUp(firstChild(pElement, "RenderPropertySet")))
    {
        qvRenderPropertySet* pRenderPropertySet = objectAs<qvRenderPropertySet>(pObject);
        QV_ASSERT(pRenderPropertySet != NULL);
        pShape->setRenderPropertySet(pRenderPropertySet);
    }
}

void qvQSALoader::readPrimitive(const qvXMLElement* pElement, qvPrimitive* pPrimitive)
{
    const qvXMLElement* pCount = firstChild(pElement, "TriangleCount");
    unsigned s = 1;
    unsigned t = 1;
    readAttribute<unsigned>(pCount, "s", s);
    readAttribute<unsigned>(pCount, "t", t);
    // A tessellation never set is written as (0, 0) and stays unset.
    if (pCount && s == 0 && t == 0)
        return;
    if (s > qvPrimitive::kMaxTesselation || t > qvPrimitive::kMaxTesselation
        || std::uint64_t(s) * t > qvPrimitive::kMaxVertices)
    {
        refuse(pElement, "\"TriangleCount\" " + std::to_string(s) + " x " + std::to_string(t)
                             + " passes the limit of " + std::to_string(qvPrimitive::kMaxTesselation)
                             + " a direction and " + std::to_string(qvPrimitive::kMaxVertices) + " vertices");
        return;
    }
    // A tube stores its counts as given; the other primitives store one more
    // than they are given, which the savers write.
    if (objectAs<qvTube>(pPrimitive))
        pPrimitive->setTesselation(s, t);
    else
        pPrimitive->setTesselation(s > 0 ? s - 1 : 0, t > 0 ? t - 1 : 0);
}

void qvQSALoader::readCube(const qvXMLElement* pElement, qvCube* pCube)
{
    float x = 1.0f;
    float y = 1.0f;
    float z = 1.0f;
    const qvXMLElement* pDimension = firstChild(pElement, "Dimension");
    readAttribute<float>(pDimension, "Wide", x);
    readAttribute<float>(pDimension, "Height", y);
    readAttribute<float>(pDimension, "Depth", z);
    pCube->setDimension(x, y, z);
}

void qvQSALoader::readSphere(const qvXMLElement* pElement, qvSphere* pSphere)
{
    float radius = 1.0f;
    readAttribute<float>(pElement, "Radius", radius);
    pSphere->setRadius(radius);
}

void qvQSALoader::readPlane(const qvXMLElement* pElement, qvPlane* pPlane)
{
    const qvXMLElement* pSize = firstChild(pElement, "Size");
    pPlane->setSize(readVec3f(pSize, "directionS"), readVec3f(pSize, "directionT"));
}

void qvQSALoader::readTube(const qvXMLElement* pElement, qvTube* pTube)
{
    float radius = 1.0f;
    readChildValue<float>(pElement, "Radius", radius);
    std::vector<qvVec3f> points;
    if (const qvXMLElement* pPoints = firstChild(pElement, "Controlpoints"))
    {
        const std::size_t count = pPoints->getChildCount();
        for (std::size_t i = 0; i < count; ++i)
        {
            const qvXMLElement* pPoint = asElement(pPoints->getChild(i));
            if (!pPoint || pPoint->getName() != "Point")
                continue;
            if (points.size() == kMaxControlPoints)
            {
                refuse(pElement, "more than " + std::to_string(kMaxControlPoints) + " control points");
                return;
            }
            points.push_back(readVec3f(pPoint));
        }
    }
    // The radius first: the one build, after the last point, uses it.
    pTube->setRadius(radius);
    pTube->setControlPoints(points);
}

void qvQSALoader::readTerrain(const qvXMLElement* pElement, qvTerrain* pTerrain)
{
    int x = 1;
    int y = 1;
    const qvXMLElement* pSize = firstChild(pElement, "Size");
    readAttribute<int>(pSize, "s", x);
    readAttribute<int>(pSize, "t", y);
    pTerrain->setSize(static_cast<unsigned>(x), static_cast<unsigned>(y));
    std::string map;
    float min = 0.0f;
    float max = 1.0f;
    const qvXMLElement* pMap = firstChild(pElement, "TerrainMap");
    readValue<std::string>(pMap, map);
    readAttribute<float>(pMap, "MinimumHeight", min);
    readAttribute<float>(pMap, "MaximumHeight", max);
    pTerrain->setTerrainMap(map);
    pTerrain->scaleHeight(min, max);
}

void qvQSALoader::refuse(const qvXMLElement* pElement, const std::string& what)
{
    qvShowHostMessage("Loader error",
                      pElement->getName() + " in " + m_strSceneFile + ": " + what + "; the object keeps its defaults",
                      qvSGInterface::QV_MSG_ERROR);
}

void qvQSALoader::readCustomShape(const qvXMLElement* pElement, qvCustomShape* pShape)
{
    if (qvObject* pObject = lookUp(firstChild(pElement, "Geometry")))
        pShape->setGeometry(objectAs<qvGeometry>(pObject));
    // The shape's own load builds nothing, and nothing else would: as the
    // shape's owner the loader bounds it, so that a loaded shape takes part
    // in collisions (an object without a box set takes none, and each test
    // against it would be reported as a broken precondition).
    pShape->updateBoundingBoxSet();
}

void qvQSALoader::read3DFontShape(const qvXMLElement* pElement, qv3DFontShape* pShape)
{
    const qvXMLElement* pFont = firstChild(pElement, "Font");
    bool italic = false;
    bool underlined = false;
    float width = 0.0f;
    float height = 0.0f;
    float depth = 0.0f;
    int weight = 0;
    std::string name;
    readAttribute<bool>(pFont, "Italic", italic);
    readAttribute<bool>(pFont, "Underlined", underlined);
    readAttribute<float>(pFont, "Width", width);
    readAttribute<float>(pFont, "Height", height);
    readAttribute<float>(pFont, "Depth", depth);
    readAttribute<int>(pFont, "Weight", weight);
    readAttribute<std::string>(pFont, "Name", name);
    std::string text;
    readChildValue<std::string>(pElement, "Text", text);
    if (text.size() > qv3DFontShape::kMaxFileTextLength)
    {
        refuse(pElement, "\"Text\" of " + std::to_string(text.size()) + " characters passes the limit of " +
                             std::to_string(qv3DFontShape::kMaxFileTextLength) + " characters");
        return;
    }
    // Files of texts that are not turned have no orientation.
    if (const qvXMLElement* pOrientation = firstChild(pElement, qvQSANames::kTextOrientation))
    {
        float orientation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::size_t i = 0; i < std::size(orientation); ++i)
            readAttribute<float>(pOrientation, qvQSANames::kTextOrientationValues[i], orientation[i]);
        pShape->setOrientation(orientation[0], orientation[1], orientation[2], orientation[3]);
    }
    // The text is measured with the glyphs of its own font.
    pShape->createFont(name, width, height, depth, weight, italic, underlined);
    pShape->setText(text);
}

void qvQSALoader::readQuadricShape(const qvXMLElement* pElement, qvQuadricShape* pShape)
{
    std::string typeName;
    readAttribute<std::string>(pElement, "Type", typeName);
    qvQuadricShape::QuadricType type = qvQuadricShape::CYLINDER;
    if (!qvQSANames::findValue(qvQSANames::kQuadricTypes, typeName, type))
        return;

    // Values the file leaves out keep the parameter object's defaults.
    const qvXMLElement* pProperties = firstChild(pElement, "Properties");
    std::unique_ptr<qvQuadricShape::QuadricData> pData;
    switch (type)
    {
    case qvQuadricShape::CYLINDER:
    {
        auto* pCylinder = new qvQuadricShape::CylinderData;
        pData.reset(pCylinder);
        readAttribute<double>(pProperties, "BaseRadius", pCylinder->m_dBaseRadius);
        readAttribute<double>(pProperties, "TopRadius", pCylinder->m_dTopRadius);
        readAttribute<double>(pProperties, "Height", pCylinder->m_dHeight);
        break;
    }
    case qvQuadricShape::DISK:
    {
        auto* pDisk = new qvQuadricShape::DiskData;
        pData.reset(pDisk);
        readAttribute<double>(pProperties, "InnerRadius", pDisk->m_dInnerRadius);
        readAttribute<double>(pProperties, "OuterRadius", pDisk->m_dOuterRadius);
        break;
    }
    case qvQuadricShape::SPHERE:
    {
        // Written as a double, and read as one.
        auto* pSphere = new qvQuadricShape::SphereData;
        pData.reset(pSphere);
        readAttribute<double>(pProperties, "Radius", pSphere->m_dRadius);
        break;
    }
    case qvQuadricShape::PARTIAL_DISK:
    {
        auto* pPartialDisk = new qvQuadricShape::PartialDiskData;
        pData.reset(pPartialDisk);
        readAttribute<double>(pProperties, "StartAngle", pPartialDisk->m_dStartAngle);
        readAttribute<double>(pProperties, "SweepAngle", pPartialDisk->m_dSweepAngle);
        readAttribute<double>(pProperties, "InnerRadius", pPartialDisk->m_dInnerRadius);
        readAttribute<double>(pProperties, "OuterRadius", pPartialDisk->m_dOuterRadius);
        break;
    }
    }
    // GLU walks every subdivision at every draw. The counts are read wide,
    // so that one past what an int holds is refused too.
    for (const auto& count : {std::make_pair("Slices", &pData->m_nSlices), std::make_pair("Stacks", &pData->m_nStacks)})
    {
        long long value = *count.second;
        readAttribute<long long>(pProperties, count.first, value);
        if (value > qvQuadricShape::kMaxSubdivisions || value < INT_MIN)
        {
            std::string text;
            readAttribute<std::string>(pProperties, count.first, text);
            reportRefusedSize(pShape, std::string("\"") + count.first + "\"", text,
                              std::to_string(qvQuadricShape::kMaxSubdivisions),
                              "the quadric is left without parameters");
            return;
        }
        *count.second = static_cast<int>(value);
    }
    pShape->setQuadricData(pData.release());
    pShape->setQuadricType(type);
}

void qvQSALoader::readParticles(const qvXMLElement* pElement, qvPointSpritesParticles* pParticles)
{
    bool airResistence = false;
    readChildValue<bool>(pElement, "AirResistence", airResistence);
    pParticles->setAirResistence(airResistence);
    pParticles->setColor(readVec3f(pElement, "Color"));
    pParticles->setGravity(readVec3f(pElement, "Gravity"));
    pParticles->setVelocity(readVec3f(pElement, "Velocity"));
    pParticles->setWind(readVec3f(pElement, "Wind"));

    unsigned long numToRelease = 10;
    if (readParticleCount(pElement, "NumToRelease", pParticles, numToRelease))
        pParticles->setNumToRelease(numToRelease);
    float value = 1.0f;
    readChildValue<float>(pElement, "ReleaseInterval", value);
    pParticles->setReleaseInterval(value);
    value = 1.0f;
    readChildValue<float>(pElement, "Size", value);
    pParticles->setSize(value);
    value = 1.0f;
    readChildValue<float>(pElement, "VelocityVar", value);
    pParticles->setVelocityVar(value);
    unsigned long maxParticles = 100;
    if (readParticleCount(pElement, "MaxParticles", pParticles, maxParticles))
        pParticles->setMaxParticles(maxParticles);
    value = 1.0f;
    readChildValue<float>(pElement, "LifeCycle", value);
    pParticles->setLifeCycle(value);
    std::string texture;
    readChildValue<std::string>(pElement, "Texture", texture);
    pParticles->setTexture(texture);
}

void qvQSALoader::readModel(const qvXMLElement* pElement, qvModel* pModel)
{
    const qvXMLElement* pData = firstChild(pElement, "ModelData");
    if (!pData)
        return;
    // The files are written relative to the scene file.
    std::string mesh;
    readAttribute<std::string>(firstChild(pData, "Mesh"), "FileName", mesh);
    qvDCList<std::string> skins;
    const std::size_t count = pData->getChildCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        const qvXMLElement* pChild = pData->getChild(i);
        if (pChild->getName() != "Skin")
            continue;
        std::string skin;
        readAttribute<std::string>(pChild, "FileName", skin);
        skins.pushBack(locateSceneFile(m_strSceneFile, skin));
    }
    qvSgSingletons::getSceneStorage().loadModel(pModel, locateSceneFile(m_strSceneFile, mesh), skins);
}

void qvQSALoader::readMD2Model(const qvXMLElement*, qvMD2Model*)
{
}

void qvQSALoader::readMD3Model(const qvXMLElement*, qvMD3Model*)
{
}


void qvQSALoader::readLight(const qvXMLElement* pElement, qvLight* pLight)
{
    readPositioningProperty(pElement, pLight);
    bool enableShape = false;
    readAttribute<bool>(pElement, "EnableShape", enableShape);
    pLight->setEnableShape(enableShape);

    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    readColor(pElement, "Ambient", color);
    pLight->setAmbientIntensity(color[0], color[1], color[2], color[3]);
    readColor(pElement, "Diffuse", color);
    pLight->setDiffuseIntensity(color[0], color[1], color[2], color[3]);
    readColor(pElement, "Specular", color);
    pLight->setSpecularIntensity(color[0], color[1], color[2], color[3]);
}

void qvQSALoader::readPointLight(const qvXMLElement* pElement, qvPointLight* pLight)
{
    float value = 0.0f;
    qvLight::qvLightAttenuation kind = qvLight::NONE;
    readAttenuation(pElement, value, kind);
    pLight->setLightAttenuation(value, kind);
}

void qvQSALoader::readSpotLight(const qvXMLElement* pElement, qvSpotLight* pLight)
{
    float value = 0.0f;
    qvLight::qvLightAttenuation kind = qvLight::NONE;
    readAttenuation(pElement, value, kind);
    pLight->setLightAttenuation(value, kind);

    float exponent = 0.0f;
    float cutOff = 0.0f;
    const qvXMLElement* pSpot = firstChild(pElement, "Spot");
    readAttribute<float>(pSpot, "Exponent", exponent);
    readAttribute<float>(pSpot, "CutOff", cutOff);
    pLight->setExponent(exponent);
    pLight->setCutOffAngle(cutOff);
    pLight->setDirection(readVec3f(pElement, "Direction"));
}

void qvQSALoader::readDirectionalLight(const qvXMLElement* pElement, qvDirectionalLight* pLight)
{
    pLight->setDirection(readVec3f(pElement, "Direction"));
}

void qvQSALoader::readBlending(const qvXMLElement* pElement, qvBlendingRenderProperty* pBlending)
{
    pBlending->setSourceFactor(glEnumAttribute(pElement, "Src"));
    pBlending->setDestinationFactor(glEnumAttribute(pElement, "Dst"));
}

void qvQSALoader::readMaterial(const qvXMLElement* pElement, qvMaterialRenderProperty* pMaterial)
{
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    readColor(pElement, "Ambient", color);
    pMaterial->setAmbientIntensity(color[0], color[1], color[2], color[3]);
    readColor(pElement, "Diffuse", color);
    pMaterial->setDiffuseIntensity(color[0], color[1], color[2], color[3]);
    readColor(pElement, "Specular", color);
    pMaterial->setSpecularIntensity(color[0], color[1], color[2], color[3]);
    readColor(pElement, "Shininess", color);
    pMaterial->setShininessIntensity(color[0], color[1], color[2], color[3]);
    readColor(pElement, "Emission", color);
    pMaterial->setEmissionIntensity(color[0], color[1], color[2], color[3]);
}

void qvQSALoader::readFog(const qvXMLElement* pElement, qvFogRenderProperty* pFog)
{
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float density = 0.0f;
    float minRange = 0.0f;
    float maxRange = 0.0f;
    const qvXMLElement* pAttributes = firstChild(pElement, "Attributes");
    readAttribute<float>(pAttributes, "Red", color[0]);
    readAttribute<float>(pAttributes, "Green", color[1]);
    readAttribute<float>(pAttributes, "Blue", color[2]);
    readAttribute<float>(pAttributes, "Alpha", color[3]);
    readAttribute<float>(pAttributes, "Density", density);
    readAttribute<float>(pAttributes, "MinRange", minRange);
    readAttribute<float>(pAttributes, "MaxRange", maxRange);
    pFog->setFogColor(color[0], color[1], color[2], color[3]);
    pFog->setFogRange(minRange, maxRange);
    pFog->setFogDensity(density);
    pFog->setFogMode(pAttributes ? glEnumAttribute(pAttributes, "FogMode") : 0u);
}

void qvQSALoader::readTexture(const qvXMLElement* pElement, qvTextureRenderProperty* pTexture)
{
    const std::size_t count = pElement->getChildCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        const qvXMLElement* pUnit = pElement->getChild(i);
        if (pUnit->getName() != "TextureUnit")
            continue;
        // A unit this context does not have is left out, image and all (the
        // outline has left out those of the document's text already).
        unsigned unit = 0;
        if (!qvQSAOutline::textureUnitOf(pUnit->findAttribute("Unit"), pTexture->getNumberOfTextureUnits(), unit))
            continue;

        std::string name;
        std::string path;
        const qvXMLElement* pFile = firstChild(pUnit, "File");
        readAttribute<std::string>(pFile, "Name", name);
        readAttribute<std::string>(pFile, "Path", path);
        // A unit written without image stays one.
        if (name.empty() && path.empty())
        {
            pTexture->setTextureImage(nullptr, unit);
            continue;
        }
        // Bound to the unit whether or not its file loads.
        const qvXMLElement* pAttributes = firstChild(pUnit, "Attributes");
        qvRCPtr<qvTextureImage> image(qvSceneTextures::imageOf(
            m_strSceneFile, path, name, glEnumAttribute(pAttributes, "MagFilter"),
            glEnumAttribute(pAttributes, "MinFilter"), glEnumAttribute(pAttributes, "Wrap"),
            glEnumAttribute(pAttributes, "TexEnv")));
        pTexture->setTextureImage(image.get(), unit);
    }

    float s = 1.0f;
    float t = 1.0f;
    const qvXMLElement* pRepeat = firstChild(firstChild(pElement, "Properties"), "TexRepeat");
    readAttribute<float>(pRepeat, "s", s);
    readAttribute<float>(pRepeat, "t", t);
    pTexture->setTexRepeatFactor(s, t);
}

void qvQSALoader::readRenderPropertySet(const qvXMLElement* pElement, qvRenderPropertySet* pSet)
{
    const std::size_t count = pElement->getChildCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        const qvXMLElement* pReference = pElement->getChild(i);
        if (pReference->getName() != "RenderProperty")
            continue;
        if (qvObject* pObject = lookUp(pReference))
        {
            qvRenderProperty* pRenderProperty = objectAs<qvRenderProperty>(pObject);
            QV_ASSERT(pRenderProperty != NULL);
            pSet->addRenderProperty(pRenderProperty);
        }
    }
}

void qvQSALoader::readGeometry(const qvXMLElement* pElement, qvGeometry* pGeometry)
{
    if (qvObject* pObject = lookUp(firstChild(pElement, "VertexContainer")))
    {
        qvVertexContainer* pVertexContainer = objectAs<qvVertexContainer>(pObject);
        QV_ASSERT(pVertexContainer != NULL);
        pGeometry->setVertexContainer(pVertexContainer);
    }
}

void qvQSALoader::readTransform(const qvXMLElement* pElement, qvTransform* pTransform)
{
    pTransform->setMatrix(readMatrix4f(pElement, "Matrix"));
}

void qvQSALoader::readVertexContainer(const qvXMLElement* pElement, qvVertexContainer* pContainer)
{
    const qvXMLElement* pVertices = firstChild(pElement, "Vertices");
    const qvXMLElement* pNormals = firstChild(pElement, "Normals");
    const qvXMLElement* pColors = firstChild(pElement, "Colors");
    const qvXMLElement* pIndexVecs = firstChild(pElement, "IndexVecs");
    const qvXMLElement* pTexCoords = firstChild(pElement, "TexCoords");
    unsigned vertexCount = 0;
    unsigned normalCount = 0;
    unsigned colorCount = 0;
    unsigned indexCount = 0;
    unsigned texCoordCount = 0;
    readAttribute<unsigned>(pVertices, "Count", vertexCount);
    readAttribute<unsigned>(pNormals, "Count", normalCount);
    readAttribute<unsigned>(pColors, "Count", colorCount);
    readAttribute<unsigned>(pIndexVecs, "Count", indexCount);
    readAttribute<unsigned>(pTexCoords, "Count", texCoordCount);

    if (vertexCount > 0)
        parseVec3fList(pVertices->getValue(), listCount(vertexCount), *pContainer->m_pVertexArray);
    if (normalCount > 0)
        parseVec3fList(pNormals->getValue(), listCount(normalCount), *pContainer->m_pNormalsArray);
    if (colorCount > 0)
        parseVec3fList(pColors->getValue(), listCount(colorCount), *pContainer->m_pColorArray);
    if (texCoordCount > 0)
        parseVec2fList(pTexCoords->getValue(), listCount(texCoordCount), *pContainer->m_pTextureCoordinateArray);

    // OpenGL reads an attribute for every vertex drawn: an attribute array
    // with fewer entries than there are vertices is not kept.
    const unsigned vertices = pContainer->m_pVertexArray->getNumberOfElements();
    if (pContainer->m_pNormalsArray->getNumberOfElements() < vertices)
        pContainer->initNormalsArray(0, false);
    if (pContainer->m_pColorArray->getNumberOfElements() < vertices)
        pContainer->initColorArray(0, false);
    if (pContainer->m_pTextureCoordinateArray->getNumberOfElements() < vertices)
        pContainer->initTextureCoordinateArray(0, false);

    if (indexCount == 0)
        return;
    std::vector<std::vector<unsigned>> rows;
    parseIndexVecs(pIndexVecs->getValue(), indexCount, vertices, rows);
    pContainer->initIndexArray(static_cast<unsigned>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::vector<unsigned>& row = rows[i];
        if (row.empty())
            continue;
        qvDynamicVector<unsigned, qvBaseTypeHandlingPolicy>& target =
            pContainer->m_IndexArrays.initVector(static_cast<unsigned>(i), static_cast<unsigned>(row.size()));
        for (std::size_t j = 0; j < row.size(); ++j)
            target[static_cast<unsigned>(j)] = row[j];
    }
}

void qvQSALoader::linkHierarchyChildren()
{
    // The subtrees are validated once, when every link is made.
    qvLinkBatch batch;
    for (const PendingLink& link : m_PendingLinks)
    {
        qvHierarchy* pHierarchy = link.pHierarchy;
        for (std::size_t i = link.first; i < link.first + link.count; ++i)
        {
            qvObject* pObject = m_pObjects->find(m_pOutline->identifier(i));
            if (!pObject)
                continue;
            qvNode* pChild = objectAs<qvNode>(pObject);
            QV_ASSERT(pChild != NULL);
            if (!pChild)
                continue;
            // The hierarchy refuses a child that holds it, or that would
            // get more paths than a node may keep.
            pHierarchy->addChild(pChild);
        }
        if (qvSwitch* pSwitch = objectAs<qvSwitch>(pHierarchy))
            pSwitch->setVisibleChild(pSwitch->getVisibleChildIndex());
    }
}

void qvQSALoader::readCameras()
{
    const qvXMLElement* pCameras = firstChild(m_pSceneStructure->m_pRoot, qvQSANames::kCamera);
    if (!pCameras)
        return;
    const std::size_t count = pCameras->getChildCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        qvObject* pObject = readObject(pCameras->getChild(i));
        m_Cameras.push_back(objectAs<qvCamera>(pObject));
    }
}

void qvQSALoader::readRoot(qvSceneRoot* pRoot)
{
    // The last camera element gives the scene camera. The loader still holds
    // every camera it read, so replacing one cannot free a camera that the
    // world names below.
    for (qvCamera* pCamera : m_Cameras)
    {
        QV_ASSERT(pCamera != NULL);
        pRoot->setSceneCamera(pCamera);
    }

    // A network file that cannot be read costs the scene its network only.
    if (const qvXMLElement* pNet = firstChild(m_pSceneStructure->m_pRoot, "EntityNet"))
    {
        std::string name;
        readAttribute<std::string>(pNet, "FileName", name);
        qvEntityNetLoader::loadSceneNetwork(locateSceneFile(m_strSceneFile, name), pRoot->getEntityNet());
    }

    if (m_pOutline->root().cut)
    {
        qvGroup* pGroup = nullptr;
        if (m_pOutline->root().elements > 0)
        {
            pGroup = new qvGroup;
            hold(pGroup);
            attachWorld(pGroup);
        }
        pRoot->setWorldRoot(pGroup);
    }

    pRoot->chooseCameraAfterLoading();
}

void qvQSALoader::attachWorld(qvGroup* pGroup)
{
    // The world's entries were taken out of the root's text by the outline.
    qvLinkBatch batch;
    const qvQSAOutline::Identifiers& entries = m_pOutline->root().entries;
    for (std::size_t i = entries.first; i < entries.first + entries.count; ++i)
    {
        if (qvObject* pObject = m_pObjects->find(m_pOutline->identifier(i)))
            pGroup->addChild(objectAs<qvNode>(pObject));
    }
}
