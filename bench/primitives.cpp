// What building a primitive costs: a 20 x 20 sphere, a 257 x 257 terrain
// from a height-map image, a tube through 1,000 control points. Irrlicht's
// sphere mesh and terrain node are timed beside them when its development
// files are installed (optional; the targets: the sphere no slower, the
// terrain at most half of Irrlicht's).
#include "qvbenchcontext.h"
#include "qvbenchirrlicht.h"
#include "math/qvvec3f.h"
#include "scene/qvsginit.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtube.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


namespace
{
// A 257 x 257 grey TGA of rolling hills, written once into a directory of
// its own.
const std::string& heightMap()
{
    static const std::string file = [] {
        char pattern[] = "/tmp/qvbenchprimitivesXXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir)
            std::abort();
        const std::string name = std::string(dir) + "/hills.tga";
        const unsigned n = 257;
        // Uncompressed grey, 8 bits, rows from the bottom.
        unsigned char header[18] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, n & 0xFF, n >> 8, n & 0xFF, n >> 8, 8, 0};
        std::vector<unsigned char> pixels(n * n);
        for (unsigned y = 0; y < n; ++y)
            for (unsigned x = 0; x < n; ++x)
                pixels[y * n + x] = static_cast<unsigned char>(127.5 + 127.5 * std::sin(x * 0.05) * std::cos(y * 0.07));
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        return name;
    }();
    return file;
}

void BM_Sphere20x20(benchmark::State& state)
{
    qvSphere* pSphere = new qvSphere;
    pSphere->ref();
    for (auto _ : state)
        pSphere->load();
    pSphere->unref();
}

void BM_Terrain257FromImage(benchmark::State& state)
{
    qvTerrain* pTerrain = new qvTerrain;
    pTerrain->ref();
    pTerrain->setTesselation(256, 256);
    pTerrain->setSize(256, 256);
    pTerrain->setTerrainMap(heightMap());
    pTerrain->scaleHeight(0, 20);
    for (auto _ : state)
        pTerrain->load();
    pTerrain->unref();
}

void BM_Tube1000Points(benchmark::State& state)
{
    std::vector<qvVec3f> points;
    for (unsigned i = 0; i < 1000; ++i)
        points.push_back(qvVec3f(float(i) * 0.1f, std::sin(float(i) * 0.05f), std::cos(float(i) * 0.03f)));
    qvTube* pTube = new qvTube;
    pTube->ref();
    pTube->setRadius(0.2f);
    for (auto _ : state)
        pTube->setControlPoints(points);
    pTube->unref();
}

#ifdef QV_BENCH_IRRLICHT
irr::IrrlichtDevice* g_pDevice = nullptr;

void BM_IrrlichtSphere20x20(benchmark::State& state)
{
    const irr::scene::IGeometryCreator* pCreator = g_pDevice->getSceneManager()->getGeometryCreator();
    for (auto _ : state)
        pCreator->createSphereMesh(1.0f, 20, 20)->drop();
}

void BM_IrrlichtTerrain257FromImage(benchmark::State& state)
{
    irr::scene::ISceneManager* pScene = g_pDevice->getSceneManager();
    for (auto _ : state)
    {
        irr::scene::ITerrainSceneNode* pNode = pScene->addTerrainSceneNode(heightMap().c_str());
        if (!pNode)
        {
            state.SkipWithError("Irrlicht cannot read the height map");
            break;
        }
        pNode->remove();
    }
}
#endif
}

BENCHMARK(BM_Sphere20x20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terrain257FromImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tube1000Points)->Unit(benchmark::kMillisecond);
#ifdef QV_BENCH_IRRLICHT
BENCHMARK(BM_IrrlichtSphere20x20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IrrlichtTerrain257FromImage)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv)
{
    if (!qvBenchMakeContext())
        return 1;
    initSceneGraph(nullptr);
#ifdef QV_BENCH_IRRLICHT
    g_pDevice = qvBenchIrrlichtDevice();
    if (!g_pDevice)
        return 1;
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
#ifdef QV_BENCH_IRRLICHT
    g_pDevice->drop();
#endif
    std::filesystem::remove_all(std::filesystem::path(heightMap()).parent_path());
    finishSceneGraph();
    return 0;
}
