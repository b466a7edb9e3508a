#ifndef QVCOLLISIONHANDLER_H
#define QVCOLLISIONHANDLER_H

#include "physics/qvcollisionstates.h"

class qvCollisionProperty;

// The reaction of one object to its own collision run. A collision property
// owns its handlers (at most one per class): before the run each handler's
// pre-step prepares the step, after the run each post-step sees the run's
// states once and moves the object.
class qvCollisionHandler
{
public:
    qvCollisionHandler();
    virtual ~qvCollisionHandler();

    // Runs every frame for an active object, also while collisions are off.
    virtual void handleCollisionPre(qvCollisionProperty* property, float dt) = 0;
    // Runs after each completed run of the object.
    virtual void handleCollisionPost(qvCollisionProperty* property, qvCollisionStates& states) = 0;

    virtual void setEnable(bool enable);
    bool isEnabled() const { return m_bEnabled; }

private:
    bool m_bEnabled;
};

#endif
