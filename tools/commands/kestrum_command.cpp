// The kestrum command: the sun's position for one site, at one instant or at
// every step of a series, as a summary, CSV or JSON.
//
//   kestrum                                   the built-in example instant
//   kestrum --time 2026-03-20T12:00 --lat 52.5 --lon 13.4 --tz 1
//   kestrum --from 2026-01-01T00:00 --to 2026-12-31T23:59 --step 1min > year.csv
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "command_line.h"
#include "ordered_blocks.h"
#include "output_format.h"
#include "output_sink.h"
#include "position_report.h"
#include "position_batch.h"
#include "position_series.h"
#include "solar_day_report.h"
#include "status_message.h"

namespace {

using namespace tools;

// Longitude and time zone far apart: most often a sign mistake.
void warn_about_time_zone(const CLI::App& app, const site_inputs& site) {
    const std::string warning = products::time_zone_warning(site.reference, site.longitude, utc_of(site));
    if (!warning.empty()) print_messages(app, {warning});
}

// The texts of --from, --to and --step.
struct series_texts {
    std::string from, to, step;
};

// The series job: its checks (appending one message per mistake to
// `errors`), then the rows from --from to --to. Returns the exit code.
int run_position_series(const CLI::App& app, site_inputs site, const series_texts& texts, output_format format,
                        const std::string& output_path, int workers, bool progress, std::vector<std::string>& errors) {
    std::string why;
    if (format == output_format::summary || format == output_format::json) {
        errors.push_back("a series is written as CSV only");
    }
    const auto read_time = [&errors, &why, &site](const std::string& option, const std::string& text,
                                                  products::occurrence& which) {
        auto parsed = products::read_instant(site.reference, text, why, &which);
        if (!parsed) errors.push_back(option + ": " + why);
        return parsed.value_or(products::civil_time{});
    };
    products::occurrence first_which = products::occurrence::unknown;
    products::occurrence last_which = products::occurrence::unknown;
    const products::civil_time first = read_time("--from", texts.from, first_which);
    const products::civil_time last = read_time("--to", texts.to, last_which);
    const auto step_seconds = products::parse_step(texts.step, why);
    if (!step_seconds) errors.push_back("--step: " + why);
    series_plan plan;
    if (errors.empty() && !plan_series(site, first, last, *step_seconds, plan, why, first_which, last_which)) {
        errors.push_back(why);
    }
    if (!errors.empty()) return usage_errors(app, errors);

    // Every input but the time is the same on every row, and the time is valid
    // between two valid ends, so checking both ends rejects a series before
    // any row is written.
    std::vector<std::string> rejected = site_rejections(site);
    for (const auto& [option, instant, text, which] :
         {std::tuple{"--from", first, texts.from, first_which}, {"--to", last, texts.to, last_which}}) {
        site.set_time(instant, why, which);
        const position_result position = compute_position(site);
        for (const std::string& line : position_status_messages(position.status, site, option + (" " + text))) {
            if (std::find(rejected.begin(), rejected.end(), line) == rejected.end()) rejected.push_back(line);
        }
    }
    if (!rejected.empty()) {
        print_messages(app, rejected);
        return exit_rejected_input;
    }

    site.set_time(first, why, first_which);
    warn_about_time_zone(app, site);
    // A row of the example series is about 60 characters.
    announce_large_job("kestrum", plan.count, 60.0);
    output_sink sink;
    if (!open_output(app, output_path, sink)) return exit_output_failed;
    sink.write(position_csv_header(site));
    const block_outcome outcome = write_position_series(site, plan, workers, progress, sink);
    if (outcome.stopped) return exit_rejected_input;
    return finish_output(app, sink);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The sun's refraction-corrected zenith angle, azimuth, air masses and day of the year for one site,\n"
                 "at one instant (--time) or at every step of a series (--from, --to, --step), or its sunrise and "
                 "sunset (--events),\nfor one site or for each row of a batch file (--input).",
                 "kestrum"};
    app.get_formatter()->column_width(34);
    add_version_flag(app);

    site_inputs site;
    number_options numbers;
    auto* time = add_site_options(app, numbers, site, "Instant or series");
    std::string from_text;
    std::string to_text;
    std::string step_text = "1h";
    auto* from = app.add_option("--from", from_text, "First instant of a series, on the clock of --time-zone")
                     ->option_text("TIME")
                     ->group("Instant or series");
    auto* to = app.add_option("--to", to_text, "Last instant of a series, included when a step lands on it")
                   ->option_text("TIME")
                   ->group("Instant or series");
    auto* step = app.add_option("--step", step_text, "Step of a series: 30s, 10min, 1h, 1d, ...")
                     ->option_text("STEP=1h")
                     ->group("Instant or series");
    bool events = false;
    app.add_flag("--events", events,
                 "Sunrise, sunset, solar noon, day length, equation of time and declination: for the day of --time, "
                 "or for each day from --from to --to (a date YYYY-MM-DD is enough)")
        ->group("Instant or series");
    std::string input_path;
    auto* input = app.add_option("--input,-i", input_path,
                                 "Batch file: CSV with a header, one case per row (columns named after the site, "
                                 "time and weather options); one output row per input row")
                      ->option_text("FILE")
                      ->group("Instant or series")
                      ->excludes(time)
                      ->excludes(from)
                      ->excludes(to);
    from->needs(to)->excludes(time);
    to->needs(from)->excludes(time);
    step->needs(from);

    output_format format = output_format::automatic;
    add_format_options(app, format);
    std::string output_path;
    auto* output = app.add_option("--output,-o", output_path,
                                  "Write to FILE instead of standard output (JSON when FILE ends in .json, CSV "
                                  "otherwise); the file appears only when complete")
                       ->option_text("FILE")
                       ->group("Output");
    unsigned threads = 0;
    bool no_progress = false;
    app.add_option("--threads", threads, "Threads computing a series [default: 0, all cores]")
        ->check(number_text())
        ->check(CLI::Range(0u, 4096u))
        ->option_text("N")
        ->group("Series");
    app.add_flag("--no-progress", no_progress, "No progress bar (it is drawn only when standard error is a terminal)")
        ->group("Series");

    const int parsed = parse_command_line(app, argc, argv);
    if (parsed >= 0) return parsed;

    std::vector<std::string> errors;
    numbers.read(errors);
    finish_site(app, site, errors);
    if (output->count() > 0) {
        const std::string problem = check_file_option("--output", output_path, true);
        if (!problem.empty()) errors.push_back(problem);
        if (format == output_format::automatic && has_ending(output_path, ".json")) format = output_format::json;
        if (format == output_format::automatic && output_path != "-") format = output_format::csv;
    }
    std::string why;
    const bool series = from->count() > 0;
    const auto read_time = [&errors, &why, events, &site](const std::string& option, const std::string& text) {
        // A day's events need only its date.
        auto parsed_time =
            products::read_instant(site.reference, events && text.size() == 10 ? text + "T12:00" : text, why);
        if (!parsed_time) errors.push_back(option + ": " + why);
        return parsed_time.value_or(products::civil_time{});
    };

    output_sink sink;
    if (input->count() > 0) {
        if (events) errors.push_back("--events does not apply to --input");
        if (format == output_format::summary || format == output_format::json) {
            errors.push_back("a batch is written as CSV only");
        }
        return batch_command(app, input_path, output_path, errors, position_batch_columns(site),
                             position_batch_header(), static_cast<int>(threads), !no_progress, &site,
                             position_case);
    }
    if (events) {
        if (step->count() > 0) errors.push_back("--step does not apply to --events (one row per day)");
        if (series && (format == output_format::summary || format == output_format::json)) {
            errors.push_back("a range of days is written as CSV only");
        }
        const products::civil_time first = read_time(series ? "--from" : "--time", series ? from_text : site.time_text);
        const products::civil_time last = series ? read_time("--to", to_text) : first;
        const auto day_count = (products::to_time_point({last.year, last.month, last.day, 0, 0, 0}) -
                                products::to_time_point({first.year, first.month, first.day, 0, 0, 0}))
                                       .count() /
                                   86400 +
                               1;
        if (errors.empty() && day_count < 1) errors.push_back("--to " + to_text + " lies before --from " + from_text);
        if (!errors.empty()) return usage_errors(app, errors);
        std::vector<std::string> rejected = site_rejections(site);
        for (const auto& [option, day, text] :
             {std::tuple{series ? "--from" : "--time", first, series ? from_text : site.time_text},
              {series ? "--to" : "--time", last, series ? to_text : site.time_text}}) {
            const products::solar_day result = compute_solar_day(site, day);
            site_inputs quoted = site;  // the messages quote the day's date
            quoted.time = day;
            for (const std::string& line : position_status_messages(result.status, quoted, option + (" " + text))) {
                if (std::find(rejected.begin(), rejected.end(), line) == rejected.end()) rejected.push_back(line);
            }
        }
        if (!rejected.empty()) {
            print_messages(app, rejected);
            return exit_rejected_input;
        }
        if (!open_output(app, output_path, sink)) return exit_output_failed;
        const output_format chosen = resolve_format(format, stdout);
        if (!series && chosen == output_format::summary) {
            sink.write(solar_day_summary(site, compute_solar_day(site, first)));
        } else if (!series && chosen == output_format::json) {
            sink.write(solar_day_json(site, compute_solar_day(site, first)));
        } else {
            sink.write(solar_day_csv_header());
            const int workers = threads > 0 ? static_cast<int>(threads) : available_cores();
            if (write_solar_days(site, first, day_count, workers, sink).stopped) return exit_rejected_input;
        }
        return finish_output(app, sink);
    }
    if (!series) {
        const products::civil_time instant = read_time("--time", site.time_text);
        if (errors.empty() && !site.set_time(instant, why)) errors.push_back("--time: " + why);
        if (!errors.empty()) return usage_errors(app, errors);
        const position_result position = compute_position(site);
        std::vector<std::string> rejected = site_rejections(site);
        const std::vector<std::string> library = position_status_messages(position.status, site, "--time " + site.time_text);
        rejected.insert(rejected.end(), library.begin(), library.end());
        if (!rejected.empty()) {
            print_messages(app, rejected);
            return exit_rejected_input;
        }
        warn_about_time_zone(app, site);
        std::string text;
        switch (resolve_format(format, stdout)) {
            case output_format::summary: text = position_summary(site, position); break;
            case output_format::json: text = position_json(site, position); break;
            default:
                text = position_csv_header(site);
                append_position_row(text, site, position);
                break;
        }
        if (!open_output(app, output_path, sink)) return exit_output_failed;
        sink.write(text);
        return finish_output(app, sink);
    }

    const series_texts texts{from_text, to_text, step_text};
    const int workers = threads > 0 ? static_cast<int>(threads) : available_cores();
    return run_position_series(app, site, texts, format, output_path, workers, !no_progress, errors);
}
