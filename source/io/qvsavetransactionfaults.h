#ifndef QVSAVETRANSACTIONFAULTS_H
#define QVSAVETRANSACTIONFAULTS_H

#include <functional>
#include <string>

// For tests only: makes the file-system steps of a save's commit fail on
// demand, as files that may not be replaced make them fail for real (an
// immutable file, a mount point, another owner's file in a sticky
// directory), which a test running as root cannot always arrange. No part
// of the library sets a hook.
namespace qvSaveTransactionFaults
{
enum Step
{
    KEEP_OLD,   // linking a destination's old content aside (EPERM: no links here, copy it)
    MOVE,       // moving a temporary file over its destination
    PUT_BACK,   // moving a kept old content back over its destination
    REMOVE_NEW, // removing a destination that did not exist before the save
};

// Asked before each step with the destination as the saver named it;
// answers the error number (errno) the step fails with, or 0 to let it run.
using Hook = std::function<int(Step step, const std::string& destination)>;

// Installs the hook for every thread; an empty one removes it.
void setHook(Hook hook);
}

#endif
