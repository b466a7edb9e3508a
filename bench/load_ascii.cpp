// Loading an ASCII scene of 10,000 objects, beside a bare parse of the same
// file by the XML parser underneath and the read of the document through the
// XML library. Reports for each the CPU time and the heap per object, and the
// ratio of load to bare parse.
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

#include <cstdio>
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

std::string sceneFile()
{
    static const std::string name = "/tmp/qv_load_ascii_" + std::to_string(::getpid()) + ".qsa";
    return name;
}

void writeScene()
{
    qvBenchScene::writeScene(sceneFile());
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
// heap it takes (see qvHeapCount).
template <class Make, class Drop>
void runSide(benchmark::State& state, Make make, Drop drop)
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
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Bytes per object ("k" for thousands).
    state.counters["heap/obj"] = double(peak) / kObjects;
    state.counters["kept/obj"] = double(kept) / kObjects;
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

void BM_PugixmlParse(benchmark::State& state)
{
    std::unique_ptr<pugi::xml_document> document;
    runSide(
        state,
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
        state,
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
void BM_QSALoad(benchmark::State& state)
{
    qvQSALoader loader;
    qvSceneRoot* pRoot = nullptr;
    runSide(
        state,
        [&] {
            pRoot = loader.load(sceneFile());
            return pRoot != nullptr;
        },
        [&] {
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
            pRoot = nullptr;
        });
}
BENCHMARK(BM_QSALoad)->Unit(benchmark::kMillisecond);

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
    initSceneGraph(nullptr);
    writeScene();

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
        std::printf("load / parse ratio (CPU time): %.2f (target at most 1.5); load / XML read: %.2f\n",
            load / parse, load / read);
    }

    std::remove(sceneFile().c_str());
    finishSceneGraph();
    return 0;
}
