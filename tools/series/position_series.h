// The sun's position as CSV rows: one instant, or a series of instants from a
// start to an end at a fixed step, computed in blocks on several threads and
// written strictly in time order.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "products/civil_time.h"
#include "number_format.h"
#include "ordered_blocks.h"
#include "site_options.h"

namespace tools {

// The CSV header line, ending in a line feed; its first column names the
// site's clock.
std::string position_csv_header(const site_inputs& site);

// One kestrum call for `site` at `site.time` (as the libraries receive it).
struct position_result {
    int32_t status = 0;
    float sun_angles[2] = {0, 0};
    float air_masses[2] = {0, 0};
    int32_t day_numbers[2] = {0, 0};
};
position_result compute_position(const site_inputs& site);

// The longest CSV row append_position_row writes.
constexpr std::size_t max_position_row = 160;

// Writes the CSV row of one instant at `out` (at most max_position_row
// characters) and returns the end. `offset_minutes` follows the time for a
// zone's wall clock; `no_offset` leaves it out. The last column is 1 where
// the libraries held the sun at 9 degrees below the horizon (`capped`: the
// zenith angle they return then), 0 elsewhere.
// `columns` keeps the last text of each column of numbers, for rows written one
// after the other.
constexpr int no_offset = 1 << 30;
struct position_columns {
    float_column zenith, azimuth, air_mass, air_mass_corrected;
    integer_column day_of_year;
    products::civil_date_text date;
};
char* write_position_row(char* out, const products::civil_time& time, const position_result& position, float capped,
                         int offset_minutes, position_columns& columns);
void append_position_row(std::string& out, const site_inputs& site, const position_result& position);

struct series_plan {
    products::civil_time from{};
    std::int64_t step_seconds = 0;
    std::int64_t count = 0;  // instants from `from`, inclusive
    // A zone's wall clock: the series steps in real time from this instant.
    std::chrono::sys_seconds from_utc{};
};

// Instants from `from` to `to` inclusive, on the site's clock; false with
// `why` when `to` lies before `from` (or, for a zone, when either end is a
// wall-clock time it skips, or repeats and its `which` does not say which of
// the two it is: an end written with its own offset does).
bool plan_series(const site_inputs& site, const products::civil_time& from, const products::civil_time& to,
                 std::int64_t step_seconds, series_plan& plan, std::string& why,
                 products::occurrence from_which = products::occurrence::unknown,
                 products::occurrence to_which = products::occurrence::unknown);

// The instant of row `k` on a clock of hours or UTC.
products::civil_time series_instant(const series_plan& plan, std::int64_t k);

// Writes the rows of `plan` (no header) to `sink`. A rejected instant (which
// the caller has ruled out by checking both ends) ends the series after the
// rows before it, with its message on standard error.
block_outcome write_position_series(const site_inputs& site, const series_plan& plan, int threads,
                                    bool progress, output_sink& sink);

}  // namespace tools
