// Fuzz target of the kestrum export.
//
// Input: one mode byte, then the 11 input words (location, date_time,
// weather). With bit 0 of the mode clear the words are passed as they are;
// with it set each is mapped into its accepted range, so that most calls
// succeed. Every call is checked against the header's promises:
// - the status is the one the documented ranges give, and only bits that
//   kestrum() can return;
// - the inputs are not written, and no output is written outside its array;
// - every output element is written (two calls over different fill patterns
//   agree), and a repeated call gives the same bits;
// - an output array may share storage with an input;
// - on failure: day_numbers -999 and 0, sun angles and air masses 0;
// - on success: a day of the year, a zenith angle in 0..99, an azimuth in
//   0..360 up to rounding, air masses of -1 with the zenith angle above 93
//   degrees and finite and positive otherwise;
// - surface and shadowband hold their fixed values in both cases.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "accepted_ranges.h"
#include "fuzz_input.h"
#include "kestrum.h"

namespace {

constexpr const char* TARGET = "kestrum_fuzz";

struct inputs {
    float location[3];
    int32_t date_time[6];
    float weather[2];
};

inputs read_inputs(fuzz::word_reader& in) {
    inputs v{};
    const bool in_range = (in.byte() & 1) != 0;
    fuzz::read_position_inputs(in, in_range, v.location, v.date_time, v.weather);
    return v;
}

struct outputs {
    fuzz::guarded<float, 2> sun_angles;
    fuzz::guarded<float, 2> air_masses;
    fuzz::guarded<int32_t, 2> day_numbers;
    fuzz::guarded<float, 2> surface;
    fuzz::guarded<float, 3> shadowband;

    explicit outputs(unsigned char fill)
        : sun_angles(fill), air_masses(fill), day_numbers(fill), surface(fill), shadowband(fill) {}

    bool guards_intact() const {
        return sun_angles.guards_intact() && air_masses.guards_intact() && day_numbers.guards_intact() &&
               surface.guards_intact() && shadowband.guards_intact();
    }

    bool same_as(const outputs& o) const {
        return fuzz::same_bits(sun_angles, o.sun_angles) && fuzz::same_bits(air_masses, o.air_masses) &&
               fuzz::same_bits(day_numbers, o.day_numbers) && fuzz::same_bits(surface, o.surface) &&
               fuzz::same_bits(shadowband, o.shadowband);
    }
};

int32_t call(const inputs& v, outputs* out) {
    return kestrum(v.location, v.date_time, v.weather, out->sun_angles.data(), out->air_masses.data(),
                   out->day_numbers.data(), out->surface.data(), out->shadowband.data());
}

// The same call with sun_angles over location, day_numbers over date_time and
// air_masses over weather.
outputs call_in_place(const inputs& v, int32_t* status) {
    inputs shared = v;
    outputs out(0);
    *status = kestrum(shared.location, shared.date_time, shared.weather, shared.location, shared.weather,
                      shared.date_time, out.surface.data(), out.shadowband.data());
    std::memcpy(out.sun_angles.data(), shared.location, sizeof(float) * 2);
    std::memcpy(out.air_masses.data(), shared.weather, sizeof(float) * 2);
    std::memcpy(out.day_numbers.data(), shared.date_time, sizeof(int32_t) * 2);
    return out;
}

constexpr int32_t POSSIBLE_BITS = KESTRUM_BAD_YEAR | KESTRUM_BAD_MONTH | KESTRUM_BAD_DAY_OF_MONTH | KESTRUM_BAD_HOUR |
                                  KESTRUM_BAD_MINUTE | KESTRUM_BAD_SECOND | KESTRUM_BAD_TIME_ZONE |
                                  KESTRUM_BAD_LATITUDE | KESTRUM_BAD_LONGITUDE | KESTRUM_BAD_TEMPERATURE |
                                  KESTRUM_BAD_PRESSURE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::word_reader reader(data, size);
    const inputs given = read_inputs(reader);
    outputs first(0x00);
    const int32_t status = fuzz::call_twice(TARGET, given, &first, call);

    int32_t shared_status = 0;
    const outputs shared = call_in_place(given, &shared_status);
    fuzz::expect(shared_status == status && shared.same_as(first), TARGET,
                 "outputs sharing storage with the inputs changed the result");

    fuzz::expect(status == fuzz::expected_kestrum_status(given.location, given.date_time, given.weather), TARGET,
                 "the status differs from the documented ranges");
    fuzz::expect((status & ~POSSIBLE_BITS) == 0, TARGET, "a status bit kestrum() cannot return");

    fuzz::expect(first.day_numbers[1] == 0, TARGET, "day_numbers[1] is not 0");
    fuzz::expect(fuzz::same_value(first.surface[0], 0.0f) && fuzz::same_value(first.surface[1], 180.0f), TARGET,
                 "surface is not 0 and 180");
    fuzz::expect(fuzz::same_value(first.shadowband[0], 7.6f) && fuzz::same_value(first.shadowband[1], 31.7f) &&
                     fuzz::same_value(first.shadowband[2], 0.04f),
                 TARGET, "shadowband is not 7.6, 31.7 and 0.04");

    if (status != 0) {
        fuzz::expect(first.day_numbers[0] == -999, TARGET, "a failed call left day_numbers[0] other than -999");
        fuzz::expect(first.sun_angles[0] == 0.0f && first.sun_angles[1] == 0.0f && first.air_masses[0] == 0.0f &&
                         first.air_masses[1] == 0.0f,
                     TARGET, "a failed call left sun angles or air masses other than 0");
        return 0;
    }
    const float zenith = first.sun_angles[0];
    const float azimuth = first.sun_angles[1];
    fuzz::expect(fuzz::within(first.day_numbers[0], 1, 366), TARGET, "the day of the year is outside 1..366");
    fuzz::expect(fuzz::within(zenith, 0.0f, 99.0f), TARGET, "the zenith angle is outside 0..99 or NaN");
    fuzz::expect(fuzz::within(azimuth, -fuzz::AZIMUTH_ROUNDING, 360.0f + fuzz::AZIMUTH_ROUNDING), TARGET,
                 "the azimuth is outside 0..360 beyond rounding, or NaN");
    if (zenith > 93.0f) {
        fuzz::expect(first.air_masses[0] == -1.0f && first.air_masses[1] == -1.0f, TARGET,
                     "air masses with the sun more than 3 degrees down are not -1");
    } else {
        fuzz::expect(std::isfinite(first.air_masses[0]) && first.air_masses[0] > 0.0f &&
                         std::isfinite(first.air_masses[1]) && first.air_masses[1] >= 0.0f,
                     TARGET, "an air mass is not finite and positive");
    }
    return 0;
}
