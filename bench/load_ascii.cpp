// Loading an ASCII scene of 10,000 and of 100,000 objects through the scene
// storage, as a user loads one, beside OpenSceneGraph's read of the same
// scene as its users build it (named MatrixTransforms holding named Geodes
// that share one Geometry and one StateSet, see qvBenchOsgScene) from an
// .osgt file (OSG's ASCII format), when OSG's development files are
// installed (optional: QV_BENCH_OSG); and the read of the 10,000-object
// file through the XML library beside a bare parse of it by the XML parser
// underneath. Each comparison's sides are timed in paired rounds (see
// qvBenchSide), each figure a median of repetitions. Reports for each side
// its CPU time per object, the most heap it holds during the load and what
// it holds after, per object, and at the end a table of the figures beside
// their peers with the targets: the load at most half of OSG's .osgt read,
// the heap a loaded scene holds at most what OSG's holds, the XML library's
// read at most twice the bare parse, the most held during our load at most
// 1.5 times what it holds after.
#include "qvbenchcontext.h"
#include "scene/qvsginit.h"

#include "qvbenchheap.h"
#include "qvbenchpaired.h"
#include "qvbenchscene.h"
#include "qvbenchsceneside.h"
#include "qvheapcount.h"
#include "qvxmldocument.h"
#include "qvxmlfstream.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#ifdef QV_BENCH_OSG
#include "qvbenchosgscene.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
const int kObjects = qvBenchScene::kObjects;
const int kLargeObjects = 100000;

std::string g_directory;
bool g_bOsg = false;

using qvBenchScene::sizeName;

std::string sceneFile(int objects = kObjects, const char* ending = "qsa")
{
    return qvBenchScene::fileIn(g_directory, objects, ending);
}

// The options the XML library parses with, so that the bare parse does the
// same parse and differs from the library's read only by what the library
// adds.
const unsigned int kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_ws_pcdata_single |
    pugi::parse_fragment;

// The heap of one make() of the side, measured on a thread of its own after
// an uncounted round on this thread, so that first-use allocations are not
// charged: a new thread has no spare memory of earlier reads to reuse, so
// every block the make takes counts. Sets "<name> heap", the most held at
// once above the level before the make, "<name> kept", what the product
// holds once made, both in bytes per object, and "<name> heap/kept"; every
// byte from operator new and from the XML parser counts, by the heap it
// takes (see qvHeapCount). OSG allocates through operator new, so its side
// is counted alike. Answers the kept bytes per object. The figures come out
// the same at every call, so the side is measured at the first call only
// and its figures are set again at the later ones (every repetition reports
// them), without the makes a measurement costs.
double measureHeap(benchmark::State& state, const qvBenchSide& side)
{
    // Bytes: the most held during the make, then what the product holds.
    static std::map<std::string, std::pair<long long, long long>> s_measured;
    auto found = s_measured.find(side.name);
    if (found == s_measured.end())
    {
        if (side.make())
            side.drop();
        long long peak = 0;
        long long kept = 0;
        std::thread([&] {
            qvHeapCount heap;
            if (side.make())
            {
                kept = heap.held();
                side.drop();
            }
            peak = heap.peak();
        }).join();
        found = s_measured.emplace(side.name, std::make_pair(peak, kept)).first;
    }
    const long long peak = found->second.first;
    const long long kept = found->second.second;
    state.counters[side.name + " heap"] = double(peak) / side.objects;
    state.counters[side.name + " kept"] = double(kept) / side.objects;
    if (kept > 0)
        state.counters[side.name + " heap/kept"] = double(peak) / double(kept);
    return double(kept) / side.objects;
}

// Our load beside OSG's at one size; the heap of each side is measured at
// the first call, ahead of the rounds.
void loadBesideOsg(benchmark::State& state, int objects)
{
    std::vector<qvBenchSide> sides{qvBenchScene::loadSide("qsa" + sizeName(objects), objects, sceneFile(objects))};
    std::vector<qvBenchRatio> ratios;
#ifdef QV_BENCH_OSG
    if (g_bOsg)
    {
        sides.push_back(qvBenchScene::osgLoadSide("osgt" + sizeName(objects), objects, sceneFile(objects, "osgt")));
        ratios.emplace_back(sides[0].name, sides[1].name);
    }
#endif
    std::vector<double> kept;
    for (const qvBenchSide& side : sides)
        kept.push_back(measureHeap(state, side));
    if (kept.size() == 2 && kept[1] > 0)
        state.counters[sides[0].name + " kept/" + sides[1].name + " kept"] = kept[0] / kept[1];
    qvTimePairedSides(state, sides, ratios);
}

void BM_AsciiLoad10k(benchmark::State& state)
{
    loadBesideOsg(state, kObjects);
}

void BM_AsciiLoad100k(benchmark::State& state)
{
    loadBesideOsg(state, kLargeObjects);
}

// The document read alone through the XML library the loader reads with,
// beside the bare parse of the same file.
void BM_XmlRead(benchmark::State& state)
{
    std::unique_ptr<pugi::xml_document> parsed;
    std::unique_ptr<qvXMLDocument> document;
    const std::string file = sceneFile();
    const std::vector<qvBenchSide> sides{
        {"parse", kObjects,
         [&] {
             parsed = std::make_unique<pugi::xml_document>();
             return bool(parsed->load_file(file.c_str(), kParseOptions));
         },
         [&] { parsed.reset(); }},
        {"xmlread", kObjects,
         [&] {
             document = std::make_unique<qvXMLDocument>(file);
             try
             {
                 qvXMLFStream().readDocument(*document);
             }
             catch (const std::exception&)
             {
                 return false;
             }
             return document->getTopLevelElement() != nullptr;
         },
         [&] { document.reset(); }}};
    for (const qvBenchSide& side : sides)
        measureHeap(state, side);
    qvTimePairedSides(state, sides, {{"xmlread", "parse"}});
}

void printTable(const qvPairedReporter& reporter)
{
    const qvBenchFigure none;
    const qvBenchFigure parse = reporter.figure("BM_XmlRead", "parse");
    if (!parse.known())
        return;
    qvPrintFigureHeader(parse.runs);
    qvPrintFigure("XML read, us per object (peer: bare parse)", reporter.figure("BM_XmlRead", "xmlread"), parse,
                  reporter.figure("BM_XmlRead", "xmlread/parse"), 2.0);
    for (int objects : {kObjects, kLargeObjects})
    {
        const std::string benchmark = "BM_AsciiLoad" + sizeName(objects);
        const std::string ours = "qsa" + sizeName(objects);
        const std::string osg = "osgt" + sizeName(objects);
        const std::string size = " at " + sizeName(objects);
        qvPrintFigure("ASCII load, us per object" + size + " (peer: OSG .osgt read)",
                      reporter.figure(benchmark, ours), reporter.figure(benchmark, osg),
                      reporter.figure(benchmark, ours + "/" + osg), 0.5);
        qvPrintFigure("heap held after the load, bytes per object" + size,
                      reporter.figure(benchmark, ours + " kept"), reporter.figure(benchmark, osg + " kept"),
                      reporter.figure(benchmark, ours + " kept/" + osg + " kept"), 1.0);
        qvPrintFigure("most heap held during the load, bytes per object" + size,
                      reporter.figure(benchmark, ours + " heap"), reporter.figure(benchmark, osg + " heap"), none,
                      0);
        qvPrintFigure("most held during the load / held after it" + size,
                      reporter.figure(benchmark, ours + " heap/kept"),
                      reporter.figure(benchmark, osg + " heap/kept"), none, 1.5);
    }
}
}

int main(int argc, char** argv)
{
    // Ahead of any parse: the XML parser's own allocations are counted with
    // the rest.
    pugi::set_memory_management_functions(qvHeapCount::allocate, qvHeapCount::release);
    // Left to itself, the allocator can charge a side thousands of faults a
    // round that another side does not pay; each side's "faults" counter
    // shows what it still pays.
    qvBenchKeepFreedMemory();
    if (!qvBenchMakeContext())
        return 1;
    char pattern[] = "/tmp/qvloadasciiXXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_directory = pattern;
    initSceneGraph(nullptr);
    qvBenchScene::writeScene(sceneFile(kObjects));
    qvBenchScene::writeScene(sceneFile(kLargeObjects), kLargeObjects);
    std::printf("%ld bytes as .qsa at 10,000 objects, %ld at 100,000\n",
                static_cast<long>(std::filesystem::file_size(sceneFile(kObjects))),
                static_cast<long>(std::filesystem::file_size(sceneFile(kLargeObjects))));
#ifdef QV_BENCH_OSG
    g_bOsg = qvBenchOsgScene::writeScene(kObjects, sceneFile(kObjects, "osgt")) &&
             qvBenchOsgScene::writeScene(kLargeObjects, sceneFile(kLargeObjects, "osgt"));
#endif

    qvRegisterPaired("BM_XmlRead", BM_XmlRead);
    qvRegisterPaired("BM_AsciiLoad10k", BM_AsciiLoad10k);
    qvRegisterPaired("BM_AsciiLoad100k", BM_AsciiLoad100k);
    qvPairedReporter reporter;
    qvRunPairedBenchmarks(argc, argv, reporter);
    printTable(reporter);

    finishSceneGraph();
    std::error_code error;
    std::filesystem::remove_all(g_directory, error);
    return 0;
}
