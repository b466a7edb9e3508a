// A small host: owns an off-screen OpenGL context, starts the library with its
// own host interface, and shuts it down again.
#include "qvscenegraph.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdio>
#include <vector>

namespace
{
class DemoInterface : public qvSGInterface
{
public:
    int showMessage(const std::string& title, const std::string& text, int kind) override
    {
        std::printf("[%d] %s: %s\n", kind, title.c_str(), text.c_str());
        return 0;
    }
};
}

int main()
{
    const int width = 640, height = 480;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    if (!context)
    {
        std::fprintf(stderr, "cannot create an OSMesa context\n");
        return 1;
    }
    std::vector<unsigned char> buffer(size_t(width) * height * 4);
    if (!OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height))
    {
        std::fprintf(stderr, "cannot make the OSMesa context current\n");
        OSMesaDestroyContext(context);
        return 1;
    }
    std::printf("OpenGL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    initSceneGraph(new DemoInterface);
    std::printf("scene graph started\n");
    finishSceneGraph();
    std::printf("scene graph finished\n");

    OSMesaDestroyContext(context);
    return 0;
}
