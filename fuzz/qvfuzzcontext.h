#ifndef QVFUZZCONTEXT_H
#define QVFUZZCONTEXT_H

#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// The off-screen GL context a fuzz target draws and makes textures in,
// current for the process's life: size x size RGBA with a 16-bit depth
// buffer. Without one the target cannot run: the process ends. Targets
// draw into it in render mode, never feedback mode: Mesa keeps some memory
// for every switch into feedback mode, which over millions of inputs
// grows to gigabytes and slows the run down.
inline void qvFuzzMakeContext(int size)
{
    static std::vector<unsigned char> buffer;
    static OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    buffer.resize(size_t(size) * size_t(size) * 4);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, size, size))
    {
        std::fprintf(stderr, "no OSMesa context\n");
        std::abort();
    }
}

#endif
