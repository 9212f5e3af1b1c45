// Timings of one kestrum call, one marlux call and the 122-band loop alone.
//
//   build/bin/library_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "kestrum.h"
#include "marlux.h"
#include "spectral.h"
#include "varied_instants.h"

namespace {

// The instants are built before the timed loop, and each iteration makes one call on the next of
// them, so the time reported is a mean over the varied inputs rather than the cost of a single
// one.
void BM_kestrum_call(benchmark::State& state) {
    const std::vector<instant> instants = varied_instants();
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps at the end of the list, which must not be empty: the remainder by a zero
        // size is undefined.
        const instant& x = instants[i++ % instants.size()];
        benchmark::DoNotOptimize(kestrum(x.location, x.date_time, x.weather, sun_angles, air_masses,
                                         day_numbers, surface, shadowband));
        // DoNotOptimize covers only the return value; this makes the compiler treat the output
        // arrays as read, so their stores count too.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_kestrum_call);

// A south-facing 30-degree plane on a summer morning with a moderate aerosol
// load, estimated ozone and the built-in ground reflectance.
void BM_marlux_call(benchmark::State& state) {
    const float location[3] = {47.37f, 8.54f, 1.0f};
    const int32_t date_time[6] = {2026, 6, 21, 10, 30, 0};
    const float weather[2] = {960.0f, 22.0f};
    const float atmosphere[5] = {1.3f, 0.7f, -1.0f, 0.12f, 1.8f};
    // Only the first element is -1; the other eleven are zero.
    const float ground[12] = {-1.0f};
    std::array<float, MARLUX_BANDS> diffuse, direct, extraterrestrial, global, axis;
    float sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    for (auto _ : state) {
        // Declared inside the loop so that each call starts from the same tilt and azimuth,
        // whatever the call before left in the array.
        float surface[2] = {30.0f, 180.0f};
        benchmark::DoNotOptimize(marlux(MARLUX_UNITS_ENERGY, location, date_time, weather, surface, atmosphere,
                                        ground, diffuse.data(), direct.data(), extraterrestrial.data(),
                                        global.data(), axis.data(), sun_angles, air_masses, day_numbers,
                                        shadowband));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_marlux_call);

// The band loop alone (as the model runs it), on per-call quantities of a
// clear summer noon.
void BM_band_loop(benchmark::State& state) {
    spectral_record record{};
    // Must come before the assignments below, which a default for the same field would otherwise
    // overwrite.
    spectral_defaults(&record);
    record.units = UNITS_ENERGY;
    record.tilt = 30.0f;
    record.aerosol_depth = 0.12f;
    record.water_vapour = 1.8f;
    band_context context{};
    context.photon_energy_factor = photon_energy_factor();
    context.air_mass = 1.1f;
    context.air_mass_pressure = 1.05f;
    context.ozone_air_mass = 1.09f;
    context.distance_factor = 0.968f;
    context.cos_sun = 0.9f;
    // Cosine of the 30-degree tilt set in the record; nothing here derives one from the other, so
    // change both together.
    context.cos_tilt = 0.866f;
    context.cos_incidence_used = 0.97f;
    context.ozone_used = 0.33f;
    context.forward_fraction_diffuse = 0.85f;
    context.forward_fraction_sun = 0.9f;
    for (auto _ : state) {
        // The context outlives the iteration and is passed by pointer, so the segment is set back
        // to 1 to give each pass the same start.
        context.reflectance_segment = 1;
        evaluate_bands(1, BAND_COUNT, &context, &record);
        benchmark::DoNotOptimize(record.global);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_band_loop);

}  // namespace
