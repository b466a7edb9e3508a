#ifndef QVDRAWITEM_H
#define QVDRAWITEM_H

#include "physics/qvcollisionproperty.h"
#include "scene/qvnode.h"

class qvAnimator;
class qvBoneLinker;

// The drawable leaf of the scene graph, base of every shape and model: a node
// that takes part in collisions (it processes them when it is animated) and
// rebuilds its collision paths from its parents whenever its cached data is
// validated. It owns an optional animator and an optional bone link (made only
// by the models that draw other items at their tags); both die with it.
class qvDrawItem : public qvNode, public qvCollisionProperty
{
public:
    explicit qvDrawItem(CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_DRAW_ITEM; }

    // Records dt and processes the item's collisions, when enabled.
    void animate(float dt) override;
    // Rebuilds the collision paths; leaves the cached-data flag as it is.
    void validateCachedData() override;

    // Draws the item at the attachment point its bone parent set up.
    virtual void doRenderAsBone(qvRenderAction* action);
    // Links other's bone link under this item's; nothing unless both items
    // have one, or when other is this item.
    virtual void linkAsBone(qvDrawItem* other);
    // Unlinks the child linked under this item's bone link.
    virtual void removeBoneLink();
    // Rebuilds the collision property's box set from the item's geometry.
    virtual void updateBoundingBoxSet() = 0;

    qvAnimator* getAnimator() const { return m_pAnimator; }
    // Takes ownership and binds the animator to this item; the animator held
    // before is deleted.
    void setAnimator(qvAnimator* animator);

    qvBoneLinker* getBoneLinker() const { return m_pBoneLinker; }
    bool isBoneBased() const { return m_pBoneLinker != nullptr; }
    // True when another item draws this one through its bone link.
    bool isLinkedAsBone() const;

protected:
    ~qvDrawItem() override;

    qvAnimator* m_pAnimator;
    // Owned; made only by the models that carry attachment tags.
    qvBoneLinker* m_pBoneLinker;
};

#endif
