#ifndef QVBENCHRUNS_H
#define QVBENCHRUNS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Repeated runs and their spread, for the benchmarks whose figures are
// medians of repetitions on a shared machine.

// The arguments with the repetitions the benchmark runs unless the command
// line asks for others: repetitions runs of each benchmark, interleaved in a
// random order so that every side sees the machine at the same moments, and
// warmed up by a round that is not timed. The strings live as long as the
// program.
inline std::vector<char*> qvBenchArguments(int argc, char** argv, int repetitions, double warmUpSeconds)
{
    static std::vector<std::string> added;
    std::vector<char*> out(argv, argv + argc);
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    if (!given("--benchmark_repetitions"))
        added.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    if (!given("--benchmark_enable_random_interleaving"))
        added.push_back("--benchmark_enable_random_interleaving=true");
    if (!given("--benchmark_min_warmup_time"))
        added.push_back("--benchmark_min_warmup_time=" + std::to_string(warmUpSeconds));
    for (std::string& argument : added)
        out.push_back(&argument[0]);
    return out;
}

// The median of values with their smallest and largest.
struct qvBenchSpread
{
    double median = 0;
    double min = 0;
    double max = 0;
    size_t runs = 0;
};

inline qvBenchSpread qvSpreadOf(std::vector<double> values)
{
    qvBenchSpread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.min = values.front();
    spread.max = values.back();
    spread.runs = n;
    return spread;
}

// "median (min to max)" with the format of one number.
inline std::string qvSpreadText(const qvBenchSpread& spread, const char* format)
{
    if (spread.runs == 0)
        return "-";
    char median[64], min[64], max[64];
    std::snprintf(median, sizeof median, format, spread.median);
    std::snprintf(min, sizeof min, format, spread.min);
    std::snprintf(max, sizeof max, format, spread.max);
    return std::string(median) + " (" + min + " to " + max + ")";
}

// What a figure is held to: the figure itself or its ratio to the peer's,
// at most or below a limit; nothing by default.
struct qvBenchTarget
{
    enum Of
    {
        NONE,
        FIGURE,
        RATIO
    };
    Of of = NONE;
    double limit = 0;
    bool atMost = true;
};

inline qvBenchTarget qvFigureAtMost(double limit)
{
    return {qvBenchTarget::FIGURE, limit, true};
}
inline qvBenchTarget qvRatioAtMost(double limit)
{
    return {qvBenchTarget::RATIO, limit, true};
}
inline qvBenchTarget qvRatioBelow(double limit)
{
    return {qvBenchTarget::RATIO, limit, false};
}

// The heading of a table of figures beside their peers.
inline void qvPrintRowHeading(const char* ours, const char* theirs)
{
    std::printf("%-48s %-30s %-30s %-7s %s\n", "figure", ours, theirs, "ratio", "target");
}

// A row of the table: the figure's median (range), its peer's, the ratio of
// the medians and, with a target, whether the median keeps it. Nothing for
// a figure that did not run.
inline void qvPrintRow(const std::string& figure, const qvBenchSpread& ours, const qvBenchSpread& theirs,
                       const char* format, const qvBenchTarget& target = qvBenchTarget())
{
    if (!ours.runs)
        return;
    const bool haveRatio = theirs.runs && theirs.median != 0;
    const double ratio = haveRatio ? ours.median / theirs.median : 0;
    char ratioText[32] = "-";
    if (haveRatio)
        std::snprintf(ratioText, sizeof ratioText, "%.3g", ratio);
    char goal[64] = "-";
    if (target.of == qvBenchTarget::FIGURE || (target.of == qvBenchTarget::RATIO && haveRatio))
    {
        const double value = target.of == qvBenchTarget::FIGURE ? ours.median : ratio;
        const bool met = target.atMost ? value <= target.limit : value < target.limit;
        std::snprintf(goal, sizeof goal, "%s%s %g: %s", target.of == qvBenchTarget::RATIO ? "ratio " : "",
                      target.atMost ? "at most" : "below", target.limit, met ? "met" : "NOT MET");
    }
    std::printf("%-48s %-30s %-30s %-7s %s\n", figure.c_str(), qvSpreadText(ours, format).c_str(),
                qvSpreadText(theirs, format).c_str(), ratioText, goal);
}

// The console reporter, keeping every repetition's CPU time per iteration
// and counters by the benchmark's name (its function name and arguments),
// for the spreads a program prints at the end.
class qvRunsReporter : public benchmark::ConsoleReporter
{
public:
    // Coloured on a terminal only, as the library's own reporter.
    qvRunsReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = nameOf(run);
            cpuTimes[name].push_back(run.GetAdjustedCPUTime());
            for (const auto& counter : run.counters)
                counters[name][counter.first].push_back(counter.second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The spread of a benchmark's CPU time, of none when it did not run.
    qvBenchSpread time(const std::string& name) const
    {
        const auto found = cpuTimes.find(name);
        return found == cpuTimes.end() ? qvBenchSpread() : qvSpreadOf(found->second);
    }
    // The spread of a counter of a benchmark.
    qvBenchSpread counter(const std::string& name, const std::string& counterName) const
    {
        const auto side = counters.find(name);
        if (side == counters.end())
            return qvBenchSpread();
        const auto found = side->second.find(counterName);
        return found == side->second.end() ? qvBenchSpread() : qvSpreadOf(found->second);
    }

    static std::string nameOf(const Run& run)
    {
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

private:
    std::map<std::string, std::vector<double>> cpuTimes;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters;
};

#endif
