/*
 * Writes an entity network as an XML file plus a shape scene. The entity tree is walked depth
 * first, and each entity becomes an element carrying its settings, with extra values for players
 * and enemies. Each draw item met is added to one group, which is saved as the shape scene. Both
 * files go through one save transaction, and on failure the network's file names are put back to
 * what they were. Element and attribute names match those the loader reads.
 */
#include "entitynet/qventitynetsaver.h"

#include "animator/qvtransformmanipulation.h"
#include "base/qvobjecttypes.h"
#include "entitynet/qvcontroller.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetnames.h"
#include "entitynet/qventitynode.h"
#include "entitynet/qvplayernode.h"
#include "io/qvsavetransaction.h"
#include "io/qvscenestorage.h"
#include "io/qvxmlsaverutils.h"
#include "scene/qvdrawitem.h"
#include "scene/qvgroup.h"
#include "scene/qvhostmessage.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginterface.h"

#include "qvmarkup.h"
#include "qvrcptr.h"
#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlfstream.h"

#include <exception>
#include <vector>

using namespace qvXMLSaverUtils;

namespace
{
const char kTitle[] = "EntityNet Saver";
const char kComment[] = "Entity network assembly: the entity tree of a scene, its draw items in the shape file";

void report(const std::string& text)
{
    qvShowHostMessage(kTitle, text, qvSGInterface::QV_MSG_ERROR);
}

// A scene made for the shape file only: the group is its world while it
// lives, and the scene manager destroys it on every exit.
class TemporaryScene
{
public:
    // The group is the new scene's world root only while this object lives. The destructor hands
    // the scene back to the scene manager even when the save throws.
    explicit TemporaryScene(qvGroup* pWorld) : m_pScene(qvSgSingletons::getSceneManager().createNewScene())
    {
        m_pScene->setWorldRoot(pWorld);
    }
    ~TemporaryScene() { qvSgSingletons::getSceneManager().destroyScene(m_pScene); }

    TemporaryScene(const TemporaryScene&) = delete;
    TemporaryScene& operator=(const TemporaryScene&) = delete;

    qvSceneRoot* get() const { return m_pScene; }

private:
    qvSceneRoot* m_pScene;
};

// The parts of one entity's element, in the order the file gives them; the
// entity's draw item joins the shape group. The "Children" element is
// returned for the entity's children.
qvXMLElement* writeEntity(const qvEntityNode* pEntity, qvXMLElement* pParent, qvGroup* pShapes)
{
    // The element name comes from the object type, the same string the loader turns back into a
    // type for the factory.
    qvXMLElement* pElement = qvMarkup::setElement(pParent, getStringByObjectType(pEntity->getObjectType()), true);
    writeAttribute<bool>(pElement, "Interactive", pEntity->isInteractive());
    // An empty name is left out, which the loader reads back as an empty name.
    if (!pEntity->getName().empty())
        writeAttribute<std::string>(pElement, "Name", pEntity->getName());
    writeCollisionProperty(pEntity, pElement);
    writeMatrix4f(pEntity->getTransformManipulation()->getMatrix(), "TransformManipulation", pElement, false);
    if (qvDrawItem* pItem = pEntity->getDrawItem())
    {
        writeAttribute<std::string>(pElement, "ShapeAssemblyID", pItem->getAssemblyID());
        // The item joins the shape group, so the shape file carries it under the assembly ID this
        // element records.
        pShapes->addChild(pItem);
    }
    writeAttribute<std::string>(pElement, "EntityState",
                                qvEntityNetNames::toName(qvEntityNetNames::kEntityStates, pEntity->getNodeState(),
                                                         qvEntityNetNames::kEntityStates[0].name));
    if (const qvPlayerNode* pPlayer = dynamic_cast<const qvPlayerNode*>(pEntity))
    {
        float yaw = 0.0f;
        float pitch = 0.0f;
        // A player without a controller is saved with yaw 0 and pitch 0.
        if (const qvController* pController = pPlayer->getController())
            pController->getOrientation(yaw, pitch);
        writeChildAttribute<float>(pElement, "Orientation", "Yaw", yaw);
        writeChildAttribute<float>(pElement, "Orientation", "Pitch", pitch);
        writeAttribute<std::string>(pElement, "ViewMode",
                                    qvEntityNetNames::toName(qvEntityNetNames::kViewModes, pPlayer->is3rdPersonMode(),
                                                             qvEntityNetNames::kViewModes[0].name));
        writeChildValue<unsigned>(pElement, "Health", pPlayer->getHealth());
    }
    else if (const qvEnemyNode* pEnemy = dynamic_cast<const qvEnemyNode*>(pEntity))
    {
        writeChildValue<unsigned>(pElement, "Health", pEnemy->getHealth());
    }
    // The Children element is created even for an entity with no children; the loader reads an
    // empty one as none.
    return qvMarkup::setElement(pElement, "Children", false);
}

// The entity after pNode in its sibling ring, null after the last.
qvNetworkNode* nextSibling(const qvNetworkNode* pNode)
{
    // Siblings form a ring, so without the last-child check the walk would come back round to the
    // first sibling. A node without a parent has no siblings.
    return pNode->hasParent() && !pNode->isLastChild() ? pNode->getNextSibling() : nullptr;
}

// Every entity from pFirst on (pFirst, its subtree, its following siblings
// with theirs) into pParent, in walk order; the walk keeps its own stack.
void writeEntities(qvNetworkNode* pFirst, qvXMLElement* pParent, qvGroup* pShapes)
{
    struct Level
    {
        qvNetworkNode* pNext;
        qvXMLElement* pElement;
    };
    std::vector<Level> levels;
    // Each level holds the next sibling to write and the XML element its element goes under.
    levels.push_back(Level{pFirst, pParent});
    while (!levels.empty())
    {
        // This reference is used only before the push_back below, which may reallocate the vector.
        Level& level = levels.back();
        qvNetworkNode* pNode = level.pNext;
        if (!pNode)
        {
            levels.pop_back();
            continue;
        }
        // Advanced before writing, so this level continues with the next sibling once the child
        // level is done.
        level.pNext = nextSibling(pNode);
        const qvEntityNode* pEntity = dynamic_cast<const qvEntityNode*>(pNode);
        // A node that is not an entity is skipped along with its subtree.
        if (!pEntity)
            continue;
        qvXMLElement* pChildren = writeEntity(pEntity, level.pElement, pShapes);
        if (pNode->hasChild())
            levels.push_back(Level{pNode->firstChild(), pChildren});
    }
}
}

qvEntityNetSaver::qvEntityNetSaver()
{
}

qvEntityNetSaver::~qvEntityNetSaver()
{
}

bool qvEntityNetSaver::save(qvEntityNet& net, const std::string& file)
{
    // A network holding only its root is refused before any file is touched.
    if (net.empty())
    {
        report("Empty network assembly. ");
        return false;
    }
    if (file.empty())
    {
        report("Invalid filename for saving network assembly: " + file);
        return false;
    }
    // A failed save leaves the network under the names it had.
    const std::string previousNetFile = net.getNetFileName();
    const std::string previousShapeFile = net.getShapeFileName();
    // The shape file joins this save (and this save the scene save it runs
    // in, if any): the files take their places together, or none does.
    qvSaveTransaction transaction;
    // The new name is in place during the save and undone below if the save fails.
    net.setNetFileName(file);

    qvXMLDocument document(file);
    document.setHeader("1.0", "utf-8");
    qvMarkup::setComment(document.getRoot(), kComment, 0);
    qvXMLElement* pTop = qvMarkup::setElement(document.getRoot(), "EntityNet", false);
    writeChildAttribute<std::string>(pTop, "Header", "FileType", qvEntityNetNames::kFileType);

    const qvRCPtr<qvGroup> shapes(new qvGroup);
    qvXMLElement* pEntities = qvMarkup::setElement(pTop, "Entities", false);
    const qvEntityRoot& root = net.getRoot();
    if (root.hasChild())
        writeEntities(root.firstChild(), pEntities, shapes.get());

    if (net.getShapeFileName().empty())
        net.setShapeFileName(file + qvEntityNetNames::kShapeFileEnding);
    const std::string shapeFile = net.getShapeFileName();
    // The shape path is stored relative to the net file, and the loader resolves it against the
    // net file's location.
    writeChildAttribute<std::string>(pTop, "EntityShapes", "FileName", relativePath(file, shapeFile));
    bool saved;
    {
        // The temporary scene lives only for the shape save and is destroyed as this block closes.
        TemporaryScene scene(shapes.get());
        saved = qvSgSingletons::getSceneStorage().saveScene(scene.get(), shapeFile);
    }
    if (!saved)
        transaction.fail(shapeFile, "the network's shapes could not be saved");
    saved = transaction.writeFile(file, [&document](std::FILE* pFile) {
        qvXMLFStream().writeDocument(document, pFile);
        return true;
    });
    // commit runs even when the write already failed, and the result is false if either step
    // failed.
    saved = transaction.commit() && saved;
    if (!saved)
    {
        // Both names go back to their values from before the save, so a network with no previous
        // shape file has none again.
        net.setNetFileName(previousNetFile);
        net.setShapeFileName(previousShapeFile);
    }
    return saved;
}
