#include "position_series.h"

#include <algorithm>

#include "products/capped_sun.h"
#include "kestrum.h"
#include "products/time_reference.h"
#include "number_format.h"
#include "status_message.h"

namespace tools {

namespace {

// Rows in one block: a few tenths of a millisecond of work, so that the
// threads finish a long series within a small block of each other; few
// enough that the blocks waiting to be written take little memory.
constexpr std::int64_t rows_per_block = 512;

// Rows whose library calls are made before their text is written (see
// write_position_series): a few kilobytes of results, in the first-level cache.
constexpr int rows_per_run = 64;

// A series this long draws its progress bar: a few tenths of a second or more
// on one core.
constexpr std::int64_t progress_min_rows = 200'000;

}  // namespace

std::string position_csv_header(const site_inputs& site) {
    return std::string(time_column(site)) + ",zenith_deg,azimuth_deg,air_mass,air_mass_pressure_corrected,day_of_year,sun_far_below\n";
}

position_result compute_position(const site_inputs& site) {
    position_result result;
    const products::position_inputs in = site.library_inputs();
    float surface[2];
    float shadowband[3];
    result.status = kestrum(in.location, in.date_time, in.weather, result.sun_angles, result.air_masses,
                            result.day_numbers, surface, shadowband);
    return result;
}

char* write_position_row(char* out, const products::civil_time& time, const position_result& position, float capped,
                         int offset_minutes, position_columns& columns) {
    out = products::write_civil_time(out, time, columns.date);
    if (offset_minutes != no_offset) out = products::write_offset(out, offset_minutes);
    *out++ = ',';
    out = write_float(out, position.sun_angles[0], columns.zenith);
    *out++ = ',';
    out = write_float(out, position.sun_angles[1], columns.azimuth);
    *out++ = ',';
    out = write_float(out, position.air_masses[0], columns.air_mass);
    *out++ = ',';
    out = write_float(out, position.air_masses[1], columns.air_mass_corrected);
    *out++ = ',';
    out = write_integer(out, position.day_numbers[0], columns.day_of_year);
    *out++ = ',';
    *out++ = products::is_capped(position.sun_angles[0], capped) ? '1' : '0';
    *out++ = '\n';
    return out;
}

void append_position_row(std::string& out, const site_inputs& site, const position_result& position) {
    char row[max_position_row];
    const int offset = products::clock_names_of(site.reference).shows_offset
                           ? products::offset_minutes_at(site.reference, utc_of(site))
                           : no_offset;
    position_columns columns;
    out.append(row, write_position_row(row, site.time, position,
                                       products::capped_zenith(site.pressure, site.temperature), offset, columns));
}

bool plan_series(const site_inputs& site, const products::civil_time& from, const products::civil_time& to,
                 std::int64_t step_seconds, series_plan& plan, std::string& why, products::occurrence from_which,
                 products::occurrence to_which) {
    std::int64_t span = (products::to_time_point(to) - products::to_time_point(from)).count();
    std::string from_text = products::format_civil_time(from);
    std::string to_text = products::format_civil_time(to);
    if (site.reference.type == products::time_reference::kind::zone) {
        const auto first = products::zone_to_utc(site.reference, from, why, from_which);
        if (!first) {
            why = "--from: " + why;
            return false;
        }
        const auto last = products::zone_to_utc(site.reference, to, why, to_which);
        if (!last) {
            why = "--to: " + why;
            return false;
        }
        plan.from_utc = *first;
        span = (*last - *first).count();
        // Within an hour that the clocks repeat, the ends differ by their offsets.
        const auto with_offset = [&site](std::string& text, std::chrono::sys_seconds utc) {
            char offset[8];
            text.append(offset, products::write_offset(offset, products::offset_minutes_at(site.reference, utc)));
        };
        with_offset(from_text, *first);
        with_offset(to_text, *last);
    }
    if (span < 0) {
        why = "--to " + to_text + " lies before --from " + from_text;
        return false;
    }
    plan.from = from;
    plan.step_seconds = step_seconds;
    plan.count = span / step_seconds + 1;
    return true;
}

products::civil_time series_instant(const series_plan& plan, std::int64_t k) {
    return products::instant_after(plan.from, k * plan.step_seconds);
}

block_outcome write_position_series(const site_inputs& site, const series_plan& plan, int threads,
                                    bool progress, output_sink& sink) {
    const float capped = products::capped_zenith(site.pressure, site.temperature);
    const bool zone = products::clock_names_of(site.reference).shows_offset;
    const auto compute = [&site, &plan, zone, capped](std::int64_t first, std::int64_t count, block_output& out) {
        char* const begin = out.room(static_cast<std::size_t>(count) * max_position_row);
        char* end = begin;
        position_columns columns;
        products::series_clock clock(site.reference, plan.from, plan.from_utc, plan.step_seconds, first);
        const float weather[2] = {site.pressure, site.temperature};
        // The rows in runs: a run's instants, then its library calls one
        // after the other, then its text. Made in turn row by row, the calls
        // take about an eighth longer than in a loop of their own (the
        // clock's and the text's code between them), though none depends on
        // another.
        struct computed_row {
            products::series_step step;
            position_result position;
        };
        computed_row rows[rows_per_run];
        for (std::int64_t k = 0; k < count;) {
            const int run = static_cast<int>(std::min<std::int64_t>(rows_per_run, count - k));
            for (int j = 0; j < run; ++j, clock.next()) rows[j].step = clock.current();
            int done = 0;
            for (; done < run; ++done) {
                computed_row& row = rows[done];
                const products::civil_time& t = row.step.library.time;
                const float location[3] = {site.latitude, site.longitude, row.step.library.time_zone};
                const int32_t date_time[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
                float surface[2];
                float shadowband[3];
                row.position.status = kestrum(location, date_time, weather, row.position.sun_angles,
                                              row.position.air_masses, row.position.day_numbers, surface, shadowband);
                if (row.position.status != 0) break;
            }
            for (int j = 0; j < done; ++j) {
                const computed_row& row = rows[j];
                end = write_position_row(end, row.step.shown, row.position, capped,
                                         zone ? row.step.offset_minutes : no_offset, columns);
            }
            if (done < run) {
                const computed_row& row = rows[done];
                site_inputs instant = site;
                instant.time = row.step.shown;
                instant.library_time = row.step.library.time;
                instant.time_zone = row.step.library.time_zone;
                for (const std::string& line : position_status_messages(
                         row.position.status, instant, "row time " + products::format_civil_time(instant.time))) {
                    out.messages += "kestrum: " + line + "\n";
                }
                out.stop = true;
                break;
            }
            k += run;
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
