#ifndef QVASSERT_H
#define QVASSERT_H

#include <string>

// Precondition checks. A failed check reports the violated expression and
// execution goes on: nothing a file or a caller passes may abort the host.
namespace qvAssert
{
// Reports a failed check and records it.
void fail(const char* expression, const char* file, int line);
// Where failed checks are reported, one line each without its end: on
// standard error unless a reporter is installed; null puts standard error
// back. Answers the reporter installed before. A test runner may keep the
// lines of a test and show them only when the test fails.
typedef void (*Reporter)(const std::string& line);
Reporter setReporter(Reporter reporter);
// The expression of the last failed check, empty when none failed yet.
const std::string& lastFailure();
// How many checks have failed since the process started or the last reset.
unsigned failureCount();
void reset();
}

#define QV_ASSERT(expr) \
    do { if (!(expr)) ::qvAssert::fail(#expr, __FILE__, __LINE__); } while (0)

#endif
