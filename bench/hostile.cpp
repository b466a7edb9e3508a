// Scenes made to strain a loader (ladders of shared groups, chains of 100,000
// groups listed from either end, a child listed a million times): the time to
// load each through the scene storage and destroy it again, and the most heap
// that takes beside the size of the file. Each case should take well under a
// second and hold at most a few times its file's size.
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

// Writes the scene once per process and answers its file.
std::string sceneFile(const std::string& name, const std::function<std::string()>& make)
{
    const std::string file = g_directory + "/" + name + ".qsa";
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

void BM_Ladder16(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("ladder16", [] { return qvHostileScenes::ladder(16); }));
}
void BM_Ladder24(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("ladder24", [] { return qvHostileScenes::ladder(24); }));
}
void BM_ChainFromTheTop(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("chaintop", [] { return qvHostileScenes::chain(100000, true); }));
}
void BM_ChainFromTheBottom(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("chainbottom", [] { return qvHostileScenes::chain(100000, false); }));
}
void BM_ChildAMillionTimes(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("million", [] { return qvHostileScenes::repeatedChild(1000000); }));
}
// A megabyte of tube control points (about 27,700 of them): the tube is
// built once, after the last.
void BM_TubeOfAMegabyte(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("tube", [] { return qvHostileScenes::tubePoints(27700); }));
}
BENCHMARK(BM_Ladder16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ladder24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainFromTheTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainFromTheBottom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildAMillionTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TubeOfAMegabyte)->Unit(benchmark::kMillisecond);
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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    finishSceneGraph();
    std::error_code error;
    std::filesystem::remove_all(g_directory, error);
    return 0;
}
