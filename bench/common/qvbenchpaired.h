#ifndef QVBENCHPAIRED_H
#define QVBENCHPAIRED_H

#include "qvbenchclock.h"
#include "qvbenchruns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Sides of a comparison (our load and a peer's, or a load and its floor)
// timed in paired rounds within one benchmark: every iteration is one round
// that runs each side in turn, the first side rotating from round to round,
// so that every side sees the same machine and the same heap state. On a
// shared machine the speed drifts between runs a few seconds apart by more
// than the margins the targets leave; a ratio of sides timed in turn does
// not. A side of fewer objects than the largest runs as many times more in a
// round (10 loads of 10,000 objects beside one of 100,000), so that every
// side is timed over about as long a stretch. Those repeats take turns with
// the other sides' makes rather than running back to back: a make straight
// after its own side's drop finds the caches warm and the free lists that
// drop left in its shape, and would come out cheaper per object than the
// single make of the largest side. The benchmark is registered with
// UseManualTime: its iteration time is the sum of the sides' times.

// One side: make() builds the side's product (a loaded scene, a read tree)
// as a user builds it, and is timed; drop() destroys the product outside the
// timing, so that no side pays for a teardown that another skips.
struct qvBenchSide
{
    // The side's counter: its time per object, in microseconds.
    std::string name;
    int objects;
    std::function<bool()> make;
    std::function<void()> drop;
};

// The counter "a/b": side a's time per object over side b's, from their
// times in the same rounds.
typedef std::pair<std::string, std::string> qvBenchRatio;

enum class qvBenchClock
{
    // This thread's CPU time: what a load costs, without the waits that
    // other work on a shared machine adds.
    THREAD_CPU,
    // Wall-clock time, for writes that wait for the disk.
    WALL
};

inline double qvBenchNow(qvBenchClock clock)
{
    if (clock == qvBenchClock::THREAD_CPU)
        return qvThreadSeconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline long qvMinorFaults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs the rounds. One untimed make of each side comes first (plug-ins
// loaded, first-use allocations made). Sets for every side its counter
// (time per object, microseconds) and "<name> faults" (minor page faults
// per make, its drop included), and every ratio's counter. Answers every side's time
// per object in seconds by its name, for counters derived from several;
// empty when a side failed, which stops the benchmark with an error.
inline std::map<std::string, double> qvTimePairedSides(benchmark::State& state, const std::vector<qvBenchSide>& sides,
                              const std::vector<qvBenchRatio>& ratios, qvBenchClock clock = qvBenchClock::THREAD_CPU)
{
    for (const qvBenchSide& side : sides)
    {
        if (!side.make())
        {
            state.SkipWithError(("the side " + side.name + " failed").c_str());
            for (auto _ : state)
                break;
            return {};
        }
        side.drop();
    }
    int largest = 1;
    for (const qvBenchSide& side : sides)
        largest = std::max(largest, side.objects);
    std::vector<int> repeats;
    for (const qvBenchSide& side : sides)
        repeats.push_back(std::max(1, largest / std::max(1, side.objects)));
    std::vector<double> seconds(sides.size(), 0.0);
    std::vector<long> faults(sides.size(), 0);
    size_t round = 0;
    bool failed = false;
    int mostRepeats = 0;
    for (int count : repeats)
        mostRepeats = std::max(mostRepeats, count);
    for (auto _ : state)
    {
        double total = 0.0;
        for (int r = 0; r < mostRepeats && !failed; ++r)
        {
            for (size_t k = 0; k < sides.size(); ++k)
            {
                const size_t i = (round + k) % sides.size();
                if (r >= repeats[i])
                    continue;
                const long faultsBefore = qvMinorFaults();
                const double start = qvBenchNow(clock);
                const bool made = sides[i].make();
                const double took = qvBenchNow(clock) - start;
                if (!made)
                {
                    state.SkipWithError(("the side " + sides[i].name + " failed").c_str());
                    failed = true;
                    break;
                }
                sides[i].drop();
                faults[i] += qvMinorFaults() - faultsBefore;
                seconds[i] += took;
                total += took;
            }
        }
        if (failed)
            break;
        state.SetIterationTime(total);
        ++round;
    }
    std::map<std::string, double> perObject;
    if (failed || round == 0)
        return perObject;
    for (size_t i = 0; i < sides.size(); ++i)
    {
        const double makes = double(round) * repeats[i];
        perObject[sides[i].name] = seconds[i] / makes / sides[i].objects;
        state.counters[sides[i].name] = perObject[sides[i].name] * 1e6;
        state.counters[sides[i].name + " faults"] = double(faults[i]) / makes;
    }
    for (const qvBenchRatio& ratio : ratios)
    {
        const double a = perObject[ratio.first];
        const double b = perObject[ratio.second];
        if (a > 0 && b > 0)
            state.counters[ratio.first + "/" + ratio.second] = a / b;
    }
    return perObject;
}

// Registers a benchmark of paired sides: manual time, in milliseconds, with
// the smallest and largest repetition beside Google Benchmark's mean, median
// and deviation.
inline benchmark::internal::Benchmark* qvRegisterPaired(const char* name, void (*function)(benchmark::State&))
{
    return benchmark::RegisterBenchmark(name, function)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}


// A counter of one benchmark over its repetitions: the median, the smallest
// and the largest (all three the one value when the benchmark ran once), and
// how many repetitions there were.
struct qvBenchFigure
{
    double median = 0;
    double min = 0;
    double max = 0;
    int runs = 0;

    bool known() const { return runs != 0; }
};

// The console reporter, keeping every counter of every benchmark over its
// repetitions, by benchmark and counter name, for the table a program prints
// at the end. Coloured on a terminal only, as Google Benchmark's own.
class qvPairedReporter : public benchmark::ConsoleReporter
{
public:
    qvPairedReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
            {
                for (const auto& counter : run.counters)
                    m_Runs[name][counter.first].push_back(counter.second.value);
            }
            else
            {
                for (const auto& counter : run.counters)
                    m_Aggregates[name][counter.first][run.aggregate_name] = counter.second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Unknown (runs 0) for a benchmark that did not run or has no such counter.
    qvBenchFigure figure(const std::string& benchmark, const std::string& counter) const
    {
        qvBenchFigure result;
        const auto runs = find(m_Runs, benchmark, counter);
        if (runs && !runs->empty())
        {
            const qvBenchSpread spread = qvSpreadOf(*runs);
            result.median = spread.median;
            result.min = spread.min;
            result.max = spread.max;
            result.runs = int(spread.runs);
            return result;
        }
        // Only the aggregates were reported.
        const auto aggregates = find(m_Aggregates, benchmark, counter);
        if (aggregates && aggregates->count("median"))
        {
            result.median = aggregates->at("median");
            result.min = aggregates->count("min") ? aggregates->at("min") : result.median;
            result.max = aggregates->count("max") ? aggregates->at("max") : result.median;
            result.runs = -1;
        }
        return result;
    }

private:
    template <class T>
    static const T* find(const std::map<std::string, std::map<std::string, T>>& table, const std::string& benchmark,
                         const std::string& counter)
    {
        const auto found = table.find(benchmark);
        if (found == table.end())
            return nullptr;
        const auto value = found->second.find(counter);
        return value == found->second.end() ? nullptr : &value->second;
    }

    std::map<std::string, std::map<std::string, std::vector<double>>> m_Runs;
    std::map<std::string, std::map<std::string, std::map<std::string, double>>> m_Aggregates;
};

// Runs the registered benchmarks with the program's command line into the
// reporter: each repeated 15 times unless the command line says otherwise
// (--benchmark_repetitions), so that every figure is a median with its range.
inline void qvRunPairedBenchmarks(int argc, char** argv, qvPairedReporter& reporter)
{
    std::string flag = "--benchmark_repetitions=15";
    std::vector<char*> args(argv, argv + argc);
    // Ahead of the command line's own flags, which override it.
    args.insert(args.begin() + (argc > 0 ? 1 : 0), &flag[0]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// One line of the table a program prints at the end: a figure beside its
// peer, their ratio, the target (a most; none when 0) and whether the median
// meets it. peer and ratio may be unknown (a figure without peer); the
// target is on the ratio when there is one, else on the figure.
inline void qvPrintFigure(const std::string& what, const qvBenchFigure& figure, const qvBenchFigure& peer,
                          const qvBenchFigure& ratio, double target)
{
    if (!figure.known())
        return;
    char peerText[64] = "-";
    char ratioText[64] = "-";
    if (peer.known())
        std::snprintf(peerText, sizeof peerText, "%.3f (%.3f-%.3f)", peer.median, peer.min, peer.max);
    if (ratio.known())
        std::snprintf(ratioText, sizeof ratioText, "%.2f (%.2f-%.2f)", ratio.median, ratio.min, ratio.max);
    const qvBenchFigure& judged = ratio.known() ? ratio : figure;
    char targetText[32] = "-";
    const char* met = "-";
    if (target > 0)
    {
        std::snprintf(targetText, sizeof targetText, "at most %.2f", target);
        met = judged.median <= target ? "met" : "NOT met";
    }
    std::printf("| %s | %.3f (%.3f-%.3f) | %s | %s | %s | %s |\n", what.c_str(), figure.median, figure.min,
                figure.max, peerText, ratioText, targetText, met);
}

// The table's head; runs is a figure's repetitions (-1 when only their
// aggregates were reported).
inline void qvPrintFigureHeader(int runs)
{
    if (runs > 0)
        std::printf("\nMedians (smallest-largest) of %d repetitions:\n", runs);
    else
        std::printf("\nMedians (smallest-largest) of the repetitions:\n");
    std::printf("| figure | median (range) | peer | ratio | target | |\n|---|---|---|---|---|---|\n");
}

#endif
