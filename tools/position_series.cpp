/*
 * Computes sun positions with kestrum and formats them as CSV rows, for one instant or for a
 * planned series. `plan_series` turns a start, an end and a step into a count of rows, and
 * `write_position_series` hands blocks of that count to `run_ordered_blocks`. Each block works on
 * its own copy of the site and writes into its own output, so blocks share no changing state. A
 * rejected instant ends its block with a message and a stop request.
 */
#include "position_series.h"

#include "kestrum.h"
#include "number_format.h"
#include "status_message.h"

namespace tools {

namespace {

// Rows in one block: enough to keep a thread busy for a while, few enough
// that the blocks waiting for the writer take little memory.
constexpr std::int64_t rows_per_block = 2048;

// A series this long draws its progress bar: a few tenths of a second or more
// on one core.
constexpr std::int64_t progress_min_rows = 200'000;

}  // namespace

const char* position_csv_header() {
    return "local_standard_time,zenith_deg,azimuth_deg,air_mass,air_mass_pressure_corrected,day_of_year\n";
}

// Lays the site out in the plain arrays kestrum takes and has it fill the result in place.
// `surface` and `shadowband` are there for the call and are not read afterwards. Callers must look
// at `status` before using the numbers.
position_result compute_position(const site_inputs& site) {
    position_result result;
    float location[3];
    int32_t date_time[6];
    float weather[2];
    site.location(location);
    site.date_time(date_time);
    site.weather(weather);
    float surface[2];
    float shadowband[3];
    result.status = kestrum(location, date_time, weather, result.sun_angles, result.air_masses,
                            result.day_numbers, surface, shadowband);
    return result;
}

// Writes without checking for room and without a terminator: the caller must provide
// `max_position_row` characters and use the returned end. The order of the values must match
// `position_csv_header`.
char* write_position_row(char* out, const civil_time& time, const position_result& position) {
    out = write_civil_time(out, time);
    for (float value : {position.sun_angles[0], position.sun_angles[1], position.air_masses[0],
                        position.air_masses[1]}) {
        *out++ = ',';
        out = write_float(out, value);
    }
    *out++ = ',';
    out = write_integer(out, position.day_numbers[0]);
    *out++ = '\n';
    return out;
}

void append_position_row(std::string& out, const civil_time& time, const position_result& position) {
    char row[max_position_row];
    out.append(row, write_position_row(row, time, position));
}

bool plan_series(const civil_time& from, const civil_time& to, std::int64_t step_seconds, series_plan& plan,
                 std::string& why) {
    const auto span = (to_time_point(to) - to_time_point(from)).count();
    if (span < 0) {
        why = "--to " + format_civil_time(to) + " lies before --from " + format_civil_time(from);
        return false;
    }
    plan.from = from;
    plan.step_seconds = step_seconds;
    // Both ends count when the step divides the span. From 00:00 to 01:00 in steps of 1500 s gives
    // 3600 / 1500 + 1 = 3 instants, the last at 00:50. Equal ends give one. The step must be
    // positive, which is not checked here.
    plan.count = span / step_seconds + 1;
    return true;
}

civil_time series_instant(const series_plan& plan, std::int64_t k) {
    // Counts from the start instead of from the previous instant, so k = 0 gives `from` itself.
    return instant_after(plan.from, k * plan.step_seconds);
}

block_outcome write_position_series(const site_inputs& site, const series_plan& plan, int threads,
                                    bool progress, output_sink& sink) {
    const auto compute = [&site, &plan](std::int64_t first, std::int64_t count, block_output& out) {
        // Room for the longest possible rows is taken once per block, so the loop can write
        // without checks; `extend` then reports how much was used.
        char* const begin = out.room(static_cast<std::size_t>(count) * max_position_row);
        char* end = begin;
        site_inputs instant = site;
        // Starting at the block's own first row lets a block be computed without the ones before
        // it.
        instant_walker walker(plan.from, plan.step_seconds, first);
        for (std::int64_t k = 0; k < count; ++k, walker.next()) {
            instant.time = walker.current();
            const position_result position = compute_position(instant);
            if (position.status != 0) {
                for (const std::string& line : position_status_messages(
                         position.status, instant, "row time " + format_civil_time(instant.time))) {
                    out.messages += "kestrum: " + line + "\n";
                }
                // Leaving the loop still reaches `extend`, so the good rows before the rejected
                // instant are kept.
                out.stop = true;
                break;
            }
            end = write_position_row(end, instant.time, position);
        }
        out.extend(end);
    };
    block_job job;
    job.rows = plan.count;
    job.rows_per_block = rows_per_block;
    job.threads = threads;
    job.progress_min_rows = progress_min_rows;
    job.progress = progress;
    return run_ordered_blocks(job, compute, sink);
}

}  // namespace tools
