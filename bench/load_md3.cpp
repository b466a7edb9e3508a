// Reading the sample MD3 players (lower, upper and head, every frame) beside
// the floor: a plain loop that reads the three files into memory and decodes
// every vertex of every surface into one float array, without any checks.
// Both read the files inside the timing. Beside the three mesh reads, the
// whole model load through the scene storage without its skin textures
// (meshes, animation file, skin files read and applied, without the lines
// that name images, boxes and the model's set-up with its scaling), the same
// with the skin textures, and the skin textures apart (the three skin files of the
// skin that loads, each image decoded and uploaded with its mipmaps into an
// off-screen context). When Irrlicht's development files were found, its
// MD3 loader (on its null device) reads the same three files too. Every side
// reads copies of the players made in a temporary directory before the runs
// (the floor, the meshes and Irrlicht the same copy). Every side is warmed up
// by untimed rounds and repeated, the repetitions of all sides interleaved in
// a random order; prints each ratio of medians, with the medians' ranges, at
// the end.
#include "qvbenchcontext.h"
#include "qvbenchruns.h"
#include "qvmodelbench.h"
#include "animator/qvanimator.h"
#include "components/qvmd3geomesh.h"
#include "components/qvmeshskin.h"
#include "io/qvscenestorage.h"
#include "scene/qvmd3model.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Player
{
    const char* name;
    const char* skin; // the skin that loads: its lower_, upper_ and head_ files
};
const Player kPlayers[] = {{"penguin", "red.skin"}, {"sarge", "default.skin"}};
const char* const kParts[] = {"lower.md3", "upper.md3", "head.md3"};
// Where the players are copied, with and without their images.
std::string g_directory;

// The directory of a player's copy, with or without its images.
std::string playerDirectory(const char* player, bool images)
{
    return g_directory + player + (images ? "_images/" : "_bare/");
}

std::string samplePath(const char* player, const std::string& file)
{
    return std::string(QV_TESTDATA_DIR) + "/md3/" + player + "/" + file;
}

int32_t int32At(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The floor of one file: the whole file into memory, then every vertex of
// every frame of every surface into one float array.
size_t decodeFloor(const std::string& file)
{
    std::vector<uint8_t> bytes;
    if (!qvBenchReadFile(file, bytes))
        return 0;

    const uint8_t* p = bytes.data();
    const int32_t surfaces = int32At(p + 84);
    size_t vertices = 0;
    const uint8_t* s = p + int32At(p + 100);
    for (int32_t i = 0; i < surfaces; ++i, s += int32At(s + 104))
        vertices += size_t(int32At(s + 72)) * size_t(int32At(s + 80));
    std::vector<float> out(vertices * 3);
    float* pOut = out.data();
    s = p + int32At(p + 100);
    for (int32_t i = 0; i < surfaces; ++i, s += int32At(s + 104))
    {
        const size_t count = size_t(int32At(s + 72)) * size_t(int32At(s + 80));
        const uint8_t* v = s + int32At(s + 100);
        for (size_t k = 0; k < count; ++k, v += 8, pOut += 3)
            for (int c = 0; c < 3; ++c)
                pOut[c] = float(int16_t(uint16_t(v[2 * c] | v[2 * c + 1] << 8))) * (1.0f / 64.0f);
    }
    benchmark::DoNotOptimize(out.data());
    return vertices;
}

void BM_Floor(benchmark::State& state, const char* player)
{
    for (auto _ : state)
        for (const char* part : kParts)
            if (decodeFloor(playerDirectory(player, true) + part) == 0)
            {
                state.SkipWithError("cannot read the file");
                return;
            }
}

void BM_MeshLoad(benchmark::State& state, const char* player)
{
    for (auto _ : state)
    {
        qvMD3GeoMesh meshes[3];
        try
        {
            for (int i = 0; i < 3; ++i)
                meshes[i].load((playerDirectory(player, true) + kParts[i]).c_str());
        }
        catch (const std::exception& e)
        {
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(meshes[0].getSurfaces().data());
    }
}

// The player copied into the bench's directory. Without images, its skin
// files keep their lines but those that name an image: the skins are read
// and applied, and no texture is made.
void preparePlayer(const char* player, bool images)
{
    const std::string directory = playerDirectory(player, images);
    fs::create_directories(directory);
    for (const fs::directory_entry& entry : fs::directory_iterator(samplePath(player, "")))
    {
        const std::string name = entry.path().filename().string();
        const std::string ending = entry.path().extension().string();
        if (images || (ending != ".tga" && ending != ".skin"))
            fs::copy_file(entry.path(), directory + name, fs::copy_options::overwrite_existing);
        else if (ending == ".skin")
        {
            std::ifstream in(entry.path());
            std::ofstream out(directory + name);
            for (std::string line; std::getline(in, line);)
                if (line.compare(0, 4, "tag_") == 0)
                    out << line << '\n';
        }
    }
}

// The whole load: mesh, skins, animation file and the model's set-up.
void loadModels(benchmark::State& state, const char* player, bool images)
{
    const std::string mesh = playerDirectory(player, images) + "lower.md3";
    const qvDCList<std::string> skins;
    for (auto _ : state)
    {
        qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(mesh, skins);
        if (!pModel || pModel->getNumberOfSkins() == 0 || pModel->getAnimator()->getNumberOfAnimation() != 25)
        {
            state.SkipWithError("cannot load the model");
            break;
        }
        pModel->ref();
        pModel->load();
        benchmark::DoNotOptimize(pModel->getBoundingBoxSet());
        pModel->unref();
    }
}

void BM_ModelWithoutSkin(benchmark::State& state, const char* player, const char*)
{
    loadModels(state, player, false);
}

void BM_ModelLoad(benchmark::State& state, const char* player, const char*)
{
    loadModels(state, player, true);
}

// The skin's part of the load alone: its three skin files read, their
// images decoded and uploaded with their mipmaps, and given back.
void BM_SkinTexture(benchmark::State& state, const char* player, const char* skin)
{
    const std::string directory = playerDirectory(player, true);
    for (auto _ : state)
    {
        qvMeshSkin meshSkin(skin);
        try
        {
            for (const char* prefix : {"lower_", "upper_", "head_"})
                meshSkin.load(directory + prefix + skin);
        }
        catch (const std::exception& e)
        {
            meshSkin.releaseTextures();
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(meshSkin.getFirstTextureID());
        meshSkin.releaseTextures();
    }
}

#ifdef QV_BENCH_IRRLICHT
void BM_Irrlicht(benchmark::State& state, const char* player)
{
    for (auto _ : state)
        for (const char* part : kParts)
            if (!qvBenchIrrlichtRead(playerDirectory(player, true) + part))
            {
                state.SkipWithError("Irrlicht cannot read the file");
                return;
            }
}
#endif

}

int main(int argc, char** argv)
{
    g_directory = qvModelBenchSetUp("qvbench_md3");
    if (g_directory.empty())
        return 1;
    // The players are other tools' files, outside the repository.
    if (!fs::is_directory(samplePath("", "")))
    {
        std::fprintf(stderr, "no shared test data at %s\n", samplePath("", "").c_str());
        qvModelBenchTearDown(g_directory);
        return 1;
    }
    for (const Player& player : kPlayers)
    {
        const std::string name = player.name;
        preparePlayer(player.name, true);
        preparePlayer(player.name, false);
        benchmark::RegisterBenchmark(("BM_Floor/" + name).c_str(), BM_Floor, player.name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_MeshLoad/" + name).c_str(), BM_MeshLoad, player.name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_ModelWithoutSkin/" + name).c_str(), BM_ModelWithoutSkin, player.name,
                                     player.skin)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_ModelLoad/" + name).c_str(), BM_ModelLoad, player.name, player.skin)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_SkinTexture/" + name).c_str(), BM_SkinTexture, player.name, player.skin)
            ->Unit(benchmark::kMicrosecond);
#ifdef QV_BENCH_IRRLICHT
        benchmark::RegisterBenchmark(("BM_Irrlicht/" + name).c_str(), BM_Irrlicht, player.name)
            ->Unit(benchmark::kMicrosecond);
#endif
    }

    // Each side warmed up by untimed rounds, then repeated, in turns.
    std::vector<char*> arguments = qvBenchArguments(argc, argv, 9, 0.2);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    qvRunsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time per load in us, the median (range) of the repetitions\n");
    qvPrintRowHeading("this", "peer");
    for (const Player& player : kPlayers)
    {
        const std::string name = player.name;
        const qvBenchSpread floor = reporter.time("BM_Floor/" + name);
        qvPrintRow(name + ": meshes / floor", reporter.time("BM_MeshLoad/" + name), floor, "%.0f", qvRatioAtMost(1.5));
        qvPrintRow(name + ": model without skin textures / floor", reporter.time("BM_ModelWithoutSkin/" + name),
                   floor, "%.0f", qvRatioAtMost(2));
        qvPrintRow(name + ": whole model / floor", reporter.time("BM_ModelLoad/" + name), floor, "%.0f");
        qvPrintRow(name + ": skin textures / floor", reporter.time("BM_SkinTexture/" + name), floor, "%.0f");
        qvPrintRow(name + ": meshes / Irrlicht", reporter.time("BM_MeshLoad/" + name),
                   reporter.time("BM_Irrlicht/" + name), "%.0f", qvRatioAtMost(0.5));
    }
    qvModelBenchTearDown(g_directory);
    return 0;
}
