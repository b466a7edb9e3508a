#ifndef QVBENCHCONTEXT_H
#define QVBENCHCONTEXT_H

#include <GL/osmesa.h>

#include <cstdio>
#include <vector>

// The off-screen GL context a benchmark program draws and makes textures
// in, current for the program's life: 64 x 64 RGBA with a depth buffer.
// False, with a message, when OSMesa cannot make one.
inline bool qvBenchMakeContext()
{
    static std::vector<unsigned char> buffer(64 * 64 * 4);
    static OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, 64, 64))
    {
        std::fprintf(stderr, "no OSMesa context\n");
        return false;
    }
    return true;
}

#endif
