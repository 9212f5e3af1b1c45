// The kestrum series writer against its floor: a year at one-minute steps
// (525,600 rows) formatted into CSV and written to /dev/null, on 1 and on 8
// threads, and the same 525,600 kestrum calls made in a plain loop on one
// thread; then ten years, on 1 and on 8 threads. Prints, from one run, the
// writer's cost over the loop (target at most 1.3) and its parallel
// efficiency at 8 threads for one year (target at least 0.75) and for ten
// (at least 0.9): the year shows the fixed cost of starting and ending a
// parallel series, the decade the work that scales.
//
//   build/bin/series_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "kestrum.h"
#include "products/capped_sun.h"
#include "median_reporter.h"
#include "output_sink.h"
#include "position_series.h"

namespace {

using namespace tools;

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

series_plan minutes_plan(int first_year, int last_year) {
    series_plan plan;
    std::string why;
    const site_inputs site;
    plan_series(site, {first_year, 1, 1, 0, 0, 0}, {last_year, 12, 31, 23, 59, 0}, 60, plan, why);
    return plan;
}

series_plan year_plan() { return minutes_plan(2026, 2026); }

void BM_plain_loop(benchmark::State& state) {
    const series_plan plan = year_plan();
    const site_inputs site;
    // The instants are made before the loop: it times the calls alone.
    std::vector<products::civil_time> times;
    times.reserve(static_cast<std::size_t>(plan.count));
    for (std::int64_t k = 0; k < plan.count; ++k) times.push_back(series_instant(plan, k));
    const float location[3] = {site.latitude, site.longitude, site.time_zone};
    const float weather[2] = {site.pressure, site.temperature};
    for (auto _ : state) {
        float sun_angles[2], air_masses[2], surface[2], shadowband[3];
        int32_t day_numbers[2];
        for (const products::civil_time& t : times) {
            const int32_t date_time[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
            benchmark::DoNotOptimize(kestrum(location, date_time, weather, sun_angles, air_masses, day_numbers,
                                             surface, shadowband));
            benchmark::ClobberMemory();
        }
    }
    state.counters["rows"] = static_cast<double>(plan.count);
}
BENCHMARK(BM_plain_loop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The series' clock and its library calls in turn, row by row, without the
// text: beside the plain loop, what the calls cost with the clock's code
// between them (the writer makes a run of instants, then their calls).
void BM_clock_and_calls(benchmark::State& state) {
    const series_plan plan = year_plan();
    const site_inputs site;
    const float weather[2] = {site.pressure, site.temperature};
    for (auto _ : state) {
        products::series_clock clock(site.reference, plan.from, plan.from_utc, plan.step_seconds, 0);
        float sun_angles[2], air_masses[2], surface[2], shadowband[3];
        int32_t day_numbers[2];
        for (std::int64_t k = 0; k < plan.count; ++k, clock.next()) {
            const products::series_step& step = clock.current();
            const products::civil_time& t = step.library.time;
            const float location[3] = {site.latitude, site.longitude, step.library.time_zone};
            const int32_t date_time[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
            benchmark::DoNotOptimize(kestrum(location, date_time, weather, sun_angles, air_masses, day_numbers,
                                             surface, shadowband));
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_clock_and_calls)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows' text alone: the year's positions computed before the loop, then
// written as the series writes them, block by block into one buffer.
void BM_row_text(benchmark::State& state) {
    const series_plan plan = year_plan();
    site_inputs site;
    std::vector<products::civil_time> times;
    std::vector<position_result> positions;
    for (std::int64_t k = 0; k < plan.count; ++k) {
        times.push_back(series_instant(plan, k));
        std::string why;
        site.set_time(times.back(), why);
        positions.push_back(compute_position(site));
    }
    const float capped = products::capped_zenith(site.pressure, site.temperature);
    std::vector<char> buffer(512 * max_position_row);
    for (auto _ : state) {
        position_columns columns;
        char* out = buffer.data();
        for (std::size_t k = 0; k < times.size(); ++k) {
            if (k % 512 == 0) out = buffer.data(), columns = position_columns{};
            out = write_position_row(out, times[k], positions[k], capped, no_offset, columns);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_row_text)->Unit(benchmark::kMillisecond)->UseRealTime();

void write_series(benchmark::State& state, const series_plan& plan) {
    const site_inputs site;
    const int threads = static_cast<int>(state.range(0));
    const double cpu_start = process_cpu_seconds();
    for (auto _ : state) {
        output_sink sink;
        std::string why;
        if (!sink.open_file("/dev/null", why)) state.SkipWithError(why.c_str());
        const block_outcome outcome = write_position_series(site, plan, threads, false, sink);
        if (outcome.rows_written != plan.count) state.SkipWithError("rows missing");
    }
    // CPU time of all threads per series: on a loaded machine, the threads'
    // total work is steadier than the elapsed time.
    state.counters["process_cpu_ms"] =
        1e3 * (process_cpu_seconds() - cpu_start) / static_cast<double>(state.iterations());
}
void BM_series_writer(benchmark::State& state) { write_series(state, year_plan()); }
BENCHMARK(BM_series_writer)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_decade_writer(benchmark::State& state) { write_series(state, minutes_plan(2016, 2025)); }
BENCHMARK(BM_decade_writer)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double loop = reporter.time("BM_plain_loop/real_time");
    const double one = reporter.time("BM_series_writer/1/real_time");
    const double eight = reporter.time("BM_series_writer/8/real_time");
    const double decade_one = reporter.time("BM_decade_writer/1/real_time");
    const double decade_eight = reporter.time("BM_decade_writer/8/real_time");
    const double text = reporter.time("BM_row_text/real_time");
    const double in_turn = reporter.time("BM_clock_and_calls/real_time");
    if (loop > 0 && in_turn > 0) {
        std::fprintf(stderr, "the clock and the calls in turn, row by row / plain loop: %.3f\n", in_turn / loop);
    }
    if (loop > 0 && one > 0 && text > 0) {
        std::fprintf(stderr, "rows' text alone / plain loop: %.3f; the rest of the writer / plain loop: %.3f\n",
                     text / loop, (one - loop - text) / loop);
    }
    if (loop > 0 && one > 0 && eight > 0) {
        std::fprintf(stderr,
                     "series writer on 1 thread / plain loop of kestrum calls: %.3f (target <= 1.3)\n"
                     "parallel efficiency at 8 threads, one year (1-thread time / (8 x 8-thread time)): %.3f "
                     "(target >= 0.75)\n"
                     "  the 8-thread time beyond an eighth of the 1-thread time: %.1f ms\n",
                     one / loop, one / (8.0 * eight), eight - one / 8.0);
        if (decade_one > 0 && decade_eight > 0) {
            std::fprintf(stderr, "parallel efficiency at 8 threads, ten years: %.3f (target >= 0.9)\n",
                         decade_one / (8.0 * decade_eight));
        }
        const double cpu_one = reporter.cpu("BM_series_writer/1/real_time");
        const double cpu_eight = reporter.cpu("BM_series_writer/8/real_time");
        if (cpu_one > 0 && cpu_eight > 0) {
            std::fprintf(stderr, "CPU time of all threads, 8 threads / 1 thread: %.3f (1 / this: %.3f)\n",
                         cpu_eight / cpu_one, cpu_one / cpu_eight);
        }
    }
    benchmark::Shutdown();
    return 0;
}
