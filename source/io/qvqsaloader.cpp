#include "io/qvqsaloader.h"

#include "base/qvassert.h"
#include "io/qvinusescope.h"
#include "io/qvqsascenestructure.h"
#include "io/qvxmlloaderutils.h"
#include "physics/qvcollisionproperty.h"
#include "render/qvrenderstate.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvdrawitem.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgeometry.h"
#include "scene/qvgroup.h"
#include "scene/qvhierarchy.h"
#include "scene/qvlight.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvpointlight.h"
#include "scene/qvrenderproperty.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsceneobjectfactory.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvshape.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvtransform.h"
#include "scene/qvvertexcontainer.h"

#include "qvfilelocator.h"
#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlfstream.h"
#include "qvxmlnode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>

using namespace qvXMLLoaderUtils;

namespace
{
const char kFormatMark[] = "###quorvantaASCIISceneFile###";
const std::size_t kMarkSearchBytes = 1024;

bool isElement(const qvXMLNode* pNode)
{
    return pNode && pNode->getElementType() == qvXMLNode::ELEMENT;
}

const qvXMLElement* childOf(const qvXMLNode* pParent, std::string_view name)
{
    return isElement(pParent) ? pParent->getChild(name) : nullptr;
}

// The number of brace groups a vector list text can hold at most.
unsigned countGroups(const std::string& text)
{
    unsigned n = 0;
    for (char c : text)
        n += c == '{';
    return n;
}

// One decimal number as the index lists write it: leading blanks and line
// breaks skipped, stops at the first character that cannot belong to it.
// An empty text gives 0; a value beyond 32 bits gives the largest one, which
// no vertex array reaches.
unsigned long long readIndex(const char* p)
{
    char* end = nullptr;
    unsigned long long value = std::strtoull(p, &end, 10);
    return end == p ? 0 : value;
}

// The colour rule of lights and materials: every colour element is read
// into one set of components, so an absent element or component repeats the
// one read before.
void readColor(const qvXMLElement* pElement, const char* name, float color[4])
{
    const qvXMLElement* pColor = childOf(pElement, name);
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
    const qvXMLElement* pAttenuation = childOf(pElement, "Attenuation");
    readAttribute<float>(pAttenuation, "Value", value);
    readAttribute<std::string>(pAttenuation, "Type", text);
    if (text == "CONSTANT")
        kind = qvLight::CONSTANT;
    else if (text == "LINEAR")
        kind = qvLight::LINEAR;
    else if (text == "QUADRATIC")
        kind = qvLight::QUADRATIC;
    else
        kind = qvLight::NONE;
}

// The classes behind the object types the loader's factory makes, as bits,
// so that the loader dispatches on an object's type code instead of running
// the run-time type search (which compares type names) for every object.
enum Kind : unsigned
{
    kNode = 1u << 0,
    kHierarchy = 1u << 1,
    kGroup = 1u << 2,
    kSwitch = 1u << 3,
    kDrawItem = 1u << 4,
    kShape = 1u << 5,
    kCustomShape = 1u << 6,
    kLight = 1u << 7,
    kPointLight = 1u << 8,
    kSpotLight = 1u << 9,
    kDirectionalLight = 1u << 10,
    kCamera = 1u << 11,
    kRenderProperty = 1u << 12,
    kBlending = 1u << 13,
    kMaterial = 1u << 14,
    kFog = 1u << 15,
    kRenderPropertySet = 1u << 16,
    kGeometry = 1u << 17,
    kTransform = 1u << 18,
    kVertexContainer = 1u << 19
};

// 0 for a type the factory does not make.
unsigned kindsOf(qvObjectType type)
{
    switch (type)
    {
    case QV_CAMERA: return kNode | kCamera;
    case QV_GROUP: return kNode | kHierarchy | kGroup;
    case QV_SWITCH: return kNode | kHierarchy | kSwitch;
    case QV_CUSTOM_SHAPE: return kNode | kDrawItem | kShape | kCustomShape;
    case QV_POINT_LIGHT: return kNode | kLight | kPointLight;
    case QV_SPOT_LIGHT: return kNode | kLight | kSpotLight;
    case QV_DIRECTIONAL_LIGHT: return kNode | kLight | kDirectionalLight;
    case QV_BLENDING_RENDER_PROPERTY: return kRenderProperty | kBlending;
    case QV_MATERIAL_RENDER_PROPERTY: return kRenderProperty | kMaterial;
    case QV_FOG_RENDER_PROPERTY: return kRenderProperty | kFog;
    case QV_RENDER_PROPERTY_SET: return kRenderPropertySet;
    case QV_TRIANGLES:
    case QV_TRIANGLE_STRIP_SET:
    case QV_TRIANGLE_FAN:
    case QV_QUADS:
    case QV_QUAD_STRIP_SET: return kGeometry;
    case QV_TRANSFORM: return kTransform;
    case QV_VERTEX_CONTAINER: return kVertexContainer;
    default: return 0;
    }
}

template <class T> struct KindOf;
template <> struct KindOf<qvNode> { static const unsigned value = kNode; };
template <> struct KindOf<qvHierarchy> { static const unsigned value = kHierarchy; };
template <> struct KindOf<qvGroup> { static const unsigned value = kGroup; };
template <> struct KindOf<qvSwitch> { static const unsigned value = kSwitch; };
template <> struct KindOf<qvDrawItem> { static const unsigned value = kDrawItem; };
template <> struct KindOf<qvShape> { static const unsigned value = kShape; };
template <> struct KindOf<qvCustomShape> { static const unsigned value = kCustomShape; };
template <> struct KindOf<qvLight> { static const unsigned value = kLight; };
template <> struct KindOf<qvPointLight> { static const unsigned value = kPointLight; };
template <> struct KindOf<qvSpotLight> { static const unsigned value = kSpotLight; };
template <> struct KindOf<qvDirectionalLight> { static const unsigned value = kDirectionalLight; };
template <> struct KindOf<qvCamera> { static const unsigned value = kCamera; };
template <> struct KindOf<qvRenderProperty> { static const unsigned value = kRenderProperty; };
template <> struct KindOf<qvBlendingRenderProperty> { static const unsigned value = kBlending; };
template <> struct KindOf<qvMaterialRenderProperty> { static const unsigned value = kMaterial; };
template <> struct KindOf<qvFogRenderProperty> { static const unsigned value = kFog; };
template <> struct KindOf<qvRenderPropertySet> { static const unsigned value = kRenderPropertySet; };
template <> struct KindOf<qvGeometry> { static const unsigned value = kGeometry; };
template <> struct KindOf<qvTransform> { static const unsigned value = kTransform; };
template <> struct KindOf<qvVertexContainer> { static const unsigned value = kVertexContainer; };

// What dynamic_cast<T*> gives for every object the loader's factory makes;
// objects of other types take the run-time search itself.
template <class T, class From> T* objectAs(From* pObject)
{
    if (!pObject)
        return nullptr;
    const unsigned kinds = kindsOf(pObject->getObjectType());
    if (kinds == 0)
        return dynamic_cast<T*>(pObject);
    return (kinds & KindOf<std::remove_const_t<T>>::value) ? static_cast<T*>(pObject) : nullptr;
}

// True when pNode is pHierarchy or one of its ancestors, so that adding
// pNode under pHierarchy would make the hierarchy contain itself.
bool isSelfOrAncestor(const qvNode* pNode, const qvNode* pHierarchy)
{
    if (pNode == pHierarchy)
        return true;
    if (!objectAs<const qvHierarchy>(pNode))
        return false;
    std::vector<const qvNode*> open(1, pHierarchy);
    std::unordered_set<const qvNode*> seen;
    while (!open.empty())
    {
        const qvNode* pCurrent = open.back();
        open.pop_back();
        for (const qvNode* pParent : pCurrent->getParents())
        {
            if (pParent == pNode)
                return true;
            if (seen.insert(pParent).second)
                open.push_back(pParent);
        }
    }
    return false;
}
}

// Holds the loader's state for one read: the references are let go and the
// document's element pointers forgotten on every exit, also when an
// exception passes through.
class qvQSALoader::ReadScope
{
public:
    explicit ReadScope(qvQSALoader& loader) : m_loader(loader) {}
    ~ReadScope()
    {
        m_loader.releaseAll();
        m_loader.m_pSceneStructure->clear();
    }

private:
    qvQSALoader& m_loader;
};

qvQSALoader::qvQSALoader()
    : m_pSceneStructure(new qvQSASceneStructure),
      m_pObjectFactory(new qvSceneObjectFactory)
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
    return std::strstr(buffer, kFormatMark) != nullptr;
}

qvSceneRoot* qvQSALoader::load(const std::string& sstrFileName)
{
    QV_ASSERT(!sstrFileName.empty());
    if (sstrFileName.empty())
        return nullptr;
    qvInUseScope inUse(m_bInUse);
    ReadScope scope(*this);

    qvXMLDocument document(sstrFileName);
    try
    {
        readDocument(document);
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
    readRoot(pRoot);
    return pRoot;
}

qvNode* qvQSALoader::attach(const std::string& sstrFileName)
{
    QV_ASSERT(!sstrFileName.empty());
    if (sstrFileName.empty())
        return nullptr;
    qvInUseScope inUse(m_bInUse);
    ReadScope scope(*this);

    qvXMLDocument document(sstrFileName);
    try
    {
        readDocument(document);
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

void qvQSALoader::readDocument(qvXMLDocument& document)
{
    releaseAll();
    m_pSceneStructure->clear();

    qvBKSingletons::getFileLocator().addFilePath(document.getFileName());

    qvXMLFStream stream;
    stream.readDocument(document);

    qvXMLElement* pTop = document.getTopLevelElement();
    if (!pTop)
        throw std::runtime_error("No top level element available.");

    qvQSASceneStructure& s = *m_pSceneStructure;
    s.m_pTopElement = pTop;
    s.m_pHeader = pTop->getChild("Header");
    s.m_pRenderProperties = pTop->getChild("RenderProperties");
    s.m_pRenderPropertySets = pTop->getChild("RenderPropertySets");
    s.m_pTransforms = pTop->getChild("Transforms");
    s.m_pVertexContainers = pTop->getChild("VextexContainers");
    s.m_pGeometries = pTop->getChild("Geometries");
    s.m_pLights = pTop->getChild("Lights");
    s.m_pShapes = pTop->getChild("Shapes");
    s.m_pHierarchy = pTop->getChild("Hierarchy");
    s.m_pRoot = pTop->getChild("Root");

    // Every reference names an object of a section read before its own;
    // hierarchy children are linked once every node exists.
    readSection(s.m_pRenderProperties);
    readSection(s.m_pRenderPropertySets);
    readSection(s.m_pTransforms);
    readSection(s.m_pVertexContainers);
    readSection(s.m_pGeometries);
    readSection(s.m_pLights);
    readSection(s.m_pShapes);
    readSection(s.m_pHierarchy);
    linkHierarchyChildren();
}

void qvQSALoader::readSection(const qvXMLNode* pSection)
{
    if (!isElement(pSection))
        return;
    const std::size_t count = pSection->getChildCount();
    for (std::size_t i = 0; i < count; ++i)
        readObject(pSection->getChild(i));
}

qvObject* qvQSALoader::lookUp(const qvXMLElement* pReference) const
{
    if (!pReference)
        return nullptr;
    const char* oid = pReference->findAttribute("OID");
    if (!oid || !*oid)
        return nullptr;
    return m_Objects.find(oid);
}

bool qvQSALoader::ObjectIndex::plainInteger(const char* text, long long& key)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // "0" alone; "-0" and leading zeros are other texts than any number's.
    if (*p == '0')
    {
        key = 0;
        return !negative && p[1] == '\0';
    }
    long long value = 0;
    int digits = 0;
    for (; *p; ++p, ++digits)
    {
        if (*p < '0' || *p > '9' || digits == 18)
            return false;
        value = value * 10 + (*p - '0');
    }
    if (digits == 0)
        return false;
    key = negative ? -value : value;
    return true;
}

std::size_t qvQSALoader::ObjectIndex::slotOf(long long key) const
{
    // Files number their objects mostly in runs: the remainder by a prime
    // keeps a run in neighbouring slots, so that reading a section walks
    // the table in order rather than missing the cache at every object.
    return static_cast<std::size_t>(static_cast<unsigned long long>(key) % m_Slots.size());
}

qvObject* qvQSALoader::ObjectIndex::find(const char* oid) const
{
    long long key = 0;
    if (!plainInteger(oid, key))
    {
        const auto it = m_Texts.find(std::string(oid));
        return it == m_Texts.end() ? nullptr : it->second;
    }
    if (m_Slots.empty())
        return nullptr;
    for (std::size_t i = slotOf(key);; i = next(i))
    {
        const Slot& slot = m_Slots[i];
        if (!slot.pObject)
            return nullptr;
        if (slot.key == key)
            return slot.pObject;
    }
}

void qvQSALoader::ObjectIndex::insert(const char* oid, qvObject* pObject)
{
    long long key = 0;
    if (!plainInteger(oid, key))
    {
        m_Texts.emplace(oid, pObject);
        return;
    }
    if ((m_nUsed + 1) * 2 > m_Slots.size())
        grow();
    for (std::size_t i = slotOf(key);; i = next(i))
    {
        Slot& slot = m_Slots[i];
        if (!slot.pObject)
        {
            slot.key = key;
            slot.pObject = pObject;
            ++m_nUsed;
            return;
        }
        if (slot.key == key)
            return;
    }
}

void qvQSALoader::ObjectIndex::grow()
{
    // Primes near the powers of two.
    static const std::size_t kSizes[] = {1021u, 2039u, 4093u, 8191u, 16381u, 32749u, 65521u, 131071u,
                                         262139u, 524287u, 1048573u, 2097143u, 4194301u, 8388593u,
                                         16777213u, 33554393u, 67108859u, 134217689u, 268435399u,
                                         536870909u, 1073741789u, 2147483647u};
    std::size_t size = m_Slots.size() * 2;
    for (std::size_t candidate : kSizes)
    {
        if (candidate > m_Slots.size())
        {
            size = candidate;
            break;
        }
    }
    std::vector<Slot> old(size, Slot{0, nullptr});
    old.swap(m_Slots);
    for (const Slot& slot : old)
    {
        if (!slot.pObject)
            continue;
        std::size_t i = slotOf(slot.key);
        while (m_Slots[i].pObject)
            i = next(i);
        m_Slots[i] = slot;
    }
}

void qvQSALoader::ObjectIndex::clear()
{
    // The table keeps its size for the next read.
    if (m_nUsed > 0)
        std::fill(m_Slots.begin(), m_Slots.end(), Slot{0, nullptr});
    m_nUsed = 0;
    m_Texts.clear();
}

void qvQSALoader::hold(qvObject* pObject)
{
    pObject->ref();
    try
    {
        m_Held.push_back(pObject);
    }
    catch (...)
    {
        pObject->unref();
        throw;
    }
}

void qvQSALoader::release(qvObject* pObject)
{
    for (std::size_t i = m_Held.size(); i-- > 0;)
    {
        if (m_Held[i] == pObject)
        {
            m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(i));
            pObject->unref();
            return;
        }
    }
}

void qvQSALoader::releaseAll()
{
    // The map and the pending links name objects that may die below.
    m_Objects.clear();
    m_PendingLinks.clear();
    m_PendingChildren.clear();
    m_Cameras.clear();
    std::vector<qvObject*> held;
    held.swap(m_Held);
    for (qvObject* pObject : held)
        pObject->unref();
}

qvObject* qvQSALoader::readObject(const qvXMLElement* pElement)
{
    if (!pElement)
        return nullptr;
    const char* oid = pElement->findAttribute("OID");
    if (oid && *oid)
    {
        if (qvObject* pKnown = m_Objects.find(oid))
            return pKnown;
    }

    qvObject* pObject = m_pObjectFactory->CreateObject(getObjectTypeByString(pElement->getName()));
    hold(pObject);

    const char* text = pElement->findAttribute("AssemblyID");
    pObject->setAssemblyID(text ? text : "");
    text = pElement->findAttribute("Name");
    pObject->setName(text ? text : "");

    if (qvNode* pNode = objectAs<qvNode>(pObject))
        readNode(pElement, pNode);
    else if (qvRenderProperty* pProperty = objectAs<qvRenderProperty>(pObject))
        readRenderProperty(pElement, pProperty);
    else if (qvRenderPropertySet* pSet = objectAs<qvRenderPropertySet>(pObject))
        readRenderPropertySet(pElement, pSet);
    else if (qvGeometry* pGeometry = objectAs<qvGeometry>(pObject))
        readGeometry(pElement, pGeometry);
    else if (qvTransform* pTransform = objectAs<qvTransform>(pObject))
        readTransform(pElement, pTransform);
    else if (qvVertexContainer* pContainer = objectAs<qvVertexContainer>(pObject))
        readVertexContainer(pElement, pContainer);
    else
    {
        QV_ASSERT(!"Unknown derived type.");
        release(pObject);
        return nullptr;
    }

    // An object without identifier can be named by nothing.
    if (oid && *oid)
        m_Objects.insert(oid, pObject);
    return pObject;
}

void qvQSALoader::readNode(const qvXMLElement* pElement, qvNode* pNode)
{
    bool enable = false;
    readAttribute<bool>(pElement, "Enable", enable);
    pNode->setEnable(enable);

    if (qvHierarchy* pHierarchy = objectAs<qvHierarchy>(pNode))
        readHierarchy(pElement, pHierarchy);
    else if (qvDrawItem* pDrawItem = objectAs<qvDrawItem>(pNode))
        readDrawItem(pElement, pDrawItem);
    else if (qvLight* pLight = objectAs<qvLight>(pNode))
        readLight(pElement, pLight);
    else if (qvCamera* pCamera = objectAs<qvCamera>(pNode))
        readCamera(pElement, pCamera);
    else
        QV_ASSERT(!"Unknown derived type.");
    pNode->load();
}

void qvQSALoader::readCamera(const qvXMLElement* pElement, qvCamera* pCamera)
{
    readPositioningProperty(pElement, pCamera);

    double fov = 0.0;
    double nearDist = 0.0;
    double farDist = 0.0;
    const qvXMLElement* pFrustum = childOf(pElement, "Frustrum");
    readAttribute<double>(pFrustum, "Fov", fov);
    readAttribute<double>(pFrustum, "Near", nearDist);
    readAttribute<double>(pFrustum, "Far", farDist);
    pCamera->setFieldOfView(fov);
    pCamera->setClippingPlane(nearDist, farDist);

    float yaw = 0.0f;
    float pitch = 0.0f;
    std::string mode;
    const qvXMLElement* pOrientation = childOf(pElement, "Orientation");
    readAttribute<float>(pOrientation, "Yaw", yaw);
    readAttribute<float>(pOrientation, "Pitch", pitch);
    readAttribute<std::string>(pOrientation, "RotationMode", mode);
    // The file holds what getOrientation answers: the negated yaw.
    pCamera->setOrientation(-yaw, pitch);

    qvCamera::qvCameraRotationMode eMode = qvCamera::QV_STD_MODE;
    if (mode == "QV_FIRST_PERSON_MODE")
        eMode = qvCamera::QV_FIRST_PERSON_MODE;
    else if (mode == "QV_THIRD_PERSON_MODE")
        eMode = qvCamera::QV_THIRD_PERSON_MODE;
    pCamera->setRotationMode(eMode);
    // Setting the mode replaced the pivot with the mode's offset; the pivot
    // that was saved is the one the camera had.
    if (childOf(pElement, "Pivot"))
        pCamera->setPivot(readVec3f(pElement, "Pivot"));
}

void qvQSALoader::readHierarchy(const qvXMLElement* pElement, qvHierarchy* pHierarchy)
{
    const std::size_t first = m_PendingChildren.size();
    if (const qvXMLElement* pChildren = childOf(pElement, "Children"))
    {
        const std::size_t count = pChildren->getChildCount();
        for (std::size_t i = 0; i < count; ++i)
        {
            const qvXMLElement* pChild = pChildren->getChild(i);
            if (pChild->getName() != "Child")
                continue;
            // The document lives until the children are linked.
            m_PendingChildren.push_back(pChild->findAttribute("OID"));
        }
    }
    m_PendingLinks.push_back(PendingLink{pHierarchy, first, m_PendingChildren.size() - first});

    if (const qvXMLElement* pTransform = childOf(pElement, "Transform"))
    {
        if (qvObject* pObject = lookUp(pTransform))
            pHierarchy->setTransform(objectAs<qvTransform>(pObject));
    }

    if (qvSwitch* pSwitch = objectAs<qvSwitch>(pHierarchy))
        readSwitch(pElement, pSwitch);
    else if (!objectAs<qvGroup>(pHierarchy))
        QV_ASSERT(!"Unknown derived type.");
}

void qvQSALoader::readSwitch(const qvXMLElement* pElement, qvSwitch* pSwitch)
{
    std::string type;
    unsigned index = 0;
    const qvXMLElement* pProperties = childOf(pElement, "SwitchProperties");
    readAttribute<std::string>(pProperties, "Type", type);
    readAttribute<unsigned>(pProperties, "ActiveChildIndex", index);
    qvSwitch::VISIBLE_TYPE eType = qvSwitch::QV_SWITCH_ALL;
    if (type == "QV_SWITCH_ACTIVE")
        eType = qvSwitch::QV_SWITCH_ACTIVE;
    else if (type == "QV_SWITCH_HIDE")
        eType = qvSwitch::QV_SWITCH_HIDE;
    pSwitch->setVisibleType(eType);
    // Only recorded: the children are linked later.
    pSwitch->setVisibleChild(index);
}

void qvQSALoader::readDrawItem(const qvXMLElement* pElement, qvDrawItem* pDrawItem)
{
    readCollisionProperty(pElement, static_cast<qvCollisionProperty*>(pDrawItem));
    if (qvShape* pShape = objectAs<qvShape>(pDrawItem))
        readShape(pElement, pShape);
    else
        QV_ASSERT(!"Unknown derived type.");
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

    if (qvObject* pObject = lookUp(childOf(pElement, "RenderPropertySet")))
    {
        qvRenderPropertySet* pRenderPropertySet = objectAs<qvRenderPropertySet>(pObject);
        QV_ASSERT(pRenderPropertySet != NULL);
        pShape->setRenderPropertySet(pRenderPropertySet);
    }

    if (qvCustomShape* pCustomShape = objectAs<qvCustomShape>(pShape))
        readCustomShape(pElement, pCustomShape);
    else
        QV_ASSERT(!"Unknown derived type.");
}

void qvQSALoader::readCustomShape(const qvXMLElement* pElement, qvCustomShape* pShape)
{
    if (qvObject* pObject = lookUp(childOf(pElement, "Geometry")))
        pShape->setGeometry(objectAs<qvGeometry>(pObject));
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

    if (qvPointLight* pPoint = objectAs<qvPointLight>(pLight))
        readPointLight(pElement, pPoint);
    else if (qvSpotLight* pSpot = objectAs<qvSpotLight>(pLight))
        readSpotLight(pElement, pSpot);
    else if (qvDirectionalLight* pDirectional = objectAs<qvDirectionalLight>(pLight))
        readDirectionalLight(pElement, pDirectional);
    else
        QV_ASSERT(!"Unknown derived type.");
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
    const qvXMLElement* pSpot = childOf(pElement, "Spot");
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

void qvQSALoader::readRenderProperty(const qvXMLElement* pElement, qvRenderProperty* pProperty)
{
    if (qvBlendingRenderProperty* pBlending = objectAs<qvBlendingRenderProperty>(pProperty))
    {
        pBlending->setSourceFactor(glEnumAttribute(pElement, "Src"));
        pBlending->setDestinationFactor(glEnumAttribute(pElement, "Dst"));
    }
    else if (qvMaterialRenderProperty* pMaterial = objectAs<qvMaterialRenderProperty>(pProperty))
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
    else if (qvFogRenderProperty* pFog = objectAs<qvFogRenderProperty>(pProperty))
    {
        float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float density = 0.0f;
        float minRange = 0.0f;
        float maxRange = 0.0f;
        const qvXMLElement* pAttributes = childOf(pElement, "Attributes");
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
    else
        QV_ASSERT(!"Unknown derived type.");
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
    if (qvObject* pObject = lookUp(childOf(pElement, "VertexContainer")))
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
    const qvXMLElement* pVertices = childOf(pElement, "Vertices");
    const qvXMLElement* pNormals = childOf(pElement, "Normals");
    const qvXMLElement* pColors = childOf(pElement, "Colors");
    const qvXMLElement* pIndexVecs = childOf(pElement, "IndexVecs");
    const qvXMLElement* pTexCoords = childOf(pElement, "TexCoords");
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

    // A stated count only sizes the array as far as the text has groups for,
    // so a huge "Count" allocates nothing.
    auto readList3 = [](const qvXMLElement* pList, unsigned count, qvArray3f& array) {
        if (count == 0)
            return;
        const std::string text = pList->getValue();
        const unsigned groups = countGroups(text);
        parseVec3fList(text, (count < groups ? count : groups) + 1, array);
    };
    readList3(pVertices, vertexCount, *pContainer->m_pVertexArray);
    readList3(pNormals, normalCount, *pContainer->m_pNormalsArray);
    readList3(pColors, colorCount, *pContainer->m_pColorArray);
    if (texCoordCount > 0)
    {
        const std::string text = pTexCoords->getValue();
        const unsigned groups = countGroups(text);
        parseVec2fList(text, (texCoordCount < groups ? texCoordCount : groups) + 1,
                       *pContainer->m_pTextureCoordinateArray);
    }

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

    // One row per "{Size: n;i,j,...}" group, at most "Count" of them; a row
    // takes at most n indices and at most those the group holds, and leaves
    // out the indices that name no vertex.
    static const char kSize[] = "{Size: ";
    const std::size_t sizeLength = sizeof(kSize) - 1;
    const std::string text = pIndexVecs->getValue();
    const char* data = text.c_str();
    std::vector<std::vector<unsigned>> rows;
    std::size_t pos = 0;
    while (rows.size() < indexCount)
    {
        const std::size_t start = text.find(kSize, pos);
        if (start == std::string::npos)
            break;
        const std::size_t body = start + sizeLength;
        std::size_t end = text.find('}', body);
        if (end == std::string::npos)
            end = text.size();
        std::size_t semicolon = text.find(';', body);
        if (semicolon == std::string::npos || semicolon > end)
            semicolon = end;

        const unsigned long long size = readIndex(data + body);
        rows.emplace_back();
        std::vector<unsigned>& row = rows.back();
        if (size > 0 && semicolon < end)
        {
            // Only a group with some digit holds numbers.
            const char* first = data + semicolon + 1;
            const char* last = data + end;
            bool hasNumbers = false;
            for (const char* p = first; p < last && !hasNumbers; ++p)
                hasNumbers = *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n';
            unsigned long long taken = 0;
            for (const char* p = first; hasNumbers && p <= last && taken < size; ++taken)
            {
                const unsigned long long index = readIndex(p);
                if (index < vertices)
                    row.push_back(static_cast<unsigned>(index));
                const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(last - p)));
                if (!comma)
                    break;
                p = comma + 1;
            }
        }
        pos = end;
    }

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
    for (const PendingLink& link : m_PendingLinks)
    {
        qvHierarchy* pHierarchy = link.pHierarchy;
        for (std::size_t i = link.first; i < link.first + link.count; ++i)
        {
            const char* oid = m_PendingChildren[i];
            if (!oid || !*oid)
                continue;
            qvObject* pObject = m_Objects.find(oid);
            if (!pObject)
                continue;
            qvNode* pChild = objectAs<qvNode>(pObject);
            QV_ASSERT(pChild != NULL);
            if (!pChild)
                continue;
            // A hierarchy may not end up under itself.
            if (isSelfOrAncestor(pChild, pHierarchy))
            {
                QV_ASSERT(!"A hierarchy cannot contain itself.");
                continue;
            }
            pHierarchy->addChild(pChild);
        }
        if (qvSwitch* pSwitch = objectAs<qvSwitch>(pHierarchy))
            pSwitch->setVisibleChild(pSwitch->getVisibleChildIndex());
    }
}

void qvQSALoader::readCameras()
{
    const qvXMLElement* pCameras = childOf(m_pSceneStructure->m_pRoot, "Camera");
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

    if (const qvXMLElement* pWorld = childOf(m_pSceneStructure->m_pRoot, "World"))
    {
        qvGroup* pGroup = nullptr;
        if (pWorld->getChildCount() > 0)
        {
            pGroup = new qvGroup;
            hold(pGroup);
            attachWorld(pGroup);
        }
        pRoot->setWorldRoot(pGroup);
    }

    const bool player = pRoot->existsPlayerEntity();
    const bool camera = pRoot->getSceneCamera() != nullptr;
    if (!player && !camera)
        pRoot->init();
    else if (camera && (pRoot->isSceneCameraUsed() || !player))
        pRoot->useSceneCamera();
    else if (player && pRoot->isPlayerEntityUsed())
        pRoot->usePlayerEntityCamera();
}

void qvQSALoader::attachWorld(qvGroup* pGroup)
{
    const qvXMLElement* pWorld = childOf(m_pSceneStructure->m_pRoot, "World");
    if (!pWorld)
        return;
    const std::size_t count = pWorld->getChildCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (qvObject* pObject = lookUp(pWorld->getChild(i)))
            pGroup->addChild(objectAs<qvNode>(pObject));
    }
}
