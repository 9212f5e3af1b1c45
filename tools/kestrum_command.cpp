// The kestrum command: the sun's position for one site, at one instant or at
// every step of a series, as a summary, CSV or JSON.
//
//   kestrum                                   the built-in example instant
//   kestrum --time 2026-03-20T12:00 --lat 52.5 --lon 13.4 --tz 1
//   kestrum --from 2026-01-01T00:00 --to 2026-12-31T23:59 --step 1min > year.csv
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "number_format.h"
#include "output_format.h"
#include "position_series.h"
#include "progress_bar.h"
#include "status_message.h"

namespace {

using namespace tools;

// Returns the exit code, so a caller can print and leave in one statement. The messages are worded
// from `site`, so its time must be the instant that was rejected.
int report_rejection(int32_t status, const site_inputs& site) {
    for (const std::string& line : position_status_messages(status, site)) std::cerr << "kestrum: " << line << "\n";
    return exit_rejected_input;
}

// The cores this process may run on (its affinity mask, as a container or
// taskset limits it), at least 1.
int available_cores() {
#ifdef __linux__
    // A process held to 4 cores of a 16-core machine gets 4 here. The call fails when the kernel's
    // mask is larger than cpu_set_t, and the count then comes from the line below.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The buffer fits every finite float at the 4 decimals used here: a sign, 39 digits, the point and
// 4 decimals make 45 characters. A much larger double would be cut short, not overrun the buffer.
std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string position_summary(const site_inputs& site, const position_result& p) {
    std::string out = "Sun at " + describe_site(site) + ", " + format_civil_time(site.time) +
                      " local standard time (" + format_float(site.pressure) + " mbar, " +
                      format_float(site.temperature) + " C)\n";
    out += "  zenith      " + fixed(p.sun_angles[0], 4) + " deg (refraction-corrected)\n";
    out += "  azimuth     " + fixed(p.sun_angles[1], 4) + " deg clockwise from north\n";
    // A negative air mass marks an undefined one, and the first value decides for both.
    if (p.air_masses[0] >= 0.0f) {
        out += "  air mass    " + fixed(p.air_masses[0], 4) + ", pressure-corrected " + fixed(p.air_masses[1], 4) +
               "\n";
    } else {
        out += "  air mass    not defined (sun more than 3 deg below the horizon)\n";
    }
    out += "  day of year " + std::to_string(p.day_numbers[0]) + "\n";
    // This limit is not the air mass's own: at a zenith of 92 degrees the summary gives an air
    // mass and still says that the sun is below the horizon.
    if (p.sun_angles[0] >= 90.0f) out += "The sun is below the horizon.\n";
    return out;
}

double json_number(float value) { return std::strtod(format_float(value).c_str(), nullptr); }

// ordered_json keeps the keys in the order written here, where the plain json type would sort
// them. An undefined air mass becomes null, the value of a default-constructed json, so the key is
// present on every run.
std::string position_json(const site_inputs& site, const position_result& p) {
    const bool defined = p.air_masses[0] >= 0.0f;
    const nlohmann::ordered_json document = {
        {"inputs",
         {{"latitude_deg", json_number(site.latitude)},
          {"longitude_deg", json_number(site.longitude)},
          {"time_zone_h", json_number(site.time_zone)},
          {"local_standard_time", format_civil_time(site.time)},
          {"pressure_mbar", json_number(site.pressure)},
          {"temperature_C", json_number(site.temperature)}}},
        {"zenith_deg", json_number(p.sun_angles[0])},
        {"azimuth_deg", json_number(p.sun_angles[1])},
        {"air_mass", defined ? nlohmann::ordered_json(json_number(p.air_masses[0])) : nlohmann::ordered_json()},
        {"air_mass_pressure_corrected", defined ? nlohmann::ordered_json(json_number(p.air_masses[1])) : nlohmann::ordered_json()},
        {"day_of_year", p.day_numbers[0]},
        {"below_horizon", p.sun_angles[0] >= 90.0f}};
    return document.dump(2) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The sun's refraction-corrected zenith angle, azimuth, air masses and day of the year for one site,\n"
                 "at one instant (--time) or at every step of a series (--from, --to, --step), in local standard "
                 "time.",
                 "kestrum"};
    app.get_formatter()->column_width(34);

    site_inputs site;
    add_site_options(app, site);
    auto* time = app.add_option("--time,-t", site.time_text,
                                "One instant, local standard time YYYY-MM-DDTHH:MM[:SS] (years 1950..2050)")
                     ->option_text("TIME=2026-06-21T13:00:00")
                     ->group("Instant or series");
    std::string from_text;
    std::string to_text;
    std::string step_text = "1h";
    auto* from = app.add_option("--from", from_text, "First instant of a series (local standard time)")
                     ->option_text("TIME")
                     ->group("Instant or series");
    auto* to = app.add_option("--to", to_text, "Last instant of a series, included when a step lands on it")
                   ->option_text("TIME")
                   ->group("Instant or series");
    auto* step = app.add_option("--step", step_text, "Step of a series: 30s, 10min, 1h, 1d, ...")
                     ->option_text("STEP=1h")
                     ->group("Instant or series");
    // --from and --to come only as a pair, and neither goes with --time. That lets the code below
    // tell a series from a single instant by counting --from alone.
    from->needs(to)->excludes(time);
    to->needs(from)->excludes(time);
    // The default of 1h is kept in step_text, so --step may be left out but has no use without a
    // series.
    step->needs(from);
    add_weather_options(app, site);

    output_format format = output_format::automatic;
    add_format_options(app, format);
    unsigned threads = 0;
    bool no_progress = false;
    app.add_option("--threads", threads, "Threads computing a series [default: 0, all cores]")
        ->check(number_text())
        ->check(CLI::Range(0u, 4096u))
        ->option_text("N")
        ->group("Series");
    app.add_flag("--no-progress", no_progress, "No progress bar (it is drawn only when standard error is a terminal)")
        ->group("Series");

    // A negative result means carry on; anything else is already the exit code of a finished run.
    const int parsed = parse_command_line(app, argc, argv);
    if (parsed >= 0) return parsed;

    std::string why;
    if (from->count() == 0) {
        const auto instant = parse_civil_time(site.time_text, why);
        if (!instant) return usage_error(app, why);
        site.time = *instant;
        const position_result position = compute_position(site);
        if (position.status != 0) return report_rejection(position.status, site);
        std::string text;
        // An automatic format is settled by looking at standard output; what is neither summary
        // nor JSON is written as CSV, a header and one row.
        switch (resolve_format(format, stdout)) {
            case output_format::summary: text = position_summary(site, position); break;
            case output_format::json: text = position_json(site, position); break;
            default:
                text = position_csv_header();
                append_position_row(text, site.time, position);
                break;
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? exit_ok : exit_output_failed;
    }

    // Only an explicit choice is refused; the automatic format passes and gives CSV.
    if (format == output_format::summary || format == output_format::json) {
        return usage_error(app, "a series is written as CSV only");
    }
    // The parsers share `why`, so each failure is reported at once, with the name of its option in
    // front.
    const auto first = parse_civil_time(from_text, why);
    if (!first) return usage_error(app, "--from: " + why);
    const auto last = parse_civil_time(to_text, why);
    if (!last) return usage_error(app, "--to: " + why);
    const auto step_seconds = parse_step(step_text, why);
    if (!step_seconds) return usage_error(app, "--step: " + why);
    series_plan plan;
    if (!plan_series(*first, *last, *step_seconds, plan, why)) return usage_error(app, why);

    // Every input but the time is the same on every row, and the time is valid
    // between two valid ends, so checking both ends rejects a series before
    // any row is written.
    for (const std::int64_t k : {std::int64_t{0}, plan.count - 1}) {
        // The last row may lie before --to: from 00:00 to 23:30 in steps of 1h there are 24 rows,
        // so k = 23 lands on 23:00. Adding seconds to a time point carries over days, months and
        // years. A series of one row checks the same instant twice.
        site.time = from_time_point(to_time_point(plan.from) + std::chrono::seconds(k * plan.step_seconds));
        const position_result position = compute_position(site);
        if (position.status != 0) return report_rejection(position.status, site);
    }

    // Zero threads stands for all cores this process may use.
    const int workers = threads > 0 ? static_cast<int>(threads) : available_cores();
    // The bar counts rows, and it needs a terminal on standard error even when --no-progress is
    // not given.
    progress_bar progress(plan.count, !no_progress && is_terminal(stderr));
    // Written only after both ends have passed, so a series rejected there leaves standard output
    // empty.
    std::fputs(position_csv_header(), stdout);
    const series_outcome outcome =
        write_series(site, plan, workers, stdout, [&progress](std::int64_t rows) { progress.update(rows); });
    // A rejection during the run is looked at before a failed write. The failing instant is put
    // into `site` first, since the messages are worded from it; otherwise they would speak of the
    // last instant checked above.
    if (outcome.status != 0) {
        site.time = outcome.failed_at;
        return report_rejection(outcome.status, site);
    }
    // Rows may still sit in the stream's buffer, so a full disk can show up as late as this flush.
    if (outcome.write_failed || std::fflush(stdout) != 0) {
        std::cerr << "kestrum: cannot write the series to standard output\n";
        return exit_output_failed;
    }
    progress.finish();
    return exit_ok;
}
