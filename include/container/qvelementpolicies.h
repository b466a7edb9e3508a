#ifndef QVELEMENTPOLICIES_H
#define QVELEMENTPOLICIES_H

// Both element policies of the array containers.
#include "container/qvbasetypehandlingpolicy.h"
#include "container/qvclasstypehandlingpolicy.h"

#endif
