// Feeds arbitrary bytes to the binary scene loader as a scene file: load and
// attach must neither crash, nor read or write out of bounds, nor leak, nor
// take long, nor take memory that a file's sizes or counts ask for beyond
// its bytes (see qvFuzzSceneLoader).
#include "io/qvqsbloader.h"
#include "scene/qvsginit.h"

#include "qvfuzzcontext.h"
#include "qvfuzzfiles.h"
#include "qvfuzzsceneloader.h"

#include <cstddef>
#include <cstdint>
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
    qvFuzzSceneLoader(*g_pLoader, g_file, data, size);
    return 0;
}
