/*
 * Takes the series mode from its options to its finished files. run_marlux_series checks the
 * request, turns both ends and the step into a plan, tries both ends as single spectra and passes
 * a series_job to run_series_job. That function draws its instants from job.source and also
 * handles a weather file, which it tells by a calendar year other than 0. It opens the outputs
 * first, makes one pass that feeds the rows, the spectra, the daily totals and the plots, and
 * commits the outputs last, so an early return leaves them uncommitted. Mistakes in the options go
 * into the caller's `errors`; values rejected later are printed here.
 */
#include "marlux_series_command.h"

#include <algorithm>
#include <tuple>

#include "command_line.h"
#include "marlux.h"
#include "daily_report.h"
#include "period_summary.h"
#include "irradiance_run.h"
#include "job_outputs.h"
#include "output_format.h"
#include "plot_page.h"
#include "series_plots.h"
#include "spectra_netcdf.h"
#include "products/model_tables.h"
#include "products/spectral_response.h"
#include "products/weather_file.h"
#include "status_message.h"
#include "weather_rows.h"

namespace tools {

// The option pointers kept in `series` let check_series_request ask whether an option was given,
// which the bound text cannot tell when the value is empty. Defaults come from the struct, so
// --step may be left out.
void add_marlux_series_options(CLI::App& app, marlux_series_options& series, CLI::Option* time) {
    const char* group = "Series";
    series.from = app.add_option("--from", series.from_text,
                                 "First instant of a series (local standard time): one row per step, with the "
                                 "sun's position and the broadband irradiances")
                      ->option_text("TIME")
                      ->group(group);
    auto* to = app.add_option("--to", series.to_text, "Last instant of a series, included when a step lands on it")
                   ->option_text("TIME")
                   ->group(group);
    auto* step = app.add_option("--step", series.step_text, "Step of a series: 30s, 10min, 1h, 1d, ...")
                     ->option_text("STEP=1h")
                     ->group(group);
    // --from and --to need each other, so half a range is refused while parsing, and so is a
    // --step without a start.
    series.from->needs(to)->excludes(time);
    to->needs(series.from)->excludes(time);
    step->needs(series.from);
    auto* daily = app.add_flag("--daily", series.daily,
                               "Write the daily totals of the series (Wh/m2 per component, one row per day and "
                               "one for the whole series) instead of its rows")
                      ->group(group);
    // run_series_job compares the text with "kWh" and takes anything else as Wh, so this check is
    // what stops a misspelt unit from passing as Wh.
    app.add_option("--daily-unit", series.daily_unit, "Unit of the daily energies: Wh or kWh (per m2) [default: Wh]")
        ->check(one_of({"Wh", "kWh"}))
        ->needs(daily)
        ->option_text("UNIT")
        ->group(group);
    // The two words are compared as text further down: "daylight" sets pass.daylight in
    // run_series_job, and "rows" brings the warning about coarse steps in run_marlux_series.
    // Renaming one means changing those places too.
    app.add_option("--daily-rule", series.daily_rule,
                   "How a series' days are integrated: daylight (each day from nodes of its own between sunrise and "
                   "sunset, the same at any step) or rows (the trapezoid rule on the rows) [default: daylight]; a "
                   "weather file's days always sum its hours")
        ->check(one_of({"daylight", "rows"}))
        ->needs(daily)
        ->option_text("RULE")
        ->group(group);
    series.spectra = app.add_option("--spectra", series.spectra_path,
                                    "Also write the spectra of every instant on the surface to FILE, in the unit "
                                    "system of --units: NetCDF when FILE ends in .nc, otherwise one CSV row per "
                                    "instant and band")
                         ->option_text("FILE")
                         ->group(group);
    series.map_plot = app.add_option("--plot-spectra", series.map_plot_path,
                                     "Draw the global spectrum on the surface against time and wavelength into "
                                     "FILE, PNG or SVG by its ending")
                          ->option_text("FILE")
                          ->group(group);
    app.add_flag("--no-progress", series.no_progress,
                 "No progress bar (drawn only for a long series, when standard error is a terminal)")
        ->group(group);
}

bool open_series_outputs(const marlux_series_options& series, const marlux_series_request& inputs,
                         series_outputs& out, std::string& why) {
    // "--output -" counts as standard output, like no --output at all, so no file is opened for
    // the rows.
    out.rows_to_output = !inputs.output_path.empty() && !names_standard_output(inputs.output_path);
    // The files that are read enter the set before the outputs do, so the set knows them by the
    // time an output is added.
    out.set.add_input("--response", inputs.response_path);
    out.set.add_input("--reference", inputs.reference_path);
    why.clear();
    // After the first failure the remaining calls open nothing, which keeps the first reason in
    // `why`. A nullptr also stands for an output that was not asked for, so success is told by
    // `why` and not by the pointers.
    const auto add = [&out, &why](const char* option, const std::string& path, bool wanted) {
        return wanted && why.empty() ? out.set.add(option, path, why) : nullptr;
    };
    out.spectra = add("--spectra", series.spectra_path, !series.spectra_path.empty());
    out.rows_file = add("--output", inputs.output_path, out.rows_to_output);
    // Three things can go here: the rows, the daily table and the summary. The last two need it
    // even when the rows have a file of their own.
    out.standard_output = add("standard output", "-",
                              !out.rows_to_output || series.daily || inputs.format == output_format::summary);
    out.course = add("--plot", inputs.plot_path, !inputs.plot_path.empty());
    out.map = add("--plot-spectra", series.map_plot_path, !series.map_plot_path.empty());
    return why.empty();
}

void check_series_request(const CLI::App& app, const marlux_series_options& series,
                          const marlux_series_request& inputs, const std::string& rows, bool with_plot,
                          irradiance_settings& settings, std::vector<std::string>& errors) {
    // `settings` is filled even when a check fails, so the caller must not use it once `errors`
    // has grown. `rows` is the start of a sentence: "a series is" becomes "a series is written as
    // CSV only".
    std::string why;
    const bool summary = inputs.format == output_format::summary;
    if (inputs.format == output_format::json || has_ending(inputs.output_path, ".json")) {
        errors.push_back(rows + " written as CSV only");
    }
    if (summary && series.daily) {
        errors.push_back("--summary and --daily both write to standard output: choose one (--output FILE takes the "
                         "rows beside either)");
    }
    if (summary && !inputs.output_path.empty() && names_standard_output(inputs.output_path)) {
        errors.push_back("--summary writes to standard output: --output - would put the rows there too");
    }
    if (series.daily && !inputs.output_path.empty() && names_standard_output(inputs.output_path)) {
        errors.push_back("--daily writes its table to standard output: --output - would put the rows there too");
    }
    // The count is tested and not the path, so an option given with an empty name is still
    // checked.
    if (series.spectra->count() > 0) {
        const std::string problem = check_file_option("--spectra", series.spectra_path, false);
        if (!problem.empty()) errors.push_back(problem);
    }
    // A plot option gets at most one message, as the ending is looked at once the file itself has
    // passed. with_plot decides whether --plot is checked in this call; run_marlux_series passes
    // false.
    for (const auto& [option, path, wanted] :
         {std::tuple{"--plot", inputs.plot_path, with_plot && app.count("--plot") > 0},
          std::tuple{"--plot-spectra", series.map_plot_path, series.map_plot->count() > 0}}) {
        if (!wanted) continue;
        const std::string problem = check_file_option(option, path, false);
        if (!problem.empty()) {
            errors.push_back(problem);
        } else if (plot_format_of(path) == plot_format::unknown) {
            errors.push_back(std::string(option) + " " + path + ": the file name must end in .png or .svg");
        }
    }
    settings.request = inputs.request;
    settings.bands = inputs.bands;
    settings.light_integral = series.daily || summary;
    // A range given as text wins. Otherwise a request for the photon energy, or the summary, takes
    // the default range, and with neither of them the range stays unset.
    if (!inputs.photon_range_text.empty()) {
        settings.photon_range = products::parse_photon_range(inputs.photon_range_text, why);
        if (!settings.photon_range) errors.push_back("--ape-range: " + why);
    } else if (inputs.photon_energy || summary) {
        settings.photon_range = products::photon_range{};
    }
    settings.rows = inputs.rows;
    settings.bifaciality = inputs.bifaciality;
    if (!inputs.response_path.empty()) {
        settings.response = products::read_spectral_response(inputs.response_path, why);
        if (!settings.response) errors.push_back("--response: " + why);
    }
    if (!inputs.reference_path.empty()) {
        settings.reference = products::read_reference_spectrum(inputs.reference_path, why);
        if (!settings.reference) errors.push_back("--reference: " + why);
        if (settings.response) {
            settings.reference_response = {settings.response->curve.wavelength, settings.response->curve.value};
        }
        // Needs both curves. When one of the files could not be read, its own message is already
        // in `errors` and no second one is added for the factor.
        if (settings.response && settings.reference) {
            const std::string undefined =
                products::mismatch_curves_problem(settings.reference_response, *settings.reference);
            if (!undefined.empty()) errors.push_back("--reference: no spectral mismatch factor: " + undefined);
        }
    }
}

namespace {

// The day's course (--plot) and the spectra against time (--plot-spectra),
// into their outputs; false with the reason. On a weather file's calendar
// the days are drawn in that year too, a February 29 left out of a common
// one.
bool write_series_plots(const series_job& job, const irradiance_settings& described, series_outputs& opened,
                        const irradiance_gathered& gathered, std::string& why) {
    // For a weather file the hours are counted here, once the pass has gathered them;
    // run_marlux_series refuses a series that is too short earlier, from its plan.
    if (opened.course != nullptr) {
        if (job.calendar_year != 0 && gathered.course.size() < 2) {
            why = "--plot: a plot of a weather file needs at least two hours";
            return false;
        }
        // The plot is written by path and not through the sink, so the sink is closed before the
        // plot writer gets the file.
        if (!opened.course->close(why)) return false;
        irradiance_gathered drawn;
        const irradiance_gathered* shown = &gathered;
        // The dates are changed in a copy, since `gathered` is still used for the map below and by
        // the caller afterwards.
        if (job.calendar_year != 0) {
            drawn = gathered;
            for (products::day_total& day : drawn.days) day.date.year = job.calendar_year;
            // Has to follow the change of year, because days_in_month is asked about the new one:
            // a February 29 moved into 2023 is dropped, one moved into 2024 stays.
            drawn.days.erase(std::remove_if(drawn.days.begin(), drawn.days.end(),
                                            [](const products::day_total& d) {
                                                return d.date.month == 2 && d.date.day == 29 &&
                                                       products::days_in_month(d.date.year, 2) == 28;
                                            }),
                             drawn.days.end());
            shown = &drawn;
        }
        if (!write_day_course_plot(opened.course->write_path(), described, *shown, why)) {
            why = opened.course->named(why);
            return false;
        }
    }
    if (opened.map != nullptr) {
        if (!opened.map->close(why)) return false;
        if (!write_spectral_map_plot(opened.map->write_path(), described, gathered, why)) {
            why = opened.map->named(why);
            return false;
        }
    }
    return true;
}

}  // namespace

int run_series_job(const CLI::App& app, const marlux_series_options& series, const marlux_series_request& inputs,
                   const series_job& job) {
    const irradiance_settings& settings = job.settings;
    const irradiance_source& source = *job.source;
    std::string why;
    const auto fail = [&app](const std::string& message) {
        print_messages(app, {message});
        return exit_output_failed;
    };
    const bool course_plot = !inputs.plot_path.empty();
    const bool map_plot = !series.map_plot_path.empty();
    const bool rows_to_output = !inputs.output_path.empty() && !names_standard_output(inputs.output_path);

    // Every output of the job, opened before any work: two of them on one
    // file are refused here, and none is put into place unless all are whole.
    const bool summary = inputs.format == output_format::summary;
    // A report on standard output displaces the rows unless they have a file: --daily alone writes
    // no rows, --daily with --output rows.csv writes both.
    const bool rows_wanted = (!series.daily && !summary) || rows_to_output;
    const bool to_netcdf = !series.spectra_path.empty() && has_ending(series.spectra_path, ".nc");
    series_outputs opened;
    for (const auto& [option, path] : job.read_files) opened.set.add_input(option, path);
    if (!open_series_outputs(series, inputs, opened, why)) {
        // Two uses of one file are a mistake in the command line and exit as a usage error; any
        // other failure to open exits as a failed output.
        return opened.set.refused_same_file() ? usage_errors(app, {why}) : fail(why);
    }
    job_outputs& outputs = opened.set;
    output_sink* const spectra_file = opened.spectra;
    output_sink* const standard_output = opened.standard_output;
    output_sink& rows = opened.rows();

    // The spectra of every row, into their file, block by block from the
    // pass of the rows below: NetCDF when its name ends in .nc, CSV otherwise.
    const spectrum_request& request = settings.request;
    spectra_netcdf netcdf;
    if (to_netcdf) {
        // The NetCDF writer creates the file itself at write_path, so the sink is closed first. It
        // is kept for its path, its name in messages and the question whether it is a regular
        // file.
        if (!spectra_file->close(why)) return fail(why);
        float axis[MARLUX_BANDS];
        products::band_axis(request.units, axis);
        if (!netcdf.create(spectra_file->write_path(), settings, job.netcdf_instants, axis, why)) {
            return fail(spectra_file->named(why));
        }
    } else if (spectra_file != nullptr) {
        spectra_file->write(spectra_csv_header(request.site, request.units, settings.rows.has_value()));
        // The CSV has one row per instant and band, hence the product: a common year of hours
        // makes 8760 times MARLUX_BANDS rows.
        announce_large_job("marlux", source.rows() * MARLUX_BANDS, 60.0);
    }

    // The rows, to standard output or --output; or, with --daily and no
    // --output, none at all, and the daily table on standard output.
    irradiance_job pass;
    pass.threads = job.threads;
    pass.progress = !series.no_progress;
    // With no rows to write the pass still runs, because the totals, the plots and the spectra are
    // gathered from it.
    pass.data = rows_wanted ? series_data::rows : series_data::none;
    // The course plot draws from the day totals as well, so it turns them on even without --daily.
    pass.daily = series.daily || course_plot || summary;
    pass.daylight = series.daily_rule == "daylight";
    pass.course = course_plot;
    pass.map = map_plot;
    // At most one of the two spectra callbacks is set. They refer to `netcdf` and to a sink of
    // `opened`, both declared before the pass and alive until this function returns.
    if (to_netcdf) pass.spectra = [&netcdf](const spectra_block& block) { netcdf.write(block); };
    if (spectra_file != nullptr && !to_netcdf) {
        pass.spectra_text = [spectra_file](const std::string& text) { spectra_file->write(text); };
    }
    if (rows_wanted) {
        std::string header = irradiance_csv_header(settings);
        const std::string tag = source.tag_column();
        // The tag becomes the last column, its comma taking the place of the header's closing line
        // break: "a,b" and the tag "t" give "a,b,t". The header therefore has to end in a line
        // break, or its last letter would be lost.
        if (!tag.empty()) header.back() = ',', header += tag + "\n";
        rows.write(header);
        announce_large_job("marlux", source.rows(), 120.0);
    }
    irradiance_gathered gathered;
    const block_outcome outcome = run_irradiance_job(settings, pass, source, rows, gathered);
    if (outcome.stopped) return exit_rejected_input;
    // With NetCDF this sink was closed before the file was created, so just the CSV case closes it
    // here. The result is checked because a failed write may first show when the file is closed.
    if (spectra_file != nullptr && !to_netcdf && !spectra_file->close(why)) return fail(spectra_file->named(why));
    if (rows_to_output && !rows.close(why)) return fail(rows.named(why));
    if (to_netcdf) {
        // Comes before the close, so that a file without a single computed hour is reported as a
        // failure and not delivered as an empty result.
        if (netcdf.written() == 0) return fail("--spectra: no hour of the file was computed");
        if (!netcdf.close(why, spectra_file->is_regular_file())) return fail(spectra_file->named(why));
    }

    if (series.daily) standard_output->write(daily_csv(settings, gathered, series.daily_unit == "kWh"));
    if (summary) {
        // The weather file has to be the first entry of read_files, as its path goes into the
        // heading; the test for an empty list guards front().
        const bool weather = job.calendar_year != 0 && !job.read_files.empty();
        standard_output->write(period_summary(weather ? "Weather file " + job.read_files.front().second : "Series",
                                              weather ? "" : job.title, settings, gathered));
    }
    // The plots, into their temporary files once everything else is written.
    if (!write_series_plots(job, settings, opened, gathered, why)) return fail(why);
    // Follows the plots because they too write to temporary files that the commit puts into place.
    // The messages wait until after it, so a failed commit reports just its own reason.
    if (!outputs.commit(why)) return fail(why);
    std::vector<std::string> messages = job.problems;
    messages.insert(messages.end(), gathered.notes.begin(), gathered.notes.end());
    if (!job.warning.empty()) messages.push_back(job.warning);
    if (settings.sky == irradiance_settings::sky_kind::measured) {
        for (const std::string& line : sky_fault_counts(gathered.sky_faults)) messages.push_back(line);
    }
    if (!messages.empty()) print_messages(app, messages);
    // Problems and notes give exit_rejected_input although the outputs are in place; the warning
    // and the counts of sky faults are printed but leave the code at exit_ok.
    return job.problems.empty() && gathered.notes.empty() ? exit_ok : exit_rejected_input;
}

int run_marlux_series(const CLI::App& app, marlux_series_options& series, const marlux_series_request& inputs,
                      std::vector<std::string>& errors) {
    // `errors` may already hold messages from the caller, so the checks below look for growth
    // beyond this size and not for an empty list.
    const std::size_t errors_before = errors.size();
    std::string why;
    series_job job;
    // Also copies the request into job.settings, from which the series_source below is built.
    check_series_request(app, series, inputs, "a series is", false, job.settings, errors);
    // A text that does not read leaves its message and yields a default time, so mistakes in
    // --from and --to are reported together. The default goes no further, as plan_series is called
    // just when no message was added.
    const auto read_time = [&errors, &why, &inputs](const std::string& option, const std::string& text,
                                                    products::occurrence& which) {
        auto parsed = products::read_instant(inputs.request.site.reference, text, why, &which);
        if (!parsed) errors.push_back(option + ": " + why);
        return parsed.value_or(products::civil_time{});
    };
    products::occurrence first_which = products::occurrence::unknown;
    products::occurrence last_which = products::occurrence::unknown;
    const products::civil_time first = read_time("--from", series.from_text, first_which);
    const products::civil_time last = read_time("--to", series.to_text, last_which);
    const auto step_seconds = products::parse_step(series.step_text, why);
    if (!step_seconds) errors.push_back("--step: " + why);
    series_plan plan;
    // The size test has to stand first: a step that did not parse has added its message by now, so
    // *step_seconds is reached just when it holds a value.
    if (errors.size() == errors_before &&
        !plan_series(inputs.request.site, first, last, *step_seconds, plan, why, first_which, last_which)) {
        errors.push_back(why);
    }
    // plan.count can be relied on just after plan_series has succeeded, hence the same size test
    // again.
    if (errors.size() == errors_before && plan.count < 2) {
        for (const auto& [name, path] : {std::pair{"--plot", inputs.plot_path}, {"--plot-spectra", series.map_plot_path}}) {
            if (!path.empty()) errors.push_back(std::string(name) + ": a plot of a series needs at least two instants");
        }
    }
    // Up to here the caller prints the messages; past this point they are printed here and an exit
    // code is returned.
    if (errors.size() != errors_before) return -1;

    // Every input but the time is the same on every row, and the time is valid
    // between two valid ends, so checking both ends rejects a series before
    // any row is written.
    std::vector<std::string> rejected;
    const spectrum_request& request = inputs.request;
    for (const auto& [option, instant, text, which] : {std::tuple{"--from", first, series.from_text, first_which},
                                                       std::tuple{"--to", last, series.to_text, last_which}}) {
        // A copy for each end, so that setting the instant leaves the caller's request as it was.
        spectrum_request at = request;
        if (!at.site.set_time(instant, why, which)) {
            rejected.push_back(std::string(option) + " " + text + ": " + why);
            continue;
        }
        if (compute_spectrum(at, request.units).status == 0) continue;
        for (const std::string& line : request_input_messages(at, request.units, option + (" " + text))) {
            // A message that reads the same for both ends is listed once; one that differs between
            // them is listed for each.
            if (std::find(rejected.begin(), rejected.end(), line) == rejected.end()) rejected.push_back(line);
        }
    }
    if (!rejected.empty()) {
        print_messages(app, rejected);
        return exit_rejected_input;
    }

    // A day's course needs several instants an hour; coarser steps cut the
    // mornings and evenings short, and daily steps see only midnights.
    if (((series.daily && series.daily_rule == "rows") || !inputs.plot_path.empty()) && plan.step_seconds > 3600) {
        // A step of exactly 1h passes, 2h brings the warning, and the run goes on after it. The
        // daylight rule takes nodes of its own, so --daily is concerned under the rows rule alone,
        // while --plot is concerned under either.
        print_messages(app, {"warning: a step of " + series.step_text +
                             " samples a day's course too coarsely for accurate daily totals: use 1h or less "
                             "(10min for a clear day to within a fraction of a percent)"});
    }
    // job.source points at this local object. That holds because run_series_job finishes before
    // this function returns; a job kept for longer would be left with a dangling pointer.
    const series_source source(job.settings.request, plan);
    job.source = &source;
    job.threads = inputs.threads > 0 ? static_cast<int>(inputs.threads) : available_cores();
    // The NetCDF file is created for this many instants before the first of them is computed, so
    // the count has to come from the plan.
    job.netcdf_instants = plan.count;
    job.title = " from " + products::format_civil_time(first) + " to " + products::format_civil_time(last) + " " +
                describe_clock(inputs.request.site) + " (" + std::to_string(plan.count) + " instants at " +
                series.step_text + ")";
    return run_series_job(app, series, inputs, job);
}

}  // namespace tools
