#include "base/qvassert.h"

#include "qvkitassert.h"

#include <cstdio>

namespace
{
std::string g_lastFailure;
unsigned g_failureCount = 0;
}

namespace qvAssert
{
void fail(const char* expression, const char* file, int line)
{
    g_lastFailure = expression ? expression : "";
    ++g_failureCount;
    std::fprintf(stderr, "qvscenegraph: assertion failed: %s (%s:%d)\n", g_lastFailure.c_str(), file ? file : "?", line);
}

const std::string& lastFailure() { return g_lastFailure; }
unsigned failureCount() { return g_failureCount; }
void reset()
{
    g_lastFailure.clear();
    g_failureCount = 0;
}
}

namespace
{
// The foundation kit's checks report through ours from the moment the library
// is loaded, so that hosts and tests see them as well.
const bool g_kitChecksReportHere = (qvKitAssert::setHandler(&qvAssert::fail), true);
}
