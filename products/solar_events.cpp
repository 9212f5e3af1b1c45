#include "products/solar_events.h"

#include <cmath>

#include "engine_record.h"

namespace products {

namespace {

// The engine's steps for the daily times: ephemeris, zenith, sunset hour
// angle, true solar time, sunrise and sunset; the date as year, month, day.
constexpr int32_t daily_steps = FN_GEOMETRY | FN_ZENITH | FN_SUNSET_ANGLE | FN_SOLAR_TIME | FN_SUNRISE_SUNSET;

// The engine's sentinels of a sun that stays down or up.
constexpr float never = 2999.0f;

}  // namespace

solar_day compute_solar_day(const position_inputs& noon, double clock_shift_minutes, const civil_time& date) {
    solar_day day;
    day.date = civil_time{date.year, date.month, date.day, 0, 0, 0};
    position_record r = engine_record(noon, daily_steps);
    day.status = S_compute(&r);
    if (day.status != 0) return day;

    const double shift = clock_shift_minutes;
    // The engine folds its clock correction into one day either side of the
    // clock, so beyond the date line (a clock of +12 h at a longitude of
    // -170, a zone of +14 h) its equation of time comes out a whole day off.
    // The day's own value lies within about +-17 minutes: the same sum with
    // the whole days taken out, rounded once.
    const double equation = 60.0 * static_cast<double>(r.time_zone) + static_cast<double>(r.clock_correction) -
                            4.0 * static_cast<double>(r.longitude);
    day.equation_of_time = static_cast<float>(equation - 1440.0 * std::round(equation / 1440.0));
    day.declination = r.declination;
    day.noon_minutes = 720.0 - static_cast<double>(r.clock_correction) + shift;
    if (r.sunrise_minutes == never) {
        day.sun = solar_day::kind::never_rises;
    } else if (r.sunset_minutes == never) {
        day.sun = solar_day::kind::never_sets;
        day.day_length_hours = 24.0;
    } else {
        day.sunrise_minutes = static_cast<double>(r.sunrise_minutes) + shift;
        day.sunset_minutes = static_cast<double>(r.sunset_minutes) + shift;
        day.day_length_hours = (static_cast<double>(r.sunset_minutes) - static_cast<double>(r.sunrise_minutes)) / 60.0;
    }
    return day;
}

}  // namespace products
