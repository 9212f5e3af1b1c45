// The kestrum command: the sun's position for one site, at one instant or at
// every step of a series, as a summary, CSV or JSON.
//
//   kestrum                                   the built-in example instant
//   kestrum --time 2026-03-20T12:00 --lat 52.5 --lon 13.4 --tz 1
//   kestrum --from 2026-01-01T00:00 --to 2026-12-31T23:59 --step 1min > year.csv
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "command_line.h"
#include "horizon_options.h"
#include "ordered_blocks.h"
#include "output_format.h"
#include "output_sink.h"
#include "position_report.h"
#include "position_batch.h"
#include "position_series.h"
#include "solar_day_report.h"
#include "status_message.h"
#include "products/worker_pool.h"

namespace {

using namespace tools;

// Longitude and time zone far apart: most often a sign mistake.
void warn_about_time_zone(const CLI::App& app, const site_inputs& site) {
    // utc_of reads library_time and time_zone, so set_time must have succeeded on this site first;
    // both callers see to that. The warning is printed and the job goes on.
    const std::string warning = products::time_zone_warning(site.reference, site.longitude, utc_of(site));
    if (!warning.empty()) print_messages(app, {warning});
}

// The command line as parsed: the site, every option's value, and the options
// whose presence the jobs ask about. The options hold references into it, so
// it stays where it was made.
struct kestrum_options {
    site_inputs site;
    // Holds pointers to the floats in `site`, which is why the two live in the same struct.
    number_options numbers;
    CLI::Option* time = nullptr;
    std::string from_text;
    std::string to_text;
    std::string step_text = "1h";
    CLI::Option* from = nullptr;
    CLI::Option* to = nullptr;
    CLI::Option* step = nullptr;
    bool events = false;
    std::string input_path;
    CLI::Option* input = nullptr;
    // Stays automatic unless an option or the output file's name settles it; each job that can
    // print a summary resolves the rest with resolve_format.
    output_format format = output_format::automatic;
    std::string output_path;
    CLI::Option* output = nullptr;
    // 0 stands for all cores. workers() turns it into a count, while the batch job hands the 0 on
    // unchanged.
    unsigned threads = 0;
    bool no_progress = false;
    horizon_option horizon;

    // Meaningful after parsing, and dependent on `from` having been set by add_kestrum_options.
    // --from alone is enough to ask about, because the parser refuses it without --to.
    bool series() const { return from->count() > 0; }
    int workers() const { return threads > 0 ? static_cast<int>(threads) : available_cores(); }
};

void add_kestrum_options(CLI::App& app, kestrum_options& o) {
    app.get_formatter()->column_width(34);
    add_version_flag(app);
    // The site options come first because the exclusions below need the --time option that this
    // call returns.
    o.time = add_site_options(app, o.numbers, o.site, "Instant or series");
    o.from = app.add_option("--from", o.from_text, "First instant of a series, on the clock of --time-zone")
                 ->option_text("TIME")
                 ->group("Instant or series");
    o.to = app.add_option("--to", o.to_text, "Last instant of a series, included when a step lands on it")
               ->option_text("TIME")
               ->group("Instant or series");
    o.step = app.add_option("--step", o.step_text, "Step of a series: 30s, 10min, 1h, 1d, ...")
                 ->option_text("STEP=1h")
                 ->group("Instant or series");
    app.add_flag("--events", o.events,
                 "Sunrise, sunset, solar noon, day length, equation of time and declination: for the day of --time, "
                 "or for each day from --from to --to (a date YYYY-MM-DD is enough)")
        ->group("Instant or series");
    o.input = app.add_option("--input,-i", o.input_path,
                             "Batch file: CSV with a header, one case per row (columns named after the site, "
                             "time and weather options); one output row per input row")
                  ->option_text("FILE")
                  ->group("Instant or series")
                  ->excludes(o.time)
                  ->excludes(o.from)
                  ->excludes(o.to);
    add_horizon_option(app, o.horizon, "Instant or series",
                       "with --events, the day's sunrise and sunset over it beside the astronomical ones");
    // In CLI11 `needs` works one way, so --from and --to each name the other; `excludes` holds
    // both ways once declared.
    o.from->needs(o.to)->excludes(o.time);
    o.to->needs(o.from)->excludes(o.time);
    // The step has a default of 1h, so the parser can refuse a typed --step outside a series, but
    // the jobs have to ask count() to tell a typed step from the default.
    o.step->needs(o.from);

    add_format_options(app, o.format);
    o.output = app.add_option("--output,-o", o.output_path,
                              "Write to FILE instead of standard output (JSON when FILE ends in .json, CSV "
                              "otherwise); the file appears only when complete")
                   ->option_text("FILE")
                   ->group("Output");
    // The validators run in the order they are added, so --threads abc gets the message about the
    // text before the range check tries to read it.
    app.add_option("--threads", o.threads, "Threads computing a series [default: 0, all cores]")
        ->check(number_text())
        ->check(CLI::Range(0u, static_cast<unsigned>(products::max_batch_threads)))
        ->option_text("N")
        ->group("Series");
    app.add_flag("--no-progress", o.no_progress,
                 "No progress bar (it is drawn only when standard error is a terminal)")
        ->group("Series");
}

// What every job reads the same way: the numbers, the site and the output.
std::vector<std::string> finish_kestrum_options(const CLI::App& app, kestrum_options& o) {
    std::vector<std::string> errors;
    // The numbers are read before finish_site, which derives the pressure from the elevation.
    // Errors are gathered and not reported yet, so the job can add its own and show them together.
    o.numbers.read(errors);
    finish_site(app, o.site, errors);
    if (o.horizon.option->count() > 0 && !o.events) errors.push_back("--horizon applies to --events");
    finish_horizon_option(o.horizon, errors);
    if (o.output->count() > 0) {
        const std::string problem = check_file_option("--output", o.output_path, true);
        if (!problem.empty()) errors.push_back(problem);
        // The file name decides the format only when the user did not: year.json gives JSON,
        // day.txt gives CSV, and an explicit format is kept. With "-", standard output, the choice
        // stays automatic. A job that writes CSV only will refuse the JSON chosen here as it would
        // a typed one.
        if (o.format == output_format::automatic && has_ending(o.output_path, ".json")) o.format = output_format::json;
        if (o.format == output_format::automatic && o.output_path != "-") o.format = output_format::csv;
    }
    return errors;
}

// The instant of `text` on the site's clock, or a message in `errors`. A
// day's events need only its date.
// `which`, when given, says which of a repeated wall time the text names
// (by its own offset).
products::civil_time read_time(const kestrum_options& o, const std::string& option, const std::string& text,
                               std::vector<std::string>& errors, products::occurrence* which = nullptr) {
    std::string why;
    // With --events a text of ten characters is taken as a bare date and given noon: 2026-06-21 is
    // read as 2026-06-21T12:00. Without --events the text goes through as typed.
    auto parsed =
        products::read_instant(o.site.reference, o.events && text.size() == 10 ? text + "T12:00" : text, why, which);
    // A failure is recorded under the option's name and an all-zero time is returned, so callers
    // must check `errors` before they use the result.
    if (!parsed) errors.push_back(option + ": " + why);
    return parsed.value_or(products::civil_time{});
}

// Prints the rejections, if any. Returns whether there were any.
bool report_rejections(const CLI::App& app, const std::vector<std::string>& rejected) {
    if (rejected.empty()) return false;
    print_messages(app, rejected);
    return true;
}

// Appends the lines not already in `rejected`.
void add_new_lines(std::vector<std::string>& rejected, const std::vector<std::string>& lines) {
    // The two ends of a range share every input but the time, so a rejected latitude would
    // otherwise be reported twice. The order of first appearance is kept.
    for (const std::string& line : lines) {
        if (std::find(rejected.begin(), rejected.end(), line) == rejected.end()) rejected.push_back(line);
    }
}

// The batch job: one output row per row of --input.
int run_batch(const CLI::App& app, kestrum_options& o, std::vector<std::string>& errors) {
    // Mistakes found here join those from the options and travel to batch_command with the rest of
    // the job, so this function does not return early.
    if (o.events) errors.push_back("--events does not apply to --input");
    if (o.format == output_format::summary || o.format == output_format::json) {
        errors.push_back("a batch is written as CSV only");
    }
    return batch_command(app, o.input_path, o.output_path, errors, position_batch_columns(o.site),
                         position_batch_header(), static_cast<int>(o.threads), !o.no_progress, &o.site,
                         position_case);
}

// The events job: one day's sunrise, sunset and the rest, or a row per day
// from --from to --to.
int run_events(const CLI::App& app, kestrum_options& o, std::vector<std::string>& errors) {
    // Handles both forms with the same variables: for a single day, first and last are the same
    // instant, read once so that a bad --time gives one message.
    const bool series = o.series();
    if (o.step->count() > 0) errors.push_back("--step does not apply to --events (one row per day)");
    if (series && (o.format == output_format::summary || o.format == output_format::json)) {
        errors.push_back("a range of days is written as CSV only");
    }
    const std::string& first_text = series ? o.from_text : o.site.time_text;
    const std::string& last_text = series ? o.to_text : o.site.time_text;
    const char* first_option = series ? "--from" : "--time";
    const char* last_option = series ? "--to" : "--time";
    const products::civil_time first = read_time(o, first_option, first_text, errors);
    const products::civil_time last = series ? read_time(o, "--to", o.to_text, errors) : first;
    // Counts calendar days from midnight to midnight with both ends included, ignoring the times
    // of day. From 21 June to 23 June is 172800 seconds, which gives 2 + 1 = 3; a single day gives
    // 1.
    const auto day_count = (products::to_time_point({last.year, last.month, last.day, 0, 0, 0}) -
                            products::to_time_point({first.year, first.month, first.day, 0, 0, 0}))
                                   .count() /
                               86400 +
                           1;
    // The order is judged only when both times were read, since a failed one is all zeros. A last
    // day just before the first gives a count of 0 and ends up here.
    if (errors.empty() && day_count < 1) errors.push_back("--to " + o.to_text + " lies before --from " + o.from_text);
    if (!errors.empty()) return usage_errors(app, errors);

    std::vector<std::string> rejected = site_rejections(o.site);
    // Both ends are tried before any output is opened. For a single day the two entries are equal,
    // and add_new_lines drops the repeated messages.
    for (const auto& [option, day, text] : {std::tuple{first_option, first, first_text}, {last_option, last, last_text}}) {
        const products::solar_day result = compute_solar_day(o.site, day);
        // This job does not call set_time, so o.site.time does not hold the day; the copy carries
        // it into the message and leaves the shared site unchanged.
        site_inputs quoted = o.site;  // the messages quote the day's date
        quoted.time = day;
        add_new_lines(rejected, position_status_messages(result.status, quoted, option + (" " + text)));
    }
    if (report_rejections(app, rejected)) return exit_rejected_input;

    output_sink sink;
    if (!open_output(app, o.output_path, sink)) return exit_output_failed;
    const output_format chosen = resolve_format(o.format, stdout);
    // A borrowed pointer, null without a horizon; the profile stays owned by the options, which
    // outlive the job.
    const products::horizon_profile* horizon = o.horizon.profile.get();
    std::optional<products::horizon_sun_times> over;
    // The times over the horizon are computed here for a single day. For a range, write_solar_days
    // receives the profile instead.
    if (horizon != nullptr && !series) over = compute_horizon_day(o.site, first, *horizon);
    if (!series && chosen == output_format::summary) {
        sink.write(solar_day_summary(o.site, compute_solar_day(o.site, first), over ? &*over : nullptr));
    } else if (!series && chosen == output_format::json) {
        sink.write(solar_day_json(o.site, compute_solar_day(o.site, first), over ? &*over : nullptr));
    } else {
        // A single day in CSV also takes this path, with a day count of 1. The header is told
        // about the horizon so that its columns match the rows.
        sink.write(solar_day_csv_header(horizon != nullptr));
        // A stopped run returns without finish_output, so the output is not completed as if all
        // rows had been written.
        if (write_solar_days(o.site, first, day_count, o.workers(), sink, horizon).stopped) return exit_rejected_input;
    }
    return finish_output(app, sink);
}

// The instant job: the sun's position at --time.
int run_instant(const CLI::App& app, kestrum_options& o, std::vector<std::string>& errors) {
    std::string why;
    const products::civil_time instant = read_time(o, "--time", o.site.time_text, errors);
    // Skipped when the time could not be read, which would hand set_time an all-zero time. No
    // occurrence is passed: set_time looks it up in time_text if the zone repeats this hour.
    if (errors.empty() && !o.site.set_time(instant, why)) errors.push_back("--time: " + why);
    if (!errors.empty()) return usage_errors(app, errors);

    const position_result position = compute_position(o.site);
    // The tool's own range checks and the library's status are put in one list, so the user sees
    // both kinds of rejection in one run.
    std::vector<std::string> rejected = site_rejections(o.site);
    const std::vector<std::string> library =
        position_status_messages(position.status, o.site, "--time " + o.site.time_text);
    rejected.insert(rejected.end(), library.begin(), library.end());
    if (report_rejections(app, rejected)) return exit_rejected_input;

    // The warning waits until the inputs are accepted, so a rejected run shows its errors alone.
    warn_about_time_zone(app, o.site);
    // The whole text is built before the output is opened, so nothing is created for inputs that
    // were refused.
    std::string text;
    switch (resolve_format(o.format, stdout)) {
        case output_format::summary: text = position_summary(o.site, position); break;
        case output_format::json: text = position_json(o.site, position); break;
        default:
            text = position_csv_header(o.site);
            append_position_row(text, o.site, position);
            break;
    }
    output_sink sink;
    if (!open_output(app, o.output_path, sink)) return exit_output_failed;
    sink.write(text);
    return finish_output(app, sink);
}

// The series job: its checks (appending one message per mistake to
// `errors`), then the rows from --from to --to.
int run_series(const CLI::App& app, kestrum_options& o, std::vector<std::string>& errors) {
    // A working copy, because the checks below move the site's time from one end of the series to
    // the other.
    site_inputs site = o.site;
    std::string why;
    if (o.format == output_format::summary || o.format == output_format::json) {
        errors.push_back("a series is written as CSV only");
    }
    // Each end remembers which of two repeated wall times its own offset named. set_time cannot
    // find this out by itself here, as it consults the text of --time and not of --from or --to.
    products::occurrence first_which = products::occurrence::unknown;
    products::occurrence last_which = products::occurrence::unknown;
    const products::civil_time first = read_time(o, "--from", o.from_text, errors, &first_which);
    const products::civil_time last = read_time(o, "--to", o.to_text, errors, &last_which);
    const auto step_seconds = products::parse_step(o.step_text, why);
    if (!step_seconds) errors.push_back("--step: " + why);
    series_plan plan;
    // The test of `errors` comes first for a reason: it keeps step_seconds from being dereferenced
    // when the step was malformed, and keeps unread times out of the plan.
    if (errors.empty() && !plan_series(site, first, last, *step_seconds, plan, why, first_which, last_which)) {
        errors.push_back(why);
    }
    if (!errors.empty()) return usage_errors(app, errors);

    // Every input but the time is the same on every row, and the time is valid
    // between two valid ends, so checking both ends rejects a series before
    // any row is written.
    std::vector<std::string> rejected = site_rejections(site);
    for (const auto& [option, instant, text, which] :
         {std::tuple{"--from", first, o.from_text, first_which}, {"--to", last, o.to_text, last_which}}) {
        // compute_position and the messages both take the time from the site, so it is moved to
        // this end before either is called.
        site.set_time(instant, why, which);
        const position_result position = compute_position(site);
        add_new_lines(rejected, position_status_messages(position.status, site, option + (" " + text)));
    }
    if (report_rejections(app, rejected)) return exit_rejected_input;

    // The loop above left the site at the last instant. It goes back to the first before the
    // warning, the header and the rows use it.
    site.set_time(first, why, first_which);
    warn_about_time_zone(app, site);
    // A row of the example series is about 60 characters.
    announce_large_job("kestrum", plan.count, 60.0);
    output_sink sink;
    if (!open_output(app, o.output_path, sink)) return exit_output_failed;
    // The header is written once, ahead of the rows, from the same site that the rows are computed
    // with.
    sink.write(position_csv_header(site));
    const block_outcome outcome = write_position_series(site, plan, o.workers(), !o.no_progress, sink);
    // As with the events, a stopped series returns before finish_output, with the exit code of a
    // rejected input.
    if (outcome.stopped) return exit_rejected_input;
    return finish_output(app, sink);
}

}  // namespace

// Parses, reads what the jobs have in common, then runs exactly one job and returns its exit code.
// Mistakes in the options do not end the program here; they are passed to the job, which reports
// them along with its own.
int main(int argc, char** argv) {
    CLI::App app{"The sun's refraction-corrected zenith angle, azimuth, air masses and day of the year for one site,\n"
                 "at one instant (--time) or at every step of a series (--from, --to, --step), or its sunrise and "
                 "sunset (--events),\nfor one site or for each row of a batch file (--input).",
                 "kestrum"};
    kestrum_options options;
    add_kestrum_options(app, options);
    const int parsed = parse_command_line(app, argc, argv);
    // A result of 0 or more is an exit code, as after --help or a malformed argument; -1 means go
    // on.
    if (parsed >= 0) return parsed;

    std::vector<std::string> errors = finish_kestrum_options(app, options);
    // The order of these tests matters. --input goes first so that run_batch can refuse --events
    // beside it, and --events goes before the series test because --from and --to then mean a
    // range of days, not a series of instants.
    if (options.input->count() > 0) return run_batch(app, options, errors);
    if (options.events) return run_events(app, options, errors);
    if (!options.series()) return run_instant(app, options, errors);
    return run_series(app, options, errors);
}
