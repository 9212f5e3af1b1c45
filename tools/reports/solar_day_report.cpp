/*
 * Turns a site and a date into the sun's events of that day and writes them as CSV rows, text
 * lines or a JSON document. Both compute functions first pin the date to noon, which yields the
 * library's inputs and the shift between its clock and the site's; the result then goes to one of
 * the writers. A null horizon result leaves the skyline's sunrise and sunset out of the output.
 * For a run of days the same compute and row functions are called block by block, and a day with a
 * non-zero status sets the stop flag.
 */
#include "solar_day_report.h"

#include <cmath>
#include <cstdio>

#include "number_format.h"
#include "status_message.h"
#include "sun_report.h"

namespace tools {

namespace {

// The libraries' inputs at noon of `date` on the site's clock, and how far
// the site's clock runs ahead of the libraries' (summer time, an offset moved
// into -12..12 h): the engine's minutes are on the libraries' clock.
site_inputs noon_of(const site_inputs& site, const products::civil_time& date, double& shift) {
    // Works on a copy, so the caller's site keeps its own time.
    site_inputs noon = site;
    std::string why;
    products::civil_time at_noon{date.year, date.month, date.day, 12, 0, 0};
    if (!noon.set_time(at_noon, why)) {
        // Noon is never skipped by a change of clocks; keep the site's view.
        noon.library_time = at_noon;
    }
    // The engine's minutes are on its own clock (the libraries' offset);
    // the site's clock may run ahead of it (summer time, an offset moved
    // into -12..12 h).
    const int offset_minutes = products::offset_minutes_at(site.reference, utc_of(noon));
    // Both terms are in minutes: with a site offset of 120 minutes at noon and a library time_zone
    // of 1 hour, shift is 120 - 60 = 60.
    shift = offset_minutes - 60.0 * static_cast<double>(noon.time_zone);
    return noon;
}

const char* horizon_sun_text(const products::horizon_sun_times& over) {
    // Tested first, so that a day flagged always_above with neither a rising nor a setting is not
    // reported as behind the profile.
    if (over.always_above) return "above the horizon profile all day";
    if (!over.rises && !over.sets) return "behind the horizon profile all day";
    if (!over.sets) return "rises over the horizon profile";
    if (!over.rises) return "sets behind the horizon profile";
    return "rises and sets over the horizon profile";
}

}  // namespace

products::solar_day compute_solar_day(const site_inputs& site, const products::civil_time& date) {
    double shift = 0.0;
    const site_inputs noon = noon_of(site, date, shift);
    return products::compute_solar_day(noon.library_inputs(), shift, date);
}

products::horizon_sun_times compute_horizon_day(const site_inputs& site, const products::civil_time& date,
                                                const products::horizon_profile& horizon) {
    // Uses the same noon and shift as compute_solar_day, so the skyline's times and the
    // astronomical ones can be compared directly.
    double shift = 0.0;
    const site_inputs noon = noon_of(site, date, shift);
    return products::horizon_sun_times_of(horizon, noon.library_inputs(), shift);
}

std::string horizon_day_lines(const products::horizon_sun_times& over) {
    std::string out = "Over the horizon profile (the sun's centre, refracted, above the skyline):\n";
    if (over.rises) out += "  sunrise          " + clock_text(over.sunrise_minutes) + "\n";
    if (over.sets) out += "  sunset           " + clock_text(over.sunset_minutes) + "\n";
    // A missing event has no line above, so its absence is explained in words; a day with both
    // needs no such line.
    if (!over.rises || !over.sets) out += std::string("  the sun is ") + horizon_sun_text(over) + "\n";
    return out;
}

std::string clock_text(double minutes) {
    // Rounding to whole seconds comes before the split into fields, so 59.9999 minutes carries
    // over to 01:00:00 and no field can show 60. 372.15 minutes gives 22329 seconds, which is
    // 06:12:09.
    long long seconds = std::llround(minutes * 60.0);
    // The loops bring the seconds into 0..86399 and count the days moved: -5 minutes is -300
    // seconds, becomes 86100 and prints as 23:55:00-1d.
    int day = 0;
    while (seconds < 0) seconds += 86400, --day;
    while (seconds >= 86400) seconds -= 86400, ++day;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%s", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  day > 0 ? "+1d" : day < 0 ? "-1d" : "");
    return text;
}

// The column order must match append_solar_day_row, and `horizon` must be true exactly when the
// rows are given `over`; otherwise header and rows differ in their number of columns.
std::string solar_day_csv_header(bool horizon) {
    return std::string("date,sunrise,sunset,solar_noon,day_length_h,equation_of_time_min,declination_deg,sun") +
           (horizon ? ",horizon_sunrise,horizon_sunset,horizon_sun" : "") + "\n";
}

void append_solar_day_row(std::string& out, const products::solar_day& day, const products::horizon_sun_times* over) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.date.year, day.date.month, day.date.day);
    out += date;
    out += ',';
    // On a day that is not ordinary the two fields stay empty but their commas are still written,
    // so the later columns keep their place.
    if (day.sun == products::solar_day::kind::ordinary) out += clock_text(day.sunrise_minutes);
    out += ',';
    if (day.sun == products::solar_day::kind::ordinary) out += clock_text(day.sunset_minutes);
    out += ',' + clock_text(day.noon_minutes) + ',' + format_fixed(day.day_length_hours, 4) + ',';
    append_float(out, day.equation_of_time);
    out += ',';
    append_float(out, day.declination);
    out += day.sun == products::solar_day::kind::never_rises  ? ",does not rise"
           : day.sun == products::solar_day::kind::never_sets ? ",does not set"
                                                              : ",rises and sets";
    // Rising and setting are tested separately: over a skyline a day may have one without the
    // other, and then only that field is empty. The last column tells which case it is.
    if (over != nullptr) {
        out += ',';
        if (over->rises) out += clock_text(over->sunrise_minutes);
        out += ',';
        if (over->sets) out += clock_text(over->sunset_minutes);
        out += ',';
        out += horizon_sun_text(*over);
    }
    out += '\n';
}

std::string solar_day_summary(const site_inputs& site, const products::solar_day& day,
                              const products::horizon_sun_times* over) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.date.year, day.date.month, day.date.day);
    std::string out = "The sun at " + describe_site(site) + " on " + date + " (" + describe_clock(site) + ")\n";
    // Only an ordinary day gets sunrise and sunset lines; the lines after the switch are written
    // for all three kinds.
    switch (day.sun) {
        case products::solar_day::kind::never_rises:
            out += "  The sun does not rise on this day (polar night).\n";
            break;
        case products::solar_day::kind::never_sets:
            out += "  The sun does not set on this day (midnight sun).\n";
            break;
        case products::solar_day::kind::ordinary:
            out += "  sunrise          " + clock_text(day.sunrise_minutes) + "\n";
            out += "  sunset           " + clock_text(day.sunset_minutes) + "\n";
            break;
    }
    out += "  solar noon       " + clock_text(day.noon_minutes) + "\n";
    out += "  day length       " + format_fixed(day.day_length_hours, 2) + " h\n";
    out += "  equation of time " + format_fixed(day.equation_of_time, 2) + " min\n";
    out += "  declination      " + format_fixed(day.declination, 3) + " deg\n";
    out += "Sunrise and sunset: the sun's centre on the horizon, without refraction; all at noon's ephemeris.\n";
    if (over != nullptr) out += horizon_day_lines(*over);
    return out;
}

std::string solar_day_json(const site_inputs& site, const products::solar_day& day,
                           const products::horizon_sun_times* over) {
    const bool ordinary = day.sun == products::solar_day::kind::ordinary;
    nlohmann::ordered_json inputs = site_json(site);
    // The site's own time has no part in the result, since noon_of replaces it; the document gives
    // `date` instead.
    inputs.erase(time_column(site));
    // Sunrise and sunset are null on a day that is not ordinary, so the keys are the same for each
    // kind of day. The day length is rounded to 4 decimals, as in the CSV row.
    nlohmann::ordered_json document = {
        {"inputs", inputs},
        {"date", products::format_civil_time(day.date).substr(0, 10)},
        {"sun", day.sun == products::solar_day::kind::never_rises  ? "does not rise"
                : day.sun == products::solar_day::kind::never_sets ? "does not set"
                                                                   : "rises and sets"},
        {"sunrise", ordinary ? nlohmann::ordered_json(clock_text(day.sunrise_minutes)) : nlohmann::ordered_json()},
        {"sunset", ordinary ? nlohmann::ordered_json(clock_text(day.sunset_minutes)) : nlohmann::ordered_json()},
        {"solar_noon", clock_text(day.noon_minutes)},
        {"day_length_h", std::round(day.day_length_hours * 1e4) / 1e4},
        {"equation_of_time_min", json_number(day.equation_of_time)},
        {"declination_deg", json_number(day.declination)}};
    if (over != nullptr) {
        document["horizon_profile"] = {
            {"sun", horizon_sun_text(*over)},
            {"sunrise", over->rises ? nlohmann::ordered_json(clock_text(over->sunrise_minutes)) : nlohmann::ordered_json()},
            {"sunset", over->sets ? nlohmann::ordered_json(clock_text(over->sunset_minutes)) : nlohmann::ordered_json()}};
    }
    return json_text(document);
}

block_outcome write_solar_days(const site_inputs& site, const products::civil_time& first, std::int64_t days,
                               int threads, output_sink& sink, const products::horizon_profile* horizon) {
    // May run for several blocks at once: it only reads what it captures and writes to its own
    // `rows` and `out`.
    const auto compute = [&site, &first, horizon](std::int64_t from, std::int64_t count, block_output& out) {
        std::string rows;
        for (std::int64_t k = from; k < from + count; ++k) {
            // Counts whole days of 86400 seconds from midnight of the first date, so k = 31 from 1
            // January is 1 February. k counts from the start of the run, so a block needs nothing
            // from the blocks before it.
            const products::civil_time date =
                products::instant_after(products::civil_time{first.year, first.month, first.day, 0, 0, 0}, k * 86400);
            const products::solar_day day = compute_solar_day(site, date);
            // Checked before the horizon is computed or a row is added, so a failed day leaves
            // messages but no row.
            if (day.status != 0) {
                site_inputs quoted = site;  // the messages quote the day's date
                quoted.time = date;
                for (const std::string& line : position_status_messages(
                         day.status, quoted, "day " + products::format_civil_time(date).substr(0, 10))) {
                    out.messages += "kestrum: " + line + "\n";
                }
                out.stop = true;
                // Leaves the loop only: the rows of the block's earlier days are still appended
                // below.
                break;
            }
            if (horizon != nullptr) {
                const products::horizon_sun_times over = compute_horizon_day(site, date, *horizon);
                append_solar_day_row(rows, day, &over);
            } else {
                append_solar_day_row(rows, day);
            }
        }
        out.append(rows);
    };
    block_job job;
    // A row is one day here, so the lambda's `from` and `count` are in days after `first`.
    job.rows = days;
    job.rows_per_block = 64;
    job.threads = threads;
    job.progress = false;
    return run_ordered_blocks(job, compute, sink);
}

}  // namespace tools
