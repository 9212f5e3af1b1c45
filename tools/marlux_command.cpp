// The marlux command: one clear-sky spectrum for a site, an instant, a surface
// and an atmosphere, as a summary, CSV or JSON, and optionally a plot.
//
//   marlux                                   the built-in example
//   marlux --lat -33.9 --lon 18.4 --tz 2 --time 2026-12-21T12:00 --aod 0.1
//   marlux --csv --output spectrum.csv --plot spectrum.png
#include <string>
#include <tuple>
#include <vector>

#include "command_line.h"
#include "engine_check.h"
#include "output_format.h"
#include "output_sink.h"
#include "ordered_blocks.h"
#include "spectrum_batch.h"
#include "spectrum_plot.h"
#include "spectrum_report.h"
#include "spectrum_request.h"
#include "status_message.h"

int main(int argc, char** argv) {
    using namespace tools;
    CLI::App app{"Clear-sky spectral irradiance in 122 bands from 0.3 to 4.0 um for one site and instant.\n"
                 "With no options it computes a built-in example (a site in the south of France at midsummer).",
                 "marlux"};
    app.get_formatter()->column_width(34);
    add_version_flag(app);

    // The options write into this object through references and pointers, so it has to live
    // through parsing and the reading of the numbers.
    spectrum_request request;
    number_options numbers;
    add_site_options(app, numbers, request.site, "Site");
    add_spectrum_options(app, numbers, request);

    output_format format = output_format::automatic;
    add_format_options(app, format);
    std::string output_path;
    std::string plot_path;
    auto* output = app.add_option("--output,-o", output_path,
                                  "Also write the bands to FILE (JSON when FILE ends in .json, CSV otherwise; - is "
                                  "standard output, in place of the summary)")
                       ->option_text("FILE")
                       ->group("Output");
    auto* plot = app.add_option("--plot", plot_path,
                                "Draw the four spectra (energy units) against wavelength into FILE, PNG or SVG by "
                                "its ending")
                     ->option_text("FILE")
                     ->group("Output");

    std::string input_path;
    // Each row of a batch has its own instant and no single spectrum is left to draw, so --time
    // and --plot are excluded. The lookup of --time relies on add_site_options having run.
    auto* input = app.add_option("--input,-i", input_path,
                                 "Batch file: CSV with a header, one case per row (columns named after the site, "
                                 "time, weather, surface and atmosphere options); one output row per input row "
                                 "with the sun's position and the broadband totals")
                      ->option_text("FILE")
                      ->group("Site")
                      ->excludes(app.get_option("--time"))
                      ->excludes(plot);
    unsigned threads = 0;
    app.add_option("--threads", threads, "Threads computing a batch [default: 0, all cores]")
        ->check(number_text())
        ->check(CLI::Range(0u, 4096u))
        ->option_text("N")
        ->group("Output");

    const int parsed = parse_command_line(app, argc, argv);
    if (parsed >= 0) return parsed;

    // Mistakes are gathered here and reported together, so that several can be mended after one
    // run.
    std::vector<std::string> errors;
    numbers.read(errors);
    finish_site(app, request.site, errors);
    std::string why;
    if (input->count() > 0) {
        // A batch leaves through this branch and computes no single spectrum. The errors found so
        // far go to batch_command along with the request that holds the options' values.
        finish_spectrum_request(request, errors);
        if (format == output_format::summary || format == output_format::json) {
            errors.push_back("a batch is written as CSV only");
        }
        if (output->count() > 0) {
            const std::string problem = check_file_option("--output", output_path, true);
            if (!problem.empty()) errors.push_back(problem);
        }
        // "-" and a missing --output both arrive as an empty path.
        return batch_command(app, input_path, output_path == "-" ? "" : output_path, errors,
                             spectrum_batch_columns(request), spectrum_batch_header(), static_cast<int>(threads),
                             &request, spectrum_case);
    }
    const auto time = parse_civil_time(request.site.time_text, why);
    if (!time) {
        // The time is set only when the site's options raised no error, so a bad site brings no
        // follow-up complaint about the instant. A text that cannot be parsed is reported in
        // either case.
        errors.push_back("--time: " + why);
    } else if (errors.empty() && !request.site.set_time(*time, why)) {
        errors.push_back("--time: " + why);
    }
    // Comes after the time, so that a malformed ozone or reflectance does not keep set_time from
    // running.
    finish_spectrum_request(request, errors);
    // The third element says whether "-" is accepted as a path: it is for --output, but not for
    // --plot.
    for (const auto& [option, path, dash] : {std::tuple{output, output_path, true}, {plot, plot_path, false}}) {
        if (option->count() == 0) continue;
        const std::string problem = check_file_option(option->get_name(), path, dash);
        if (!problem.empty()) errors.push_back(problem);
    }
    if (plot->count() > 0 && !plot_path.empty() && plot_format_of(plot_path) == plot_format::unknown) {
        errors.push_back("--plot " + plot_path + ": the file name must end in .png or .svg");
    }
    // Up to here no output has been opened, so a mistake on the command line leaves existing files
    // as they were.
    if (!errors.empty()) return usage_errors(app, errors);
    // "--output -": the bands go to standard output, in place of the summary.
    if (output_path == "-") {
        // With the path empty, the file branch below is skipped and the bands are written once, by
        // the code for standard output.
        output_path.clear();
        // An explicitly chosen format is kept: "--json --output -" writes JSON.
        if (format == output_format::automatic) format = output_format::csv;
    }

    // This call uses the units asked for; its status is judged together with the site's own
    // rejections below.
    const spectrum_result result = compute_spectrum(request, request.units);
    // Asked for even when the model accepts the call, so either source alone is enough to reject
    // the run.
    std::vector<std::string> rejected = site_rejections(request.site);
    if (result.status != 0) {
        // Filled by position, in the order of model_inputs, with the values the call above
        // received.
        const model_inputs checked{request.units, request.aerosol_depth, request.water_vapour, request.asymmetry,
                                   request.tilt, request.aspect};
        const std::vector<std::string> model = model_input_messages(checked, spectral_engine_check(request),
                                                                    request.site, "--time " + request.site.time_text);
        rejected.insert(rejected.end(), model.begin(), model.end());
    }
    if (!rejected.empty()) {
        print_messages(app, rejected);
        return exit_rejected_input;
    }
    // A doubtful time zone is only a warning: the message is printed and the run goes on.
    const std::string warning = time_zone_warning(request.site.reference, request.site.longitude,
                                                  utc_of(request.site));
    if (!warning.empty()) print_messages(app, {warning});
    // The estimate needs the day number that the model returned, so it cannot be made before the
    // call. It is kept apart from `ozone`, which stays negative and so still asks the model to
    // estimate in a second call.
    if (request.ozone < 0.0f) request.ozone_estimated = estimated_ozone(request, result.day_numbers[0]);
    // Totals and the plot are always in energy units against wavelength.
    const spectrum_result energy =
        request.units == MARLUX_UNITS_ENERGY ? result : compute_spectrum(request, MARLUX_UNITS_ENERGY);
    // With --units photons the bands are written in photons while these totals are still energy,
    // taken from the second call.
    const broadband_totals totals = integrate_spectra(energy);

    // Every file is written under a temporary name and renamed into place only
    // when all outputs, standard output included, have been written.
    const auto fail = [&app](const std::string& message) {
        print_messages(app, {message});
        return exit_output_failed;
    };
    // Declared outside the branch because its commit comes at the very end.
    output_sink plot_file;
    if (!plot_path.empty()) {
        // The sink is opened and closed at once only to obtain the temporary file; the plot is
        // then written to it by path, not through the sink.
        if (!plot_file.open_file(plot_path, why) || !plot_file.close(why)) return fail(why);
        if (!write_spectrum_plot(plot_file.temporary_path(), request, energy, why)) {
            // An error from the plot writer may name the temporary file, so the path the user
            // typed is put in its place.
            const std::size_t at = why.find(plot_file.temporary_path());
            if (at != std::string::npos) why.replace(at, plot_file.temporary_path().size(), plot_path);
            return fail(why);
        }
    }
    output_sink output_file;
    if (!output_path.empty()) {
        // The file's format follows its name alone and not the format options: "--csv --output
        // a.json" writes JSON to the file and CSV to standard output.
        const std::string text = has_ending(output_path, ".json")
                                     ? spectrum_json(request, result, request.units, totals)
                                     : spectrum_csv(result, request.units);
        if (!output_file.open_file(output_path, why)) return fail(why);
        output_file.write(text);
        // write returns nothing, so a failure is learned from close.
        if (!output_file.close(why)) return fail(why);
    }

    std::string text;
    switch (resolve_format(format, stdout)) {
        case output_format::summary: text = spectrum_summary(request, result, totals); break;
        case output_format::json: text = spectrum_json(request, result, request.units, totals); break;
        default: text = spectrum_csv(result, request.units); break;
    }
    output_sink standard_output;
    standard_output.open_standard_output();
    standard_output.write(text);
    // Closed before either commit: if standard output fails, the command returns here and neither
    // file is renamed into place.
    if (!standard_output.close(why)) return fail(why);
    // Both commits are called even when --plot or --output was not given, so a sink that was never
    // opened has to report success.
    if (!plot_file.commit(why) || !output_file.commit(why)) return fail(why);
    return exit_ok;
}
