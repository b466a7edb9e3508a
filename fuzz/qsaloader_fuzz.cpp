// Feeds arbitrary bytes to the ASCII scene loader as a scene file: load and
// attach must neither crash, nor read or write out of bounds, nor leak, nor
// take long; a scene that loads is drawn once, so that what the loader let
// through (shared subtrees, deep nesting) is walked as a host would.
#include "io/qvqsaloader.h"
#include "render/qvrenderaction.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"

#include <GL/osmesa.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> g_buffer(64 * 64 * 4);
OSMesaContext g_context = nullptr;
qvQSALoader* g_pLoader = nullptr;
std::string g_directory;
std::string g_file;

void removeFiles()
{
    std::remove(g_file.c_str());
    std::remove(g_directory.c_str());
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!g_context || !OSMesaMakeCurrent(g_context, g_buffer.data(), GL_UNSIGNED_BYTE, 64, 64))
    {
        std::fprintf(stderr, "no OSMesa context\n");
        return 1;
    }
    initSceneGraph(nullptr);
    g_pLoader = new qvQSALoader;
    // A directory of this process's own under TMPDIR (a memory file system
    // there makes the runs faster): two fuzzers never share the files.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qsaloader_fuzzXXXXXX";
    if (!mkdtemp(pattern.data()))
        return 1;
    g_directory = pattern;
    g_file = g_directory + "/scene.qsa";
    std::atexit(removeFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* pFile = std::fopen(g_file.c_str(), "wb");
    if (!pFile)
        return 0;
    std::fwrite(data, 1, size, pFile);
    std::fclose(pFile);

    g_pLoader->isReadable(g_file);
    if (qvSceneRoot* pRoot = g_pLoader->load(g_file))
    {
        qvRenderAction action;
        action.setScene(pRoot);
        action.applyPhysics(0.02f);
        action.applyRender();
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
    }
    if (qvNode* pNode = g_pLoader->attach(g_file))
    {
        pNode->ref();
        pNode->unref();
    }
    return 0;
}
