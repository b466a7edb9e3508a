#ifndef QVDEFAULTCOLLISIONHANDLER_H
#define QVDEFAULTCOLLISIONHANDLER_H

#include "physics/qvcollisionhandler.h"

// The reaction the system ships: gravity along -z, an axis blocked by the
// run moves back to the last position, and an object is held on the contact
// the run found (a box face, the ground at 0, a terrain's surface). It moves
// the object through the virtual position setters. Owned by the property it
// was added to.
class qvDefaultCollisionHandler : public qvCollisionHandler
{
public:
    qvDefaultCollisionHandler();
    ~qvDefaultCollisionHandler() override;

    // While enabled, the property's environment forces become the fall of
    // this step, (0, 0, -9.81 * dt).
    void handleCollisionPre(qvCollisionProperty* property, float dt) override;
    // While enabled: blocked x and y go back to the last position, a blocked
    // z is set onto the contact, a free z falls by the forces down to the
    // contact; the last position follows every free axis.
    void handleCollisionPost(qvCollisionProperty* property, qvCollisionStates& states) override;

    bool getPerformGravity() const { return m_bPerformGravity; }
    void setPerformGravity(bool perform) { m_bPerformGravity = perform; }

    // The height of the free fall: the height so far plus the forces' z, never
    // below the contact's z.
    void performGravityWorker(qvCollisionProperty* property, qvCollisionStates& states);

    // The height the last post-step computed for the object.
    float getHeight() const { return m_fHeight; }

private:
    float m_fHeight;
    bool m_bPerformGravity;
};

#endif
