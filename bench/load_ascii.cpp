// Loading an ASCII scene of 10,000 objects, beside a bare parse of the same
// file by the XML parser underneath and the read of the document through the
// XML library, and the same load at 100,000 objects. When OpenSceneGraph's
// development files are installed (optional: QV_BENCH_OSG), the same scene
// built in OSG is written once as an .osgt file (OSG's ASCII format) and its
// read is timed beside ours at both sizes. Reports for each side the CPU
// time and the heap per object, and at the end the ratios the targets name:
// the load at most half of OSG's .osgt read, the XML library's read at most
// twice the bare parse, the heap a loaded scene holds at most what OSG's
// holds, the most held during our load at most 1.5 times what it holds
// after.
#include "qvbenchcontext.h"
#include "io/qvqsaloader.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"

#include "qvbenchscene.h"
#include "qvheapcount.h"
#include "qvbenchsides.h"
#include "qvxmldocument.h"
#include "qvxmlfstream.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#ifdef QV_BENCH_OSG
#include "qvbenchosgscene.h"

#include <osgDB/ReadFile>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const int kObjects = qvBenchScene::kObjects;
const int kLargeObjects = 100000;

std::string g_directory;

std::string sceneFile(int objects = kObjects, const char* ending = "qsa")
{
    return g_directory + "/scene" + std::to_string(objects) + "." + ending;
}

// The options the XML library parses with, so that the bare parse does the
// same parse and differs from the library's read only by what the library
// adds.
const unsigned int kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_ws_pcdata_single |
    pugi::parse_fragment;

long minorFaults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs one side the way every side runs. make() builds the side's product
// (the parsed document, the read document, the scene) and returns false on
// failure; drop() destroys it. Only make() is timed: every side destroys its
// product with the timing paused, so that none pays for a teardown that the
// others skip. What a side builds and drops on the way (the file's text, the
// loader's own document) is its work and stays timed.
//
// No side pays page faults: main() keeps the allocator from handing freed
// memory back to the system, so every round reuses the memory of the round
// before (left to itself, the allocator hands it back or not depending on
// where the freed blocks lie, and a side can pay thousands of faults a round
// that another side does not). The XML library keeps the arena blocks of a
// dropped document for the next read on the thread, to the same effect.
// "faults" shows the minor page faults per round, teardown included.
//
// The heap figures come from one round outside the timing, on a thread of
// its own, after an uncounted round on this thread so that first-use
// allocations are not charged: a new thread has no spare arena blocks to lend,
// so every block the round uses counts. "heap/obj" is the most held at once
// above the level before the round, "kept/obj" what the product holds once
// made; every byte from operator new and from the XML parser counts, by the
// heap it takes (see qvHeapCount). OSG allocates through operator new, so its
// side is counted alike.
template <class Make, class Drop>
void runSide(benchmark::State& state, int objects, Make make, Drop drop)
{
    if (make())
        drop();
    long long peak = 0;
    long long kept = 0;
    std::thread([&] {
        qvHeapCount heap;
        if (make())
        {
            kept = heap.held();
            drop();
        }
        peak = heap.peak();
    }).join();

    const long faultsBefore = minorFaults();
    timeSide(state, make, drop, "the file was not read");
    const double faults = double(minorFaults() - faultsBefore);

    // CPU time per object, in seconds (the console shows it scaled, "u" for
    // microseconds).
    state.counters["time/obj"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Bytes per object ("k" for thousands).
    state.counters["heap/obj"] = double(peak) / objects;
    state.counters["kept/obj"] = double(kept) / objects;
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

void BM_PugixmlParse(benchmark::State& state)
{
    std::unique_ptr<pugi::xml_document> document;
    runSide(
        state, kObjects,
        [&] {
            document = std::make_unique<pugi::xml_document>();
            return bool(document->load_file(sceneFile().c_str(), kParseOptions));
        },
        [&] { document.reset(); });
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

// The document read alone, through the XML library the loader reads with.
void BM_MarkupRead(benchmark::State& state)
{
    std::unique_ptr<qvXMLDocument> document;
    runSide(
        state, kObjects,
        [&] {
            document = std::make_unique<qvXMLDocument>(sceneFile());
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
        [&] { document.reset(); });
}
BENCHMARK(BM_MarkupRead)->Unit(benchmark::kMillisecond);

// The whole load: the loader reads its own document, builds the scene and
// drops the document before it returns.
void loadSide(benchmark::State& state, int objects)
{
    qvQSALoader loader;
    qvSceneRoot* pRoot = nullptr;
    const std::string file = sceneFile(objects);
    runSide(
        state, objects,
        [&] {
            pRoot = loader.load(file);
            return pRoot != nullptr;
        },
        [&] {
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
            pRoot = nullptr;
        });
}

void BM_QSALoad(benchmark::State& state)
{
    loadSide(state, kObjects);
}
BENCHMARK(BM_QSALoad)->Unit(benchmark::kMillisecond);

void BM_QSALoad100k(benchmark::State& state)
{
    loadSide(state, kLargeObjects);
}
BENCHMARK(BM_QSALoad100k)->Unit(benchmark::kMillisecond);

#ifdef QV_BENCH_OSG
// OSG's read of the .osgt file into a tree, as our load builds a scene; the
// tree is let go outside the timing, as our scenes are destroyed.
void osgLoadSide(benchmark::State& state, int objects)
{
    const std::string file = sceneFile(objects, "osgt");
    osg::ref_ptr<osg::Node> read;
    runSide(
        state, objects, [&] { return (read = osgDB::readRefNodeFile(file)) != nullptr; }, [&] { read = nullptr; });
}

void BM_OSGOsgtLoad(benchmark::State& state)
{
    osgLoadSide(state, kObjects);
}

void BM_OSGOsgtLoad100k(benchmark::State& state)
{
    osgLoadSide(state, kLargeObjects);
}

// Registered only when the .osgt files could be made, after our sides.
void registerOsgSides()
{
    benchmark::RegisterBenchmark("BM_OSGOsgtLoad", BM_OSGOsgtLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OSGOsgtLoad100k", BM_OSGOsgtLoad100k)->Unit(benchmark::kMillisecond);
}
#endif

// Our load beside OSG's .osgt read of the same scene: time and heap.
void printBesideOsg(const qvRatioReporter& reporter, const char* size, const std::string& ours,
                    const std::string& osg)
{
    const double load = reporter.counter(ours, "time/obj");
    const double osgLoad = reporter.counter(osg, "time/obj");
    const double kept = reporter.counter(ours, "kept/obj");
    const double osgKept = reporter.counter(osg, "kept/obj");
    if (load > 0 && osgLoad > 0)
        std::printf("%s: OSG .osgt load %.3f us per object, our load / OSG .osgt load %.2f (target at most 0.5)\n",
                    size, osgLoad * 1e6, load / osgLoad);
    if (kept > 0 && osgKept > 0)
        std::printf("%s: held after load %.0f bytes per object, OSG %.0f; ours / OSG %.2f (target at most 1)\n",
                    size, kept, osgKept, kept / osgKept);
}
}

int main(int argc, char** argv)
{
    // Ahead of any parse: the XML parser's own allocations are counted with
    // the rest.
    pugi::set_memory_management_functions(qvHeapCount::allocate, qvHeapCount::release);
    // Freed memory stays with the allocator (see runSide): no trimming of the
    // heap's top, no blocks in mappings of their own, unmapped when freed.
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_MMAP_MAX, 0);
    if (!qvBenchMakeContext())
        return 1;
    char pattern[] = "/tmp/qvloadasciiXXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_directory = pattern;
    initSceneGraph(nullptr);
    qvBenchScene::writeScene(sceneFile(kObjects));
    qvBenchScene::writeScene(sceneFile(kLargeObjects), kLargeObjects);

#ifdef QV_BENCH_OSG
    if (qvBenchOsgScene::writeScene(kObjects, sceneFile(kObjects, "osgt")) &&
        qvBenchOsgScene::writeScene(kLargeObjects, sceneFile(kLargeObjects, "osgt")))
        registerOsgSides();
#endif

    benchmark::Initialize(&argc, argv);
    qvRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double parse = reporter.times["BM_PugixmlParse"];
    const double read = reporter.times["BM_MarkupRead"];
    const double load = reporter.times["BM_QSALoad"];
    if (parse > 0 && read > 0 && load > 0)
    {
        std::printf("CPU time per object: parse %.3f us, XML read %.3f us, load %.3f us\n", parse * 1e6,
            read * 1e6, load * 1e6);
        std::printf("XML read / parse (CPU time): %.2f (target at most 2); load / parse %.2f; load / XML read: "
                    "%.2f\n",
                    read / parse, load / parse, load / read);
    }
    for (const char* side : {"BM_QSALoad", "BM_QSALoad100k"})
    {
        const double peak = reporter.counter(side, "heap/obj");
        const double kept = reporter.counter(side, "kept/obj");
        if (peak > 0 && kept > 0)
            std::printf("%s: most held during the load / held after it %.2f (target at most 1.5)\n", side,
                        peak / kept);
    }
    printBesideOsg(reporter, "at 10,000 objects", "BM_QSALoad", "BM_OSGOsgtLoad");
    printBesideOsg(reporter, "at 100,000 objects", "BM_QSALoad100k", "BM_OSGOsgtLoad100k");

    finishSceneGraph();
    std::error_code error;
    std::filesystem::remove_all(g_directory, error);
    return 0;
}
