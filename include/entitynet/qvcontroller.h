#ifndef QVCONTROLLER_H
#define QVCONTROLLER_H

#include "container/qvsclist.h"
#include "entitynet/qvcontrolaction.h"
#include "math/qvvec3f.h"

#include "qvrcdata.h"

class qvEntityNode;

// Drives the entities registered with it: the heading (yaw and pitch, in
// degrees) they turn to, velocity impulses made from actions, and the last
// action, whose animation their items play. Several entities may share one
// controller (a weapon shares its owner's). Reference counted: each entity
// holds one reference; the controller holds none on its entities, which
// register and unregister themselves as they take and leave it.
class qvController : public qvRCData
{
public:
    qvController();

    void getOrientation(float& yaw, float& pitch) const;
    // A yaw at or beyond +-360 becomes 0 (a reset, not a modulo); the pitch
    // is clamped to [-80, 80].
    void setOrientation(const float& yaw, const float& pitch);
    // y is the forward component, x the strafe (positive to the right), z
    // the upward one.
    const qvVec3f& getMovingState() const { return m_vMovingState; }
    qvControlAction getControlAction() const { return m_eAction; }

    // Every registered entity, in registration order, becomes interactive or not.
    void setEnable(bool enable);

    // Appends the entity; entities call these when they take or leave the
    // controller.
    void registerEntity(qvEntityNode* entity);
    // Removes the entity's first entry; nothing when it has none.
    void unRegisterEntity(qvEntityNode* entity);
    const qvSCList<qvEntityNode*>& getEntities() const { return m_Entities; }

    // Moving state (0, 0, 0).
    void clear();

protected:
    // Entities still registered lose their controller without a release.
    ~qvController() override;

    // Stores the moving state and adds it once to every registered entity's
    // velocity (each component clamped to [-5, 5]): an impulse per call.
    void setMovingState(const float& x, const float& y, const float& z);
    // Stores the action, then gives its impulse.
    void executeAction(qvControlAction action);

    void runForward();
    void runBackward();
    void strafeLeft();
    void strafeRight();
    void jump();
    void crouch();
    void fire();
    void changeWeapon();
    void pickItem();

private:
    qvController(const qvController&) = delete;
    qvController& operator=(const qvController&) = delete;

    float m_fYaw;
    float m_fPitch;
    qvVec3f m_vMovingState;
    qvControlAction m_eAction;
    qvSCList<qvEntityNode*> m_Entities;
};

#endif
