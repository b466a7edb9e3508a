// Reading every frame of the sample MD2 files into a mesh, beside the floor:
// a plain loop that reads the same file into memory and decodes every vertex
// into one float array, without any checks. Both read the file inside the
// timing and make the same two large arrays the same way (a byte vector of
// the file's size, a vector of all vertices, each zero-filled on creation). When
// Irrlicht's development files were found, its MD2 loader (on its null
// device) reads the same files too. Prints the ratios at the end.
#include "components/qvmd2mesh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

#ifdef QV_BENCH_IRRLICHT
#include <irrlicht.h>
#endif

namespace
{
const char* const kFiles[] = {"faerie.md2", "sydney.md2"};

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
    std::FILE* pFile = std::fopen(file.c_str(), "rb");
    if (!pFile)
        return 0;
    std::fseek(pFile, 0, SEEK_END);
    const long size = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
    if (read != size_t(size))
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
    const std::string name = path(file);
    for (auto _ : state)
        if (decodeFloor(name) == 0)
            state.SkipWithError("cannot read the file");
}

void BM_MeshLoad(benchmark::State& state, const char* file)
{
    const std::string name = path(file);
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

#ifdef QV_BENCH_IRRLICHT
irr::IrrlichtDevice* g_pDevice = nullptr;

void BM_Irrlicht(benchmark::State& state, const char* file)
{
    const std::string name = path(file);
    irr::scene::ISceneManager* pScene = g_pDevice->getSceneManager();
    for (auto _ : state)
    {
        irr::scene::IAnimatedMesh* pMesh = pScene->getMesh(name.c_str());
        if (!pMesh)
        {
            state.SkipWithError("Irrlicht cannot read the file");
            break;
        }
        // Out of the cache, so that the next round reads the file again.
        pScene->getMeshCache()->removeMesh(pMesh);
    }
}
#endif

// Keeps the CPU time per iteration of every benchmark, in microseconds: the
// median when repetitions are asked for, else the mean of the one run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                means[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const
    {
        const auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        const auto mean = means.find(name);
        return mean != means.end() ? mean->second : 0;
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, double> means;
};
}

int main(int argc, char** argv)
{
    // Freed memory stays with the allocator: no trimming of the heap's top and
    // no blocks in mappings of their own, so that no side pays page faults
    // for the large arrays every round and the others not.
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_MMAP_MAX, 0);
#ifdef QV_BENCH_IRRLICHT
    g_pDevice = irr::createDevice(irr::video::EDT_NULL);
    if (!g_pDevice)
    {
        std::fprintf(stderr, "no Irrlicht null device\n");
        return 1;
    }
    g_pDevice->getLogger()->setLogLevel(irr::ELL_NONE);
#endif
    for (const char* file : kFiles)
    {
        benchmark::RegisterBenchmark((std::string("BM_Floor/") + file).c_str(), BM_Floor, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_MeshLoad/") + file).c_str(), BM_MeshLoad, file)
            ->Unit(benchmark::kMicrosecond);
#ifdef QV_BENCH_IRRLICHT
        benchmark::RegisterBenchmark((std::string("BM_Irrlicht/") + file).c_str(), BM_Irrlicht, file)
            ->Unit(benchmark::kMicrosecond);
#endif
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* file : kFiles)
    {
        const double floor = reporter.time(std::string("BM_Floor/") + file);
        const double mesh = reporter.time(std::string("BM_MeshLoad/") + file);
        if (floor > 0 && mesh > 0)
            std::printf("%s: mesh / floor (CPU time) %.2f (target at most 1.5)\n", file, mesh / floor);
#ifdef QV_BENCH_IRRLICHT
        const double irrlicht = reporter.time(std::string("BM_Irrlicht/") + file);
        if (irrlicht > 0 && mesh > 0)
            std::printf("%s: mesh / Irrlicht (CPU time) %.2f (target at most 0.5)\n", file, mesh / irrlicht);
#endif
    }
#ifdef QV_BENCH_IRRLICHT
    g_pDevice->drop();
#endif
    return 0;
}
