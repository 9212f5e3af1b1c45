// The series mode of the marlux command: --from, --to and --step give the
// instants; each row holds the sun's position and the broadband irradiances,
// and --daily, --spectra, --bands, --response and the plots add to it.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "job_outputs.h"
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

// Every output of a series, opened before any work: two of them on one file
// are refused then, and none is put into place unless all are whole. The
// rows go to --output or to standard output, which the daily table also
// takes.
struct series_outputs {
    job_outputs set;
    output_sink* spectra = nullptr;          // --spectra
    output_sink* rows_file = nullptr;        // --output
    output_sink* standard_output = nullptr;  // when the rows or the daily table go there
    output_sink* course = nullptr;           // --plot
    output_sink* map = nullptr;              // --plot-spectra
    bool rows_to_output = false;
    output_sink& rows() { return rows_to_output ? *rows_file : *standard_output; }
};

// False with `why` when an output cannot be opened or is the file of another
// (then `out.set.refused_same_file()`: the command line's fault).
bool open_series_outputs(const marlux_series_options& series, const marlux_series_request& inputs,
                         series_outputs& out, std::string& why);

// Checks the series' options (appending one message per mistake to
// `errors`), then, when there are none, computes and writes the series and
// returns the exit code. Returns -1 when `errors` has grown.
int run_marlux_series(const CLI::App& app, marlux_series_options& series, const marlux_series_request& inputs,
                      std::vector<std::string>& errors);

}  // namespace tools
