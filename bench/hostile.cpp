// Scenes made to strain a loader (ladders of shared groups, chains of 100,000
// groups listed from either end, a child listed a million times), as ASCII
// and as binary scene files: the time to load each through the scene storage
// and destroy it again, and the most heap that takes beside the size of the
// file. Each case should take well under a second and hold at most a few
// times its file's size.
#include "qvbenchcontext.h"
#include "io/qvscenestorage.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"

#include "qvheapcount.h"
#include "support/qvhostilescenes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string g_directory;

// Writes the scene once per process and answers its file; the name's ending
// gives the format.
std::string sceneFile(const std::string& name, const std::function<std::string()>& make)
{
    const std::string file = g_directory + "/" + name;
    if (access(file.c_str(), R_OK) != 0)
        std::ofstream(file, std::ios::binary) << make();
    return file;
}

long long fileSize(const std::string& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    return static_cast<long long>(in.tellg());
}

// Load and destroy are timed together: a scene that loads fast but takes
// long to go strains the host as much. The heap comes from one round of its
// own before the timing, counted above the level before it.
void loadAndDestroy(benchmark::State& state, const std::string& file)
{
    auto round = [&file] {
        qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(file);
        if (!pRoot)
            return false;
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
        return true;
    };
    long long peak = 0;
    {
        qvHeapCount heap;
        if (!round())
        {
            state.SkipWithError("the scene did not load");
            return;
        }
        peak = heap.peak();
    }
    for (auto _ : state)
        round();
    state.counters["file_MB"] = double(fileSize(file)) / 1e6;
    // The most heap the round held, in sizes of the file.
    state.counters["heap/file"] = double(peak) / double(fileSize(file));
}

// The scenes, each named by its benchmark and its file, whose ending gives
// the format.
struct Scene
{
    const char* benchmark;
    const char* file;
    std::string (*make)();
};
const Scene kScenes[] = {
    {"BM_Ladder16", "ladder16.qsa", [] { return qvHostileScenes::ladder(16); }},
    {"BM_Ladder24", "ladder24.qsa", [] { return qvHostileScenes::ladder(24); }},
    {"BM_ChainFromTheTop", "chaintop.qsa", [] { return qvHostileScenes::chain(100000, true); }},
    {"BM_ChainFromTheBottom", "chainbottom.qsa", [] { return qvHostileScenes::chain(100000, false); }},
    {"BM_ChildAMillionTimes", "million.qsa", [] { return qvHostileScenes::repeatedChild(1000000); }},
    {"BM_BinaryLadder16", "ladder16.qsb", [] { return qvHostileScenes::ladderBinary(16); }},
    {"BM_BinaryLadder24", "ladder24.qsb", [] { return qvHostileScenes::ladderBinary(24); }},
    {"BM_BinaryChainFromTheTop", "chaintop.qsb", [] { return qvHostileScenes::chainBinary(100000, true); }},
    {"BM_BinaryChainFromTheBottom", "chainbottom.qsb", [] { return qvHostileScenes::chainBinary(100000, false); }},
    {"BM_BinaryChildAMillionTimes", "million.qsb", [] { return qvHostileScenes::repeatedChildBinary(1000000); }},
};
}

int main(int argc, char** argv)
{
    if (!qvBenchMakeContext())
        return 1;
    char pattern[] = "/tmp/qvhostileXXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_directory = pattern;
    initSceneGraph(nullptr);

    for (const Scene& scene : kScenes)
        benchmark::RegisterBenchmark(scene.benchmark,
                                     [&scene](benchmark::State& state) {
                                         loadAndDestroy(state, sceneFile(scene.file, scene.make));
                                     })
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    finishSceneGraph();
    std::error_code error;
    std::filesystem::remove_all(g_directory, error);
    return 0;
}
