#include "qvkitassert.h"

#include <atomic>
#include <cstdio>

namespace
{
void reportOnStandardError(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression ? expression : "", file ? file : "?", line);
}

// Constant-initialised, so a handler installed while other libraries are
// still being loaded is never overwritten afterwards.
std::atomic<qvKitAssert::Handler> g_handler{nullptr};
}

namespace qvKitAssert
{
Handler setHandler(Handler pHandler)
{
    return g_handler.exchange(pHandler);
}

void fail(const char* expression, const char* file, int line)
{
    Handler pHandler = g_handler.load();
    (pHandler ? pHandler : &reportOnStandardError)(expression, file, line);
}
}
