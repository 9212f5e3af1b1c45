// The marlux series against its floor: June at 10-minute steps on a surface
// tilted 30 degrees (4,320 instants, two marlux calls each), as CSV rows
// written to /dev/null on 1 and 8 threads, with daily totals and band
// integrals on 8, and the same marlux calls in a plain loop on one thread.
// Prints, from one run, the series' cost on one thread over the loop (the
// integrations and the text) and its parallel efficiency at 8 threads.
//
//   build/bin/marlux_series_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "irradiance_run.h"
#include "median_reporter.h"
#include "output_sink.h"

namespace {

using namespace tools;

irradiance_settings june_settings() {
    irradiance_settings settings;
    std::string why;
    settings.request.site.set_time({2026, 6, 1, 0, 0, 0}, why);
    settings.request.tilt = 30.0f;
    return settings;
}

series_plan june_plan() {
    series_plan plan;
    std::string why;
    plan_series(june_settings().request.site, {2026, 6, 1, 0, 0, 0}, {2026, 6, 30, 23, 50, 0}, 600, plan, why);
    return plan;
}

void BM_plain_calls(benchmark::State& state) {
    const irradiance_settings settings = june_settings();
    const series_plan plan = june_plan();
    std::vector<products::civil_time> times;
    for (std::int64_t k = 0; k < plan.count; ++k) times.push_back(series_instant(plan, k));
    spectrum_request flat = settings.request;
    flat.tilt = 0.0f;
    spectrum_request tilted = settings.request;
    for (auto _ : state) {
        for (const products::civil_time& t : times) {
            std::string why;
            flat.site.set_time(t, why);
            tilted.site.set_time(t, why);
            benchmark::DoNotOptimize(compute_spectrum(flat, MARLUX_UNITS_ENERGY));
            benchmark::DoNotOptimize(compute_spectrum(tilted, MARLUX_UNITS_ENERGY));
            benchmark::ClobberMemory();
        }
    }
    state.counters["rows"] = static_cast<double>(plan.count);
}
BENCHMARK(BM_plain_calls)->Unit(benchmark::kMillisecond)->UseRealTime();

void run_series(benchmark::State& state, bool daily) {
    irradiance_settings settings = june_settings();
    settings.bands = daily;
    irradiance_job job;
    job.plan = june_plan();
    job.threads = static_cast<int>(state.range(0));
    job.progress = false;
    job.daily = daily;
    for (auto _ : state) {
        output_sink sink;
        std::string why;
        if (!sink.open_file("/dev/null", why)) state.SkipWithError(why.c_str());
        irradiance_gathered gathered;
        const block_outcome outcome = run_irradiance_series(settings, job, sink, gathered);
        if (outcome.rows_written != job.plan.count) state.SkipWithError("rows missing");
    }
}

void BM_series(benchmark::State& state) { run_series(state, false); }
BENCHMARK(BM_series)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_series_daily_bands(benchmark::State& state) { run_series(state, true); }
BENCHMARK(BM_series_daily_bands)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double loop = reporter.time("BM_plain_calls/real_time");
    const double one = reporter.time("BM_series/1/real_time");
    const double eight = reporter.time("BM_series/8/real_time");
    const double daily = reporter.time("BM_series_daily_bands/8/real_time");
    if (loop > 0 && one > 0 && eight > 0 && daily > 0) {
        std::fprintf(stderr,
                     "series on 1 thread / plain loop of its marlux calls: %.3f\n"
                     "parallel efficiency at 8 threads (1-thread time / (8 x 8-thread time)): %.3f\n"
                     "with daily totals and band integrals / without, 8 threads: %.3f\n",
                     one / loop, one / (8.0 * eight), daily / eight);
    }
    benchmark::Shutdown();
    return 0;
}
