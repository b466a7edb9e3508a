/*
 * Writes a scene as an ASCII scene document. save builds it through buildDocument and hands its
 * file, together with the entity network's side files, to one save transaction; when any step
 * fails it puts the scene's and network's file names back. buildDocument lays out the skeleton and
 * then writes from the scene camera and each world entry, and saveObject walks everything they
 * refer to depth first. Each object's element is built alone in a scratch document, turned into
 * text and appended to its section's string. A pointer hash set keeps each object to one write,
 * and BuildScope clears this state on every exit.
 */
#include "io/qvqsasaver.h"

#include "base/qvassert.h"
#include "base/qvobjecttypes.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetnames.h"
#include "entitynet/qventitynetsaver.h"
#include "base/qvflagscope.h"
#include "io/qvqsanames.h"
#include "io/qvqsascenestructure.h"
#include "io/qvunkeptbonelinks.h"
#include "io/qvsavetransaction.h"
#include "io/qvscenefilenames.h"
#include "io/qvscenestorage.h"
#include "io/qvxmlsaverutils.h"
#include "physics/qvcollisionproperty.h"
#include "render/qvrenderstate.h"
#include "render/qvtextureimage.h"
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
#include "scene/qvkindregistry.h"
#include "scene/qvlight.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvmd2model.h"
#include "scene/qvmd3model.h"
#include "scene/qvmodel.h"
#include "scene/qvplane.h"
#include "scene/qvpointlight.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvprimitive.h"
#include "scene/qvquadricshape.h"
#include "scene/qvrenderproperty.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsceneroot.h"
#include "scene/qvshape.h"
#include "scene/qvsphere.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvterrain.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvtube.h"
#include "scene/qvvertexcontainer.h"

#include "qvmarkup.h"
#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlfstream.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <iterator>

using namespace qvXMLSaverUtils;
using qvNameTable::toName;

namespace
{
// Set as a comment of the document before the top element is made.
const char kComment[] = "qvSceneGraph ASCII scene";

// The identifier text of an object, as getObjectIDAsString writes it.
std::string objectID(const qvObject* pObject)
{
    // to_chars writes no leading zeros and no '+'. This is the form the loader's object index keys
    // by value when the text has at most 18 digits.
    char text[24];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), pObject->getObjectID());
    return std::string(text, result.ptr);
}

// A colour element with "Red", "Green", "Blue" and "Alpha".
void writeColor(qvXMLElement* pElement, const char* name, float r, float g, float b, float a)
{
    qvXMLElement* pColor = qvMarkup::setElement(pElement, name, false);
    writeAttribute<float>(pColor, "Red", r);
    writeAttribute<float>(pColor, "Green", g);
    writeAttribute<float>(pColor, "Blue", b);
    writeAttribute<float>(pColor, "Alpha", a);
}

void writeAttenuation(qvXMLElement* pElement, float value, qvLight::qvLightAttenuation kind)
{
    // A kind outside qvQSANames::kAttenuations is written under the table's fallback name.
    qvXMLElement* pAttenuation = qvMarkup::setElement(pElement, "Attenuation", false);
    writeAttribute<float>(pAttenuation, "Value", value);
    writeAttribute<std::string>(pAttenuation, "Type",
                                toName(qvQSANames::kAttenuations, kind, qvQSANames::kUnknownAttenuationName));
}

// The line rule of the lists: a line break after every (limit + 1)-th item.
void breakLine(std::string& text, unsigned& counter, unsigned limit)
{
    // With limit 2 the counter goes 0, 1, 2 over three items and the third gets the break, then it
    // restarts at 0; with limit 10 every eleventh item gets one.
    if (counter == limit)
    {
        text += '\n';
        counter = 0;
    }
    else
        ++counter;
}

// One brace group per item of the array, with the given number of
// components each; the line rule with limit after each group, the counter
// starting where the caller has it.
template <class Array>
void appendList(std::string& text, const Array& array, unsigned components, unsigned limit, unsigned& counter)
{
    // The array is flat, with components values per item, so item i starts at i * components. Two
    // three-component items give "{x,y,z}{x,y,z}", each value as appendNumber writes it.
    const unsigned count = array.getNumberOfElements();
    const float* pValues = array.getArray();
    for (unsigned i = 0; i < count; ++i)
    {
        text += '{';
        for (unsigned c = 0; c < components; ++c)
        {
            if (c > 0)
                text += ',';
            appendNumber(text, pValues[i * components + c]);
        }
        text += '}';
        breakLine(text, counter, limit);
    }
}

void appendUnsigned(std::string& text, unsigned value)
{
    char number[16];
    const std::to_chars_result result = std::to_chars(number, number + sizeof(number), value);
    text.append(number, result.ptr);
}

}

// Runs on every exit from a build: the record, the scratch document, the
// section texts and the walk's state go.
class qvQSASaver::BuildScope
{
public:
    explicit BuildScope(qvQSASaver& saver) : m_saver(saver) {}
    // Declared in buildDocument before its scratch document, so this destructor runs after that
    // document is gone and nulls the pointer to it. Section texts left unmoved by a failed or
    // thrown build are freed here, and the swap frees the written set's memory.
    ~BuildScope()
    {
        m_saver.m_pScratch = nullptr;
        m_saver.m_Pending.clear();
        std::vector<const qvObject*>().swap(m_saver.m_Written);
        m_saver.m_nWritten = 0;
        for (std::string& text : m_saver.m_SectionTexts)
            std::string().swap(text);
    }

    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    qvQSASaver& m_saver;
};

qvQSASaver::qvQSASaver()
    : m_nWritten(0), m_bFileNameChanged(false), m_pScratch(nullptr)
{
    for (qvXMLNode*& pSection : m_pSections)
        pSection = nullptr;
}

qvQSASaver::~qvQSASaver()
{
}

qvSceneSaver* qvQSASaver::reInstance()
{
    // A fresh saver with none of this one's state.
    return new qvQSASaver;
}

bool qvQSASaver::save(qvSceneRoot* pScene, const std::string& sstrFileName)
{
    QV_ASSERT(pScene != NULL);
    QV_ASSERT(!sstrFileName.empty());
    // Checked again after the asserts, so a null scene or an empty name returns false instead of
    // going on.
    if (!pScene || sstrFileName.empty())
        return false;
    qvFlagScope inUse(m_bInUse);
    const qvUnkeptBoneLinkCheck boneLinks(pScene, sstrFileName);

    // A save that fails leaves the scene and its network under the names
    // they had, so that the next save under the new name writes the side
    // files again.
    const std::string previousName = pScene->getFileName();
    // buildDocument may rename the scene and writeContents may rename the shape file, so these are
    // the values to restore.
    qvEntityNet& net = pScene->getEntityNet();
    const std::string previousNetFile = net.getNetFileName();
    const std::string previousShapeFile = net.getShapeFileName();
    // The side files that the network saver writes join this save: all of
    // its files take their places together, or none does.
    qvSaveTransaction transaction;
    qvXMLDocument document(sstrFileName);
    bool complete = buildDocument(pScene, sstrFileName, document);
    // Without a top element there is nothing to write, so the transaction is told of the failure
    // instead.
    if (!document.getTopLevelElement())
    {
        transaction.fail(sstrFileName, "no document could be made");
        complete = false;
    }
    else
        complete = transaction.writeFile(sstrFileName, [&document](std::FILE* pFile) {
            qvXMLFStream().writeDocument(document, pFile);
            return true;
        }) && complete;
    complete = transaction.commit() && complete;
    // A failure in the build, the write or the commit restores all three names.
    if (!complete)
    {
        pScene->setFileName(previousName);
        net.setNetFileName(previousNetFile);
        net.setShapeFileName(previousShapeFile);
    }
    return complete;
}

bool qvQSASaver::buildDocument(qvSceneRoot* pScene, const std::string& fileName, qvXMLDocument& document)
{
    QV_ASSERT(pScene != NULL);
    QV_ASSERT(!fileName.empty());
    if (!pScene || fileName.empty())
        return false;
    qvFlagScope inUse(m_bInUse);
    BuildScope scope(*this);

    // The scene takes the new name before anything is written, so writeContents names the network
    // file after it and makes the network's path relative to it.
    m_bFileNameChanged = pScene->getFileName() != fileName;
    if (m_bFileNameChanged)
        pScene->setFileName(fileName);

    document.setFileName(fileName);
    // The skeleton of empty sections. Failing here leaves the document without a top element,
    // which save then reports.
    std::unique_ptr<qvQSASceneStructure> pSceneStructure = writeStructure(pScene, document);
    QV_ASSERT(pSceneStructure != NULL);
    if (!pSceneStructure)
        return false;
    // relativeToScene reads this name while objects are written.
    pSceneStructure->m_strFileName = fileName;
    // Each object's element is made here, written out as text and dropped,
    // so that only one object is ever held as a tree.
    qvXMLDocument scratch;
    m_pScratch = &scratch;

    // The mark and the version form one text, the value of Header's Version.
    std::string version(qvQSANames::kFormatMark);
    version += qvQSANames::kVersion;
    writeChildValue<std::string>(pSceneStructure->m_pHeader, "Version", version);
    const bool complete = writeContents(pScene, *pSceneStructure);
    // Everything is written into m_SectionTexts first. Only here does each non-empty text become
    // raw markup of its section element, so a section with nothing in it stays an empty element.
    for (int section = 0; section < SECTION_COUNT; ++section)
    {
        if (!m_SectionTexts[section].empty())
            m_pSections[section]->addMarkup(std::move(m_SectionTexts[section]));
    }
    return complete;
}

std::unique_ptr<qvQSASceneStructure> qvQSASaver::writeStructure(qvSceneRoot* pScene, qvXMLDocument& document)
{
    document.setHeader("1.0", "utf-8");
    qvMarkup::setComment(document.getRoot(), kComment, 0);
    // The top element is named after the scene's object type.
    qvXMLElement* pTop = qvMarkup::setElement(document.getRoot(), getStringByObjectType(pScene->getObjectType()), false);
    if (!pTop)
        return nullptr;

    std::unique_ptr<qvQSASceneStructure> pStructure(new qvQSASceneStructure);
    pStructure->m_pTopElement = pTop;
    pStructure->m_pHeader = qvMarkup::setElement(pTop, qvQSANames::kHeader, false);
    static_assert(HIERARCHY + 1 == qvQSANames::kObjectSectionCount, "the object sections in document order");
    // Setting the elements in this order lays the document out as the loader's outline expects:
    // Header, then the object sections, then Root last.
    for (int section = 0; section <= HIERARCHY; ++section)
        m_pSections[section] = qvMarkup::setElement(pTop, qvQSANames::kObjectSections[section], false);
    pStructure->m_pRoot = qvMarkup::setElement(pTop, qvQSANames::kRoot, false);
    pStructure->m_pRenderProperties = m_pSections[RENDER_PROPERTIES];
    pStructure->m_pRenderPropertySets = m_pSections[RENDER_PROPERTY_SETS];
    pStructure->m_pTransforms = m_pSections[TRANSFORMS];
    pStructure->m_pVertexContainers = m_pSections[VERTEX_CONTAINERS];
    pStructure->m_pGeometries = m_pSections[GEOMETRIES];
    pStructure->m_pLights = m_pSections[LIGHTS];
    pStructure->m_pShapes = m_pSections[SHAPES];
    pStructure->m_pHierarchy = m_pSections[HIERARCHY];
    // CAMERAS and WORLD take section slots too, so writeObject and flushScratch treat the camera
    // and the world's entries like objects of a section.
    m_pSections[CAMERAS] = qvMarkup::setElement(pStructure->m_pRoot, qvQSANames::kCamera, false);
    qvMarkup::setElement(pStructure->m_pRoot, qvQSANames::kEntities, false);
    m_pSections[WORLD] = qvMarkup::setElement(pStructure->m_pRoot, qvQSANames::kWorld, false);
    return pStructure;
}

bool qvQSASaver::writeContents(qvSceneRoot* pScene, const qvQSASceneStructure& structure)
{
    // The scene camera is written before the world, into the Camera text that getSectionElement
    // picks for it.
    if (qvCamera* pCamera = pScene->getSceneCamera())
        saveObject(pCamera, structure);

    bool complete = true;
    qvEntityNet& net = pScene->getEntityNet();
    // An empty network writes no network file and no EntityNet reference.
    if (!net.empty())
    {
        std::string netFile = net.getNetFileName();
        // After a rename, or when the network has no file yet, both side files are named from the
        // scene file's stem: the network file for this save, and the shape file on the network
        // itself.
        if (m_bFileNameChanged || netFile.empty())
        {
            // Named after the scene file, never after a directory.
            const std::string stem = qvSceneStorage::getFileStem(pScene->getFileName());
            netFile = stem + qvEntityNetNames::kNetworkFileEnding;
            net.setShapeFileName(stem + qvEntityNetNames::kShapeFileEnding);
        }
        // Written on every save, also under the name the scene had: the
        // entities may have changed since the network file was written.
        complete = qvEntityNetSaver().save(net, netFile);
        // The reference is written relative to the scene file's path.
        writeChildAttribute<std::string>(structure.m_pRoot, "EntityNet", "FileName",
                                         relativePath(pScene->getFileName(), netFile));
    }

    qvGroup* pWorld = pScene->getWorldRoot();
    // Without a world, or without a World element, only the camera and the network are written.
    if (!pWorld || !m_pSections[WORLD])
        return complete;
    for (const auto* pEntry = pWorld->getChildren().getHead(); pEntry; pEntry = pEntry->getNext())
    {
        const qvNode* pChild = pEntry->m_Value;
        // The entry goes through the scratch into the World text before saveObject uses the
        // scratch for the child, because the scratch holds one element at a time.
        qvXMLElement* pObject = m_pScratch->getRoot()->addElement("SceneObject");
        writeAttribute<std::string>(pObject, "OID", objectID(pChild));
        flushScratch(WORLD);
        // The child and everything it refers to follow in their own sections. A child already
        // written is only listed here.
        saveObject(pChild, structure);
    }
    return complete;
}

qvXMLNode* qvQSASaver::getSectionElement(const qvObject* pObject, const qvObjectKind* pKind) const
{
    // The first matching class decides, in this order. A kind that is both a qvHierarchy and a
    // qvDrawItem, for example, goes to Hierarchy.
    if (qvKindRegistry::is<qvHierarchy>(pObject, pKind))
        return m_pSections[HIERARCHY];
    if (qvKindRegistry::is<qvRenderProperty>(pObject, pKind))
        return m_pSections[RENDER_PROPERTIES];
    if (qvKindRegistry::is<qvRenderPropertySet>(pObject, pKind))
        return m_pSections[RENDER_PROPERTY_SETS];
    if (qvKindRegistry::is<qvTransform>(pObject, pKind))
        return m_pSections[TRANSFORMS];
    if (qvKindRegistry::is<qvVertexContainer>(pObject, pKind))
        return m_pSections[VERTEX_CONTAINERS];
    if (qvKindRegistry::is<qvGeometry>(pObject, pKind))
        return m_pSections[GEOMETRIES];
    if (qvKindRegistry::is<qvDrawItem>(pObject, pKind))
        return m_pSections[SHAPES];
    if (qvKindRegistry::is<qvLight>(pObject, pKind))
        return m_pSections[LIGHTS];
    if (qvKindRegistry::is<qvCamera>(pObject, pKind))
        return m_pSections[CAMERAS];
    // Null for an object of none of these classes; writeObject then leaves it unwritten.
    QV_ASSERT(!"Unknown derived type.");
    return nullptr;
}

void qvQSASaver::saveObject(const qvObject* pObject, const qvQSASceneStructure& structure)
{
    QV_ASSERT(pObject != NULL);
    if (!pObject)
        return;
    // Depth first, as if each writer wrote what it refers to right after the
    // reference: the objects an element names are taken in order, each with
    // everything below it, before the next.
    m_Pending.push_back(pObject);
    while (!m_Pending.empty())
    {
        const qvObject* pNext = m_Pending.back();
        m_Pending.pop_back();
        // An object named twice, or reached again through a cycle, is written once, since it is
        // marked before its writer runs.
        if (isWritten(pNext))
            continue;
        // Only what this object's writer pushes is reversed; older pending entries keep their
        // order below it.
        const std::size_t mark = m_Pending.size();
        writeObject(pNext, structure);
        // Example: a hierarchy H with transform T and children A and B pushes T, A, B. Reversing
        // gives B, A, T, so T is popped and written with all it names before A, then B, which is
        // the order a recursive writer would take.
        std::reverse(m_Pending.begin() + static_cast<std::ptrdiff_t>(mark), m_Pending.end());
    }
}

void qvQSASaver::writeObject(const qvObject* pObject, const qvQSASceneStructure& structure)
{
    // pKind may be null. The element is then named from the object type and no writer runs.
    const qvObjectKind* pKind = qvKindRegistry::find(pObject->getObjectType());
    const qvXMLNode* pXMLNodeParent = getSectionElement(pObject, pKind);
    QV_ASSERT(pXMLNodeParent != NULL);
    // Not written: a later reference tries again.
    if (!pXMLNodeParent)
        return;
    // The pointer search turns the section element back into its slot index, CAMERAS and WORLD
    // included, for flushScratch.
    const int section = static_cast<int>(std::find(m_pSections, m_pSections + SECTION_COUNT, pXMLNodeParent) - m_pSections);
    // Marked before its writer runs, so a reference back to it from its own writer finds it
    // written.
    markWritten(pObject);

    qvXMLElement* pElement = m_pScratch->getRoot()->addElement(
        pKind ? qvKindRegistry::nameOf(*pKind) : getStringByObjectType(pObject->getObjectType()));
    // Name only when not empty; OID and AssemblyID always.
    if (!pObject->getName().empty())
        writeAttribute<std::string>(pElement, "Name", pObject->getName());
    writeAttribute<std::string>(pElement, "OID", objectID(pObject));
    writeAttribute<std::string>(pElement, "AssemblyID", pObject->getAssemblyID());

    // With no writer, the element keeps only these attributes and is still flushed.
    if (!pKind || !pKind->writeAscii)
        QV_ASSERT(!"Unknown derived type.");
    else
        pKind->writeAscii(*this, pObject, pElement, structure);
    // refer only queues the objects this element names. Their elements are made later, after this
    // one has become text.
    flushScratch(section);
}

namespace
{
// mask is the table size less one, and the size is a power of two.
std::size_t slotOf(const qvObject* pObject, std::size_t mask)
{
    // Objects lie at least 16 bytes apart; the multiplier spreads the rest.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(pObject) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
}
}

bool qvQSASaver::isWritten(const qvObject* pObject) const
{
    // Empty before the first mark of a build.
    if (m_Written.empty())
        return false;
    const std::size_t mask = m_Written.size() - 1;
    // The table is never more than half full, so the probe meets a null slot and ends.
    for (std::size_t i = slotOf(pObject, mask);; i = (i + 1) & mask)
    {
        if (m_Written[i] == pObject)
            return true;
        if (!m_Written[i])
            return false;
    }
}

void qvQSASaver::markWritten(const qvObject* pObject)
{
    // The first mark makes 64 slots. The 33rd object doubles them to 128, since (32 + 1) * 2 = 66
    // > 64.
    if ((m_nWritten + 1) * 2 > m_Written.size())
    {
        std::vector<const qvObject*> old(std::max<std::size_t>(64, m_Written.size() * 2), nullptr);
        old.swap(m_Written);
        m_nWritten = 0;
        // Old entries go back in through markWritten with the count reset. At a quarter of the new
        // size they never trigger another growth.
        for (const qvObject* pOld : old)
            if (pOld)
                markWritten(pOld);
    }
    const std::size_t mask = m_Written.size() - 1;
    std::size_t i = slotOf(pObject, mask);
    while (m_Written[i])
        i = (i + 1) & mask;
    m_Written[i] = pObject;
    ++m_nWritten;
}

void qvQSASaver::flushScratch(int section)
{
    // Objects stand two levels below the top element, cameras and world
    // entries three.
    const std::size_t depth = section == CAMERAS || section == WORLD ? 3 : 2;
    // appendNode adds the scratch root's content as text to the section's string. Clearing the
    // root then leaves the scratch empty for the next element.
    qvXMLFStream().appendNode(*m_pScratch->getRoot(), depth, m_SectionTexts[section]);
    m_pScratch->getRoot()->clearChildren();
}

void qvQSASaver::refer(qvXMLNode* pParent, const char* name, const qvObject* pObject, bool createNew)
{
    // createNew is passed to setElement. It is true from list writers such as writeHierarchy's
    // Child entries, and false for single references such as Transform.
    qvXMLElement* pReference = qvMarkup::setElement(pParent, name, createNew);
    writeAttribute<std::string>(pReference, "OID", objectID(pObject));
    // Queued, not written: saveObject writes it after the current element is flushed, unless it is
    // already written.
    m_Pending.push_back(pObject);
}

std::string qvQSASaver::relativeToScene(const qvQSASceneStructure& structure, const std::string& file)
{
    // Meaningful only during a build, when m_strFileName holds the file being written.
    return qvSceneFileNames::relativeToScene(structure.m_strFileName, file);
}

void qvQSASaver::writeNode(const qvNode* pNode, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    writeAttribute<bool>(pElement, "Enable", pNode->isEnabled());
}

void qvQSASaver::writeCamera(const qvCamera* pCamera, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    writePositioningProperty(pCamera, pElement);

    // The frustum values are read as doubles and written at that precision.
    double fov = 0.0;
    double nearDist = 0.0;
    double farDist = 0.0;
    pCamera->getFieldOfView(fov);
    pCamera->getClippingPlane(nearDist, farDist);
    qvXMLElement* pFrustum = qvMarkup::setElement(pElement, "Frustrum", false);
    writeAttribute<double>(pFrustum, "Fov", fov);
    writeAttribute<double>(pFrustum, "Near", nearDist);
    writeAttribute<double>(pFrustum, "Far", farDist);

    float yaw = 0.0f;
    float pitch = 0.0f;
    // Yaw and pitch go together with the rotation mode on one Orientation child.
    pCamera->getOrientation(yaw, pitch);
    qvXMLElement* pOrientation = qvMarkup::setElement(pElement, "Orientation", false);
    writeAttribute<float>(pOrientation, "Yaw", yaw);
    writeAttribute<float>(pOrientation, "Pitch", pitch);
    // A mode outside qvQSANames::kRotationModes goes out under the table's fallback name.
    writeAttribute<std::string>(
        pOrientation, "RotationMode",
        toName(qvQSANames::kRotationModes, pCamera->getRotationMode(), qvQSANames::kUnknownRotationModeName));
}

void qvQSASaver::writeHierarchy(const qvHierarchy* pHierarchy, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    // Only a hierarchy with a transform gets a Transform reference; the transform is queued like
    // any reference.
    if (const qvTransform* pTransform = pHierarchy->getTransform())
        refer(pElement, "Transform", pTransform, false);
    // Children is written even for a hierarchy with none. Its Child entries keep the list's order,
    // and the loader's outline cuts this list out of the hierarchy's text.
    qvXMLElement* pChildren = qvMarkup::setElement(pElement, "Children", false);
    for (const auto* pEntry = pHierarchy->getChildren().getHead(); pEntry; pEntry = pEntry->getNext())
        refer(pChildren, "Child", pEntry->m_Value, true);
}

void qvQSASaver::writeGroup(const qvGroup*, qvXMLElement*, const qvQSASceneStructure&)
{
}

void qvQSASaver::writeSwitch(const qvSwitch* pSwitch, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    qvXMLElement* pProperties = qvMarkup::setElement(pElement, "SwitchProperties", false);
    // A type outside kSwitchTypes goes out under the fallback name; the child index follows as an
    // unsigned number.
    writeAttribute<std::string>(
        pProperties, "Type",
        toName(qvQSANames::kSwitchTypes, pSwitch->getVisibleType(), qvQSANames::kUnknownSwitchTypeName));
    writeAttribute<unsigned>(pProperties, "ActiveChildIndex", pSwitch->getVisibleChildIndex());
}

void qvQSASaver::writeDrawItem(const qvDrawItem* pDrawItem, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    writeCollisionProperty(pDrawItem, pElement);
}

void qvQSASaver::writeShape(const qvShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    const qvRenderState& state = pShape->getRenderState();
    // A list asked for is written as one: the loader asks for it again.
    writeAttribute<bool>(pElement, "DisplayList", state.isCompiled() || state.isCompileRequested());
    writeAttribute<bool>(pElement, "Culling", state.isCulled());
    // The set is queued, and through it its properties, each landing in its own section.
    if (const qvRenderPropertySet* pSet = pShape->getRenderPropertySet())
        refer(pElement, "RenderPropertySet", pSet, false);
}

void qvQSASaver::writePrimitive(const qvPrimitive* pPrimitive, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    unsigned s = 0;
    unsigned t = 0;
    pPrimitive->getTesselation(s, t);
    qvXMLElement* pCount = qvMarkup::setElement(pElement, "TriangleCount", false);
    writeAttribute<unsigned>(pCount, "s", s);
    writeAttribute<unsigned>(pCount, "t", t);
}

void qvQSASaver::writeCube(const qvCube* pCube, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    pCube->getDimension(x, y, z);
    qvXMLElement* pDimension = qvMarkup::setElement(pElement, "Dimension", false);
    writeAttribute<float>(pDimension, "Wide", x);
    writeAttribute<float>(pDimension, "Height", y);
    writeAttribute<float>(pDimension, "Depth", z);
}

void qvQSASaver::writeSphere(const qvSphere* pSphere, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    writeAttribute<float>(pElement, "Radius", pSphere->getRadius());
}

void qvQSASaver::writePlane(const qvPlane* pPlane, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    qvVec3f u;
    qvVec3f v;
    pPlane->getSize(u, v);
    qvXMLElement* pSize = qvMarkup::setElement(pElement, "Size", false);
    writeVec3f(u, "directionS", pSize, false);
    writeVec3f(v, "directionT", pSize, false);
}

void qvQSASaver::writeTube(const qvTube* pTube, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    qvXMLElement* pPoints = qvMarkup::setElement(pElement, "Controlpoints", false);
    // One Point child per control point, in the tube's order.
    for (const qvVec3f& point : pTube->getControlPoints())
        writeVec3f(point, "Point", pPoints, true);
    writeChildValue<float>(pElement, "Radius", pTube->getRadius());
}

void qvQSASaver::writeTerrain(const qvTerrain* pTerrain, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    unsigned x = 0;
    unsigned y = 0;
    pTerrain->getSize(x, y);
    qvXMLElement* pSize = qvMarkup::setElement(pElement, "Size", false);
    // Read back as integers, which give the same unsigned sizes.
    writeAttribute<int>(pSize, "s", static_cast<int>(x));
    writeAttribute<int>(pSize, "t", static_cast<int>(y));
    float min = 0.0f;
    float max = 0.0f;
    pTerrain->getScaledHeight(min, max);
    qvXMLElement* pMap = qvMarkup::setElement(pElement, "TerrainMap", false);
    writeAttribute<float>(pMap, "MinimumHeight", min);
    writeAttribute<float>(pMap, "MaximumHeight", max);
    // As the terrain stores it: not made relative to the scene file.
    writeValue<std::string>(pMap, pTerrain->getTerrainMap());
}

void qvQSASaver::write3DFontShape(const qv3DFontShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    std::string name;
    float width = 0.0f;
    float height = 0.0f;
    float depth = 0.0f;
    int weight = 0;
    bool italic = false;
    bool underlined = false;
    pShape->getFont(name, width, height, depth, weight, italic, underlined);
    float orientation[4];
    pShape->getOrientation(orientation[0], orientation[1], orientation[2], orientation[3]);
    // Left out when the text is not turned, so that such texts are written
    // as they always were.
    if (std::any_of(std::begin(orientation), std::end(orientation), [](float value) { return value != 0.0f; }))
    {
        qvXMLElement* pOrientation = qvMarkup::setElement(pElement, qvQSANames::kTextOrientation, false);
        // Names and values pair by index: Angle, X, Y and Z take getOrientation's four values in
        // order.
        for (std::size_t i = 0; i < std::size(orientation); ++i)
            writeAttribute<float>(pOrientation, qvQSANames::kTextOrientationValues[i], orientation[i]);
    }
    qvXMLElement* pFont = qvMarkup::setElement(pElement, "Font", false);
    writeAttribute<bool>(pFont, "Italic", italic);
    writeAttribute<bool>(pFont, "Underlined", underlined);
    writeAttribute<float>(pFont, "Width", width);
    writeAttribute<float>(pFont, "Height", height);
    writeAttribute<float>(pFont, "Depth", depth);
    writeAttribute<int>(pFont, "Weight", weight);
    writeAttribute<std::string>(pFont, "Name", name);
    // The text is the value of a Text child, written after Font.
    writeChildValue<std::string>(pElement, "Text", pShape->getText());
}

void qvQSASaver::writeQuadricShape(const qvQuadricShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    const qvQuadricShape::QuadricData* pData = pShape->getQuadricData();
    QV_ASSERT(pData != NULL);
    // Without data the element keeps only the attributes writeObject gave it.
    if (!pData)
        return;
    qvXMLElement* pProperties = qvMarkup::setElement(pElement, "Properties", false);
    writeAttribute<int>(pProperties, "Slices", pData->m_nSlices);
    writeAttribute<int>(pProperties, "Stacks", pData->m_nStacks);

    const qvQuadricShape::QuadricType type = pShape->getQuadricType();
    std::string typeName;
    // A kind outside kQuadricTypes still has Slices and Stacks but gets no Type, as qvQSANames
    // describes for the loader.
    if (!toName(qvQSANames::kQuadricTypes, type, typeName))
    {
        QV_ASSERT(!"Unknown type.");
        return;
    }
    writeAttribute<std::string>(pElement, "Type", typeName);
    // The values of a kind are those of data of that kind; data of another
    // kind (the shape then draws nothing) gives none.
    if (pData->getType() != type)
        return;
    // The casts below rely on getType matching type, checked just above.
    switch (type)
    {
    case qvQuadricShape::CYLINDER:
    {
        const auto* pCylinder = static_cast<const qvQuadricShape::CylinderData*>(pData);
        writeAttribute<double>(pProperties, "BaseRadius", pCylinder->m_dBaseRadius);
        writeAttribute<double>(pProperties, "TopRadius", pCylinder->m_dTopRadius);
        writeAttribute<double>(pProperties, "Height", pCylinder->m_dHeight);
        break;
    }
    case qvQuadricShape::DISK:
    {
        const auto* pDisk = static_cast<const qvQuadricShape::DiskData*>(pData);
        writeAttribute<double>(pProperties, "InnerRadius", pDisk->m_dInnerRadius);
        writeAttribute<double>(pProperties, "OuterRadius", pDisk->m_dOuterRadius);
        break;
    }
    case qvQuadricShape::SPHERE:
        writeAttribute<double>(pProperties, "Radius", static_cast<const qvQuadricShape::SphereData*>(pData)->m_dRadius);
        break;
    case qvQuadricShape::PARTIAL_DISK:
    {
        const auto* pPartialDisk = static_cast<const qvQuadricShape::PartialDiskData*>(pData);
        writeAttribute<double>(pProperties, "StartAngle", pPartialDisk->m_dStartAngle);
        writeAttribute<double>(pProperties, "SweepAngle", pPartialDisk->m_dSweepAngle);
        writeAttribute<double>(pProperties, "InnerRadius", pPartialDisk->m_dInnerRadius);
        writeAttribute<double>(pProperties, "OuterRadius", pPartialDisk->m_dOuterRadius);
        break;
    }
    }
}

void qvQSASaver::writeParticles(const qvPointSpritesParticles* pParticles, qvXMLElement* pElement,
                                const qvQSASceneStructure&)
{
    writeChildValue<bool>(pElement, "AirResistence", pParticles->getAirResistence());
    writeVec3f(pParticles->getColor(), "Color", pElement);
    writeVec3f(pParticles->getGravity(), "Gravity", pElement);
    writeVec3f(pParticles->getVelocity(), "Velocity", pElement);
    writeVec3f(pParticles->getWind(), "Wind", pElement);
    // For information only; the last direction drawn, so that saving twice
    // writes the same file.
    writeVec3f(pParticles->getLastRandomVector(), "RandomVector", pElement);
    writeChildValue<unsigned long>(pElement, "NumToRelease", pParticles->getNumToRelease());
    writeChildValue<unsigned long>(pElement, "MaxParticles", pParticles->getMaxParticles());
    writeChildValue<float>(pElement, "ReleaseInterval", pParticles->getReleaseInterval());
    writeChildValue<float>(pElement, "Size", pParticles->getSize());
    writeChildValue<float>(pElement, "VelocityVar", pParticles->getVelocityVar());
    writeChildValue<float>(pElement, "LifeCycle", pParticles->getLifeCycle());
    writeChildValue<std::string>(pElement, "Texture", pParticles->getTexture());
}

void qvQSASaver::writeCustomShape(const qvCustomShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    // No geometry, no reference. The geometry in turn queues its vertex container.
    if (const qvGeometry* pGeometry = pShape->getGeometry())
        refer(pElement, "Geometry", pGeometry, true);
}

void qvQSASaver::writeModel(const qvModel* pModel, qvXMLElement* pElement, const qvQSASceneStructure& structure)
{
    qvXMLElement* pData = qvMarkup::setElement(pElement, "ModelData", false);
    for (const qvDCListNode<qvMeshSkin>* pNode = pModel->getSkins().getHead(); pNode; pNode = pNode->getNext())
    {
        qvXMLElement* pSkin = qvMarkup::setElement(pData, "Skin", true);
        // Skin and mesh file names are written relative to the scene file.
        writeAttribute<std::string>(pSkin, "FileName", relativeToScene(structure, pNode->m_Value.getName()));
    }
    for (const qvDCListNode<qvModel::MeshFile>* pNode = pModel->getMeshFileNames().getHead(); pNode;
         pNode = pNode->getNext())
    {
        qvXMLElement* pMesh = qvMarkup::setElement(pData, "Mesh", true);
        // m_First is written as the mesh's Type and m_Second as its file name.
        writeAttribute<unsigned>(pMesh, "Type", pNode->m_Value.m_First);
        writeAttribute<std::string>(pMesh, "FileName", relativeToScene(structure, pNode->m_Value.m_Second));
    }
}

void qvQSASaver::writeMD2Model(const qvMD2Model*, qvXMLElement*, const qvQSASceneStructure&)
{
}

void qvQSASaver::writeMD3Model(const qvMD3Model*, qvXMLElement*, const qvQSASceneStructure&)
{
}

void qvQSASaver::writeLight(const qvLight* pLight, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    // Position first, as for the camera, then whether the light shows a shape and its three
    // colours.
    writePositioningProperty(pLight, pElement);
    writeAttribute<bool>(pElement, "EnableShape", pLight->getEnableShape());
    float r, g, b, a;
    pLight->getAmbientIntensity(r, g, b, a);
    writeColor(pElement, "Ambient", r, g, b, a);
    pLight->getDiffuseIntensity(r, g, b, a);
    writeColor(pElement, "Diffuse", r, g, b, a);
    pLight->getSpecularIntensity(r, g, b, a);
    writeColor(pElement, "Specular", r, g, b, a);
}

void qvQSASaver::writePointLight(const qvPointLight* pLight, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    float value = 0.0f;
    qvLight::qvLightAttenuation kind = qvLight::NONE;
    pLight->getLightAttenuation(value, kind);
    writeAttenuation(pElement, value, kind);
}

void qvQSASaver::writeSpotLight(const qvSpotLight* pLight, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    float value = 0.0f;
    qvLight::qvLightAttenuation kind = qvLight::NONE;
    pLight->getLightAttenuation(value, kind);
    writeAttenuation(pElement, value, kind);
    // Spot holds the exponent and cut-off; the direction is a separate child after it.
    qvXMLElement* pSpot = qvMarkup::setElement(pElement, "Spot", false);
    writeAttribute<float>(pSpot, "Exponent", pLight->getExponent());
    writeAttribute<float>(pSpot, "CutOff", pLight->getCutOffAngle());
    writeVec3f(pLight->getDirection(), "Direction", pElement, false);
}

void qvQSASaver::writeDirectionalLight(const qvDirectionalLight* pLight, qvXMLElement* pElement,
                                       const qvQSASceneStructure&)
{
    writeVec3f(pLight->getDirection(), "Direction", pElement, false);
}

void qvQSASaver::writeRenderProperty(const qvRenderProperty*, qvXMLElement*, const qvQSASceneStructure&)
{
}

void qvQSASaver::writeBlending(const qvBlendingRenderProperty* pBlending, qvXMLElement* pElement,
                               const qvQSASceneStructure&)
{
    // Blend factors go out as the names glEnumToString gives.
    writeAttribute<std::string>(pElement, "Src", glEnumToString(pBlending->getSourceFactor()));
    writeAttribute<std::string>(pElement, "Dst", glEnumToString(pBlending->getDestinationFactor()));
}

void qvQSASaver::writeMaterial(const qvMaterialRenderProperty* pMaterial, qvXMLElement* pElement,
                               const qvQSASceneStructure&)
{
    float r, g, b, a;
    pMaterial->getAmbientIntensity(r, g, b, a);
    writeColor(pElement, "Ambient", r, g, b, a);
    pMaterial->getDiffuseIntensity(r, g, b, a);
    writeColor(pElement, "Diffuse", r, g, b, a);
    pMaterial->getSpecularIntensity(r, g, b, a);
    writeColor(pElement, "Specular", r, g, b, a);
    pMaterial->getShininessIntensity(r, g, b, a);
    writeColor(pElement, "Shininess", r, g, b, a);
    pMaterial->getEmissionIntensity(r, g, b, a);
    writeColor(pElement, "Emission", r, g, b, a);
}

void qvQSASaver::writeFog(const qvFogRenderProperty* pFog, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    float r, g, b, a;
    float minRange, maxRange;
    pFog->getFogColor(r, g, b, a);
    pFog->getFogRange(minRange, maxRange);
    // Colour, density, range and mode all sit on one Attributes element, not in a colour child as
    // for lights.
    qvXMLElement* pAttributes = qvMarkup::setElement(pElement, "Attributes", false);
    writeAttribute<float>(pAttributes, "Red", r);
    writeAttribute<float>(pAttributes, "Green", g);
    writeAttribute<float>(pAttributes, "Blue", b);
    writeAttribute<float>(pAttributes, "Alpha", a);
    writeAttribute<float>(pAttributes, "Density", pFog->getFogDensity());
    writeAttribute<float>(pAttributes, "MinRange", minRange);
    writeAttribute<float>(pAttributes, "MaxRange", maxRange);
    writeAttribute<std::string>(pAttributes, "FogMode", glEnumToString(pFog->getFogMode()));
}

void qvQSASaver::writeTexture(const qvTextureRenderProperty* pTexture, qvXMLElement* pElement,
                              const qvQSASceneStructure& structure)
{
    const qvFixedVector<unsigned>& units = pTexture->getActiveTextureUnits();
    for (unsigned i = 0; i < units.getNumberOfElements(); ++i)
    {
        const unsigned unit = units[i];
        // Each active unit gets TextureUnit with File and Attributes made before the image check,
        // so a unit without an image keeps both empty.
        qvXMLElement* pUnit = qvMarkup::setElement(pElement, "TextureUnit", true);
        writeAttribute<unsigned>(pUnit, "Unit", unit);
        qvXMLElement* pFile = qvMarkup::setElement(pUnit, "File", false);
        qvXMLElement* pAttributes = qvMarkup::setElement(pUnit, "Attributes", false);
        const qvTextureImage* pImage = pTexture->getTextureImage(unit);
        if (!pImage)
            continue;
        unsigned mag = 0;
        unsigned min = 0;
        pImage->getFilterMode(mag, min);
        writeAttribute<std::string>(pAttributes, "MagFilter", glEnumToString(mag));
        writeAttribute<std::string>(pAttributes, "MinFilter", glEnumToString(min));
        // Filter, environment and wrap modes go out as glEnumToString names; the path is written
        // relative to the scene file.
        writeAttribute<std::string>(pAttributes, "TexEnv", glEnumToString(pImage->getTexEnvironmentMode()));
        writeAttribute<std::string>(pAttributes, "Wrap", glEnumToString(pImage->getWrapMode()));
        writeAttribute<std::string>(pFile, "Name", pImage->getTextureLookUpName());
        writeAttribute<std::string>(pFile, "Path", relativeToScene(structure, pImage->getTextureFileName()));
    }
    float s = 1.0f;
    float t = 1.0f;
    pTexture->getTexRepeatFactor(s, t);
    qvXMLElement* pProperties = qvMarkup::setElement(pElement, "Properties", false);
    writeChildAttribute<float>(pProperties, "TexRepeat", "s", s);
    writeChildAttribute<float>(pProperties, "TexRepeat", "t", t);
}

void qvQSASaver::writeRenderPropertySet(const qvRenderPropertySet* pSet, qvXMLElement* pElement,
                                        const qvQSASceneStructure&)
{
    for (unsigned i = 0; i < pSet->getNumberOfRenderPropertys(); ++i)
    {
        // Null entries are skipped, so the set's element can hold fewer references than
        // getNumberOfRenderPropertys gives.
        if (const qvRenderProperty* pProperty = pSet->getRenderProperty(i))
            refer(pElement, "RenderProperty", pProperty, true);
    }
}

void qvQSASaver::writeGeometry(const qvGeometry* pGeometry, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    // A geometry queues its container, whose arrays then go to the VextexContainers section.
    if (const qvVertexContainer* pContainer = pGeometry->getVertexContainer())
        refer(pElement, "VertexContainer", pContainer, true);
}

void qvQSASaver::writeVertexContainer(const qvVertexContainer* pContainer, qvXMLElement* pElement,
                                      const qvQSASceneStructure&)
{
    // The elements are made in this order, which is their order in the file; their texts are
    // filled further down.
    qvXMLElement* pVertices = qvMarkup::setElement(pElement, "Vertices", false);
    qvXMLElement* pNormals = qvMarkup::setElement(pElement, "Normals", false);
    qvXMLElement* pColors = qvMarkup::setElement(pElement, "Colors", false);
    qvXMLElement* pIndexVecs = qvMarkup::setElement(pElement, "IndexVecs", false);
    qvXMLElement* pTexCoords = qvMarkup::setElement(pElement, "TexCoords", false);

    const qvArray3f& vertices = *pContainer->m_pVertexArray;
    const qvArray3f& normals = *pContainer->m_pNormalsArray;
    const qvArray3f& colors = *pContainer->m_pColorArray;
    const qvArray2f& texCoords = *pContainer->m_pTextureCoordinateArray;

    // A line break after every third group, every fourth for texture
    // coordinates; the index list goes on from the texture coordinates'
    // counter and breaks after every eleventh index.
    std::string vertexText;
    std::string colorText;
    std::string normalText;
    std::string texCoordText;
    unsigned counter = 0;
    appendList(vertexText, vertices, 3, 2, counter);
    counter = 0;
    appendList(colorText, colors, 3, 2, counter);
    counter = 0;
    appendList(normalText, normals, 3, 2, counter);
    counter = 0;
    // Texture coordinates have two components per group.
    appendList(texCoordText, texCoords, 2, 3, counter);
    std::string indexText;
    const qvDynamicVector2D<unsigned>& rows = pContainer->m_IndexArrays;
    const unsigned rowCount = rows.getNumberOfVectors();
    for (unsigned r = 0; r < rowCount; ++r)
    {
        const qvDynamicVector2D<unsigned>::Row& row = rows[r];
        const unsigned n = row.getNumberOfElements();
        // Each row is "{Size: n;" followed by its indices separated by commas. A row 3, 4, 5 gives
        // "{Size: 3;3,4,5}" and an empty row gives "{Size: 0;}".
        indexText += "{Size: ";
        appendUnsigned(indexText, n);
        indexText += ';';
        for (unsigned j = 0; j + 1 < n; ++j)
        {
            appendUnsigned(indexText, row[j]);
            indexText += ',';
            // The break only ever follows a comma, so it never falls inside a number or before a
            // closing brace.
            breakLine(indexText, counter, 10);
        }
        if (n > 0)
            appendUnsigned(indexText, row[n - 1]);
        indexText += '}';
    }

    writeValue<std::string>(pVertices, vertexText);
    writeValue<std::string>(pColors, colorText);
    writeValue<std::string>(pNormals, normalText);
    writeValue<std::string>(pTexCoords, texCoordText);
    writeValue<std::string>(pIndexVecs, indexText);
    // Each Count is the item count of its list; IndexVecs counts rows.
    writeAttribute<unsigned>(pVertices, "Count", vertices.getNumberOfElements());
    writeAttribute<unsigned>(pNormals, "Count", normals.getNumberOfElements());
    writeAttribute<unsigned>(pColors, "Count", colors.getNumberOfElements());
    writeAttribute<unsigned>(pIndexVecs, "Count", rowCount);
    writeAttribute<unsigned>(pTexCoords, "Count", texCoords.getNumberOfElements());
}

void qvQSASaver::writeTransform(const qvTransform* pTransform, qvXMLElement* pElement, const qvQSASceneStructure&)
{
    writeMatrix4f(pTransform->getMatrix(), "Matrix", pElement, false);
}
