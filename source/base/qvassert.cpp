#include "base/qvassert.h"

#include "qvkitassert.h"

#include <cstdio>

namespace
{
std::string g_lastFailure;
unsigned g_failureCount = 0;
qvAssert::Reporter g_reporter = nullptr;
}

namespace qvAssert
{
void fail(const char* expression, const char* file, int line)
{
    g_lastFailure = expression ? expression : "";
    ++g_failureCount;
    const std::string text = "qvscenegraph: assertion failed: " + g_lastFailure + " (" + (file ? file : "?") + ":" +
                             std::to_string(line) + ")";
    if (g_reporter)
        g_reporter(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

Reporter setReporter(Reporter reporter)
{
    const Reporter previous = g_reporter;
    g_reporter = reporter;
    return previous;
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
