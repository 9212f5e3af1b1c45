// The sun's position as CSV rows: one instant, or a series of instants from a
// start to an end at a fixed step, computed in blocks on several threads and
// written strictly in time order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "civil_time.h"
#include "site_options.h"

namespace tools {

// The CSV header line, ending in a line feed.
const char* position_csv_header();

// One kestrum call for `site` at `site.time`.
struct position_result {
    int32_t status = 0;
    float sun_angles[2] = {0, 0};
    float air_masses[2] = {0, 0};
    int32_t day_numbers[2] = {0, 0};
};
position_result compute_position(const site_inputs& site);

// Appends the CSV row of one instant.
void append_position_row(std::string& out, const civil_time& time, const position_result& position);

struct series_plan {
    civil_time from{};
    std::int64_t step_seconds = 0;
    std::int64_t count = 0;  // instants from `from`, inclusive
};

// Instants from `from` to `to` inclusive; false with `why` when `to` lies
// before `from`.
bool plan_series(const civil_time& from, const civil_time& to, std::int64_t step_seconds, series_plan& plan,
                 std::string& why);

struct series_outcome {
    int32_t status = 0;     // first non-zero kestrum status met, or 0
    civil_time failed_at{};  // the instant that gave it
    bool write_failed = false;
};

// Writes the rows of `plan` (no header) to `out` with `threads` workers,
// reporting rows written to `on_progress`. Stops at the first rejected
// instant, after the rows before it.
series_outcome write_series(const site_inputs& site, const series_plan& plan, int threads, std::FILE* out,
                            const std::function<void(std::int64_t rows)>& on_progress);

}  // namespace tools
