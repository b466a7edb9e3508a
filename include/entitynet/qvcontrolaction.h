#ifndef QVCONTROLACTION_H
#define QVCONTROLACTION_H

// What a controller last told its entities to do. The controllers turn the
// movement actions into velocity impulses; the animators keep one row of
// animation ids per action and play the row of the controller's last action.
// The values index those rows, so they are fixed.
enum qvControlAction : int
{
    QV_IDLE = 0,
    QV_RUN_FORWARD = 1,
    QV_RUN_BACKWARD = 2,
    QV_STRAFE_LEFT = 3,
    QV_STRAFE_RIGHT = 4,
    QV_JUMP = 5,
    QV_CROUCH = 6,
    QV_FIRE = 7,
    QV_DIE = 8,
    QV_CHANGE_WEAPON = 9,
    QV_PICK_ITEM = 10
};

// The number of actions: one past the largest value.
const unsigned QV_CONTROL_ACTION_COUNT = 11;

#endif
