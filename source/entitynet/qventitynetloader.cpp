/*
 * Reads an entity-network XML file into an entity network. It checks the header's file type, loads
 * the shape scene the file names and indexes its draw items by assembly ID, then builds each
 * top-level entity tree and attaches it under the network. Each entity is made by the factory from
 * its element name and gets its transform, collision settings, draw item, name and interactivity,
 * then its player, enemy, weapon or ammo parts. loadSceneNetwork wraps load and, on an exception,
 * empties the network and its file names. The shape index lives only while a read runs.
 */
#include "entitynet/qventitynetloader.h"

#include "animator/qvtransformmanipulation.h"
#include "base/qvobjecttypes.h"
#include "entitynet/qvammonode.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qventityfactory.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetnames.h"
#include "entitynet/qventitynode.h"
#include "entitynet/qviacontroller.h"
#include "entitynet/qvmanualinputcontroller.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "io/qvqsaloader.h"
#include "io/qvscenestorage.h"
#include "io/qvxmlloaderutils.h"
#include "physics/qvdefaultcollisionhandler.h"
#include "scene/qvdrawitem.h"
#include "scene/qvhierarchy.h"
#include "scene/qvhostmessage.h"
#include "scene/qvkindregistry.h"
#include "scene/qvsginterface.h"

#include "qvfilelocator.h"
#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlfstream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <exception>
#include <memory>
#include <vector>

using namespace qvXMLLoaderUtils;

namespace
{
const char kTitle[] = "EntityNet Loader";
// isReadable looks for the file-type mark only within this many leading bytes, so a mark further
// into the file is not found.
const std::size_t kMarkSearchBytes = 1024;

void report(const std::string& text)
{
    qvShowHostMessage(kTitle, text, qvSGInterface::QV_MSG_ERROR);
}

// Only a regular file is read: a device or a pipe that a file names could
// be read without end.
bool isRegularFile(const std::string& name)
{
    std::error_code error;
    return std::filesystem::is_regular_file(name, error);
}
}

// Lets go of the draw items of the shape scene on every exit from a read,
// also when an exception passes through.
class qvEntityNetLoader::ReadScope
{
public:
    // Cleared on entry too, so a read never sees shapes left over from an earlier one.
    explicit ReadScope(qvEntityNetLoader& loader) : m_loader(loader) { m_loader.m_ShapeMap.clear(); }
    ~ReadScope() { m_loader.m_ShapeMap.clear(); }

    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    qvEntityNetLoader& m_loader;
};

qvEntityNetLoader::qvEntityNetLoader()
    : m_pFactory(new qvEntityFactory)
{
}

qvEntityNetLoader::~qvEntityNetLoader()
{
    delete m_pFactory;
}

bool qvEntityNetLoader::isReadable(const std::string& file)
{
    if (file.empty())
        return false;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    char buffer[kMarkSearchBytes];
    stream.read(buffer, sizeof(buffer));
    const char* begin = buffer;
    // gcount gives the bytes actually read, so a file shorter than the buffer is searched only
    // over what it holds.
    const char* end = buffer + stream.gcount();
    const char* mark = qvEntityNetNames::kFileType;
    return std::search(begin, end, mark, mark + std::strlen(mark)) != end;
}

void qvEntityNetLoader::load(const std::string& file, qvEntityNet& net)
{
    if (file.empty())
    {
        report("Invalid network assembly");
        return;
    }
    qvFileLocator& locator = qvBKSingletons::getFileLocator();
    std::string located;
    // The located path must name a regular file as well as exist.
    if (!locator.locateFile(file, located) || !isRegularFile(located))
    {
        report("Network assembly not found: " + file);
        return;
    }
    // The shape scene is found beside the network file.
    locator.addFilePath(located);

    qvXMLDocument document(located);
    // Any std::exception from here on reaches loadSceneNetwork, which drops whatever was read.
    qvXMLFStream().readDocument(document);
    const qvXMLElement* pTop = document.getTopLevelElement();
    std::string type;
    readChildAttribute<std::string>(pTop, "Header", "FileType", type);
    if (type != qvEntityNetNames::kFileType)
    {
        report("Wrong network assembly type.");
        return;
    }
    // Set before the shapes are read, because readShapes resolves the shape file against this
    // path.
    net.setNetFileName(located);

    // From here until return, the shape map holds the shape scene's items. The scope clears it
    // however the read ends.
    ReadScope scope(*this);
    // A missing shape file is only reported; the entities are still read, just without draw items.
    readShapes(pTop, net);

    const qvXMLElement* pEntities = firstChild(pTop, "Entities");
    // Without an Entities element nothing is added. Each child element is one top-level tree.
    const std::size_t count = pEntities ? pEntities->getChildCount() : 0;
    for (std::size_t i = 0; i < count; ++i)
        net.addEntity(readEntityTree(pEntities->getChild(i), net));
}

void qvEntityNetLoader::loadSceneNetwork(const std::string& file, qvEntityNet& net)
{
    try
    {
        // A fresh loader for each call, so its factory and shape map belong to this read alone.
        qvEntityNetLoader().load(file, net);
    }
    catch (const std::exception& error)
    {
        // Entities read before the fault would make a network that nobody
        // wrote: none of it is kept.
        net.removeAllEntities();
        net.setNetFileName(std::string());
        net.setShapeFileName(std::string());
        report("Network assembly cannot be read: " + file + ": " + error.what());
    }
}

void qvEntityNetLoader::readShapes(const qvXMLElement* pTop, qvEntityNet& net)
{
    std::string name;
    readChildAttribute<std::string>(pTop, "EntityShapes", "FileName", name);
    std::string located;
    // With no name, the path stays empty and the not-found report follows.
    if (!name.empty())
        located = qvQSALoader::locateSceneFile(net.getNetFileName(), name);
    if (located.empty() || !isRegularFile(located))
    {
        report("Network shape assembly not found: " + name);
        return;
    }
    net.setShapeFileName(located);

    // Only a hierarchy root is searched, and only its direct children that are draw items are
    // indexed.
    const qvRCPtr<qvNode> shapes(qvSgSingletons::getSceneStorage().attachScene(located));
    const qvHierarchy* pShapes = qvKindRegistry::cast<qvHierarchy>(shapes.get());
    if (!pShapes)
        return;
    for (const auto* pEntry = pShapes->getChildren().getHead(); pEntry; pEntry = pEntry->getNext())
    {
        if (qvDrawItem* pItem = qvKindRegistry::cast<qvDrawItem>(pEntry->m_Value))
            m_ShapeMap[pItem->getAssemblyID()] = qvRCPtr<qvDrawItem>(pItem);
    }
}

// Reads an entity element and its nested Children elements depth first with an explicit stack of
// levels rather than recursion, so a deep tree does not deepen the call stack. The top entity
// stays owned here until it is returned. Each child is read before its parent attaches it, then
// pushed as a new level so its own children come next.
qvEntityNode* qvEntityNetLoader::readEntityTree(const qvXMLElement* pElement, qvEntityNet& net)
{
    // Owned here until the network takes it: an exception below deletes it
    // with whatever of its subtree was read.
    std::unique_ptr<qvEntityNode> pTop(readEntity(pElement, nullptr, net));

    // The "Children" elements still being read, and where.
    struct Level
    {
        const qvXMLElement* pChildren;
        std::size_t next;
        qvEntityNode* pEntity;
    };
    std::vector<Level> levels;
    // Each level keeps one Children element, the index of the next child to read in it, and the
    // entity those children attach to.
    levels.push_back(Level{firstChild(pElement, "Children"), 0, pTop.get()});
    while (!levels.empty())
    {
        // This reference is used only before the push_back below, which may reallocate the vector.
        Level& level = levels.back();
        const qvXMLElement* pChild = level.pChildren ? level.pChildren->getChild(level.next) : nullptr;
        if (!pChild)
        {
            levels.pop_back();
            continue;
        }
        // The index advances before the child is read, so coming back to this level continues with
        // the next sibling.
        ++level.next;
        qvEntityNode* pParent = level.pEntity;
        // Read unattached, as its own element describes it; its parent owns
        // it from then on.
        std::unique_ptr<qvEntityNode> pEntity(readEntity(pChild, pParent, net));
        // Attached while the unique_ptr still owns it, so a throw here deletes the child rather
        // than losing it. Once attached, the parent owns it.
        pParent->attach(pEntity.get());
        qvEntityNode* pAttached = pEntity.release();
        levels.push_back(Level{firstChild(pChild, "Children"), 0, pAttached});
    }
    // The caller takes ownership of the whole tree.
    return pTop.release();
}

qvEntityNode* qvEntityNetLoader::readEntity(const qvXMLElement* pElement, qvEntityNode* pParent, qvEntityNet& net)
{
    std::string stateName;
    readAttribute<std::string>(pElement, "EntityState", stateName);
    const qvEntityNode::qvEntityNodeState state =
        qvEntityNetNames::toValue(qvEntityNetNames::kEntityStates, stateName, qvEntityNode::QV_MASTER_NODE);
    // The element's name picks the entity class through the factory.
    std::unique_ptr<qvEntityNode> pEntity(m_pFactory->CreateObject(getObjectTypeByString(pElement->getName()), state));

    pEntity->getTransformManipulation()->getMatrix() = readMatrix4f(pElement, "TransformManipulation");
    readCollisionProperty(pElement, pEntity.get());

    std::string assemblyID;
    readAttribute<std::string>(pElement, "ShapeAssemblyID", assemblyID);
    if (!assemblyID.empty())
    {
        const auto found = m_ShapeMap.find(assemblyID);
        if (found != m_ShapeMap.end())
        {
            // setDrawItem also copies the item's bounding boxes and sets the pivot height to four
            // fifths of the box radius (a radius of 5 gives 4).
            pEntity->setDrawItem(found->second.get());
            // The item's box gave the pivot a height; the one saved stands.
            if (firstChild(pElement, "Pivot"))
                pEntity->setPivot(readVec3f(pElement, "Pivot"));
        }
    }

    std::string name;
    readAttribute<std::string>(pElement, "Name", name);
    pEntity->setName(name);
    bool interactive = false;
    // Defaults to false. Only interactive entities take a master or slave step each frame.
    readAttribute<bool>(pElement, "Interactive", interactive);
    pEntity->setEnableInteractive(interactive);

    if (qvPlayerNode* pPlayer = dynamic_cast<qvPlayerNode*>(pEntity.get()))
    {
        float yaw = 0.0f;
        float pitch = 0.0f;
        const qvXMLElement* pOrientation = firstChild(pElement, "Orientation");
        readAttribute<float>(pOrientation, "Yaw", yaw);
        readAttribute<float>(pOrientation, "Pitch", pitch);
        // The local pointer keeps the new controller alive until setController takes its own
        // reference, after which the player holds it.
        const qvRCPtr<qvManualInputController> pController(new qvManualInputController);
        pPlayer->setController(pController.get());
        // setOrientation clamps the pitch to ±80 and resets a yaw of a full turn or more to 0.
        pController->setOrientation(yaw, pitch);
        pPlayer->addCollisionHandler(new qvDefaultCollisionHandler);
        unsigned health = 100;
        // Health stays 100 when the element gives none.
        readChildValue<unsigned>(pElement, "Health", health);
        pPlayer->setHealth(health);
        std::string viewMode;
        readAttribute<std::string>(pElement, "ViewMode", viewMode);
        // A missing or unknown view-mode name reads as first person.
        if (qvEntityNetNames::toValue(qvEntityNetNames::kViewModes, viewMode, false))
            pPlayer->set3rdPersonMode();
        else
            pPlayer->set1stPersonMode();
    }
    else if (qvEnemyNode* pEnemy = dynamic_cast<qvEnemyNode*>(pEntity.get()))
    {
        unsigned health = 100;
        readChildValue<unsigned>(pElement, "Health", health);
        pEnemy->setHealth(health);
        // Each enemy gets its own AI controller bound to this network.
        const qvRCPtr<qvIAController> pController(new qvIAController(net));
        pEnemy->setController(pController.get());
        pEnemy->addCollisionHandler(new qvDefaultCollisionHandler);
    }
    else if (qvWeaponNode* pWeapon = dynamic_cast<qvWeaponNode*>(pEntity.get()))
    {
        if (pParent)
        {
            qvDrawItem* pParentItem = pParent->getDrawItem();
            // The weapon is not attached yet, so its own setDrawItem found no parent to link to.
            // The link to a bone-based carrier model is made here instead, and only for a slave
            // weapon that has an item.
            if (pWeapon->getNodeState() == qvEntityNode::QV_SLAVE_NODE && pParentItem && pParentItem->isBoneBased() &&
                pWeapon->getDrawItem())
                pParentItem->linkAsBone(pWeapon->getDrawItem());
            // Shared with the carrier, or none when the carrier has none.
            pWeapon->setController(pParent->getController());
        }
        pWeapon->addCollisionHandler(new qvDefaultCollisionHandler);
    }
    else if (qvAmmoNode* pAmmo = dynamic_cast<qvAmmoNode*>(pEntity.get()))
    {
        // Each ammo entity gets its own AI controller, like an enemy but without a collision
        // handler.
        const qvRCPtr<qvIAController> pController(new qvIAController(net));
        pAmmo->setController(pController.get());
    }
    return pEntity.release();
}
