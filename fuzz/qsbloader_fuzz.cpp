// Feeds arbitrary bytes to the binary scene loader as a scene file: load and
// attach must neither crash, nor read or write out of bounds, nor leak, nor
// take long, nor take memory a file's sizes or counts ask for beyond its
// bytes; a scene that loads is drawn once, so that what the loader let
// through (shared subtrees, deep nesting) is walked as a host would. The
// exceptions of an entity network that the scene names pass through load;
// the loader must read on after them.
#include "io/qvqsbloader.h"
#include "render/qvrenderaction.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"

#include "qvfuzzcontext.h"
#include "qvfuzzfiles.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace
{
qvQSBLoader* g_pLoader = nullptr;
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(64);
    initSceneGraph(nullptr);
    g_pLoader = new qvQSBLoader;
    g_file = qvFuzzFiles::path("scene.qsb");
    return g_file.empty() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!qvFuzzFiles::write(g_file, data, size))
        return 0;

    g_pLoader->isReadable(g_file);
    qvSceneManager& manager = qvSgSingletons::getSceneManager();
    try
    {
        if (qvSceneRoot* pRoot = g_pLoader->load(g_file))
        {
            qvRenderAction action;
            action.setScene(pRoot);
            action.applyPhysics(0.02f);
            action.applyRender();
            manager.destroyScene(pRoot);
        }
    }
    catch (const std::exception&)
    {
        // A faulty entity network passes its exception on; no scene stays.
    }
    if (qvNode* pNode = g_pLoader->attach(g_file))
    {
        pNode->ref();
        pNode->unref();
    }
    return 0;
}
