// The marlux export against its floor: the elementary function calls that it
// makes for the same inputs, timed alone in the same run, both as the
// project's own functions (which the libraries call) and as the mathematics
// library's (the floor of the libraries before they had their own).
//
//   build/bin/marlux_floor_bench [--reference=DIR] [--benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true] [...]
//
// The calls are recorded once per case by loading the math_call_recorder
// library in a link-map namespace of its own (see math_call_recorder.cpp);
// the export timed is the one this program links, in the main namespace,
// which the recorder does not touch. Each iteration runs every case of a set
// once: daytime cases (the sun above the horizon: the spectra are computed)
// and night cases (the spectra are zero; what remains is the position
// engine's work). The floor is timed two ways: the calls as independent
// calls, each function's calls in a run of their own, which the processor
// can overlap, and as one dependency chain, each argument made to wait for
// the previous result. After the benchmarks it prints the ratio of the
// export to each floor, from the medians when repetitions are asked for.
//
// --reference=DIR also times the export of another build (DIR holding its
// libkestrum.so and libmarlux.so, loaded in a namespace of its own) on the
// same cases, and prints this build's time over the reference's: the gain of
// a change, measured in one run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dependent_argument.h"
#include "elementary_functions.h"
#include "kestrum.h"
#include "marlux.h"
#include "marlux_inputs.h"
#include "math_call_record.h"
#include "median_reporter.h"

namespace {

using marlux_case = marlux_inputs;

// The recorded calls of one case, grouped by function.
struct call_lists {
    std::vector<double> x[MATH_FUNCTION_COUNT];
    std::vector<double> y[MATH_FUNCTION_COUNT];
    long total = 0;
};

float zenith_of(const marlux_case& c) {
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    kestrum(c.location, c.date_time, c.weather, sun_angles, air_masses, day_numbers, surface, shadowband);
    return sun_angles[0];
}

// Sites on several continents across a year, with varied surfaces and
// atmospheres; kept when the sun is well up (day) or below the horizon (night).
std::vector<marlux_case> cases(bool day) {
    const float sites[][3] = {{47.37f, 8.54f, 1.0f},   {-33.92f, 18.42f, 2.0f}, {39.74f, -104.99f, -7.0f},
                              {1.35f, 103.82f, 8.0f},  {64.84f, -147.72f, -9.0f}, {-22.91f, -43.17f, -3.0f},
                              {23.59f, 58.41f, 4.0f},  {35.68f, 139.69f, 9.0f}};
    const float ground[12] = {0.3f, 0.5f, 0.9f, 1.5f, 2.5f, 4.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.2f, 0.1f};
    std::vector<marlux_case> list;
    for (int i = 0; list.size() < 32 && i < 4000; ++i) {
        const float* site = sites[i % 8];
        marlux_case c{};
        c.units = 1 + i % 3;
        c.location[0] = site[0], c.location[1] = site[1], c.location[2] = site[2];
        const int32_t date_time[6] = {2026, 1 + (i * 7) % 12, 1 + (i * 11) % 28, (i * 5) % 24, (i * 13) % 60, 0};
        std::memcpy(c.date_time, date_time, sizeof date_time);
        c.weather[0] = 1013.0f - static_cast<float>(i % 40) * 5.0f;
        c.weather[1] = -10.0f + static_cast<float>(i % 45);
        const int kind = i % 4;  // horizontal, tilted, sun-following, tilted with the caller's reflectance
        c.surface[0] = kind == 0 ? 0.0f : kind == 2 ? -1.0f : 15.0f + static_cast<float>(i % 60);
        c.surface[1] = 90.0f + static_cast<float>((i * 37) % 180);
        const float atmosphere[5] = {i % 5 == 0 ? -1.0f : 0.5f + 0.1f * static_cast<float>(i % 12),
                                     i % 3 == 0 ? -1.0f : 0.55f + 0.02f * static_cast<float>(i % 10),
                                     i % 2 == 0 ? -1.0f : 0.25f + 0.01f * static_cast<float>(i % 15),
                                     0.02f + 0.03f * static_cast<float>(i % 9), 0.3f + 0.4f * static_cast<float>(i % 8)};
        std::memcpy(c.atmosphere, atmosphere, sizeof atmosphere);
        c.ground[0] = -1.0f;
        if (kind == 3) std::memcpy(c.ground, ground, sizeof ground);
        const float zenith = zenith_of(c);
        if (day ? zenith < 80.0f : zenith > 95.0f) list.push_back(c);
    }
    return list;
}

std::vector<call_lists> record_calls(const std::vector<marlux_case>& list) {
    void* recorder = dlmopen(LM_ID_NEWLM, MATH_CALL_RECORDER, RTLD_NOW | RTLD_LOCAL);
    if (recorder == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", MATH_CALL_RECORDER, dlerror());
        std::exit(2);
    }
    const auto record = reinterpret_cast<marlux_recorder>(dlsym(recorder, "marlux_call_record"));
    std::vector<call_lists> recorded;
    std::vector<math_call> calls(100000);
    for (const marlux_case& c : list) {
        const long count = record(c.units, c.location, c.date_time, c.weather, c.surface, c.atmosphere, c.ground,
                                  calls.data(), static_cast<long>(calls.size()));
        call_lists lists;
        lists.total = count;
        for (long i = 0; i < count; ++i) {
            lists.x[calls[i].function].push_back(calls[i].x);
            lists.y[calls[i].function].push_back(calls[i].y);
        }
        recorded.push_back(std::move(lists));
    }
    return recorded;
}

struct case_set {
    std::vector<marlux_case> list;
    std::vector<call_lists> calls;
};

case_set recorded_set(bool day) {
    case_set s{cases(day), {}};
    s.calls = record_calls(s.list);
    return s;
}

const case_set& day_set() {
    static const case_set set = recorded_set(true);
    return set;
}

const case_set& night_set() {
    static const case_set set = recorded_set(false);
    return set;
}

using marlux_function = decltype(&marlux);

// The reference build's export, when one is given.
marlux_function reference_marlux = nullptr;

void load_reference(const std::string& directory) {
    const std::string kestrum_path = directory + "/libkestrum.so";
    const std::string marlux_path = directory + "/libmarlux.so";
    void* kestrum_handle = dlmopen(LM_ID_NEWLM, kestrum_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    Lmid_t id;
    void* marlux_handle = nullptr;
    if (kestrum_handle != nullptr && dlinfo(kestrum_handle, RTLD_DI_LMID, &id) == 0) {
        marlux_handle = dlmopen(id, marlux_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (marlux_handle == nullptr) {
        std::fprintf(stderr, "cannot load the reference build in %s: %s\n", directory.c_str(), dlerror());
        std::exit(2);
    }
    reference_marlux = reinterpret_cast<marlux_function>(dlsym(marlux_handle, "marlux"));
}

void time_export(benchmark::State& state, const case_set& set, marlux_function export_function = &marlux) {
    float spectra[5][MARLUX_BANDS];
    float sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    for (auto _ : state) {
        for (const marlux_case& c : set.list) {
            float surface[2] = {c.surface[0], c.surface[1]};
            benchmark::DoNotOptimize(export_function(c.units, c.location, c.date_time, c.weather, surface, c.atmosphere,
                                            c.ground, spectra[0], spectra[1], spectra[2], spectra[3], spectra[4],
                                            sun_angles, air_masses, day_numbers, shadowband));
            benchmark::ClobberMemory();
        }
    }
    state.counters["cases"] = static_cast<double>(set.list.size());
}

// The two sets of functions a floor is made of: the project's own, which the
// libraries call, and the mathematics library's, which they called before.
struct own_functions {
    static double exp(double x) { return elementary::exp(x); }
    static double log(double x) { return elementary::log(x); }
    static double pow(double x, double y) { return elementary::pow(x, y); }
    static double sin(double x) { return elementary::sin(x); }
    static double cos(double x) { return elementary::cos(x); }
    static double tan(double x) { return elementary::tan(x); }
    static double asin(double x) { return elementary::asin(x); }
    static double acos(double x) { return elementary::acos(x); }
    static double atan2(double y, double x) { return elementary::atan2(y, x); }
};
struct library_functions {
    static double exp(double x) { return std::exp(x); }
    static double log(double x) { return std::log(x); }
    static double pow(double x, double y) { return std::pow(x, y); }
    static double sin(double x) { return std::sin(x); }
    static double cos(double x) { return std::cos(x); }
    static double tan(double x) { return std::tan(x); }
    static double asin(double x) { return std::asin(x); }
    static double acos(double x) { return std::acos(x); }
    static double atan2(double y, double x) { return std::atan2(y, x); }
};

// One pass over the recorded calls of a case. In a chain each call waits for
// the one before; otherwise the calls are independent.
template <bool chain, typename F>
double replay(const call_lists& c, uint64_t zero) {
    double previous = 0.0;
    double sum = 0.0;
    auto step = [&](double r) {
        benchmark::DoNotOptimize(r);
        if (chain) previous = r;
        else sum += 0.0 * r;
    };
    auto arg = [&](double x) { return chain ? after(x, previous, zero) : x; };
    for (double x : c.x[MATH_EXP]) step(F::exp(arg(x)));
    for (double x : c.x[MATH_LOG]) step(F::log(arg(x)));
    for (size_t i = 0; i < c.x[MATH_POW].size(); ++i) step(F::pow(arg(c.x[MATH_POW][i]), c.y[MATH_POW][i]));
    for (double x : c.x[MATH_SIN]) step(F::sin(arg(x)));
    for (double x : c.x[MATH_COS]) step(F::cos(arg(x)));
    for (double x : c.x[MATH_TAN]) step(F::tan(arg(x)));
    for (double x : c.x[MATH_ASIN]) step(F::asin(arg(x)));
    for (double x : c.x[MATH_ACOS]) step(F::acos(arg(x)));
    for (size_t i = 0; i < c.x[MATH_ATAN2].size(); ++i) {
        step(F::atan2(arg(c.x[MATH_ATAN2][i]), c.y[MATH_ATAN2][i]));
    }
    for (size_t i = 0; i < c.x[MATH_FMOD].size(); ++i) step(std::fmod(arg(c.x[MATH_FMOD][i]), c.y[MATH_FMOD][i]));
    return chain ? previous : sum;
}

template <bool chain, typename F = own_functions>
void time_floor(benchmark::State& state, const case_set& set) {
    const uint64_t zero = opaque_zero_source;
    long calls = 0;
    for (const call_lists& c : set.calls) calls += c.total;
    for (auto _ : state) {
        for (const call_lists& c : set.calls) benchmark::DoNotOptimize(replay<chain, F>(c, zero));
    }
    state.counters["cases"] = static_cast<double>(set.calls.size());
    state.counters["calls_per_case"] = static_cast<double>(calls) / static_cast<double>(set.calls.size());
}

void BM_marlux_day(benchmark::State& state) { time_export(state, day_set()); }
void BM_floor_day_independent(benchmark::State& state) { time_floor<false>(state, day_set()); }
void BM_floor_day_chain(benchmark::State& state) { time_floor<true>(state, day_set()); }
void BM_libm_floor_day_independent(benchmark::State& state) {
    time_floor<false, library_functions>(state, day_set());
}
void BM_libm_floor_day_chain(benchmark::State& state) { time_floor<true, library_functions>(state, day_set()); }
void BM_marlux_night(benchmark::State& state) { time_export(state, night_set()); }
void BM_floor_night_independent(benchmark::State& state) { time_floor<false>(state, night_set()); }
void BM_floor_night_chain(benchmark::State& state) { time_floor<true>(state, night_set()); }
void BM_libm_floor_night_independent(benchmark::State& state) {
    time_floor<false, library_functions>(state, night_set());
}
void BM_libm_floor_night_chain(benchmark::State& state) { time_floor<true, library_functions>(state, night_set()); }
BENCHMARK(BM_marlux_day);
BENCHMARK(BM_floor_day_independent);
BENCHMARK(BM_floor_day_chain);
BENCHMARK(BM_libm_floor_day_independent);
BENCHMARK(BM_libm_floor_day_chain);
BENCHMARK(BM_marlux_night);
BENCHMARK(BM_floor_night_independent);
BENCHMARK(BM_floor_night_chain);
BENCHMARK(BM_libm_floor_night_independent);
BENCHMARK(BM_libm_floor_night_chain);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--reference=", 12) != 0) continue;
        load_reference(argv[i] + 12);
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    if (reference_marlux != nullptr) {
        benchmark::RegisterBenchmark("BM_reference_day",
                                     [](benchmark::State& s) { time_export(s, day_set(), reference_marlux); });
        benchmark::RegisterBenchmark("BM_reference_night",
                                     [](benchmark::State& s) { time_export(s, night_set(), reference_marlux); });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("cases: %zu by day, %zu by night\n", day_set().list.size(), night_set().list.size());
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ratio = [&](const char* what, const char* floor) {
        const double a = reporter.time(what), b = reporter.time(floor);
        if (a <= 0.0 || b <= 0.0) return;
        std::printf("%-26s / %-32s = %.3f\n", what, floor, a / b);
    };
    std::printf("\nratios of the export to its floor:\n");
    ratio("BM_marlux_day", "BM_floor_day_independent");
    ratio("BM_marlux_day", "BM_floor_day_chain");
    ratio("BM_marlux_night", "BM_floor_night_independent");
    ratio("BM_marlux_night", "BM_floor_night_chain");
    ratio("BM_marlux_day", "BM_libm_floor_day_independent");
    ratio("BM_marlux_night", "BM_libm_floor_night_independent");
    ratio("BM_reference_day", "BM_libm_floor_day_independent");
    ratio("BM_reference_night", "BM_libm_floor_night_independent");
    ratio("BM_floor_day_independent", "BM_libm_floor_day_independent");
    ratio("BM_floor_night_independent", "BM_libm_floor_night_independent");
    ratio("BM_marlux_day", "BM_reference_day");
    ratio("BM_marlux_night", "BM_reference_night");
    return 0;
}
