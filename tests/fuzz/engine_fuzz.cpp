// Fuzz target of the engine driver, S_compute, under any step mask and any
// record contents.
//
// Input: one mode byte, then the 55 words of the record. With bit 0 of the
// mode set the validated inputs are mapped into their accepted ranges (the
// step mask and the result fields stay as given), so that most runs get past
// the checks; with it clear the record is taken as it is. Every run is
// checked:
// - the status is the one the accepted ranges give under the record's mask;
// - a rejected record is left exactly as it was;
// - nothing is written outside the record;
// - a run writes only the fields of the steps it selected (as the engine's
//   interface lists them) and the side of the date that the date step makes
//   agree with the other; never an input;
// - the same record run again gives the same bits;
// - with every step that kestrum() runs selected, a run of valid inputs gives
//   a zenith angle in 0..99, an azimuth in 0..360 up to rounding and a finite
//   air mass.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "accepted_ranges.h"
#include "fuzz_input.h"
#include "position.h"

namespace {

constexpr const char* TARGET = "engine_fuzz";

struct guarded_record {
    uint32_t before[4];
    position_record record;
    uint32_t after[4];

    bool guards_intact() const {
        for (uint32_t g : before)
            if (g != 0xa5c3e1f0u) return false;
        for (uint32_t g : after)
            if (g != 0xa5c3e1f0u) return false;
        return true;
    }
};

guarded_record read_record(fuzz::word_reader& in) {
    guarded_record g;
    for (uint32_t& w : g.before) w = 0xa5c3e1f0u;
    for (uint32_t& w : g.after) w = 0xa5c3e1f0u;
    const bool in_range = (in.byte() & 1) != 0;
    uint32_t words[55];
    for (uint32_t& w : words) w = in.word();
    static_assert(sizeof words == sizeof g.record, "the record is 55 words");
    std::memcpy(&g.record, words, sizeof words);
    if (!in_range) return g;

    fuzz::word_reader more(reinterpret_cast<const uint8_t*>(words), sizeof words);
    position_record& r = g.record;
    r.year = more.int_in(1950, 2050);
    r.month = more.int_in(1, 12);
    r.day_of_month = more.int_in(1, 31);
    r.day_of_year = more.int_in(1, 366);
    r.hour = more.int_in(0, 24);
    r.minute = more.int_in(0, 59);
    r.second = more.int_in(0, 59);
    if (r.hour == 24) r.minute = r.second = 0;
    r.interval = more.int_in(0, 28800);
    r.latitude = more.float_in(-90.0f, 90.0f);
    r.longitude = more.float_in(-180.0f, 180.0f);
    r.time_zone = more.float_in(-12.0f, 12.0f);
    r.pressure = more.float_in(0.0f, 2000.0f);
    r.temperature = more.float_in(-100.0f, 100.0f);
    r.tilt = more.float_in(-180.0f, 180.0f);
    r.aspect = more.float_in(-360.0f, 360.0f);
    r.shadowband_width = more.float_in(1.0f, 100.0f);
    r.shadowband_radius = more.float_in(1.0f, 100.0f);
    r.shadowband_sky_factor = more.float_in(-1.0f, 1.0f);
    r.solar_constant = more.float_in(1000.0f, 1500.0f);
    return g;
}

fuzz::engine_inputs engine_inputs_of(const position_record& r) {
    fuzz::engine_inputs in{};
    in.mask = r.step_mask;
    in.year = r.year;
    in.month = r.month;
    in.day_of_month = r.day_of_month;
    in.day_of_year = r.day_of_year;
    in.hour = r.hour;
    in.minute = r.minute;
    in.second = r.second;
    in.interval = r.interval;
    in.latitude = r.latitude;
    in.longitude = r.longitude;
    in.time_zone = r.time_zone;
    in.pressure = r.pressure;
    in.temperature = r.temperature;
    in.tilt = r.tilt;
    in.aspect = r.aspect;
    in.shadowband_width = r.shadowband_width;
    in.shadowband_radius = r.shadowband_radius;
    in.shadowband_sky_factor = r.shadowband_sky_factor;
    return in;
}

// The fields each step writes, as the engine's interface documents them; the
// date step writes the other side of the date.
#define FIELD(name) offsetof(position_record, name) / 4
struct step_fields {
    int32_t bit;  // 0: the date step, which always runs
    size_t words[14];
    size_t count;
};
const step_fields documented_writes[] = {
    {0, {}, 0},  // filled in by run_may_write: day_of_year, or month and day_of_month
    {FN_GEOMETRY,
     {FIELD(day_angle), FIELD(distance_factor), FIELD(universal_time), FIELD(julian_day), FIELD(epoch_days),
      FIELD(mean_longitude), FIELD(mean_anomaly), FIELD(ecliptic_longitude), FIELD(obliquity), FIELD(declination),
      FIELD(right_ascension), FIELD(greenwich_sidereal_time), FIELD(local_sidereal_time), FIELD(hour_angle)},
     14},
    {FN_ZENITH, {FIELD(zenith_geometric), FIELD(elevation_geometric)}, 2},
    {FN_SUNSET_ANGLE, {FIELD(sunset_hour_angle)}, 1},
    {FN_SHADOWBAND, {FIELD(shadowband_correction)}, 1},
    {FN_SOLAR_TIME, {FIELD(true_solar_time), FIELD(clock_correction), FIELD(equation_of_time)}, 3},
    {FN_SUNRISE_SUNSET, {FIELD(sunrise_minutes), FIELD(sunset_minutes)}, 2},
    {FN_AZIMUTH, {FIELD(azimuth)}, 1},
    {FN_REFRACTION, {FIELD(elevation_refracted), FIELD(zenith_refracted), FIELD(cos_zenith)}, 3},
    {FN_AIR_MASS, {FIELD(air_mass), FIELD(air_mass_pressure)}, 2},
    {FN_CLEARNESS, {FIELD(clearness_divisor), FIELD(clearness_multiplier)}, 2},
    {FN_EXTRATERRESTRIAL, {FIELD(extraterrestrial_normal), FIELD(extraterrestrial_horizontal)}, 2},
    {FN_TILT, {FIELD(cos_incidence), FIELD(extraterrestrial_tilt)}, 2},
};

// Which of the record's 55 words a successful run under mask may change.
void run_may_write(int32_t mask, bool may_write[55]) {
    for (int i = 0; i < 55; ++i) may_write[i] = false;
    if (mask & FN_DAY_OF_YEAR) {
        may_write[FIELD(month)] = may_write[FIELD(day_of_month)] = true;
    } else {
        may_write[FIELD(day_of_year)] = true;
    }
    for (const step_fields& step : documented_writes) {
        if (step.bit == 0 || !(mask & step.bit)) continue;
        for (size_t i = 0; i < step.count; ++i) may_write[step.words[i]] = true;
    }
}
#undef FIELD

// The first word that changed but may not have, or -1.
int unexpected_write(const position_record& before, const position_record& after) {
    bool may_write[55];
    run_may_write(before.step_mask, may_write);
    uint32_t a[55], b[55];
    std::memcpy(a, &before, sizeof a);
    std::memcpy(b, &after, sizeof b);
    for (int i = 0; i < 55; ++i)
        if (a[i] != b[i] && !may_write[i]) return i;
    return -1;
}

constexpr int32_t KESTRUM_STEPS = FN_GEOMETRY | FN_ZENITH | FN_AZIMUTH | FN_REFRACTION | FN_AIR_MASS;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::word_reader reader(data, size);
    const guarded_record given = read_record(reader);

    guarded_record first = given;
    const int32_t status = S_compute(&first.record);
    fuzz::expect(first.guards_intact(), TARGET, "a write outside the record");
    fuzz::expect(status == fuzz::expected_engine_status(engine_inputs_of(given.record)), TARGET,
                 "the status differs from the accepted ranges under the record's mask");

    guarded_record second = given;
    fuzz::expect(S_compute(&second.record) == status, TARGET, "a repeated run returned another status");
    fuzz::expect(fuzz::same_bits(&first, &second, sizeof first), TARGET, "a repeated run gave other bits");

    if (status != 0) {
        fuzz::expect(fuzz::same_bits(&first, &given, sizeof first), TARGET, "a rejected record was written");
        return 0;
    }
    const position_record& before = given.record;
    const position_record& after = first.record;
    const int stray = unexpected_write(before, after);
    if (stray >= 0) {
        std::fprintf(stderr, "engine_fuzz: word %d of the record (step mask 0x%x)\n", stray,
                     static_cast<unsigned>(before.step_mask));
        fuzz::fail(TARGET, "a run wrote a field that no selected step writes");
    }
    if ((before.step_mask & KESTRUM_STEPS) == KESTRUM_STEPS) {
        fuzz::expect(fuzz::within(after.zenith_refracted, 0.0f, 99.0f), TARGET,
                     "the refracted zenith angle is outside 0..99 or NaN");
        fuzz::expect(fuzz::within(after.azimuth, -fuzz::AZIMUTH_ROUNDING, 360.0f + fuzz::AZIMUTH_ROUNDING), TARGET,
                     "the azimuth is outside 0..360 beyond rounding, or NaN");
        fuzz::expect(std::isfinite(after.air_mass), TARGET, "the air mass is not finite");
    }
    return 0;
}
