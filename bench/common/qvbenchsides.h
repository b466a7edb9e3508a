#ifndef QVBENCHSIDES_H
#define QVBENCHSIDES_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// What the benchmarks that time the library beside a bare library share.

// Times make() once per iteration; destroys what it made with drop() outside
// the timing, so that no side pays for a teardown that another skips. Stops
// with the error text when make() fails.
template <class Make, class Drop>
void timeSide(benchmark::State& state, Make make, Drop drop, const char* failure)
{
    for (auto _ : state)
    {
        const bool made = make();
        state.PauseTiming();
        if (!made)
        {
            state.SkipWithError(failure);
            break;
        }
        drop();
        state.ResumeTiming();
    }
}

// The console reporter, keeping the CPU time per iteration of every
// benchmark by its full name: the median when repetitions are asked for,
// else the mean of the one run.
class qvTimeReporter : public benchmark::ConsoleReporter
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
    // 0 for a benchmark that did not run.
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

#endif
