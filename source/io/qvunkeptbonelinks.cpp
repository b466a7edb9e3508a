#include "io/qvunkeptbonelinks.h"

#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetutils.h"
#include "entitynet/qventitynode.h"
#include "base/qvobjecttypes.h"
#include "scene/qvbonelinker.h"
#include "scene/qvdrawitem.h"
#include "scene/qvgroup.h"
#include "scene/qvhostmessage.h"
#include "scene/qvmodel.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginterface.h"
#include "treewalker/qvtreewalker.h"

#include <set>
#include <utility>
#include <vector>

namespace
{
// Saves running on the call stack.
unsigned g_nSavesRunning = 0;

typedef std::pair<const qvDrawItem*, const qvDrawItem*> Link;

// The links the network makes again when it is read: each slave entity's
// item under its carrier's, and every entity's item (the network's shapes
// are saved with it).
class NetworkItems
{
public:
    bool operator()(qvNetworkNode* pNode)
    {
        const qvEntityNode* pEntity = dynamic_cast<const qvEntityNode*>(pNode);
        if (pEntity == nullptr || pEntity->getDrawItem() == nullptr)
            return false;
        items.push_back(pEntity->getDrawItem());
        if (pEntity->getNodeState() == qvEntityNode::QV_SLAVE_NODE)
            if (const qvEntityNode* pCarrier = pEntity->getParentEntity())
                if (pCarrier->getDrawItem() != nullptr)
                    kept.insert(Link(pCarrier->getDrawItem(), pEntity->getDrawItem()));
        return false;
    }

    std::vector<const qvDrawItem*> items;
    std::set<Link> kept;
};

// The draw items of a world, as a walk reaches them (a shared one once for
// every path to it); what an item holds is not walked.
class DrawItems : public qvTreeWalker
{
public:
    void visitDrawItem(qvDrawItem* pItem) override { items.push_back(pItem); }

    std::vector<const qvDrawItem*> items;
};

// How the host knows the item: its name, else the file of a model's first
// mesh, else its kind.
std::string describe(const qvDrawItem* pItem)
{
    if (!pItem->getName().empty())
        return pItem->getName();
    if (const qvModel* pModel = dynamic_cast<const qvModel*>(pItem))
        if (const qvDCListNode<qvModel::MeshFile>* pMesh = pModel->getMeshFileNames().getHead())
            return pMesh->m_Value.m_Second;
    return getStringByObjectType(pItem->getObjectType());
}

void reportUnkeptBoneLinks(const qvSceneRoot* scene, const std::string& file)
{
    NetworkItems network;
    traverseEntityNet(const_cast<qvEntityRoot*>(&scene->getEntityNet().getRoot()), network);
    DrawItems world;
    if (qvGroup* pWorld = scene->getWorldRoot())
        world.walk(pWorld);
    std::vector<const qvDrawItem*>& items = world.items;
    items.insert(items.end(), network.items.begin(), network.items.end());

    std::set<const qvDrawItem*> told;
    for (const qvDrawItem* pItem : items)
    {
        const qvBoneLinker* pLink = pItem->getBoneLinker();
        const qvBoneLinker* pChild = pLink != nullptr ? pLink->getChild() : nullptr;
        const qvDrawItem* pLinked = pChild != nullptr ? pChild->getOwner() : nullptr;
        if (pLinked == nullptr || network.kept.count(Link(pItem, pLinked)) != 0 || !told.insert(pItem).second)
            continue;
        qvShowHostMessage("Save",
            "The bone link of " + describe(pItem) + " to " + describe(pLinked) + " is not kept in " + file +
                ": a scene file keeps only the links of its entity network",
            qvSGInterface::QV_MSG_WARNING);
    }
}
}

qvUnkeptBoneLinkCheck::qvUnkeptBoneLinkCheck(const qvSceneRoot* scene, const std::string& file)
{
    if (g_nSavesRunning++ == 0 && scene != nullptr)
        reportUnkeptBoneLinks(scene, file);
}

qvUnkeptBoneLinkCheck::~qvUnkeptBoneLinkCheck()
{
    --g_nSavesRunning;
}
