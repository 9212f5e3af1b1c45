// The marlux command over an hourly weather file (--weather): one row per
// hour of the file, computed at the middle of the hour on the file's standard
// time with the file's pressure, temperature, precipitable water, aerosol
// optical depth and albedo where it gives them, and the options (or their
// defaults) where it does not; a last column names the inputs taken from the
// file. --sky measured shapes each hour's spectra to the file's measured
// global, direct and diffuse irradiance (measured_sky.h). --daily sums each day's hours, --spectra writes the spectra (CSV or
// NetCDF), and the plots draw the hours on one year's calendar.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "marlux_series_command.h"

namespace tools {

struct weather_options {
    std::string path;
    std::string year_text;  // --year: every row in that year
    std::string sky_text;   // --sky: clear or measured
    CLI::Option* weather = nullptr;
    CLI::Option* year = nullptr;
    CLI::Option* sky = nullptr;
};

// --weather, --year and --sky (group "Series"); --weather excludes the instant, the
// series and a batch.
void add_weather_options(CLI::App& app, weather_options& weather, CLI::Option* time,
                         const marlux_series_options& series, CLI::Option* input);

// Reads the file and writes the rows (or the daily table). Returns the exit
// code, or -1 when `errors` has grown (a usage error).
int run_weather_series(const CLI::App& app, const marlux_series_options& series, const weather_options& weather,
                       const marlux_series_request& inputs, std::vector<std::string>& errors);

}  // namespace tools
