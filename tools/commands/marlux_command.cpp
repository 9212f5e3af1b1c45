// The marlux command: one clear-sky spectrum for a site, an instant, a surface
// and an atmosphere, as a summary, CSV or JSON, and optionally a plot; or a
// series of instants with their broadband irradiances and daily totals.
//
//   marlux                                   the built-in example
//   marlux --lat -33.9 --lon 18.4 --tz 2 --time 2026-12-21T12:00 --aod 0.1
//   marlux --csv --output spectrum.csv --plot spectrum.png
//   marlux --from 2026-06-21T00:00 --to 2026-06-22T00:00 --step 10min --daily
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "command_line.h"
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
#include "weather_series.h"

#include <fmt/format.h>
#include "products/spectral_mismatch.h"

int main(int argc, char** argv) {
    using namespace tools;
    CLI::App app{"Clear-sky spectral irradiance in 122 bands from 0.3 to 4.0 um for one site and instant, or the\n"
                 "broadband irradiances and daily totals of a series of instants (--from, --to, --step).\n"
                 "With no options it computes a built-in example (a site in the south of France at midsummer).",
                 "marlux"};
    app.get_formatter()->column_width(34);
    add_version_flag(app);

    spectrum_request request;
    number_options numbers;
    auto* time_option = add_site_options(app, numbers, request.site, "Site");
    add_spectrum_options(app, numbers, request);
    tracker_options tracker;
    add_tracker_options(app, tracker);

    output_format format = output_format::automatic;
    add_format_options(app, format);
    std::string output_path;
    std::string plot_path;
    auto* output = app.add_option("--output,-o", output_path,
                                  "Also write the bands to FILE (JSON when FILE ends in .json, CSV otherwise; - is "
                                  "standard output, in place of the summary); for a series, the rows go to FILE "
                                  "instead of standard output")
                       ->option_text("FILE")
                       ->group("Output");
    auto* plot = app.add_option("--plot", plot_path,
                                "Draw the spectra in the unit system of --units into FILE, PNG or SVG by its "
                                "ending; for a series, the course of the broadband irradiances")
                     ->option_text("FILE")
                     ->group("Output");
    bool log_scale = false;
    app.add_flag("--log-scale", log_scale, "Logarithmic irradiance axis in the plot of a spectrum")->group("Output");
    bool bands = false;
    app.add_flag("--bands", bands,
                 "Add the band integrals of the global irradiance on the surface to each row of a series (UV "
                 "0.3-0.4 um, visible 0.4-0.7 um in W/m2 and umol/m2/s, near infrared 0.7-4.0 um); one "
                 "spectrum's summary and JSON always have them")
        ->group("Bands");
    std::string response_path;
    auto* response_option =
        app.add_option("--response", response_path,
                       "Spectral response: a CSV file of wavelength (um, or nm when its header says so) and "
                       "response; adds the response-weighted irradiance")
            ->option_text("FILE")
            ->group("Bands");
    std::string reference_path;
    app.add_option("--reference", reference_path,
                   "Reference spectrum for the spectral mismatch factor of --response: a CSV file of wavelength "
                   "(um, or nm when its header says so) and spectral irradiance")
        ->option_text("FILE")
        ->needs(response_option)
        ->group("Bands");
    marlux_series_options series;
    add_marlux_series_options(app, series, time_option);

    std::string input_path;
    auto* input = app.add_option("--input,-i", input_path,
                                 "Batch file: CSV with a header, one case per row (columns named after the site, "
                                 "time, weather, surface and atmosphere options); one output row per input row "
                                 "with the sun's position and the broadband totals")
                      ->option_text("FILE")
                      ->group("Site")
                      ->excludes(app.get_option("--time"))
                      ->excludes(plot)
                      ->excludes(series.from);
    weather_options weather;
    add_weather_options(app, weather, app.get_option("--time"), series, input);
    unsigned threads = 0;
    app.add_option("--threads", threads, "Threads computing a batch or a series [default: 0, all cores]")
        ->check(number_text())
        ->check(CLI::Range(0u, 4096u))
        ->option_text("N")
        ->group("Output");

    const int parsed = parse_command_line(app, argc, argv);
    if (parsed >= 0) return parsed;

    std::vector<std::string> errors;
    for (const char* name : {"--daily", "--bands", "--spectra", "--plot-spectra"}) {
        if (app.count(name) > 0 && series.from->count() == 0 && weather.weather->count() == 0) {
            errors.push_back(std::string(name) + " requires --from or --weather");
        }
    }
    numbers.read(errors);
    finish_site(app, request.site, errors);
    finish_tracker_options(tracker, errors);
    request.single_axis = tracker.single_axis;
    request.tracker = tracker.axis;
    std::string why;
    if (input->count() > 0) {
        finish_spectrum_request(request, errors);
        if (request.single_axis) errors.push_back("--single-axis applies to one instant, a series or a weather file, not to a batch");
        if (!reference_path.empty()) errors.push_back("--reference applies to one instant, a series or a weather file, not to a batch");
        if (response_option->count() > 0) {
            errors.push_back("--response applies to one instant, a series or a weather file, not to a batch");
        }
        if (format == output_format::summary || format == output_format::json) {
            errors.push_back("a batch is written as CSV only");
        }
        if (output->count() > 0) {
            const std::string problem = check_file_option("--output", output_path, true);
            if (!problem.empty()) errors.push_back(problem);
        }
        return batch_command(app, input_path, output_path, errors,
                             spectrum_batch_columns(request), spectrum_batch_header(), static_cast<int>(threads),
                             !series.no_progress, &request, spectrum_case);
    }
    if (weather.weather->count() > 0) {
        finish_spectrum_request(request, errors);
        if (response_option->count() > 0 && response_path.empty()) errors.push_back("--response needs a file name");
        if (log_scale) errors.push_back("--log-scale applies to the plot of one spectrum, not to a weather file");
        marlux_series_request inputs{request, format, output_path, plot_path, bands, response_path, threads,
                                     reference_path};
        if (errors.empty()) {
            const int code = run_weather_series(app, series, weather, inputs, errors);
            if (code >= 0) return code;
        }
        return usage_errors(app, errors);
    }
    const auto time = products::read_instant(request.site.reference, request.site.time_text, why);
    if (!time) {
        errors.push_back("--time: " + why);
    } else if (errors.empty() && !request.site.set_time(*time, why)) {
        errors.push_back("--time: " + why);
    }
    finish_spectrum_request(request, errors);
    for (const auto& [option, path, dash] : {std::tuple{output, output_path, true}, {plot, plot_path, false}}) {
        if (option->count() == 0) continue;
        const std::string problem = check_file_option(option->get_name(), path, dash);
        if (!problem.empty()) errors.push_back(problem);
    }
    if (plot->count() > 0 && !plot_path.empty() && plot_format_of(plot_path) == plot_format::unknown) {
        errors.push_back("--plot " + plot_path + ": the file name must end in .png or .svg");
    }
    if (response_option->count() > 0 && response_path.empty()) errors.push_back("--response needs a file name");
    if (series.from->count() > 0) {
        if (log_scale) errors.push_back("--log-scale applies to the plot of one spectrum, not to a series");
        marlux_series_request inputs{request, format, output_path, plot_path, bands, response_path, threads,
                                     reference_path};
        if (errors.empty()) {
            const int code = run_marlux_series(app, series, inputs, errors);
            if (code >= 0) return code;
        }
        return usage_errors(app, errors);
    }
    std::optional<products::spectral_response> response;
    if (!response_path.empty()) {
        response = products::read_spectral_response(response_path, why);
        if (!response) errors.push_back("--response: " + why);
    }
    std::optional<products::sampled_curve> reference;
    if (!reference_path.empty()) {
        reference = products::read_reference_spectrum(reference_path, why);
        if (!reference) errors.push_back("--reference: " + why);
    }
    if (response && reference) {
        const std::string undefined = products::mismatch_curves_problem(
            {response->curve.wavelength, response->curve.value}, *reference);
        if (!undefined.empty()) errors.push_back("--reference: no spectral mismatch factor: " + undefined);
    }
    if (!errors.empty()) return usage_errors(app, errors);
    // "--output -" (or /dev/stdout): the bands go to standard output, in place
    // of the summary.
    if (!output_path.empty() && names_standard_output(output_path)) {
        output_path.clear();
        if (format == output_format::automatic) format = output_format::csv;
    }

    // Rows turning about one axis face where the sun's position puts them.
    std::string tracker_line;
    std::optional<products::tracker_orientation> tracked;
    if (request.single_axis) {
        const products::position_inputs in = request.site.library_inputs();
        const products::tracked_sun sun =
            products::track_sun(products::frame_of(request.tracker), in.location, in.date_time, in.weather);
        if (sun.status == 0) {
            const products::tracker_orientation& aimed = sun.surface.orientation;
            request.tilt = sun.surface.tilt;
            request.aspect = sun.surface.aspect;
            tracked = aimed;
            tracker_line = "Single-axis tracker: rotation " + format_float(static_cast<float>(aimed.rotation)) +
                           " deg" +
                           (aimed.stowed ? " (stowed, the sun is down)" : aimed.backtracking ? " (backtracking)" : "") +
                           ", surface tilted " + format_float(request.tilt) + " deg, facing " +
                           format_float(request.aspect) + " deg from north\n";
        }
    }
    const spectrum_result result = compute_spectrum(request, request.units);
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
    if (!warning.empty()) print_messages(app, {warning});
    if (request.ozone < 0.0f) request.ozone_estimated = estimated_ozone(request, result.day_numbers[0]);
    // Totals and band integrals are always in energy units against wavelength.
    const spectrum_result energy =
        request.units == MARLUX_UNITS_ENERGY ? result : compute_spectrum(request, MARLUX_UNITS_ENERGY);
    const broadband_totals totals = integrate_spectra(energy);

    // Every file is written under a temporary name and renamed into place only
    // when all outputs, standard output included, have been written.
    const auto fail = [&app](const std::string& message) {
        print_messages(app, {message});
        return exit_output_failed;
    };
    job_outputs outputs;
    outputs.add_input("--response", response_path);
    outputs.add_input("--reference", reference_path);
    why.clear();
    output_sink* plot_file = plot_path.empty() ? nullptr : outputs.add("--plot", plot_path, why);
    output_sink* output_file = nullptr;
    if (why.empty() && !output_path.empty()) output_file = outputs.add("--output", output_path, why);
    output_sink* standard_output = why.empty() ? outputs.add_standard_output(why) : nullptr;
    if (standard_output == nullptr) return outputs.refused_same_file() ? usage_errors(app, {why}) : fail(why);
    if (plot_file != nullptr) {
        if (!plot_file->close(why)) return fail(why);
        if (!write_spectrum_plot(plot_file->write_path(), request, result, why, {request.units, log_scale})) {
            return fail(plot_file->named(why));
        }
    }
    const bool tilted = surface_is_tilted(request);
    // The mismatch factor of the global spectrum on the surface.
    std::optional<products::mismatch_result> mismatch;
    if (reference && response) {
        const products::sampled_curve curve{response->curve.wavelength, response->curve.value};
        mismatch = model_mismatch(energy.axis, energy.global, curve, *reference);
    }
    // The JSON document with the band integrals added, written once for
    // whichever outputs take it.
    std::string json_document;
    const auto json = [&]() -> const std::string& {
        if (json_document.empty()) {
            nlohmann::ordered_json document = spectrum_json(request, result, request.units, totals);
            document["band_integrals"] = band_json(energy, response);
            if (tracked) {
                document["single_axis_tracker"] = {
                    {"rotation_deg", json_number(static_cast<float>(tracked->rotation))},
                    {"backtracking", tracked->backtracking},
                    {"stowed", tracked->stowed}};
            }
            if (mismatch) {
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
            json_document = json_text(document);
        }
        return json_document;
    };
    if (output_file != nullptr) {
        output_file->write(has_ending(output_path, ".json") ? json() : spectrum_csv(result, request.units));
    }

    std::string text;
    switch (resolve_format(format, stdout)) {
        case output_format::summary:
            text = spectrum_summary(request, result, totals) + tracker_line + band_summary(energy, tilted, response);
            if (mismatch) {
                text += std::isfinite(mismatch->factor)
                            ? "Spectral mismatch factor: " + fmt::format("{:.6f}", mismatch->factor) + " (" +
                                  products::mismatch_rule(*mismatch) + ")\n"
                            : "Spectral mismatch factor: none (no light on the surface)\n";
            }
            break;
        case output_format::json: text = json(); break;
        default: text = spectrum_csv(result, request.units); break;
    }
    standard_output->write(text);
    if (!outputs.commit(why)) return fail(why);
    return exit_ok;
}
