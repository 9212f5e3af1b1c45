// The sun's day at a site, from the position engine's own daily-time steps,
// evaluated at noon on the site's clock: sunrise and sunset (the sun's centre
// on the horizon, without refraction, as the engine defines them), solar noon
// (hour angle 0), the day's length, the equation of time and the declination.
#pragma once

#include <cstdint>

#include "products/civil_time.h"
#include "products/library_inputs.h"

namespace products {

struct solar_day {
    int32_t status = 0;             // the engine's error mask for the day's noon
    civil_time date{};              // the day, on the site's clock
    enum class kind { ordinary, never_rises, never_sets } sun = kind::ordinary;
    double sunrise_minutes = 0.0;   // after midnight on the site's clock; may lie outside 0..1440
    double sunset_minutes = 0.0;
    double noon_minutes = 0.0;
    double day_length_hours = 0.0;  // 0 when the sun does not rise, 24 when it does not set
    float equation_of_time = 0.0f;  // minutes, true solar time less mean solar time
    float declination = 0.0f;       // degrees
};

// The day `date` (its time of day is ignored) from the libraries' inputs at
// its noon. The engine's minutes are on the libraries' clock; the site's
// clock runs `clock_shift_minutes` ahead of it (summer time, an offset moved
// into -12..12 h), and the times returned are on the site's clock.
solar_day compute_solar_day(const position_inputs& noon, double clock_shift_minutes, const civil_time& date);

}  // namespace products
