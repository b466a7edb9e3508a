// Feeds arbitrary bytes to the ASCII scene loader as a scene file: load and
// attach must neither crash, nor read or write out of bounds, nor leak, nor
// take long (see qvFuzzSceneLoader).
#include "io/qvqsaloader.h"
#include "scene/qvsginit.h"

#include "qvfuzzcontext.h"
#include "qvfuzzfiles.h"
#include "qvfuzzsceneloader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
qvQSALoader* g_pLoader = nullptr;
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(64);
    initSceneGraph(nullptr);
    g_pLoader = new qvQSALoader;
    g_file = qvFuzzFiles::path("scene.qsa");
    return g_file.empty() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvFuzzSceneLoader(*g_pLoader, g_file, data, size);
    return 0;
}
