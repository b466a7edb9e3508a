#ifndef QVMANUALINPUTCONTROLLER_H
#define QVMANUALINPUTCONTROLLER_H

#include "entitynet/qvcontroller.h"

#include <map>

// A controller steered by the host's input: keys map to actions (the key
// codes are the host's own and are not interpreted), and the mouse gives the
// heading as absolute yaw and pitch. Every key event of an assigned key,
// down or up, executes its action once.
class qvManualInputController : public qvController
{
public:
    qvManualInputController();

    // Replaces an earlier assignment of the key.
    void assignKey(unsigned key, qvControlAction action);
    void clearKeys();
    // The action of the key, or false when the key is not assigned.
    bool getAssignedAction(unsigned key, qvControlAction& action) const;

    void onKeyDown(unsigned key);
    void onKeyUp(unsigned key);
    void onIdle();
    // Absolute yaw and pitch in degrees, not deltas.
    void onMouseMovement(float x, float y);
    void onButtonDown(int button);
    void onButtonUp(int button);

protected:
    ~qvManualInputController() override;

private:
    void executeKey(unsigned key);

    std::map<unsigned, qvControlAction> m_Keys;
};

#endif
