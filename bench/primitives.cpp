// What building a primitive costs: a 20 x 20 sphere, a 257 x 257 terrain
// from a height-map image, a tube through 1,000 control points, a
// three-dimensional text font (its first build reads, flattens and fills the
// outlines of its 255 glyphs and compiles them into display lists; every
// further text of the same font and depth draws through those and measures
// its text, what a scene of many texts of one font pays per text), and a
// frame of one text of up to 16,384 characters. Irrlicht's
// sphere mesh and terrain node are timed beside them when its development
// files are installed (optional; the targets: the sphere no slower, the
// terrain at most half of Irrlicht's).
#include "qvbenchcontext.h"
#include "qvbenchirrlicht.h"
#include "math/qvvec3f.h"
#include "render/qvrenderaction.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtube.h"

#include "qvgloutlinefont.h"
#include "qvrcptr.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>


namespace
{
const char kFace[] = "DejaVu Sans";

// A font's first build: each round asks for a deviation of its own (a
// hair above one unit of the design grid, which is what a text asks for),
// so that nothing built before serves it.
void BM_TextFontFirstBuild(benchmark::State& state)
{
    auto pFont = std::make_shared<qvGLOutlineFont>();
    if (!pFont->createFont(kFace, 400, false, false, qvGLOutlineFont::ANSI_CHARSET))
    {
        state.SkipWithError("no font");
        return;
    }
    qvGLDeviceContext context;
    context.selectFont(pFont);
    qvGLGlyphMetrics metrics[255];
    int round = 0;
    for (auto _ : state)
    {
        const float deviation = (1.0f + 1e-4f * float(++round)) / 2048.0f;
        auto glyphs = context.useFontOutlines(0, 255, deviation, 0.2f, metrics);
        if (!glyphs)
        {
            state.SkipWithError("no glyphs");
            break;
        }
        glFinish();
    }
    state.counters["glyphs/s"] = benchmark::Counter(255.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One more text of a font that is built already: its own lists and metrics.
void BM_TextFontShape(benchmark::State& state)
{
    qvRCPtr<qv3DFontShape> first(new qv3DFontShape);
    first->createFont(kFace, 1, 1, 0.2f, 400, false, false);
    if (!first->getListBase())
    {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state)
    {
        qvRCPtr<qv3DFontShape> text(new qv3DFontShape);
        text->createFont(kFace, 1, 1, 0.2f, 400, false, false);
        text->setText("Three-dimensional text");
        benchmark::DoNotOptimize(text->getWidth());
    }
}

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

// One frame of a scene that holds one text of that many characters, in
// view, drawn through the glyph lists: what a text costs a frame, every
// character drawn (the longest a scene file may give is
// qv3DFontShape::kMaxFileTextLength).
void BM_TextFrame(benchmark::State& state)
{
    qvSceneRoot* pRoot = qvSgSingletons::getSceneManager().createNewScene();
    pRoot->init();
    qvGroup* pWorld = new qvGroup;
    pRoot->setWorldRoot(pWorld);
    qv3DFontShape* pText = new qv3DFontShape;
    pText->createFont(kFace, 0.01f, 0.01f, 0.2f, 400, false, false);
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text.push_back(char('A' + i % 58));
    pText->setText(text);
    pWorld->addChild(pText);
    qvRenderAction action;
    action.getViewPort().setViewPort(0, 0, 64, 64);
    action.setScene(pRoot);
    for (auto _ : state)
    {
        action.applyPhysics(0.016f);
        action.applyRender();
        glFinish();
    }
    state.counters["s/char"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    action.setScene(nullptr);
    qvSgSingletons::getSceneManager().destroyScene(pRoot);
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
BENCHMARK(BM_TextFontFirstBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFontShape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFrame)->Arg(64)->Arg(256)->Arg(qv3DFontShape::kMaxFileTextLength)->Arg(16384)
    ->Unit(benchmark::kMillisecond);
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
