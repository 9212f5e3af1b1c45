// The sun's day at the command line's site: the day's events for a date on
// the site's clock, and how the kestrum command writes them (CSV rows, a few
// lines for a person, a JSON document).
#pragma once

#include <cstdint>
#include <string>

#include "ordered_blocks.h"
#include "products/horizon_profile.h"
#include "products/solar_events.h"
#include "site_options.h"

namespace tools {

// The day `date` (its time of day is ignored) at `site`.
products::solar_day compute_solar_day(const site_inputs& site, const products::civil_time& date);

// Sunrise and sunset over a horizon profile on the day `date` at `site`, on
// the site's clock as compute_solar_day gives its own.
products::horizon_sun_times compute_horizon_day(const site_inputs& site, const products::civil_time& date,
                                                const products::horizon_profile& horizon);

// The CSV header and a row of one day; with a horizon profile, its sunrise
// and sunset follow (`over`, for the row).
std::string solar_day_csv_header(bool horizon = false);
void append_solar_day_row(std::string& out, const products::solar_day& day,
                          const products::horizon_sun_times* over = nullptr);

// A few lines for a person, or a JSON document; with `over`, sunrise and
// sunset over the horizon profile beside the astronomical ones.
std::string solar_day_summary(const site_inputs& site, const products::solar_day& day,
                              const products::horizon_sun_times* over = nullptr);
std::string solar_day_json(const site_inputs& site, const products::solar_day& day,
                           const products::horizon_sun_times* over = nullptr);

// The lines of the summary about the horizon profile's sunrise and sunset.
std::string horizon_day_lines(const products::horizon_sun_times& over);

// "06:12:09", with "+1d" or "-1d" for a time on the next or previous day.
std::string clock_text(double minutes);

// The rows of every day from `first` to `last` (dates) in order, on
// `threads` threads.
block_outcome write_solar_days(const site_inputs& site, const products::civil_time& first, std::int64_t days,
                               int threads, output_sink& sink, const products::horizon_profile* horizon = nullptr);

}  // namespace tools
