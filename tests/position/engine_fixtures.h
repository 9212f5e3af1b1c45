// Records for the engine tests: a valid site and instant, records whose result
// fields hold a marker so that untouched fields can be told apart, and the list
// of result fields for field-by-field comparisons.
#pragma once

#include <cstring>

#include "position.h"

// A value no step produces: a result field that still holds it was not written.
constexpr float kUnwritten = -12345.5f;

struct result_field {
    const char* name;
    float position_record::*member;
};

// The 35 floating fields that only the steps write (S_reset leaves them alone).
constexpr result_field kResultFields[] = {
    {"air_mass", &position_record::air_mass},
    {"air_mass_pressure", &position_record::air_mass_pressure},
    {"azimuth", &position_record::azimuth},
    {"cos_incidence", &position_record::cos_incidence},
    {"cos_zenith", &position_record::cos_zenith},
    {"day_angle", &position_record::day_angle},
    {"declination", &position_record::declination},
    {"ecliptic_longitude", &position_record::ecliptic_longitude},
    {"obliquity", &position_record::obliquity},
    {"epoch_days", &position_record::epoch_days},
    {"elevation_geometric", &position_record::elevation_geometric},
    {"elevation_refracted", &position_record::elevation_refracted},
    {"equation_of_time", &position_record::equation_of_time},
    {"distance_factor", &position_record::distance_factor},
    {"extraterrestrial_horizontal", &position_record::extraterrestrial_horizontal},
    {"extraterrestrial_normal", &position_record::extraterrestrial_normal},
    {"extraterrestrial_tilt", &position_record::extraterrestrial_tilt},
    {"greenwich_sidereal_time", &position_record::greenwich_sidereal_time},
    {"hour_angle", &position_record::hour_angle},
    {"julian_day", &position_record::julian_day},
    {"local_sidereal_time", &position_record::local_sidereal_time},
    {"mean_anomaly", &position_record::mean_anomaly},
    {"mean_longitude", &position_record::mean_longitude},
    {"right_ascension", &position_record::right_ascension},
    {"clearness_multiplier", &position_record::clearness_multiplier},
    {"shadowband_correction", &position_record::shadowband_correction},
    {"sunset_hour_angle", &position_record::sunset_hour_angle},
    {"sunrise_minutes", &position_record::sunrise_minutes},
    {"sunset_minutes", &position_record::sunset_minutes},
    {"true_solar_time", &position_record::true_solar_time},
    {"clock_correction", &position_record::clock_correction},
    {"clearness_divisor", &position_record::clearness_divisor},
    {"universal_time", &position_record::universal_time},
    {"zenith_geometric", &position_record::zenith_geometric},
    {"zenith_refracted", &position_record::zenith_refracted},
};
static_assert(sizeof kResultFields / sizeof kResultFields[0] == 35, "35 result fields");

inline void mark_results(position_record* r) {
    for (const result_field& f : kResultFields) r->*f.member = kUnwritten;
}

// S_reset on a record whose bytes start as a fixed pattern, result fields
// marked, then a valid site and instant in both forms of the date: 21 June 2000,
// 12:00:00 local standard time at 40 N, 105 W, time zone -7 (day 173 of a leap year).
inline position_record valid_record(int32_t mask) {
    position_record r;
    std::memset(&r, 0x5A, sizeof r);
    S_reset(&r);
    mark_results(&r);
    r.step_mask = mask;
    r.year = 2000;
    r.month = 6;
    r.day_of_month = 21;
    r.day_of_year = 173;
    r.hour = 12;
    r.minute = 0;
    r.second = 0;
    r.latitude = 40.0f;
    r.longitude = -105.0f;
    r.time_zone = -7.0f;
    return r;
}

inline bool same_bytes(const position_record& a, const position_record& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bit-for-bit equality of two floats (NaN equal to the same NaN).
inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
