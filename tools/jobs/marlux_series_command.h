// The series mode of the marlux command: --from, --to and --step give the
// instants; each row holds the sun's position and the broadband irradiances,
// and --daily, --spectra, --bands, --response and the plots add to it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "irradiance_run.h"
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
    std::string daily_rule = "daylight";  // or "rows": the trapezoid rule on the rows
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
    bool photon_energy = false;     // --ape: the average photon energy, over 0.3-4.0 um
    std::string photon_range_text;  // --ape-range A:B: over that range instead
    std::optional<products::bifacial_rows> rows;  // --rows: the rear's columns
    std::optional<double> bifaciality;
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

// The checks that a --from/--to series and a weather file share, appending
// one message per mistake to `errors`: the rows are CSV (`rows` names them in
// the message), --daily and --output -, the files of --spectra and the plots
// (`with_plot`: --plot too, which the command checks for a series), and the
// response and reference curves, read into `settings`.
void check_series_request(const CLI::App& app, const marlux_series_options& series,
                          const marlux_series_request& inputs, const std::string& rows, bool with_plot,
                          irradiance_settings& settings, std::vector<std::string>& errors);

// A job of rows, checked and ready: what it computes, and how it ends.
struct series_job {
    irradiance_settings settings;
    const irradiance_source* source = nullptr;
    int threads = 1;
    // The instants a NetCDF file of spectra holds, or spectra_netcdf::growing.
    std::int64_t netcdf_instants = -1;
    // The plots draw every row on this year's calendar (a weather file); 0:
    // on the rows' own time line.
    int calendar_year = 0;
    // Printed after the outputs are in place, before the source's notes and
    // `warning`; any of them, or a note, makes the exit code that of a
    // rejected input.
    std::vector<std::string> problems;
    std::string warning;
    // The files the job reads besides the response and the reference (the
    // weather file): no output may be one of them.
    std::vector<std::pair<std::string, std::string>> read_files;  // option, path
    // What --summary says of a series after its site: " from ... to ... (N
    // instants at STEP)" (a weather file is named by its file).
    std::string title;
};

// Opens every output, computes and writes the job, and returns the exit code.
int run_series_job(const CLI::App& app, const marlux_series_options& series, const marlux_series_request& inputs,
                   const series_job& job);

// Checks the series' options (appending one message per mistake to
// `errors`), then, when there are none, computes and writes the series and
// returns the exit code. Returns -1 when `errors` has grown.
int run_marlux_series(const CLI::App& app, marlux_series_options& series, const marlux_series_request& inputs,
                      std::vector<std::string>& errors);

}  // namespace tools
