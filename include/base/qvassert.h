#ifndef QVASSERT_H
#define QVASSERT_H

#include <string>

// Precondition checks. A failed check reports the violated expression and
// execution goes on: nothing a file or a caller passes may abort the host.
namespace qvAssert
{
// Reports a failed check (on standard error) and records it.
void fail(const char* expression, const char* file, int line);
// The expression of the last failed check, empty when none failed yet.
const std::string& lastFailure();
// How many checks have failed since the process started or the last reset.
unsigned failureCount();
void reset();
}

#define QV_ASSERT(expr) \
    do { if (!(expr)) ::qvAssert::fail(#expr, __FILE__, __LINE__); } while (0)

#endif
