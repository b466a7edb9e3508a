#ifndef QVFUZZCONTEXT_H
#define QVFUZZCONTEXT_H

#include "base/qvassert.h"

#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// The off-screen GL context a fuzz target draws and makes textures in,
// current for the process's life: size x size RGBA with a 16-bit depth
// buffer. Without one the target cannot run: the process ends. Targets
// draw into it in render mode, never feedback mode: Mesa keeps some memory
// for every switch into feedback mode, which over millions of inputs
// grows to gigabytes and slows the run down. The failed checks that
// hostile inputs raise are counted but not printed: they are the library
// refusing what it is fed, not findings, and a passing run shows no line
// that reads like a failure.
inline void qvFuzzMakeContext(int size)
{
    qvAssert::setReporter([](const std::string&) {});
    static std::vector<unsigned char> buffer;
    static OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    buffer.resize(size_t(size) * size_t(size) * 4);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, size, size))
    {
        std::fprintf(stderr, "no OSMesa context\n");
        std::abort();
    }
}

// Runs draw's GL calls compiled into a display list that is deleted again.
// Drawn in render mode under moved matrices (a model's parts at their tags),
// Mesa keeps vertex buffers from one input to the next, which sets off
// libFuzzer's leak check on most inputs and slows the run some forty times;
// compiled, the same calls leave nothing behind, and the library's own
// drawing code runs all the same.
template <class Draw> void qvFuzzCompile(Draw draw)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    draw();
    glEndList();
    glDeleteLists(list, 1);
}

#endif
