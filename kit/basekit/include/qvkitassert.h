#ifndef QVKITASSERT_H
#define QVKITASSERT_H

// The checks of the foundation kit. A failed check is reported and execution
// goes on. The report goes to the handler the user of the kit installs (the
// scene graph installs its own check report when it is loaded); without one
// it goes to standard error. The macro is the same in every translation unit,
// whatever else is on the include path.
namespace qvKitAssert
{
typedef void (*Handler)(const char* expression, const char* file, int line);

// Installs the handler of failed checks; null restores the report on
// standard error. Answers the handler installed before.
Handler setHandler(Handler pHandler);
// Reports a failed check to the installed handler.
void fail(const char* expression, const char* file, int line);
}

#define QV_KIT_ASSERT(expr) \
    do { if (!(expr)) ::qvKitAssert::fail(#expr, __FILE__, __LINE__); } while (0)

#endif
