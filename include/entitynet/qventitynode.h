#ifndef QVENTITYNODE_H
#define QVENTITYNODE_H

#include "base/qvclassid.h"
#include "entitynet/qvnetworknode.h"
#include "physics/qvcollisionproperty.h"

#include "qvrcptr.h"

#include <string>

class qvController;
class qvDrawItem;
class qvRenderAction;
class qvTransformManipulation;

// Base of every game entity (player, enemy, weapon, ammunition): a node of
// the entity network's tree that takes part in collisions and moves one draw
// item through the world. Each frame an interactive master turns and moves
// by its controller's orientation and its own damped velocity, runs its
// collision step and writes its place into its transform manipulation, which
// the item's animator applies when it draws the item; an interactive slave
// copies its parent entity's place instead. The tree owns the entity; the
// entity holds one reference on its controller (and is registered with it)
// and on its draw item, and owns its manipulation.
class qvEntityNode : public qvNetworkNode, public qvCollisionProperty, public qvClassID
{
public:
    // The names are the keywords of the entity-network file.
    enum qvEntityNodeState : int
    {
        QV_MASTER_NODE = 0, // moves under its controller and tests collisions
        QV_SLAVE_NODE = 1 // follows its parent entity
    };

    static qvObjectType getClassType() { return QV_ENTITY_NODE; }

    ~qvEntityNode() override;

    // Draws the item (unless another item draws it at a tag), then the
    // entity's subtree, then its following siblings with theirs.
    virtual void doRender(qvRenderAction* action) = 0;
    // The frame step, then the same walk as doRender. Both walks are loops:
    // every entity reached gets its own virtual call, none nests in another.
    virtual void animate(float dt) = 0;
    virtual bool isInteractive() const;
    virtual void setEnableInteractive(bool enable);
    // A slave's detection stays off.
    void setEnableDetection(bool enable) override;

    qvController* getController() const { return m_pController.get(); }
    // Unregisters from the old controller and releases it, then holds and
    // registers with the new one; the controller already held changes
    // nothing. Null leaves none.
    void setController(qvController* controller);

    qvDrawItem* getDrawItem() const { return m_pDrawItem.get(); }
    // Releases the old item, holds the new one, hands it the manipulation
    // and copies its box set; the pivot's height follows the box when the
    // box is finite and not empty. The item already held changes nothing.
    void setDrawItem(qvDrawItem* item);

    qvEntityNodeState getNodeState() const { return m_eState; }
    void setNodeState(qvEntityNodeState state);

    const std::string& getName() const { return m_strName; }
    void setName(const std::string& name) { m_strName = name; }

    qvTransformManipulation* getTransformManipulation() const { return m_pManipulation.get(); }

    // The parent when it is an entity (not the network's root), else null.
    qvEntityNode* getParentEntity() const;

    // The heading cached at the last master step.
    float getCosYaw() const { return m_fCosYaw; }
    float getSinYaw() const { return m_fSinYaw; }
    float getSinPitch() const { return m_fSinPitch; }

protected:
    explicit qvEntityNode(qvEntityNodeState state);

    // The stored flag, without what a derived class adds to isInteractive.
    bool getInteractiveFlag() const { return m_bInteractive; }
    // The radius of the entity's accumulated box; false (r untouched) when
    // the box is empty or not finite, so that nothing is scaled by it.
    bool getBoxRadius(float& r) const;

private:
    friend class qvController;

    // This entity's own part of a frame and of a drawing.
    void stepFrame(float dt);
    void stepMaster(float dt);
    void stepSlave();
    void drawOwnItem(qvRenderAction* action);

    // Calls visit on every entity after this one in walk order: this
    // entity's subtree, then its following siblings with their subtrees.
    template <class Visit>
    void walkFollowing(Visit visit);

    // Lets go of the draw item: the bone link the parent made for it, the
    // manipulation its animator was given and the copy of its box set go too.
    void releaseDrawItem();

    // The controller being destroyed forgets this entity without a release.
    void forgetController() { m_pController.release(); }

    bool m_bInteractive;
    qvEntityNodeState m_eState;
    std::string m_strName;
    float m_fCosYaw;
    float m_fSinYaw;
    float m_fSinPitch;
    // One reference, held by hand: a controller that dies while entities
    // still point at it clears this pointer without a release.
    qvRCPtr<qvController> m_pController;
    qvRCPtr<qvDrawItem> m_pDrawItem;
    qvRCPtr<qvTransformManipulation> m_pManipulation;
    // Set by the walk that calls animate or doRender on this entity: the
    // call then does this entity's own part and leaves the walk to the loop.
    bool m_bVisitedByWalk;
};

#endif
