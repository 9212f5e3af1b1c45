// The console reporter of the benchmarks that print ratios: it shows every run
// as usual and keeps, for each benchmark, the median of its repetitions (or
// the time of its one run), by full run name ("BM_series/8/real_time") and by
// the name it was registered under ("floor_chain/daytime").
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class median_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            for (const std::string& name : {run.run_name.str(), run.run_name.function_name}) {
                if (!median && medians_.count(name) != 0) continue;
                times_[name] = run.GetAdjustedRealTime();
                const auto cpu = run.counters.find("process_cpu_ms");
                if (cpu != run.counters.end()) cpu_[name] = cpu->second;
                if (median) medians_.insert(name);
            }
        }
    }

    // The kept real time in the benchmark's time unit, or 0 if it did not run.
    double time(const std::string& name) const { return find(times_, name); }
    // The kept value of the run's process_cpu_ms counter, or 0.
    double cpu(const std::string& name) const { return find(cpu_, name); }

private:
    static double find(const std::map<std::string, double>& values, const std::string& name) {
        const auto it = values.find(name);
        return it == values.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> times_;
    std::map<std::string, double> cpu_;
    std::set<std::string> medians_;
};
