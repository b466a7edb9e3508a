// qvconvert: reads a scene file and writes it under another name; the
// endings choose the formats (".qsa" ASCII, ".qsb" binary, ".3ds" read only).
// Files the scene names are written relative to the new file, and its
// entity network goes into side files beside it.
//
//   qvconvert scenes/sample.qsa out/sample.qsb
//
// Messages of the library go to standard error; the exit status is 0 when
// the scene was read and written whole.
#include "io/qvscenestorage.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvsginterface.h"

#include <GL/osmesa.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
class StandardErrorHost : public qvSGInterface
{
public:
    int showMessage(const std::string& title, const std::string& text, int kind) override
    {
        std::fprintf(stderr, "%s (%d): %s\n", title.c_str(), kind, text.c_str());
        return 0;
    }
};
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s input-scene output-scene\n", argv[0]);
        return 2;
    }
    // Textures are made in a GL context: a small one off screen.
    std::vector<unsigned char> buffer(16 * 16 * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, 16, 16))
    {
        std::fprintf(stderr, "no OSMesa context\n");
        return 1;
    }
    initSceneGraph(new StandardErrorHost);
    int status = 1;
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    if (qvSceneRoot* pScene = storage.loadScene(argv[1]))
    {
        status = storage.saveScene(pScene, argv[2]) ? 0 : 1;
        qvSgSingletons::getSceneManager().destroyScene(pScene);
    }
    else
        std::fprintf(stderr, "%s: no scene read\n", argv[1]);
    finishSceneGraph();
    OSMesaDestroyContext(context);
    return status;
}
