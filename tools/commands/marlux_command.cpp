// The marlux command: one clear-sky spectrum for a site, an instant, a surface
// and an atmosphere, as a summary, CSV or JSON, and optionally a plot; or a
// series of instants with their broadband irradiances and daily totals.
//
//   marlux                                   the built-in example
//   marlux --lat -33.9 --lon 18.4 --tz 2 --time 2026-12-21T12:00 --aod 0.1
//   marlux --csv --output spectrum.csv --plot spectrum.png
//   marlux --from 2026-06-21T00:00 --to 2026-06-22T00:00 --step 10min --daily
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "command_line.h"
#include "horizon_options.h"
#include "solar_day_report.h"
#include "band_report.h"
#include "marlux_series_command.h"
#include "job_outputs.h"
#include "output_format.h"
#include "ordered_blocks.h"
#include "spectrum_batch.h"
#include "spectrum_plot.h"
#include "spectrum_report.h"
#include "products/spectral_response.h"
#include "spectrum_request.h"
#include "irradiance_series.h"
#include "status_message.h"
#include "sun_report.h"
#include "number_format.h"
#include "tracker_options.h"
#include "row_options.h"
#include "rows_report.h"
#include "weather_series.h"

#include <fmt/format.h>
#include "products/spectral_mismatch.h"
#include "products/worker_pool.h"

namespace {
using namespace tools;

// The command line as parsed: the request and every option's value, and the
// options whose presence the jobs ask about. The options hold references into
// it, so it stays where it was made.
struct marlux_options {
    // Shared by all the jobs and changed along the way: finish_marlux_options adds the horizon and
    // tracker, finish_instant the time, and aim_tracker the tilt and aspect.
    spectrum_request request;
    number_options numbers;
    // This and the other CLI::Option pointers are null until add_marlux_options sets them. The
    // jobs call count() on them without a null test, so that function has to run first.
    CLI::Option* time = nullptr;
    tracker_options tracker;
    // While it stays automatic, resolve_format chooses the form from standard output. run_spectrum
    // turns automatic into CSV when --output names standard output.
    output_format format = output_format::automatic;
    std::string output_path;
    std::string plot_path;
    CLI::Option* output = nullptr;
    CLI::Option* plot = nullptr;
    bool log_scale = false;
    bool bands = false;
    std::string response_path;
    CLI::Option* response = nullptr;
    std::string reference_path;
    bool photon_energy = false;
    std::string photon_range_text;
    marlux_series_options series;
    std::string input_path;
    CLI::Option* input = nullptr;
    weather_options weather;
    unsigned threads = 0;
    horizon_option horizon;
    row_options rows;
};

// Binds each option to a member of o and sets the option pointers. The order matters: an option
// named in needs(), excludes() or get_option() must already exist, so --response comes before
// --reference, and --time, --plot and the series options come before --input.
void add_marlux_options(CLI::App& app, marlux_options& o) {
    app.get_formatter()->column_width(34);
    add_version_flag(app);
    o.time = add_site_options(app, o.numbers, o.request.site, "Site");
    add_spectrum_options(app, o.numbers, o.request);
    add_tracker_options(app, o.tracker);
    add_row_options(app, o.rows, o.tracker);
    add_horizon_option(app, o.horizon, "Surface",
                       "the sun behind it loses its beam and circumsolar light, and the isotropic sky on the "
                       "surface is reduced by the part it hides; rows of a series say horizon_blocked, and one "
                       "instant's summary gives the day's sunrise and sunset over it");
    add_format_options(app, o.format);
    o.output = app.add_option("--output,-o", o.output_path,
                              "Also write the bands to FILE (JSON when FILE ends in .json, CSV otherwise; - is "
                              "standard output, in place of the summary); for a series, the rows go to FILE "
                              "instead of standard output")
                   ->option_text("FILE")
                   ->group("Output");
    o.plot = app.add_option("--plot", o.plot_path,
                            "Draw the spectra in the unit system of --units into FILE, PNG or SVG by its "
                            "ending; for a series, the course of the broadband irradiances")
                 ->option_text("FILE")
                 ->group("Output");
    app.add_flag("--log-scale", o.log_scale, "Logarithmic irradiance axis in the plot of a spectrum")->group("Output");
    app.add_flag("--bands", o.bands,
                 "Add the band integrals of the global irradiance on the surface to each row of a series (UV "
                 "0.3-0.4 um, visible 0.4-0.7 um in W/m2 and umol/m2/s, near infrared 0.7-4.0 um); one "
                 "spectrum's summary and JSON always have them")
        ->group("Bands");
    // The pointer is kept for two uses: --reference is tied to it below, and the jobs ask its
    // count() to tell an option given with an empty name from one not given.
    o.response = app.add_option("--response", o.response_path,
                                "Spectral response: a CSV file of wavelength (um, or nm when its header says so) and "
                                "response; adds the response-weighted irradiance")
                     ->option_text("FILE")
                     ->group("Bands");
    app.add_option("--reference", o.reference_path,
                   "Reference spectrum for the spectral mismatch factor of --response: a CSV file of wavelength "
                   "(um, or nm when its header says so) and spectral irradiance")
        ->option_text("FILE")
        ->needs(o.response)
        ->group("Bands");
    app.add_flag("--ape", o.photon_energy,
                 "Add the average photon energy (eV) of the global spectrum on the surface over 0.3-4.0 um to each "
                 "row of a series or a weather file, and to --daily its value for each day (energy over photons)")
        ->group("Bands");
    app.add_option("--ape-range", o.photon_range_text,
                   "The range of wavelengths of --ape, um (implies --ape) [default: 0.3:4.0]")
        ->option_text("A:B")
        ->group("Bands");
    // Takes o.time, which add_site_options returned above, and sets o.series.from, which the
    // excludes() of --input below relies on.
    add_marlux_series_options(app, o.series, o.time);
    // The three excludes() make the parser itself refuse --input together with --time, --plot or
    // --from, so run_batch has no checks for those.
    o.input = app.add_option("--input,-i", o.input_path,
                             "Batch file: CSV with a header, one case per row (columns named after the site, "
                             "time, weather, surface and atmosphere options); one output row per input row "
                             "with the sun's position and the broadband totals")
                  ->option_text("FILE")
                  ->group("Site")
                  ->excludes(app.get_option("--time"))
                  ->excludes(o.plot)
                  ->excludes(o.series.from);
    // Comes after --input because it is handed o.input, which is null before the statement above.
    add_weather_options(app, o.weather, app.get_option("--time"), o.series, o.input);
    // The range is checked while parsing, so the jobs pass the number on without looking at it
    // again. 0 is inside the range and stands for all cores.
    app.add_option("--threads", o.threads, "Threads computing a batch or a series [default: 0, all cores]")
        ->check(number_text())
        ->check(CLI::Range(0u, static_cast<unsigned>(products::max_batch_threads)))
        ->option_text("N")
        ->group("Output");
}

// What every job reads the same way: the numbers, the site and the tracker.
std::vector<std::string> finish_marlux_options(const CLI::App& app, marlux_options& o) {
    // Problems are gathered, not reported one at a time: main hands this list to the chosen job,
    // which adds its own and shows them together.
    std::vector<std::string> errors;
    // Either of two options satisfies these, which needs() of CLI11 cannot say, as it demands each
    // option it is given. For example, "marlux --bands" alone gives "--bands requires --from or
    // --weather", while "--bands --weather FILE" passes.
    for (const char* name : {"--daily", "--bands", "--spectra", "--plot-spectra", "--ape", "--ape-range"}) {
        if (app.count(name) > 0 && o.series.from->count() == 0 && o.weather.weather->count() == 0) {
            errors.push_back(std::string(name) + " requires --from or --weather");
        }
    }
    o.numbers.read(errors);
    finish_site(app, o.request.site, errors);
    finish_tracker_options(o.tracker, errors);
    finish_row_options(app, o.rows, o.tracker, errors);
    finish_horizon_option(o.horizon, errors);
    // Copied after the finish calls above, so that the request carries what they leave in the
    // option structs. aim_tracker and run_spectrum read the horizon profile and the axis from the
    // request.
    o.request.horizon = o.horizon.profile;
    o.request.single_axis = o.tracker.single_axis;
    o.request.tracker = o.tracker.axis;
    return errors;
}

// The initialiser goes by position, so a change in the order of marlux_series_request's members
// has to be repeated here. The output and plot paths stand side by side as strings, and swapping
// them would still compile.
marlux_series_request series_request(const marlux_options& o) {
    return {o.request,       o.format,  o.output_path,    o.plot_path,     o.bands,
            o.response_path, o.threads, o.reference_path, o.photon_energy, o.photon_range_text,
            std::nullopt,    std::nullopt};
}

// The rows of a series or a weather file, checked: their rear's columns.
void series_rows(const marlux_options& o, marlux_series_request& inputs, std::vector<std::string>& errors) {
    // Without --rows the inputs stay as series_request made them.
    if (!o.rows.rows) return;
    // Problems with the rows land in errors, and both callers test errors after this call, so they
    // stop the job before the series runs.
    inputs.rows = rows_of(o.rows, o.tracker, o.request.tilt, o.request.aspect, o.request.track, errors);
    inputs.bifaciality = o.rows.bifaciality;
}

// A batch: one row of output per row of --input.
int run_batch(const CLI::App& app, marlux_options& o, std::vector<std::string>& errors) {
    // main skips finish_instant for a batch, so the request is finished here; run_weather does the
    // same for its job.
    finish_spectrum_request(o.request, errors);
    // Options that a batch cannot use are refused with a message instead of being silently
    // ignored. Nothing returns early: the whole list goes to batch_command with the rest.
    if (o.request.single_axis) {
        errors.push_back("--single-axis applies to one instant, a series or a weather file, not to a batch");
    }
    if (o.rows.rows) errors.push_back("--rows applies to one instant, not to a batch");
    if (!o.reference_path.empty()) {
        errors.push_back("--reference applies to one instant, a series or a weather file, not to a batch");
    }
    if (o.response->count() > 0) {
        errors.push_back("--response applies to one instant, a series or a weather file, not to a batch");
    }
    if (o.horizon.option->count() > 0) {
        errors.push_back("--horizon applies to one instant, a series or a weather file, not to a batch");
    }
    // Automatic and CSV pass; an explicit summary or JSON is refused.
    if (o.format == output_format::summary || o.format == output_format::json) {
        errors.push_back("a batch is written as CSV only");
    }
    if (o.output->count() > 0) {
        const std::string problem = check_file_option("--output", o.output_path, true);
        if (!problem.empty()) errors.push_back(problem);
    }
    // The request is passed by address, so o has to stay alive and in place until the call
    // returns, which main's options object does. The progress flag is stored as a negative, hence
    // the inversion.
    return batch_command(app, o.input_path, o.output_path, errors, spectrum_batch_columns(o.request),
                         spectrum_batch_header(), static_cast<int>(o.threads), !o.series.no_progress, &o.request,
                         spectrum_case);
}

// The hours of a weather file.
int run_weather(const CLI::App& app, marlux_options& o, std::vector<std::string>& errors) {
    finish_spectrum_request(o.request, errors);
    // An empty path elsewhere means that no response was asked for, so without this test
    // --response "" would pass as if the option were absent.
    if (o.response->count() > 0 && o.response_path.empty()) errors.push_back("--response needs a file name");
    if (o.log_scale) errors.push_back("--log-scale applies to the plot of one spectrum, not to a weather file");
    marlux_series_request inputs = series_request(o);
    series_rows(o, inputs, errors);
    // A code of 0 or more is the exit code of a job that ran. A negative one means that the series
    // was refused, with the reasons added to errors, so control falls through to the usage message
    // just as it does for errors found earlier.
    if (errors.empty()) {
        const int code = run_weather_series(app, o.series, o.weather, inputs, errors);
        if (code >= 0) return code;
    }
    return usage_errors(app, errors);
}

// The instant (the first of a series) and the output files' names.
void finish_instant(marlux_options& o, std::vector<std::string>& errors) {
    std::string why;
    // The text is read even when there are earlier errors, so a malformed time is reported along
    // with them. set_time is tried only when the list is still empty, since it works on the site
    // those errors may concern.
    const auto time = products::read_instant(o.request.site.reference, o.request.site.time_text, why);
    if (!time) {
        errors.push_back("--time: " + why);
    } else if (errors.empty() && !o.request.site.set_time(*time, why)) {
        errors.push_back("--time: " + why);
    }
    finish_spectrum_request(o.request, errors);
    // The last member of each tuple tells check_file_option whether "-" is accepted as standard
    // output: yes for --output, no for --plot, which needs a real file. An option that was not
    // given is skipped.
    for (const auto& [option, path, dash] :
         {std::tuple{o.output, o.output_path, true}, {o.plot, o.plot_path, false}}) {
        if (option->count() == 0) continue;
        const std::string problem = check_file_option(option->get_name(), path, dash);
        if (!problem.empty()) errors.push_back(problem);
    }
    // The ending chooses between PNG and SVG, so a name with neither is refused here, before
    // anything is computed.
    if (o.plot->count() > 0 && !o.plot_path.empty() && plot_format_of(o.plot_path) == plot_format::unknown) {
        errors.push_back("--plot " + o.plot_path + ": the file name must end in .png or .svg");
    }
    if (o.response->count() > 0 && o.response_path.empty()) errors.push_back("--response needs a file name");
}

// A series of instants from --from to --to.
int run_series(const CLI::App& app, marlux_options& o, std::vector<std::string>& errors) {
    // A plot of a series shows broadband irradiances over time, so --plot is allowed here but the
    // logarithmic axis is not. The request is already finished, because main calls finish_instant
    // before this job.
    if (o.log_scale) errors.push_back("--log-scale applies to the plot of one spectrum, not to a series");
    marlux_series_request inputs = series_request(o);
    series_rows(o, inputs, errors);
    if (errors.empty()) {
        // The same convention as in run_weather: 0 or more is the exit code, and a negative value
        // leads to the usage message with the errors added by the call.
        const int code = run_marlux_series(app, o.series, inputs, errors);
        if (code >= 0) return code;
    }
    return usage_errors(app, errors);
}

// The curves of --response and --reference, read and checked against each other.
struct spectrum_curves {
    // Empty when --response was not given or could not be read; in the second case read_curves has
    // added an error. The same holds for the reference.
    std::optional<products::spectral_response> response;
    std::optional<products::sampled_curve> reference;
};

// Tries both files even if the first one fails, so one run reports the problems of both. The
// caller has to test errors before it uses the curves.
spectrum_curves read_curves(const marlux_options& o, std::vector<std::string>& errors) {
    spectrum_curves curves;
    std::string why;
    if (!o.response_path.empty()) {
        curves.response = products::read_spectral_response(o.response_path, why);
        if (!curves.response) errors.push_back("--response: " + why);
    }
    if (!o.reference_path.empty()) {
        curves.reference = products::read_reference_spectrum(o.reference_path, why);
        if (!curves.reference) errors.push_back("--reference: " + why);
    }
    // Runs only when both curves were read. A text returned here means that the two curves admit
    // no mismatch factor, which is thus found before any spectrum is computed. The other case
    // without a factor, a surface without light, shows only later as a factor that is not finite.
    if (curves.response && curves.reference) {
        const std::string undefined = products::mismatch_curves_problem(
            {curves.response->curve.wavelength, curves.response->curve.value}, *curves.reference);
        if (!undefined.empty()) errors.push_back("--reference: no spectral mismatch factor: " + undefined);
    }
    return curves;
}

// Rows turning about one axis face where the sun's position puts them: the
// request's surface is theirs, and the line the summary gives them.
struct aimed_tracker {
    // Stays empty without a tracker, so spectrum_text can append it unconditionally.
    std::string line;
    // Has a value only after a successful aim; spectrum_document tests it before writing the
    // tracker's object.
    std::optional<products::tracker_orientation> orientation;
};

// Overwrites the tilt and aspect of the request in place, so it has to run before
// compute_spectrum, which would otherwise light the surface in its old position. Without
// --single-axis the request is left alone.
aimed_tracker aim_tracker(spectrum_request& request) {
    aimed_tracker aimed_rows;
    if (!request.single_axis) return aimed_rows;
    const products::position_inputs in = request.site.library_inputs();
    const products::tracked_sun sun =
        products::track_sun(products::frame_of(request.tracker), in.location, in.date_time, in.weather);
    // With any other status the surface keeps its tilt and aspect and both results stay empty.
    // Nothing is reported from here; run_spectrum makes its own checks of the inputs after
    // computing.
    if (sun.status == 0) {
        const products::tracker_orientation& aimed = sun.surface.orientation;
        request.tilt = sun.surface.tilt;
        request.aspect = sun.surface.aspect;
        aimed_rows.orientation = aimed;
        // Stowed is tested before backtracking, so the line names stowed alone if both flags are
        // set. The JSON document writes the two flags separately.
        aimed_rows.line = "Single-axis tracker: rotation " + format_float(static_cast<float>(aimed.rotation)) +
                          " deg" +
                          (aimed.stowed ? " (stowed, the sun is down)" : aimed.backtracking ? " (backtracking)" : "") +
                          ", surface tilted " + format_float(request.tilt) + " deg, facing " +
                          format_float(request.aspect) + " deg from north\n";
    }
    return aimed_rows;
}

// One spectrum and what is derived from it, as the outputs write it.
struct computed_spectrum {
    // In the units the request asks for; the CSV, the plot and the spectra of the JSON document
    // come from it.
    spectrum_result result;
    spectrum_result energy;  // in energy units against wavelength, for totals and bands
    broadband_totals totals;
    std::optional<products::mismatch_result> mismatch;
    // Under a horizon profile: the day's sunrise and sunset, astronomical and over it.
    std::optional<products::solar_day> day;
    // Set together with day, and only under a horizon profile. spectrum_document and spectrum_text
    // therefore test this one alone before calling horizon_json and horizon_text, which
    // dereference both.
    std::optional<products::horizon_sun_times> over;
    // Bifacial rows: the settings, both sides' spectra and the rear's outcome.
    std::optional<products::bifacial_rows> row_settings;
    // Null unless rows were asked for. Once it is set, row_settings has a value too, so a test of
    // this pointer covers both.
    std::shared_ptr<products::row_spectra> rows;
    rear_outcome rear;
};

// What the horizon profile did to the spectrum, and the day over it.
nlohmann::ordered_json horizon_json(const computed_spectrum& computed) {
    // The caller must have checked that the day and the times over the profile exist, as they are
    // dereferenced here without a test.
    const products::horizon_outcome& h = computed.result.horizon;
    // A default-constructed JSON value is null, so a sun that does not rise or set gives null
    // instead of a meaningless clock time, and the key stays in the document.
    const auto time_or_null = [](bool known, double minutes) {
        return known ? nlohmann::ordered_json(clock_text(minutes)) : nlohmann::ordered_json();
    };
    const bool ordinary = computed.day->sun == products::solar_day::kind::ordinary;
    return {{"sun_blocked", h.blocked},
            {"sky_view", h.sky_view},
            {"sunrise", time_or_null(computed.over->rises, computed.over->sunrise_minutes)},
            {"sunset", time_or_null(computed.over->sets, computed.over->sunset_minutes)},
            {"astronomical_sunrise", time_or_null(ordinary, computed.day->sunrise_minutes)},
            {"astronomical_sunset", time_or_null(ordinary, computed.day->sunset_minutes)}};
}

// Has the same precondition as horizon_json: both the day and the times over the profile must be
// set.
std::string horizon_text(const computed_spectrum& computed) {
    const products::horizon_outcome& h = computed.result.horizon;
    std::string text = "Horizon profile: ";
    text += h.blocked ? "the sun is behind it (no beam, no circumsolar light)" : "the sun is not behind it";
    text += "; the surface keeps " + format_fixed(h.sky_view, 4) + " of its isotropic sky\n";
    const products::solar_day& day = *computed.day;
    // On a day without an ordinary sunrise and sunset the line is left out, where the JSON
    // document keeps its keys with null.
    if (day.sun == products::solar_day::kind::ordinary) {
        text += "Astronomical sunrise " + clock_text(day.sunrise_minutes) + ", sunset " +
                clock_text(day.sunset_minutes) + " (the centre on the horizon, without refraction)\n";
    }
    return text + horizon_day_lines(*computed.over);
}

// The JSON document of one spectrum, with its band integrals, the tracker's
// orientation and the mismatch factor.
std::string spectrum_document(const spectrum_request& request, const computed_spectrum& computed,
                              const spectrum_curves& curves, const aimed_tracker& tracker) {
    nlohmann::ordered_json document = spectrum_json(request, computed.result, request.units, computed.totals);
    // Taken from the energy spectrum, not from computed.result, so the band integrals do not
    // change with --units.
    document["band_integrals"] = band_json(computed.energy, curves.response);
    if (tracker.orientation) {
        document["single_axis_tracker"] = {
            {"rotation_deg", json_number(static_cast<float>(tracker.orientation->rotation))},
            {"backtracking", tracker.orientation->backtracking},
            {"stowed", tracker.orientation->stowed}};
    }
    // A factor that is not finite is written as null, with the reason under "undefined", so a
    // reader of the document can tell it from a missing --reference, which leaves out the whole
    // object.
    if (const auto& mismatch = computed.mismatch) {
        document["spectral_mismatch"] = {
            {"factor", std::isfinite(mismatch->factor) ? nlohmann::ordered_json(mismatch->factor)
                                                       : nlohmann::ordered_json()},
            {"from_um", mismatch->first},
            {"to_um", mismatch->last},
            {"rule", "trapezoid"}};
        if (!std::isfinite(mismatch->factor)) {
            document["spectral_mismatch"]["undefined"] = "no light on the surface";
        }
    }
    if (computed.over) document["horizon_profile"] = horizon_json(computed);
    if (computed.rows) {
        document["bifacial_rows"] =
            rows_json(*computed.row_settings, *computed.rows, computed.rear, computed.energy.axis, curves.response);
    }
    return json_text(document);
}

// The summary of one spectrum, as standard output shows it.
std::string spectrum_text(const spectrum_request& request, const computed_spectrum& computed,
                          const spectrum_curves& curves, const aimed_tracker& tracker) {
    // The tracker's line is empty for a fixed surface, so this sum needs no test. The optional
    // parts follow in a fixed order: horizon, mismatch factor, rows.
    std::string text = spectrum_summary(request, computed.result, computed.totals) + tracker.line +
                       band_summary(computed.energy, surface_is_tilted(request), curves.response);
    if (computed.over) text += horizon_text(computed);
    if (const auto& mismatch = computed.mismatch) {
        text += std::isfinite(mismatch->factor)
                    ? "Spectral mismatch factor: " + fmt::format("{:.6f}", mismatch->factor) + " (" +
                          products::mismatch_rule(*mismatch) + ")\n"
                    : "Spectral mismatch factor: none (no light on the surface)\n";
    }
    if (computed.rows) {
        text += rows_summary(*computed.row_settings, *computed.rows, computed.rear, computed.energy.axis,
                             curves.response);
    }
    return text;
}

// One spectrum: to standard output, and to --output and --plot. Every file is
// written under a temporary name and renamed into place only when all
// outputs, standard output included, have been written.
int run_spectrum(const CLI::App& app, marlux_options& o, std::vector<std::string>& errors) {
    // The list may already hold errors from finish_marlux_options and finish_instant. The curves
    // are read before it is tested, so their problems appear in the same message.
    const spectrum_curves curves = read_curves(o, errors);
    if (!errors.empty()) return usage_errors(app, errors);
    spectrum_request& request = o.request;
    // "--output -" (or /dev/stdout): the bands go to standard output, in place
    // of the summary.
    if (!o.output_path.empty() && names_standard_output(o.output_path)) {
        o.output_path.clear();
        if (o.format == output_format::automatic) o.format = output_format::csv;
    }
    computed_spectrum computed;
    if (o.rows.rows) {
        std::vector<std::string> problems;
        // Done before aim_tracker, which replaces the tilt and aspect in the request by those of
        // this instant; rows_of has to see the surface as the options left it.
        computed.row_settings = rows_of(o.rows, o.tracker, request.tilt, request.aspect, request.track, problems);
        if (!problems.empty()) return usage_errors(app, problems);
    }
    const aimed_tracker tracker = aim_tracker(request);
    computed.result = compute_spectrum(request, request.units);
    // A reference, not a copy: if front_of_rows changes computed.result below, the plot and the
    // CSV written through this name show the change.
    const spectrum_result& result = computed.result;
    // The site's own rejections are gathered whether or not the model accepted the inputs, and the
    // model's messages are added only for a nonzero status. These end with exit_rejected_input,
    // apart from the usage errors above.
    std::vector<std::string> rejected = site_rejections(request.site);
    if (result.status != 0) {
        const std::vector<std::string> model =
            request_input_messages(request, request.units, "--time " + request.site.time_text);
        rejected.insert(rejected.end(), model.begin(), model.end());
    }
    if (!rejected.empty()) {
        print_messages(app, rejected);
        return exit_rejected_input;
    }
    const std::string warning =
        products::time_zone_warning(request.site.reference, request.site.longitude, utc_of(request.site));
    // Only a warning: the message is printed and the job goes on.
    if (!warning.empty()) print_messages(app, {warning});
    // A negative ozone column asks for an estimate. This has to follow compute_spectrum, whose
    // result supplies the day number, and it fills a separate member, leaving the negative value
    // in ozone as the mark.
    if (request.ozone < 0.0f) request.ozone_estimated = estimated_ozone(request, result.day_numbers[0]);
    // The spectrum is computed a second time only when the request is in other units; otherwise
    // the first result is copied.
    computed.energy = request.units == MARLUX_UNITS_ENERGY ? result : compute_spectrum(request, MARLUX_UNITS_ENERGY);
    if (computed.row_settings) {
        computed.rows = std::make_shared<products::row_spectra>(
            compute_rows(request, *computed.row_settings, request.units));
        // Takes the spectra in both units and has to come before integrate_spectra, so that the
        // totals, and later the bands and the mismatch factor, belong to the same front light as
        // the spectrum that is written.
        if (computed.row_settings->front_sees_rows) front_of_rows(*computed.rows, computed.result, computed.energy);
        std::optional<products::sampled_curve> reference = curves.reference;
        computed.rear = rear_outcome_of(*computed.rows, computed.energy.axis, o.rows.bifaciality, curves.response,
                                        reference);
    }
    computed.totals = integrate_spectra(computed.energy);
    if (request.horizon) {
        computed.day = compute_solar_day(request.site, request.site.time);
        computed.over = compute_horizon_day(request.site, request.site.time, *request.horizon);
    }

    // For outputs that cannot be opened, written or put in place; exit_output_failed sets these
    // apart from rejected inputs.
    const auto fail = [&app](const std::string& message) {
        print_messages(app, {message});
        return exit_output_failed;
    };
    std::string why;
    job_outputs outputs;
    // The files read are registered before any output is added, so that job_outputs can compare
    // the names.
    outputs.add_input("--response", o.response_path);
    outputs.add_input("--reference", o.reference_path);
    output_sink* plot_file = o.plot_path.empty() ? nullptr : outputs.add("--plot", o.plot_path, why);
    output_sink* output_file = nullptr;
    // Each step runs only while why is empty, so a failure of one output skips those after it and
    // leaves standard_output null. The single null test below therefore covers all three. A clash
    // of file names counts as a usage error, anything else as an output failure.
    if (why.empty() && !o.output_path.empty()) output_file = outputs.add("--output", o.output_path, why);
    output_sink* standard_output = why.empty() ? outputs.add_standard_output(why) : nullptr;
    if (standard_output == nullptr) return outputs.refused_same_file() ? usage_errors(app, {why}) : fail(why);
    if (plot_file != nullptr) {
        // The plot writer opens the file itself by its path, so the sink's own handle is closed
        // first.
        if (!plot_file->close(why)) return fail(why);
        if (!write_spectrum_plot(plot_file->write_path(), request, result, why, {request.units, o.log_scale})) {
            return fail(plot_file->named(why));
        }
    }
    // The mismatch factor of the global spectrum on the surface.
    if (curves.reference && curves.response) {
        // Uses the energy spectrum whatever --units says. It has to be set before json() or
        // spectrum_text runs, since both read computed.mismatch.
        const products::sampled_curve curve{curves.response->curve.wavelength, curves.response->curve.value};
        computed.mismatch = model_mismatch(computed.energy.axis, computed.energy.global, curve, *curves.reference);
    }
    // The JSON document, written once for whichever outputs take it.
    std::string json_document;
    // An empty string means not yet built, which works because a finished document is not empty.
    // With JSON going to both the file and standard output, the second call returns the same text.
    const auto json = [&]() -> const std::string& {
        if (json_document.empty()) json_document = spectrum_document(request, computed, curves, tracker);
        return json_document;
    };
    // Rows add to the plain CSV text, so that text is made first and rows_csv extends it.
    const auto csv = [&]() {
        const std::string text = spectrum_csv(result, request.units);
        return computed.rows ? rows_csv(text, *computed.rows) : text;
    };
    // The ending of the name alone decides the form of the file: spectrum.json gets JSON even
    // while standard output shows the summary, and other endings get CSV.
    if (output_file != nullptr) output_file->write(has_ending(o.output_path, ".json") ? json() : csv());
    switch (resolve_format(o.format, stdout)) {
        case output_format::summary: standard_output->write(spectrum_text(request, computed, curves, tracker)); break;
        case output_format::json: standard_output->write(json()); break;
        default: standard_output->write(csv()); break;
    }
    // The returns above leave without committing, so a failed plot, for instance, does not put any
    // file under its final name.
    if (!outputs.commit(why)) return fail(why);
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Clear-sky spectral irradiance in 122 bands from 0.3 to 4.0 um for one site and instant, or the\n"
                 "broadband irradiances and daily totals of a series of instants (--from, --to, --step).\n"
                 "With no options it computes a built-in example (a site in the south of France at midsummer).",
                 "marlux"};
    marlux_options options;
    add_marlux_options(app, options);
    // A value of 0 or more is an exit code and ends the program here; a negative one means that
    // the command line was parsed and the job should run.
    const int parsed = tools::parse_command_line(app, argc, argv);
    if (parsed >= 0) return parsed;

    std::vector<std::string> errors = finish_marlux_options(app, options);
    // A batch and a weather file are dispatched before finish_instant, because their instants come
    // from the rows of their files and not from the request's time.
    if (options.input->count() > 0) return run_batch(app, options, errors);
    if (options.weather.weather->count() > 0) return run_weather(app, options, errors);
    // Needed by both jobs below: it is the one instant of a spectrum, and for a series it also
    // finishes the request that series_request passes on.
    finish_instant(options, errors);
    if (options.series.from->count() > 0) return run_series(app, options, errors);
    return run_spectrum(app, options, errors);
}
