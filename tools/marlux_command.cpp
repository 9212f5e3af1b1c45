// The marlux command: one clear-sky spectrum for a site, an instant, a surface
// and an atmosphere, as a summary, CSV or JSON, and optionally a plot.
//
//   marlux                                   the built-in example
//   marlux --lat -33.9 --lon 18.4 --tz 2 --time 2026-12-21T12:00 --aod 0.1
//   marlux --csv --output spectrum.csv --plot spectrum.png
#include <cstdio>
#include <iostream>
#include <string>

#include "command_line.h"
#include "output_format.h"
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

    spectrum_request request;
    add_site_options(app, request.site);
    app.add_option("--time,-t", request.site.time_text,
                   "Local standard time, YYYY-MM-DDTHH:MM[:SS] (years 1950..2050)")
        ->option_text("TIME=2026-06-21T13:00:00")
        ->group("Site");
    add_weather_options(app, request.site);
    add_spectrum_options(app, request);

    output_format format = output_format::automatic;
    add_format_options(app, format);
    std::string output_path;
    std::string plot_path;
    app.add_option("--output,-o", output_path,
                   "Also write the bands to FILE (JSON when FILE ends in .json, CSV otherwise)")
        ->option_text("FILE")
        ->group("Output");
    app.add_option("--plot", plot_path,
                   "Draw the four spectra (energy units) against wavelength into FILE, PNG or SVG by its ending")
        ->option_text("FILE")
        ->group("Output");

    const int parsed = parse_command_line(app, argc, argv);
    if (parsed >= 0) return parsed;

    std::string why;
    if (!finish_spectrum_request(request, why)) return usage_error(app, why);
    if (!plot_path.empty() && plot_format_of(plot_path) == plot_format::unknown) {
        return usage_error(app, "--plot " + plot_path + ": the file name must end in .png or .svg");
    }

    const spectrum_result result = compute_spectrum(request, request.units);
    if (result.status != 0) {
        const model_inputs checked{request.aerosol_depth, request.water_vapour, request.asymmetry, request.tilt,
                                   request.aspect};
        for (const std::string& line :
             spectral_status_messages(result.status, request.units, request.site, checked)) {
            std::cerr << "marlux: " << line << "\n";
        }
        return exit_rejected_input;
    }
    // Totals and the plot are always in energy units against wavelength.
    const spectrum_result energy =
        request.units == MARLUX_UNITS_ENERGY ? result : compute_spectrum(request, MARLUX_UNITS_ENERGY);
    const broadband_totals totals = integrate_spectra(energy);

    if (!plot_path.empty() && !write_spectrum_plot(plot_path, request, energy, why)) {
        std::cerr << "marlux: " << why << "\n";
        return exit_output_failed;
    }
    if (!output_path.empty()) {
        const bool json = output_path.size() > 5 && output_path.compare(output_path.size() - 5, 5, ".json") == 0;
        const std::string text =
            json ? spectrum_json(request, result, request.units, totals) : spectrum_csv(result, request.units);
        if (!write_file(output_path, text, why)) {
            std::cerr << "marlux: " << why << "\n";
            return exit_output_failed;
        }
    }

    std::string text;
    switch (resolve_format(format, stdout)) {
        case output_format::summary: text = spectrum_summary(request, result, totals); break;
        case output_format::json: text = spectrum_json(request, result, request.units, totals); break;
        default: text = spectrum_csv(result, request.units); break;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? exit_ok : exit_output_failed;
}
