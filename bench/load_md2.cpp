// Reading every frame of the sample MD2 files into a mesh, beside the floor:
// a plain loop that reads the same file into memory and decodes every vertex
// into one float array, without any checks. Both read the file inside the
// timing and make the same two large arrays the same way (a byte vector of
// the file's size, a vector of all vertices, each zero-filled on creation). When
// Irrlicht's development files were found, its MD2 loader (on its null
// device) reads the same files too. Beside the mesh read alone, the whole
// model load through the scene storage: mesh, skin image (decoded and
// uploaded with its mipmaps into an off-screen context), animation file and
// the model's set-up with its scaling, every file read inside the timing as
// the mesh's is, and the model freed again; and, to show where its time goes,
// the same load without the skin and the skin's texture alone. Every side
// reads the same copies of the files, made in a temporary directory before
// the runs. Every side is warmed up by untimed rounds and repeated, the
// repetitions of all sides interleaved in a random order; prints each ratio
// of medians, with the medians' ranges, at the end.
#include "qvbenchcontext.h"
#include "qvbenchruns.h"
#include "qvmodelbench.h"
#include "animator/qvanimator.h"
#include "components/qvmd2mesh.h"
#include "components/qvmeshskin.h"
#include "io/qvscenestorage.h"
#include "scene/qvmd2model.h"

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

const char* const kFiles[] = {"faerie.md2", "sydney.md2"};
// The skin image of each player.
const char* const kSkins[] = {"faerie2.bmp", "sydney.bmp"};
// The players' frame ranges, as their animation files beside them list them.
const char kAnimations[] = "// first frames fps name\n0 40 9 stand\n40 6 10 run\n46 8 10 attack\n54 12 10 pain\n"
                           "66 6 10 jump\n72 12 10 flip\n84 11 10 salute\n95 17 10 taunt\n112 11 10 wave\n"
                           "123 12 10 point\n135 19 10 crstnd\n154 6 10 walkc\n160 9 10 crattak\n"
                           "169 4 10 crpain\n173 5 10 crdeath\n178 20 10 death\n";
// Where the players are copied with their skins and animation files; every
// side reads these copies.
std::string g_modelDirectory;

std::string path(const char* file)
{
    return std::string(QV_TESTDATA_DIR) + "/md2/" + file;
}

int32_t int32At(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

float floatAt(const uint8_t* p)
{
    const uint32_t bits = uint32_t(int32At(p));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The floor: the whole file into memory, then each frame's vertices scaled,
// translated and turned into one float array.
size_t decodeFloor(const std::string& file)
{
    std::vector<uint8_t> bytes;
    if (!qvBenchReadFile(file, bytes))
        return 0;

    const uint8_t* p = bytes.data();
    const int32_t frameSize = int32At(p + 16);
    const int32_t vertexCount = int32At(p + 24);
    const int32_t frameCount = int32At(p + 40);
    const int32_t frameOffset = int32At(p + 56);
    std::vector<float> vertices(size_t(frameCount) * size_t(vertexCount) * 3);
    float* pOut = vertices.data();
    for (int32_t f = 0; f < frameCount; ++f)
    {
        const uint8_t* frame = p + frameOffset + size_t(f) * size_t(frameSize);
        float scale[3], translate[3];
        for (int i = 0; i < 3; ++i)
        {
            scale[i] = floatAt(frame + 4 * i);
            translate[i] = floatAt(frame + 12 + 4 * i);
        }
        const uint8_t* v = frame + 40;
        for (int32_t i = 0; i < vertexCount; ++i, v += 4, pOut += 3)
        {
            pOut[0] = v[1] * scale[1] + translate[1];
            pOut[1] = v[2] * scale[2] + translate[2];
            pOut[2] = v[0] * scale[0] + translate[0];
        }
    }
    benchmark::DoNotOptimize(vertices.data());
    return size_t(frameCount) * size_t(vertexCount);
}

void BM_Floor(benchmark::State& state, const char* file)
{
    const std::string name = g_modelDirectory + file;
    for (auto _ : state)
        if (decodeFloor(name) == 0)
            state.SkipWithError("cannot read the file");
}

void BM_MeshLoad(benchmark::State& state, const char* file)
{
    const std::string name = g_modelDirectory + file;
    for (auto _ : state)
    {
        qvMD2Mesh mesh;
        try
        {
            mesh.load(name.c_str());
        }
        catch (const std::exception& e)
        {
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(mesh.getFrame(0));
    }
}

// Copies a player with its skin into the model directory and writes its
// animation file beside it.
void preparePlayer(const char* file, const char* skin)
{
    const std::string mesh = g_modelDirectory + file;
    fs::copy_file(path(file), mesh, fs::copy_options::overwrite_existing);
    fs::copy_file(path(skin), g_modelDirectory + skin, fs::copy_options::overwrite_existing);
    std::ofstream(qvSceneStorage::getFileStem(mesh) + ".cfg") << kAnimations;
}

// The whole load; with skinned false the same without the skin's image
// (the default skin the loader then looks for is not there).
void loadModels(benchmark::State& state, const char* file, const char* skin, bool skinned)
{
    const std::string mesh = g_modelDirectory + file;
    qvDCList<std::string> skins;
    if (skinned)
        skins.pushBack(g_modelDirectory + skin);
    for (auto _ : state)
    {
        qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(mesh, skins);
        if (!pModel || pModel->getNumberOfSkins() != (skinned ? 1u : 0u) || pModel->getAnimator()->getNumberOfAnimation() != 16)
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

void BM_ModelLoad(benchmark::State& state, const char* file, const char* skin)
{
    loadModels(state, file, skin, true);
}

void BM_ModelWithoutSkin(benchmark::State& state, const char* file, const char* skin)
{
    loadModels(state, file, skin, false);
}

// The skin's part of the load alone: the image decoded and uploaded with its
// mipmaps, and given back.
void BM_SkinTexture(benchmark::State& state, const char*, const char* skin)
{
    const std::string image = g_modelDirectory + skin;
    for (auto _ : state)
    {
        qvMeshSkin meshSkin(image);
        meshSkin.addTexture(image, image);
        benchmark::DoNotOptimize(meshSkin.getFirstTextureID());
        meshSkin.releaseTextures();
    }
}

#ifdef QV_BENCH_IRRLICHT
void BM_Irrlicht(benchmark::State& state, const char* file)
{
    const std::string name = g_modelDirectory + file;
    for (auto _ : state)
        if (!qvBenchIrrlichtRead(name))
        {
            state.SkipWithError("Irrlicht cannot read the file");
            break;
        }
}
#endif

}

int main(int argc, char** argv)
{
    g_modelDirectory = qvModelBenchSetUp("qvbench_md2");
    if (g_modelDirectory.empty())
        return 1;
    // The players are other tools' files, outside the repository.
    if (!fs::is_directory(path("")))
    {
        std::fprintf(stderr, "no shared test data at %s\n", path("").c_str());
        qvModelBenchTearDown(g_modelDirectory);
        return 1;
    }
    for (size_t i = 0; i < sizeof(kFiles) / sizeof(kFiles[0]); ++i)
    {
        const char* file = kFiles[i];
        preparePlayer(file, kSkins[i]);
        benchmark::RegisterBenchmark((std::string("BM_Floor/") + file).c_str(), BM_Floor, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_MeshLoad/") + file).c_str(), BM_MeshLoad, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_ModelLoad/") + file).c_str(), BM_ModelLoad, file, kSkins[i])
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_ModelWithoutSkin/") + file).c_str(), BM_ModelWithoutSkin, file,
                                     kSkins[i])
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_SkinTexture/") + file).c_str(), BM_SkinTexture, file, kSkins[i])
            ->Unit(benchmark::kMicrosecond);
#ifdef QV_BENCH_IRRLICHT
        benchmark::RegisterBenchmark((std::string("BM_Irrlicht/") + file).c_str(), BM_Irrlicht, file)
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
    for (const char* file : kFiles)
    {
        const std::string name = file;
        const qvBenchSpread mesh = reporter.time("BM_MeshLoad/" + name);
        qvPrintRow(name + ": mesh / floor", mesh, reporter.time("BM_Floor/" + name), "%.0f", qvRatioAtMost(1.5));
        qvPrintRow(name + ": model / mesh", reporter.time("BM_ModelLoad/" + name), mesh, "%.0f", qvRatioAtMost(2));
        qvPrintRow(name + ": model without skin / mesh", reporter.time("BM_ModelWithoutSkin/" + name), mesh, "%.0f");
        qvPrintRow(name + ": skin texture / mesh", reporter.time("BM_SkinTexture/" + name), mesh, "%.0f");
        qvPrintRow(name + ": mesh / Irrlicht", mesh, reporter.time("BM_Irrlicht/" + name), "%.0f", qvRatioAtMost(0.5));
    }
    qvModelBenchTearDown(g_modelDirectory);
    return 0;
}
