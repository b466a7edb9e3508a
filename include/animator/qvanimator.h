#ifndef QVANIMATOR_H
#define QVANIMATOR_H

#include "container/qvanycontainer.h"
#include "container/qvdclist.h"
#include "container/qvdynamicvector.h"
#include "container/qvtuple.h"
#include "entitynet/qvcontrolaction.h"

#include "qvrcptr.h"

#include <string>

class qvAnimationManipulation;
class qvDrawItem;
class qvRenderAction;

// Base of the model animators. It keeps the item's animations as opaque
// records by animation id, one row of animation ids per controller action
// (one id per body part), the animations current in each body part, and
// draws and switches its item through the renderer and switcher that the
// concrete animator installs. A draw item owns its animator and deletes it
// with itself; the animator holds one reference on its manipulation, which
// an outside owner (an entity node) uses to place the item.
class qvAnimator
{
public:
    typedef qvTuple<unsigned, qvAnyContainer> Animation;
    typedef qvDynamicVector<unsigned, qvBaseTypeHandlingPolicy> IdVector;
    typedef qvDynamicVector<qvAnyContainer, qvClassTypeHandlingPolicy> AnimationVector;
    // Draws the item, the manipulation (or null) applied around it.
    typedef void (qvAnimator::*Renderer)(qvRenderAction* action, qvAnimationManipulation* manipulation);
    // Writes a new animation into the item's playback state: blended or
    // immediate. Answers whether the switch was taken.
    typedef bool (qvAnimator::*Switcher)(qvAnyContainer& animation, bool blend);

    // The id of no animation, answered by look-ups that find nothing.
    static constexpr unsigned INVALID_ANIMATION_ID = 4294967295u;
    // The empty record answered by look-ups that find nothing; never write
    // into it.
    static const qvAnyContainer& emptyAnimation();

    virtual ~qvAnimator();

    // The action's row becomes [id].
    virtual void connectControlActionToAnimatorState(qvControlAction action, unsigned id);
    // Binds the animator to the item that owns it.
    virtual void setDrawItem(qvDrawItem* item) = 0;
    virtual void resetAnimation() = 0;
    // Reads the item's animation table; failures are thrown.
    virtual void loadAnimation(const std::string& file) = 0;

    // Appends (id, empty record) and answers the record in the list for the
    // caller to fill. Ids are not checked: look-ups take the first entry.
    qvAnyContainer& addAnimation(unsigned id);
    qvAnyContainer& getAnimation(unsigned id) const;
    unsigned getAnimationID(const qvAnyContainer& animation) const;
    unsigned getNumberOfAnimation() const { return m_Animations.getNumberOfElements(); }
    // Every (id, record) entry, in the order added.
    const qvDCList<Animation>& getAnimations() const { return m_Animations; }
    const AnimationVector& getCurrentAnimations() const { return m_CurrentAnimations; }
    const IdVector& getCurrentAnimationIDs() const { return m_CurrentIDs; }
    const qvAnyContainer& getFirstCurrentAnimation() const;
    // The row of an action (empty when never connected).
    const IdVector& getControlActionState(qvControlAction action) const;

    // Removes the first entry with the id; the last action row holding the
    // id has its first such position set to animation 0.
    void removeAnimation(unsigned id);
    // Empties the list and every action row; the current animations stay.
    void removeAllAnimations();

    // Switches to the row of the action (an immediate switch).
    void switchControllerAction(qvControlAction action);
    // Blended switch of the first body part.
    void switchState(unsigned id);
    // Immediate switch of every body part.
    void switchState(const IdVector& ids);

    // Draws the item through the renderer; nothing without one.
    void doAnimate(qvRenderAction* action);

    qvAnimationManipulation* getManipulationObject() const { return m_pManipulation.get(); }
    // Holds the new manipulation before it lets the old one go; null leaves none.
    void setManipulationObject(qvAnimationManipulation* manipulation);

    void setAnimatorRenderer(Renderer renderer) { m_pRenderer = renderer; }
    void setAnimatorSwitcher(Switcher switcher) { m_pSwitcher = switcher; }

protected:
    qvAnimator();

    // The row of the action, for animators that connect more than one body
    // part; null (after the row access's own report) for a value outside the
    // table.
    IdVector* actionRow(qvControlAction action);

private:
    qvAnimator(const qvAnimator&) = delete;
    qvAnimator& operator=(const qvAnimator&) = delete;

    // The first entry with the id, or null.
    qvDCListNode<Animation>* findAnimation(unsigned id) const;
    void resetActionTable();

    qvDCList<Animation> m_Animations;
    qvDynamicVector2D<unsigned> m_ActionTable;
    IdVector m_CurrentIDs;
    AnimationVector m_CurrentAnimations;
    qvRCPtr<qvAnimationManipulation> m_pManipulation;
    Renderer m_pRenderer;
    Switcher m_pSwitcher;
};

#endif
