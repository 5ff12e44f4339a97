#pragma once
// The console report of a benchmark program that also keeps every run's time, so that the program can end with its
// "ratio NAME VALUE" lines (the system's time over the peer's, measured in the same run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                times_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of a run by its function name and arguments ("BM_Find/1000"); 0 when it did not run.
    double Time(const std::string& name) const
    {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

    // "ratio NAME VALUE" of two times, nothing when either is missing.
    static void PrintRatio(const char* name, double ours, double peer)
    {
        if (ours > 0 && peer > 0)
            std::printf("ratio %s %.3f\n", name, ours / peer);
    }
    void PrintRatio(const char* name, const std::string& ours, const std::string& peer) const
    {
        PrintRatio(name, Time(ours), Time(peer));
    }

private:
    std::map<std::string, double> times_;
};
