// Building primitives: a three-dimensional text font. The first build of a
// font reads, flattens and fills the outlines of its 255 glyphs and compiles
// them into display lists; every further text of the same font and depth
// draws through those and measures its text (what a scene of many texts of
// one font pays per text).
#include "qvbenchcontext.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvsginit.h"

#include "qvgloutlinefont.h"
#include "qvrcptr.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>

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
BENCHMARK(BM_TextFontFirstBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFontShape)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    if (!qvBenchMakeContext())
        return 1;
    initSceneGraph(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finishSceneGraph();
    return 0;
}
