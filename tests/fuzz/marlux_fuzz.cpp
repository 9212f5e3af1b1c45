// Fuzz target of the marlux export.
//
// Input: one mode byte, then the 31 input words (units, location, date_time,
// weather, surface, atmosphere, ground_reflectance). Mode bit 0 maps the
// site, instant and weather into their accepted ranges, bit 1 the unit
// system, surface and atmosphere, bit 2 asks for the built-in reflectance
// (otherwise, under bit 1, six ascending wavelengths with reflectances in
// 0..1); with a bit clear its words are passed as they are. Every call is
// checked against the header's promises:
// - the status is the one the documented ranges give, in the documented order;
// - no input but surface is written, and surface comes back as 0 and 180;
// - no output is written outside its array; every output element is written
//   and a repeated call gives the same bits;
// - sun angles, air masses, day numbers and shadowband are what kestrum()
//   gives for the same site, instant and weather;
// - after a failure the five spectra are 0; with the sun below the horizon
//   direct, diffuse and global are 0;
// - with every input in its ordinary range the spectra are finite;
// - every NaN written is the quiet NaN 0x7fc00000.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "accepted_ranges.h"
#include "fuzz_input.h"
#include "kestrum.h"
#include "marlux.h"
#include "marlux_inputs.h"

namespace {

constexpr const char* TARGET = "marlux_fuzz";
constexpr size_t BANDS = MARLUX_BANDS;

using inputs = marlux_inputs;

struct mode {
    bool position_in_range;
    bool model_in_range;
    bool builtin_reflectance;
};

inputs read_inputs(fuzz::word_reader& in, mode* m) {
    const uint8_t bits = in.byte();
    m->position_in_range = (bits & 1) != 0;
    m->model_in_range = (bits & 2) != 0;
    m->builtin_reflectance = (bits & 4) != 0;
    inputs v{};
    if (m->model_in_range) {
        v.units = in.int_in(MARLUX_UNITS_ENERGY, MARLUX_UNITS_PHOTON_ENERGY);
    } else {
        v.units = in.raw_int();
    }
    fuzz::read_position_inputs(in, m->position_in_range, v.location, v.date_time, v.weather);
    if (m->model_in_range) {
        v.surface[0] = in.float_in(-180.0f, 180.0f);
        v.surface[1] = in.float_in(-360.0f, 360.0f);
        v.atmosphere[0] = in.float_in(-1.0f, 3.0f);                          // negative: the default
        v.atmosphere[1] = (in.byte() & 1) ? -1.0f : in.float_in(0.01f, 0.99f);  // -1: the default
        v.atmosphere[2] = in.float_in(-1.0f, 1.0f);                          // negative: estimated
        v.atmosphere[3] = in.float_in(0.0f, 10.0f);
        v.atmosphere[4] = in.float_in(0.0f, 100.0f);
    } else {
        for (float& f : v.surface) f = in.raw_float();
        for (float& f : v.atmosphere) f = in.raw_float();
    }
    if (m->builtin_reflectance) {
        v.ground[0] = -1.0f;
    } else if (m->model_in_range) {
        float wavelength = in.float_in(0.2f, 1.0f);
        for (int i = 0; i < 6; ++i) {
            v.ground[i] = wavelength;
            v.ground[6 + i] = in.float_in(0.0f, 1.0f);
            wavelength += in.float_in(0.05f, 1.0f);
        }
    } else {
        for (float& f : v.ground) f = in.raw_float();
    }
    return v;
}

struct outputs {
    fuzz::guarded<float, 2> surface;
    fuzz::guarded<float, BANDS> diffuse, direct, extraterrestrial, global, axis;
    fuzz::guarded<float, 2> sun_angles;
    fuzz::guarded<float, 2> air_masses;
    fuzz::guarded<int32_t, 2> day_numbers;
    fuzz::guarded<float, 3> shadowband;

    explicit outputs(unsigned char fill)
        : surface(fill), diffuse(fill), direct(fill), extraterrestrial(fill), global(fill), axis(fill),
          sun_angles(fill), air_masses(fill), day_numbers(fill), shadowband(fill) {}

    bool guards_intact() const {
        return surface.guards_intact() && diffuse.guards_intact() && direct.guards_intact() &&
               extraterrestrial.guards_intact() && global.guards_intact() && axis.guards_intact() &&
               sun_angles.guards_intact() && air_masses.guards_intact() && day_numbers.guards_intact() &&
               shadowband.guards_intact();
    }

    bool same_as(const outputs& o) const {
        return fuzz::same_bits(surface, o.surface) && fuzz::same_bits(diffuse, o.diffuse) &&
               fuzz::same_bits(direct, o.direct) && fuzz::same_bits(extraterrestrial, o.extraterrestrial) &&
               fuzz::same_bits(global, o.global) && fuzz::same_bits(axis, o.axis) &&
               fuzz::same_bits(sun_angles, o.sun_angles) && fuzz::same_bits(air_masses, o.air_masses) &&
               fuzz::same_bits(day_numbers, o.day_numbers) && fuzz::same_bits(shadowband, o.shadowband);
    }
};

// The call, with the caller's surface copied into the output's guarded array.
int32_t call(const inputs& v, outputs* out) {
    std::memcpy(out->surface.data(), v.surface, sizeof v.surface);
    return marlux(v.units, v.location, v.date_time, v.weather, out->surface.data(), v.atmosphere, v.ground,
                  out->diffuse.data(), out->direct.data(), out->extraterrestrial.data(), out->global.data(),
                  out->axis.data(), out->sun_angles.data(), out->air_masses.data(), out->day_numbers.data(),
                  out->shadowband.data());
}

template <size_t N>
bool all_zero(const fuzz::guarded<float, N>& a) {
    for (size_t i = 0; i < N; ++i)
        if (a[i] != 0.0f) return false;
    return true;
}

template <size_t N>
bool all_finite(const fuzz::guarded<float, N>& a) {
    for (size_t i = 0; i < N; ++i)
        if (!std::isfinite(a[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::word_reader reader(data, size);
    mode m{};
    const inputs given = read_inputs(reader, &m);
    outputs first(0x00);
    const int32_t status = fuzz::call_twice(TARGET, given, &first, call);

    fuzz::expect(status == fuzz::expected_marlux_status(given.units, given.location, given.date_time,
                                                        given.weather, given.surface, given.atmosphere),
                 TARGET, "the status differs from the documented ranges and order");
    fuzz::expect(fuzz::same_value(first.surface[0], 0.0f) && fuzz::same_value(first.surface[1], 180.0f), TARGET,
                 "surface does not come back as 0 and 180");

    fuzz::expect(fuzz::nans_are_quiet_nan(first.diffuse) && fuzz::nans_are_quiet_nan(first.direct) &&
                     fuzz::nans_are_quiet_nan(first.extraterrestrial) && fuzz::nans_are_quiet_nan(first.global) &&
                     fuzz::nans_are_quiet_nan(first.axis) && fuzz::nans_are_quiet_nan(first.sun_angles) &&
                     fuzz::nans_are_quiet_nan(first.air_masses) && fuzz::nans_are_quiet_nan(first.shadowband),
                 TARGET, "a NaN other than the quiet NaN 0x7fc00000 was written");

    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];
    kestrum(given.location, given.date_time, given.weather, sun_angles, air_masses, day_numbers, surface,
            shadowband);
    fuzz::expect(fuzz::same_bits(first.sun_angles.data(), sun_angles, sizeof sun_angles) &&
                     fuzz::same_bits(first.air_masses.data(), air_masses, sizeof air_masses) &&
                     fuzz::same_bits(first.day_numbers.data(), day_numbers, sizeof day_numbers) &&
                     fuzz::same_bits(first.shadowband.data(), shadowband, sizeof shadowband),
                 TARGET, "the position outputs differ from kestrum()'s");

    if (status != 0) {
        fuzz::expect(all_zero(first.diffuse) && all_zero(first.direct) && all_zero(first.extraterrestrial) &&
                         all_zero(first.global) && all_zero(first.axis),
                     TARGET, "a failed call left spectra other than 0");
        return 0;
    }
    if (sun_angles[0] > 90.0f) {
        fuzz::expect(all_zero(first.direct) && all_zero(first.diffuse) && all_zero(first.global), TARGET,
                     "light with the sun below the horizon");
    }
    if (m.position_in_range && m.model_in_range) {
        fuzz::expect(all_finite(first.diffuse) && all_finite(first.direct) && all_finite(first.extraterrestrial) &&
                         all_finite(first.global) && all_finite(first.axis),
                     TARGET, "a spectrum is not finite for ordinary inputs");
    }
    return 0;
}
