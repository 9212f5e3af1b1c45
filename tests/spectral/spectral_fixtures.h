// Shared inputs of the spectral tests: one call of each export with all its
// arrays (marlux_call, kestrum_call), a filled spectral_record for the model,
// and per-call quantities for evaluating single bands.
#pragma once

#include <cstdint>
#include <cstring>

#include "kestrum.h"
#include "marlux.h"
#include "spectral.h"

namespace spectral_test {

// A clear June noon at 40 N, 105 W (time zone -7): the sun about 17 degrees
// from the zenith, moderate aerosol and water, the built-in reflectance.
struct marlux_call {
    int32_t units = UNITS_ENERGY;
    float location[3] = {40.0f, -105.0f, -7.0f};
    int32_t date_time[6] = {2024, 6, 21, 12, 0, 0};
    float weather[2] = {1013.0f, 20.0f};
    float surface[2] = {0.0f, 180.0f};
    float atmosphere[5] = {1.14f, 0.65f, 0.3f, 0.1f, 1.5f};
    float ground[12] = {-1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    float diffuse[BAND_COUNT];
    float direct[BAND_COUNT];
    float extraterrestrial[BAND_COUNT];
    float global[BAND_COUNT];
    float axis[BAND_COUNT];
    float sun_angles[2];
    float air_masses[2];
    int32_t day_numbers[2];
    float shadowband[3];

    marlux_call() { fill_outputs(0x7f); }

    // Puts a byte pattern into every output so that a write is visible.
    void fill_outputs(unsigned char pattern) {
        std::memset(diffuse, pattern, sizeof diffuse);
        std::memset(direct, pattern, sizeof direct);
        std::memset(extraterrestrial, pattern, sizeof extraterrestrial);
        std::memset(global, pattern, sizeof global);
        std::memset(axis, pattern, sizeof axis);
        std::memset(sun_angles, pattern, sizeof sun_angles);
        std::memset(air_masses, pattern, sizeof air_masses);
        std::memset(day_numbers, pattern, sizeof day_numbers);
        std::memset(shadowband, pattern, sizeof shadowband);
    }

    int32_t run() {
        return marlux(units, location, date_time, weather, surface, atmosphere, ground, diffuse, direct,
                      extraterrestrial, global, axis, sun_angles, air_masses, day_numbers, shadowband);
    }
};

// One call of the kestrum export with all its arrays: by default for the site,
// instant and weather of a marlux_call.
struct kestrum_call {
    float location[3];
    int32_t date_time[6];
    float weather[2];

    float sun_angles[2];
    float air_masses[2];
    int32_t day_numbers[2];
    float surface[2];
    float shadowband[3];

    explicit kestrum_call(const marlux_call& m = marlux_call()) {
        std::memcpy(location, m.location, sizeof location);
        std::memcpy(date_time, m.date_time, sizeof date_time);
        std::memcpy(weather, m.weather, sizeof weather);
    }

    int32_t run() {
        return kestrum(location, date_time, weather, sun_angles, air_masses, day_numbers, surface, shadowband);
    }
};

// True when the five spectra of two calls hold the same bits.
inline bool same_spectra(const marlux_call& a, const marlux_call& b) {
    return std::memcmp(a.diffuse, b.diffuse, sizeof a.diffuse) == 0 &&
           std::memcmp(a.direct, b.direct, sizeof a.direct) == 0 &&
           std::memcmp(a.extraterrestrial, b.extraterrestrial, sizeof a.extraterrestrial) == 0 &&
           std::memcmp(a.global, b.global, sizeof a.global) == 0 &&
           std::memcmp(a.axis, b.axis, sizeof a.axis) == 0;
}

// The inputs of marlux_call as a spectral_record, over a byte pattern so that
// any field the model writes shows.
inline spectral_record noon_record() {
    spectral_record r;
    std::memset(&r, 0x5a, sizeof r);
    spectral_defaults(&r);
    r.units = UNITS_ENERGY;
    r.year = 2024;
    r.month = 6;
    r.day = 21;
    r.hour = 12;
    r.minute = 0;
    r.second = 0;
    r.latitude = 40.0f;
    r.longitude = -105.0f;
    r.time_zone = -7.0f;
    r.pressure = 1013.0f;
    r.temperature = 20.0f;
    r.tilt = 0.0f;
    r.aspect = 180.0f;
    r.angstrom_exponent = 1.14f;
    r.asymmetry = 0.65f;
    r.ozone = 0.3f;
    r.aerosol_depth = 0.1f;
    r.water_vapour = 1.5f;
    return r;
}

// Per-call quantities of a clear morning (cos zenith 0.8) for single bands.
inline band_context morning_context() {
    band_context c{};
    c.photon_energy_factor = photon_energy_factor();
    c.air_mass = 1.25f;
    c.air_mass_pressure = 1.2f;
    c.ozone_air_mass = 1.24f;
    c.distance_factor = 1.0f;
    c.cos_sun = 0.8f;
    c.cos_tilt = 1.0f;
    c.cos_incidence_used = 0.8f;
    c.ozone_used = 0.3f;
    c.forward_fraction_diffuse = 0.85f;
    c.forward_fraction_sun = 0.9f;
    c.reflectance_segment = 1;
    return c;
}

// Evaluates bands 1 to 122 in order, as the model's band loop does.
inline void evaluate_all_bands(band_context context, spectral_record* record) {
    context.reflectance_segment = 1;
    for (int band = 1; band <= BAND_COUNT; ++band) evaluate_band(band, &context, record);
}

}  // namespace spectral_test
