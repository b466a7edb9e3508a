#ifndef QVCPUTIMEREPORTER_H
#define QVCPUTIMEREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Keeps the CPU time per iteration of every benchmark, in microseconds: the
// median when repetitions are asked for, else the mean of the one run.
class qvCpuTimeReporter : public benchmark::ConsoleReporter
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
