// A console reporter that also keeps each run's items per second (all threads together, wall
// clock), for the benchmarks that print a ratio against a peer after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class ItemsPerSecondReporter : public benchmark::ConsoleReporter
{
  public:
    std::map<std::string, double> itemsPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) itemsPerSecond[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per item in nanoseconds of the named run (0 when it did not run or counted no items).
    double NsPerItem(const std::string& name) const
    {
        auto it = itemsPerSecond.find(name);
        return it != itemsPerSecond.end() && it->second > 0 ? 1e9 / it->second : 0.0;
    }
};

// Parses the benchmark switches and runs every benchmark through `reporter`; false when the command
// line holds switches the library does not know (the program then exits with status 1).
template <typename Reporter>
bool Bench_RunAll(int& argc, char** argv, Reporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
