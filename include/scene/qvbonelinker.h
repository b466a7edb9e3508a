#ifndef QVBONELINKER_H
#define QVBONELINKER_H

class qvDrawItem;
class qvRenderAction;

// The bone link of a draw item: through it one model draws another item at
// one of its attachment tags (a weapon in a hand, a head on a torso). A link
// has at most one parent and one child; links form chains. The owning draw
// item owns its link; a link owns neither its parent nor its child, and
// unlinks itself from both when it is destroyed so that no link ever points
// at a freed one.
class qvBoneLinker
{
public:
    explicit qvBoneLinker(qvDrawItem* owner);
    ~qvBoneLinker();

    qvBoneLinker(const qvBoneLinker&) = delete;
    qvBoneLinker& operator=(const qvBoneLinker&) = delete;

    // Links child under this link. The child leaves a parent it had and a
    // child this link had loses its parent. Linking this link (or one of its
    // ancestors) under itself is refused: the drawing would never end. Null
    // unlinks the child.
    void setChild(qvBoneLinker* child);
    void removeChild();

    qvBoneLinker* getParent() const { return m_pParent; }
    qvBoneLinker* getChild() const { return m_pChild; }
    qvDrawItem* getOwner() const { return m_pOwner; }

    // Draws the child's owner at the attachment point (doRenderAsBone).
    void renderLinkedItem(qvRenderAction* action);

private:
    qvBoneLinker* m_pParent;
    qvBoneLinker* m_pChild;
    qvDrawItem* m_pOwner;
};

#endif
