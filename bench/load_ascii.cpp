// Loading an ASCII scene of 10,000 objects, beside a bare parse of the same
// file by the XML parser underneath and the read of the document through the
// XML library; prints the ratio of load to bare parse.
#include "io/qvqsaloader.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"

#include "qvxmldocument.h"
#include "qvxmlfstream.h"

#include <GL/osmesa.h>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kShapes = 5000;
const int kGroups = 2498;

std::string sceneFile()
{
    static const std::string name = "/tmp/qv_load_ascii_" + std::to_string(::getpid()) + ".qsa";
    return name;
}

// 1 material, 1 property set, 1 container, 1 geometry, 2498 transforms,
// 5000 custom shapes and 2498 groups: 10,000 objects.
void writeScene()
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- generated -->\n<qvSceneRoot>\n"
           "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>\n"
           "<RenderProperties><qvMaterialRenderProperty OID=\"1\"><Ambient Red=\"0.2\" Green=\"0.2\" Blue=\"0.2\" "
           "Alpha=\"1\"/><Diffuse Red=\"0.8\" Green=\"0.1\" Blue=\"0.1\" Alpha=\"1\"/></qvMaterialRenderProperty>"
           "</RenderProperties>\n<RenderPropertySets><qvRenderPropertySet OID=\"2\"><RenderProperty OID=\"1\"/>"
           "</qvRenderPropertySet></RenderPropertySets>\n<Transforms>\n";
    int oid = 10;
    const int firstTransform = oid;
    for (int i = 0; i < kGroups; ++i)
        out << "<qvTransform OID=\"" << oid++ << "\"><Matrix>1,0,0,0,0,1,0,0,0,0,1,0," << i % 50 << ',' << i / 50
            << ",0,1</Matrix></qvTransform>\n";
    out << "</Transforms>\n<VextexContainers><qvVertexContainer OID=\"3\">"
           "<Vertices Count=\"4\">{0,0,0}{1,0,0}{1,1,0}\n{0,1,0}</Vertices>"
           "<Normals Count=\"4\">{0,0,1}{0,0,1}{0,0,1}\n{0,0,1}</Normals><Colors Count=\"0\"/>"
           "<IndexVecs Count=\"1\">{Size: 6;0,1,2,0,2,3}</IndexVecs><TexCoords Count=\"0\"/>"
           "</qvVertexContainer></VextexContainers>\n"
           "<Geometries><qvTriangles OID=\"4\"><VertexContainer OID=\"3\"/></qvTriangles></Geometries>\n"
           "<Lights/>\n<Shapes>\n";
    const int firstShape = oid;
    for (int i = 0; i < kShapes; ++i)
        out << "<qvCustomShape Name=\"Shape" << i << "\" OID=\"" << oid++ << "\" AssemblyID=\"{0000" << i
            << "}\" Enable=\"true\" EnableCollision=\"false\" DisplayList=\"false\" Culling=\"true\">"
               "<Position X=\"0\" Y=\"0\" Z=\"0\"/><Pivot X=\"0\" Y=\"0\" Z=\"0\"/>"
               "<Collision State=\"PASSIVE\" Type=\"BOUNDINGSPHERE\"/><RenderPropertySet OID=\"2\"/>"
               "<Geometry OID=\"4\"/></qvCustomShape>\n";
    out << "</Shapes>\n<Hierarchy>\n";
    const int firstGroup = oid;
    for (int i = 0; i < kGroups; ++i)
    {
        out << "<qvGroup Name=\"Group" << i << "\" OID=\"" << oid++ << "\" Enable=\"true\"><Transform OID=\""
            << firstTransform + i << "\"/><Children>";
        for (int s = i * 2; s < i * 2 + 2 && s < kShapes; ++s)
            out << "<Child OID=\"" << firstShape + s << "\"/>";
        if (i == kGroups - 1)
            for (int s = kGroups * 2; s < kShapes; ++s)
                out << "<Child OID=\"" << firstShape + s << "\"/>";
        out << "</Children></qvGroup>\n";
    }
    out << "</Hierarchy>\n<Root><Camera><qvCamera OID=\"5\" Enable=\"true\"/></Camera><Entities/><World>\n";
    for (int i = 0; i < kGroups; ++i)
        out << "<SceneObject OID=\"" << firstGroup + i << "\"/>\n";
    out << "</World></Root>\n</qvSceneRoot>\n";
    std::ofstream(sceneFile(), std::ios::binary) << out.str();
}

void BM_PugixmlParse(benchmark::State& state)
{
    for (auto _ : state)
    {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_file(sceneFile().c_str());
        benchmark::DoNotOptimize(result);
        if (!result)
            state.SkipWithError("parse failed");
    }
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

// The document read alone, through the XML library the loader reads with.
void BM_MarkupRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        qvXMLDocument document(sceneFile());
        qvXMLFStream().readDocument(document);
        benchmark::DoNotOptimize(document.getTopLevelElement());
    }
}
BENCHMARK(BM_MarkupRead)->Unit(benchmark::kMillisecond);

void BM_QSALoad(benchmark::State& state)
{
    qvQSALoader loader;
    for (auto _ : state)
    {
        qvSceneRoot* pRoot = loader.load(sceneFile());
        state.PauseTiming();
        if (!pRoot)
            state.SkipWithError("load failed");
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QSALoad)->Unit(benchmark::kMillisecond);

// Keeps the CPU time per iteration of every run for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
}

int main(int argc, char** argv)
{
    std::vector<unsigned char> buffer(64 * 64 * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, 64, 64))
    {
        std::fprintf(stderr, "no OSMesa context\n");
        return 1;
    }
    initSceneGraph(nullptr);
    writeScene();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double parse = reporter.times["BM_PugixmlParse"];
    const double load = reporter.times["BM_QSALoad"];
    if (parse > 0 && load > 0)
        std::printf("load / parse ratio (CPU time): %.2f (target at most 1.5)\n", load / parse);

    std::remove(sceneFile().c_str());
    finishSceneGraph();
    OSMesaDestroyContext(context);
    return 0;
}
