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
};
