#ifndef QVCONTAINER_QVANYCONTAINER_H
#define QVCONTAINER_QVANYCONTAINER_H

// The any-container of the foundation kit, with its typed store and fetch
// (qvAnyAssign, qvAnyCast), under the name of the other container headers.
// The angle brackets reach the kit's header, not this one.
#include <qvanycontainer.h>

#endif
