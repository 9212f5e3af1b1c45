// The kestrum export against its floor: the elementary function calls that it
// must make for the same inputs, timed alone in the same run, once as
// independent calls and once as one dependency chain (each argument waits for
// the result before it). The ratios of the export to both floors are printed
// at the end, from the medians of the repetitions, and to a third: the calls
// S_compute makes under the kestrum mask, the distance factor's and a second
// cosine of the refracted zenith angle included (the export made them all
// before). Each floor is made of the project's own functions, which the
// engine calls; the libm_ floors make the same calls to the mathematics
// library, which the engine called before it had its own.
//
//   build/bin/kestrum_floor_bench [--benchmark_repetitions=N] [--benchmark_filter=...]
//
// With KESTRUM_OTHER_LIBRARY=<path of another libkestrum.so> in the
// environment, that build's export is timed in the same run too (an earlier
// build, to measure a change against it).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "elementary_functions.h"
#include "kestrum.h"
#include "median_reporter.h"
#include "varied_instants.h"
#include "position.h"
#include "precision.h"

namespace {

// The arguments of the runtime library calls that one kestrum call must make:
// those its outputs depend on (the distance factor and the rounded cosine of
// the refracted zenith angle, which it does not return, are left out; that
// cosine is taken once, for the air mass, and only where there is one). Where a sine and a cosine
// of one argument are taken, one field holds it, so that the compiler makes
// them one call as it does in the engine. Derived from the engine's record of
// the same inputs.
struct call_list {
    double anomaly, double_anomaly;                 // sin
    double obliquity, longitude;                    // sin and cos
    double declination, latitude;                   // sin and cos
    double hour_angle;                              // cos
    double zenith_cosine;                           // acos
    double elevation;                               // sin and cos
    bool azimuth_defined;
    double azimuth_cosine;                          // acos
    bool refracted, upper_band;
    double refraction_elevation, tangent;           // tan; pow(t, 3), pow(t, 5)
    double zenith_refracted;                        // cos
    bool air_mass_defined;
    double air_mass_base;                           // pow
    // Arguments that are results of earlier calls (the chain recomputes them).
    double declination_sine, right_ascension_y, right_ascension_x;
    // The calls the engine also makes that the outputs do not need: the day
    // angle and its double (sin and cos) of the distance factor, and the
    // cosine of the refracted zenith angle for cos_zenith.
    double day_angle, double_day_angle, zenith_refracted_again;
};

double rs(float degrees) { return widen(radians_single(degrees)); }

call_list calls_of(const instant& x) {
    position_record r;
    S_reset(&r);
    r.latitude = x.location[0];
    r.longitude = x.location[1];
    r.time_zone = x.location[2];
    r.year = x.date_time[0];
    r.month = x.date_time[1];
    r.day_of_month = x.date_time[2];
    r.hour = x.date_time[3];
    r.minute = x.date_time[4];
    r.second = x.date_time[5];
    r.pressure = x.weather[0];
    r.temperature = x.weather[1];
    r.step_mask = FN_GEOMETRY | FN_ZENITH | FN_AZIMUTH | FN_REFRACTION | FN_AIR_MASS;
    if (S_compute(&r) != 0) std::abort();

    call_list c{};
    c.day_angle = rs(r.day_angle);
    c.double_day_angle = rs(2.0f * r.day_angle);
    c.zenith_refracted_again = rs(r.zenith_refracted);
    c.anomaly = rs(r.mean_anomaly);
    c.double_anomaly = radians_double(2.0 * widen(r.mean_anomaly));
    c.obliquity = rs(r.obliquity);
    c.longitude = rs(r.ecliptic_longitude);
    c.declination_sine = elementary::sin(c.obliquity) * elementary::sin(c.longitude);
    c.right_ascension_y = widen(single(elementary::cos(c.obliquity) * elementary::sin(c.longitude)));
    c.right_ascension_x = widen(single(elementary::cos(c.longitude)));
    c.declination = rs(r.declination);
    c.latitude = rs(r.latitude);
    c.hour_angle = rs(r.hour_angle);

    trig_cache t = unfilled_trig_cache;
    fill_trig_cache(&r, &t);
    float z = t.cos_latitude * t.cos_declination * t.cos_hour_angle + t.sin_latitude * t.sin_declination;
    if (std::fabs(z) > 1.0f) z = (z < 0.0f) ? -1.0f : 1.0f;
    c.zenith_cosine = widen(z);

    const float e = radians_single(r.elevation_geometric);
    c.elevation = widen(e);
    const float d = single(elementary::cos(widen(e))) * t.cos_latitude;
    c.azimuth_defined = !(std::fabs(d) < 0.001f);
    float a = (single(elementary::sin(widen(e))) * t.sin_latitude - t.sin_declination) / d;
    a = std::min(1.0f, std::max(-1.0f, a));
    c.azimuth_cosine = widen(a);

    c.refracted = !(r.elevation_geometric > 85.0f);
    c.upper_band = r.elevation_geometric >= 5.0f;
    c.refraction_elevation = rs(r.elevation_geometric);
    c.tangent = widen(single(elementary::tan(c.refraction_elevation)));
    c.zenith_refracted = rs(r.zenith_refracted);
    c.air_mass_defined = !(r.zenith_refracted > 93.0f);
    c.air_mass_base = 96.07995 - widen(r.zenith_refracted);
    return c;
}

// The two sets of functions a floor is made of: the project's own, which the
// engine calls, and the mathematics library's, which it called before.
struct own_functions {
    static double sin(double x) { return elementary::sin(x); }
    static double cos(double x) { return elementary::cos(x); }
    static double tan(double x) { return elementary::tan(x); }
    static double asin(double x) { return elementary::asin(x); }
    static double acos(double x) { return elementary::acos(x); }
    static double atan2(double y, double x) { return elementary::atan2(y, x); }
    static double pow(double x, double y) { return elementary::pow(x, y); }
};
struct library_functions {
    static double sin(double x) { return std::sin(x); }
    static double cos(double x) { return std::cos(x); }
    static double tan(double x) { return std::tan(x); }
    static double asin(double x) { return std::asin(x); }
    static double acos(double x) { return std::acos(x); }
    static double atan2(double y, double x) { return std::atan2(y, x); }
    static double pow(double x, double y) { return std::pow(x, y); }
};

// The calls as kestrum must make them, with nothing between them: each
// argument is read from the list, the results are summed.
template <typename F>
double independent_calls(const call_list& c, double /* zero */) {
    double s = F::sin(c.anomaly) + F::sin(c.double_anomaly);
    s += F::sin(c.obliquity) + F::cos(c.obliquity) + F::sin(c.longitude) + F::cos(c.longitude);
    s += F::asin(c.declination_sine) + F::atan2(c.right_ascension_y, c.right_ascension_x);
    s += F::cos(c.declination) + F::sin(c.declination) + F::cos(c.latitude) + F::sin(c.latitude) +
         F::cos(c.hour_angle);
    s += F::acos(c.zenith_cosine);
    s += F::cos(c.elevation) + F::sin(c.elevation);
    if (c.azimuth_defined) s += F::acos(c.azimuth_cosine);
    if (c.refracted) {
        s += F::tan(c.refraction_elevation);
        if (c.upper_band) s += F::pow(c.tangent, 3.0) + F::pow(c.tangent, 5.0);
    }
    if (c.air_mass_defined) s += F::cos(c.zenith_refracted) + F::pow(c.air_mass_base, -1.6364);
    return s;
}

// The calls of S_compute under the kestrum mask, as the export made them
// before it left out the distance factor and the second cosine of the
// refracted zenith angle: the floor as first measured.
template <typename F>
double engine_calls(const call_list& c, double zero) {
    double s = independent_calls<F>(c, zero);
    s += F::cos(c.day_angle) + F::sin(c.day_angle) + F::sin(c.double_day_angle) + F::cos(c.double_day_angle);
    s += F::cos(c.zenith_refracted_again);
    return s;
}

// The same calls, each argument made to wait for the previous result: the
// argument plus the result times a zero the compiler cannot see.
template <typename F>
double chained_calls(const call_list& c, double zero) {
    double v = 0.0;
    double w = 0.0;
    auto after = [&](double argument) { return argument + (v + w) * zero; };
    v = F::sin(after(c.anomaly));
    v = F::sin(after(c.double_anomaly));
    double a = after(c.obliquity);
    v = F::sin(a);
    w = F::cos(a);
    a = after(c.longitude);
    v = F::sin(a);
    w = F::cos(a);
    v = F::asin(after(c.declination_sine));
    v = F::atan2(after(c.right_ascension_y), c.right_ascension_x);
    w = 0.0;
    a = after(c.declination);
    v = F::cos(a);
    w = F::sin(a);
    v = F::cos(after(c.hour_angle));
    w = 0.0;
    a = after(c.latitude);
    v = F::cos(a);
    w = F::sin(a);
    v = F::acos(after(c.zenith_cosine));
    w = 0.0;
    a = after(c.elevation);
    v = F::cos(a);
    w = F::sin(a);
    if (c.azimuth_defined) v = F::acos(after(c.azimuth_cosine));
    w = 0.0;
    if (c.refracted) {
        v = F::tan(after(c.refraction_elevation));
        if (c.upper_band) {
            v = F::pow(after(c.tangent), 3.0);
            v = F::pow(after(c.tangent), 5.0);
        }
    }
    if (c.air_mass_defined) {
        v = F::cos(after(c.zenith_refracted));
        v = F::pow(after(c.air_mass_base), -1.6364);
    }
    return v;
}

std::vector<instant> select(bool daytime_only) {
    std::vector<instant> chosen;
    for (const instant& x : varied_instants()) {
        if (!daytime_only || calls_of(x).air_mass_defined) chosen.push_back(x);
    }
    return chosen;
}

using kestrum_function = decltype(&kestrum);

void BM_kestrum(benchmark::State& state, bool daytime_only, kestrum_function call) {
    const std::vector<instant> instants = select(daytime_only);
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    for (auto _ : state) {
        for (const instant& x : instants) {
            benchmark::DoNotOptimize(call(x.location, x.date_time, x.weather, sun_angles, air_masses,
                                          day_numbers, surface, shadowband));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(instants.size()));
}

// One floor: the given calls for each instant's list, one list after another.
template <double (*calls)(const call_list&, double)>
void BM_floor(benchmark::State& state, bool daytime_only) {
    std::vector<call_list> lists;
    for (const instant& x : select(daytime_only)) lists.push_back(calls_of(x));
    double zero = 0.0;
    benchmark::DoNotOptimize(zero);
    for (auto _ : state) {
        for (const call_list& c : lists) benchmark::DoNotOptimize(calls(c, zero));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lists.size()));
}

// Prints the ratios of the export to its floors at the end.
class ratio_reporter : public median_reporter {
public:
    void Finalize() override {
        median_reporter::Finalize();
        for (const char* set : {"mixed", "daytime"}) {
            const std::string suffix = std::string("/") + set;
            for (const char* build : {"kestrum", "other_kestrum"}) {
                const double call = time(build + suffix);
                if (call <= 0.0) continue;
                for (const char* floor : {"floor_independent", "floor_chain", "floor_engine_calls",
                                          "libm_floor_independent", "libm_floor_chain"}) {
                    const double f = time(floor + suffix);
                    if (f <= 0.0) continue;
                    std::printf("%s / %s (%s instants): %.3f\n", build, floor, set, call / f);
                }
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    kestrum_function other = nullptr;
    if (const char* path = std::getenv("KESTRUM_OTHER_LIBRARY")) {
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle) other = reinterpret_cast<kestrum_function>(dlsym(handle, "kestrum"));
        if (!other) {
            std::fprintf(stderr, "cannot load kestrum from %s\n", path);
            return 1;
        }
    }
    for (bool daytime : {false, true}) {
        const char* set = daytime ? "/daytime" : "/mixed";
        benchmark::RegisterBenchmark((std::string("kestrum") + set).c_str(), BM_kestrum, daytime, &kestrum);
        if (other) {
            benchmark::RegisterBenchmark((std::string("other_kestrum") + set).c_str(), BM_kestrum, daytime, other);
        }
        benchmark::RegisterBenchmark((std::string("floor_independent") + set).c_str(),
                                     BM_floor<independent_calls<own_functions>>, daytime);
        benchmark::RegisterBenchmark((std::string("floor_chain") + set).c_str(), BM_floor<chained_calls<own_functions>>,
                                     daytime);
        benchmark::RegisterBenchmark((std::string("floor_engine_calls") + set).c_str(),
                                     BM_floor<engine_calls<own_functions>>, daytime);
        benchmark::RegisterBenchmark((std::string("libm_floor_independent") + set).c_str(),
                                     BM_floor<independent_calls<library_functions>>, daytime);
        benchmark::RegisterBenchmark((std::string("libm_floor_chain") + set).c_str(),
                                     BM_floor<chained_calls<library_functions>>, daytime);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
