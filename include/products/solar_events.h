// The sun's day at a site, from the position engine's own daily-time steps,
// evaluated at noon on the site's clock: sunrise and sunset (the sun's centre
// on the horizon, without refraction, as the engine defines them), solar noon
// (hour angle 0), the day's length, the equation of time and the declination.
#pragma once

#include <cstdint>
#include <string>

#include "ordered_blocks.h"
#include "site_options.h"

namespace tools {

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

// The day `date` (its time of day is ignored) at `site`.
solar_day compute_solar_day(const site_inputs& site, const civil_time& date);

// The CSV header and a row of one day.
std::string solar_day_csv_header();
void append_solar_day_row(std::string& out, const solar_day& day);

// A few lines for a person, or a JSON document.
std::string solar_day_summary(const site_inputs& site, const solar_day& day);
std::string solar_day_json(const site_inputs& site, const solar_day& day);

// "06:12:09", with "+1d" or "-1d" for a time on the next or previous day.
std::string clock_text(double minutes);

// The rows of every day from `first` to `last` (dates) in order, on
// `threads` threads.
block_outcome write_solar_days(const site_inputs& site, const civil_time& first, std::int64_t days, int threads,
                               output_sink& sink);

}  // namespace tools
