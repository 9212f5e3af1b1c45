// The series mode of the marlux command: --from, --to and --step give the
// instants; each row holds the sun's position and the broadband irradiances,
// and --daily, --spectra, --bands, --response and the plots add to it.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "output_format.h"
#include "spectrum_request.h"

namespace tools {

struct marlux_series_options {
    std::string from_text;
    std::string to_text;
    std::string step_text = "1h";
    bool no_progress = false;
    bool daily = false;
    std::string daily_unit = "Wh";
    std::string spectra_path;
    std::string map_plot_path;
    CLI::Option* from = nullptr;
    CLI::Option* spectra = nullptr;
    CLI::Option* map_plot = nullptr;
};

// The options that only a series takes; `time` (--time) excludes a series.
// --daily, --bands, --spectra and --plot-spectra also serve a weather file: the command
// checks that one of the two is given.
void add_marlux_series_options(CLI::App& app, marlux_series_options& series, CLI::Option* time);

// Everything the command gathered that a series uses besides its own options.
struct marlux_series_request {
    spectrum_request request;
    output_format format = output_format::automatic;
    std::string output_path;  // the rows go there instead of standard output
    std::string plot_path;    // the day's course
    bool bands = false;
    std::string response_path;
    unsigned threads = 0;     // 0: all cores
    std::string reference_path;  // with response_path: the mismatch factor
};

// Checks the series' options (appending one message per mistake to
// `errors`), then, when there are none, computes and writes the series and
// returns the exit code. Returns -1 when `errors` has grown.
int run_marlux_series(const CLI::App& app, marlux_series_options& series, const marlux_series_request& inputs,
                      std::vector<std::string>& errors);

}  // namespace tools
