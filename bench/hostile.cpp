// Scenes made to strain a loader (ladders of shared groups, chains of 100,000
// groups listed from either end, a child listed a million times, a million
// texture units, 10,000 missing images beside 2,000 other files, a megabyte
// of tube control points, a thousand three-dimensional texts of one font,
// two hundred texts each of its own depth, a text of a million characters),
// the ladders, chains, repeated child and tube also as binary scene files,
// and skins of 2,000 and 100,000 lines naming one image: the time to load
// each and destroy it again, and the most memory that takes beside the size
// of what it reads. Each case should take well under a second and hold at
// most a few times its files' size; a straight tube of a million rings, a
// few hundred bytes that ask for as many vertices as a primitive may have,
// holds what those vertices take.
#include "qvbenchcontext.h"
#include "components/qvmeshskin.h"
#include "io/qvscenestorage.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"

#include "qvheapcount.h"
#include "support/qvhostilescenes.h"
#include "support/qvresidentmemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string g_directory;

// Writes the scene once per process and answers its file; the ending gives
// the format.
std::string sceneFile(const std::string& name, const std::function<std::string()>& make,
                      const char* ending = ".qsa")
{
    const std::string file = g_directory + "/" + name + ending;
    if (access(file.c_str(), R_OK) != 0)
        std::ofstream(file, std::ios::binary) << make();
    return file;
}

long long fileSize(const std::string& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    return static_cast<long long>(in.tellg());
}

// Runs the round for its figures, then times it. The heap the round takes
// through the library's own allocations, and the resident memory, which
// also counts what the image library and OpenGL take, come from one round
// after a first one that starts what starts once (the image library, the
// GL driver's paths); both are counted above the level before the round,
// in sizes of the files the round reads (the resident figure in whole
// pages, and only as far as the allocators hand freed memory back).
void measure(benchmark::State& state, const std::function<bool()>& round, long long inputBytes)
{
    if (!round())
    {
        state.SkipWithError("the round failed");
        return;
    }
    long long peak = 0;
    // The memory the first round gave back goes back to the system, so that
    // the round measured has to take its pages afresh.
    malloc_trim(0);
    const long long resident = qvResidentMemory::resetPeak();
    {
        qvHeapCount heap;
        round();
        peak = heap.peak();
    }
    const long long residentPeak = qvResidentMemory::growth(resident);
    for (auto _ : state)
        round();
    state.counters["file_MB"] = double(inputBytes) / 1e6;
    // The most heap the round held, in sizes of the file.
    state.counters["heap/file"] = double(peak) / double(inputBytes);
    state.counters["rss/file"] = double(residentPeak) / double(inputBytes);
}

// Load and destroy are timed together: a scene that loads fast but takes
// long to go strains the host as much.
void loadAndDestroy(benchmark::State& state, const std::string& file)
{
    measure(state,
        [&file] {
            qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(file);
            if (!pRoot)
                return false;
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
            return true;
        },
        fileSize(file));
}

// A 256 x 256 uncompressed true-colour TGA file.
void writeSkinImage(const std::string& file)
{
    std::string bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 24, 0};
    bytes.resize(18 + 256 * 256 * 3);
    for (size_t i = 18; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    std::ofstream(file, std::ios::binary) << bytes;
}

// A skin of that many lines naming one image beside it, read and given back.
void skin(benchmark::State& state, unsigned lines)
{
    const std::string dir = g_directory + "/skin" + std::to_string(lines);
    std::filesystem::create_directories(dir);
    writeSkinImage(dir + "/skin.tga");
    const std::string file = dir + "/head.skin";
    std::ofstream(file, std::ios::binary) << qvHostileScenes::skinLines(lines, "skin.tga");
    measure(state,
        [&file] {
            qvMeshSkin meshSkin("hostile");
            try
            {
                meshSkin.load(file);
            }
            catch (const std::runtime_error&)
            {
                return false;
            }
            const bool ok = meshSkin.getNumberOfTextures() > 0;
            meshSkin.releaseTextures();
            return ok;
        },
        fileSize(file) + fileSize(dir + "/skin.tga"));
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
void BM_TextureUnitsAMillion(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("units", [] { return qvHostileScenes::textureUnits(1000000); }));
}
void BM_MissingImagesBesideOtherFiles(benchmark::State& state)
{
    const std::string dir = g_directory + "/missing";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 2000; ++i)
        std::ofstream(dir + "/file" + std::to_string(i) + ".dat");
    const std::string file = dir + "/missing.qsa";
    std::ofstream(file, std::ios::binary) << qvHostileScenes::missingImages(10000);
    loadAndDestroy(state, file);
}
void BM_SkinOf2000Lines(benchmark::State& state)
{
    skin(state, 2000);
}
void BM_SkinOf100000Lines(benchmark::State& state)
{
    skin(state, 100000);
}
// A megabyte of tube control points (about 27,700 of them): the tube is
// built once, after the last.
void BM_TubeOfAMegabyte(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("tube", [] { return qvHostileScenes::tubePoints(27700); }));
}
// A straight tube of a million rings: a bounding box for each strip.
void BM_TubeOfAMillionRings(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("rings", [] { return qvHostileScenes::tubeRings(100000); }));
}
// Each depth has a block of glyph lists of its own: only the characters
// the texts use are compiled.
void BM_TwoHundredTextsOfTheirOwnDepth(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("depths", [] { return qvHostileScenes::textShapes(200, true); }));
}
void BM_ThousandTextsOfOneFont(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("texts", [] { return qvHostileScenes::textShapes(1000); }));
}
// A text of a million characters (a megabyte): refused, as every text
// longer than a file may give, rather than drawn at seconds a frame.
void BM_TextOfAMillionCharacters(benchmark::State& state)
{
    loadAndDestroy(state, sceneFile("longtext", [] { return qvHostileScenes::longText(1000000); }));
}
BENCHMARK(BM_Ladder16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ladder24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainFromTheTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainFromTheBottom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildAMillionTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureUnitsAMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissingImagesBesideOtherFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinOf2000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinOf100000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TubeOfAMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TubeOfAMillionRings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredTextsOfTheirOwnDepth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandTextsOfOneFont)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOfAMillionCharacters)->Unit(benchmark::kMillisecond);

// The straining scenes as binary files, each named by its benchmark.
struct BinaryScene
{
    const char* benchmark;
    const char* name;
    std::string (*make)();
};
const BinaryScene kBinaryScenes[] = {
    {"BM_BinaryLadder16", "ladder16", [] { return qvHostileScenes::ladderBinary(16); }},
    {"BM_BinaryLadder24", "ladder24", [] { return qvHostileScenes::ladderBinary(24); }},
    {"BM_BinaryChainFromTheTop", "chaintop", [] { return qvHostileScenes::chainBinary(100000, true); }},
    {"BM_BinaryChainFromTheBottom", "chainbottom", [] { return qvHostileScenes::chainBinary(100000, false); }},
    {"BM_BinaryChildAMillionTimes", "million", [] { return qvHostileScenes::repeatedChildBinary(1000000); }},
    {"BM_BinaryTubeOfAMegabyte", "tube", [] { return qvHostileScenes::tubePointsBinary(83000); }},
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

    for (const BinaryScene& scene : kBinaryScenes)
        benchmark::RegisterBenchmark(scene.benchmark,
                                     [&scene](benchmark::State& state) {
                                         loadAndDestroy(state, sceneFile(scene.name, scene.make, ".qsb"));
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
