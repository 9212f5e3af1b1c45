/*
 * Sets up a job of rows from an hourly weather file and hands it to run_series_job. Mistakes in
 * the options and a file that cannot be read are gathered in one list, so that a single run
 * reports them together. When there are none, the site comes from the file's header or from the
 * options, is checked, and feeds a weather_source that the job points to. The warning on omitted
 * hours is built last, since part of its count comes from that source.
 */
#include "weather_series.h"

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "ordered_blocks.h"
#include "products/input_defaults.h"
#include "products/weather_file.h"
#include "spectra_netcdf.h"
#include "status_message.h"
#include "weather_rows.h"

namespace tools {

namespace {

bool read_year(const std::string& text, int& year) {
    // At most five digits, so std::stoi cannot overflow: the largest value is 99999. Signs and
    // spaces are refused by the loop below, while leading zeros pass, so "02001" reads as 2001.
    // The range of years is left to the caller.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    year = std::stoi(text);
    return true;
}

}  // namespace

// The options `time`, `series.from` and, when given, `input` must already exist, because the
// exclusions are tied to their pointers.
void add_weather_options(CLI::App& app, weather_options& weather, CLI::Option* time,
                         const marlux_series_options& series, CLI::Option* input) {
    weather.weather = app.add_option("--weather", weather.path,
                                     "Hourly weather file, EPW (site from its header) or CSV with a header (year, "
                                     "month, day, hour and any of pressure, temperature, water, aod, albedo, ghi, dni, dhi): "
                                     "one row per hour, computed at the middle of the hour on the file's "
                                     "standard time")
                         ->option_text("FILE")
                         ->excludes(time)
                         ->excludes(series.from)
                         ->group("Series");
    if (input != nullptr) weather.weather->excludes(input);
    weather.year = app.add_option("--year", weather.year_text,
                                  "Compute every hour of --weather in this year (" + std::to_string(products::first_year) + ".." +
                                      std::to_string(products::last_year) +
                                      "), not in the year each line gives; February 29 is left out of a common year")
                       ->option_text("YEAR")
                       ->needs(weather.weather)
                       ->group("Series");
    weather.sky = app.add_option("--sky", weather.sky_text,
                                 "The sky of --weather's hours: clear (the model's clear sky, the default) or "
                                 "measured (the spectra carry the file's measured global, direct normal and "
                                 "diffuse irradiance); either adds the columns sky, clearness and sky_flags")
                      ->option_text("clear|measured")
                      ->needs(weather.weather)
                      ->group("Series");
}

int run_weather_series(const CLI::App& app, const marlux_series_options& series, const weather_options& weather,
                       const marlux_series_request& inputs, std::vector<std::string>& errors) {
    // The caller's list may already hold messages, so success is judged by whether it has grown,
    // not by whether it is empty.
    const std::size_t errors_before = errors.size();
    std::string why;
    // 0 stands for no --year: the rows then keep the year of their own lines. A text that
    // read_year refuses also leaves 0 here, but its error ends the run before any row is computed.
    int fixed_year = 0;
    if (weather.year->count() > 0 &&
        (!read_year(weather.year_text, fixed_year) || fixed_year < products::first_year || fixed_year > products::last_year)) {
        errors.push_back("--year: '" + weather.year_text + "' is not a year from " +
                         std::to_string(products::first_year) + " to " + std::to_string(products::last_year));
    }
    series_job job;
    check_series_request(app, series, inputs, "the rows of a weather file are", true, job.settings, errors);
    if (weather.sky->count() > 0) {
        if (weather.sky_text == "clear") {
            job.settings.sky = irradiance_settings::sky_kind::clear;
        } else if (weather.sky_text == "measured") {
            job.settings.sky = irradiance_settings::sky_kind::measured;
        } else {
            errors.push_back("--sky: '" + weather.sky_text + "' is neither clear nor measured");
        }
    }
    std::optional<products::weather_data> data;
    if (weather.path.empty()) {
        errors.push_back("--weather needs a file name");
    } else {
        // The file is read even after an error in the options, so that its own mistakes are
        // reported in the same run.
        data = products::read_weather(weather.path, why, {fixed_year, true});
        if (!data) errors.push_back("--weather: " + why);
    }
    // The site: an EPW file's header, or the options for a plain CSV.
    site_inputs& site = job.settings.request.site;
    if (data && data->site.given) {
        // The header's site wins outright, so an option that would contradict it is an error
        // rather than silently ignored.
        for (const char* option : {"--latitude", "--longitude", "--time-zone", "--utc", "--elevation"}) {
            if (app.count(option) > 0) {
                errors.push_back(std::string(option) + ": the EPW file " + weather.path +
                                 " gives the site and its standard time zone");
            }
        }
        site.latitude = static_cast<float>(data->site.latitude);
        site.longitude = static_cast<float>(data->site.longitude);
        site.time_zone = static_cast<float>(data->site.time_zone);
        // Reset first, so that nothing of a reference given on the command line remains beside the
        // header's fixed offset in hours.
        site.reference = products::time_reference{};
        site.reference.type = products::time_reference::kind::hours;
        site.reference.hours = site.time_zone;
        site.elevation = static_cast<float>(data->site.elevation);
        // Hours without a pressure take --pressure, or the standard
        // atmosphere's at the station's elevation.
        if (app.count("--pressure") == 0) site.pressure = products::standard_pressure(site.elevation);
    } else if (site.reference.type == products::time_reference::kind::zone) {
        errors.push_back("--time-zone: a weather file's hours are standard time; give its offset in hours");
    }
    // Past this point `data` holds a value, because both ways of leaving it empty have added an
    // error. The dereferences below rely on that.
    if (errors.size() != errors_before) return -1;
    // A site out of range is a rejected input with its own exit code, not a usage error: the
    // messages are printed here and -1 is not returned.
    const std::vector<std::string> site_problems = site_rejections(site);
    if (!site_problems.empty()) {
        print_messages(app, site_problems);
        return exit_rejected_input;
    }

    // The plots draw every hour on the calendar of one year (--year, or the
    // first hour's), so that a typical year's months follow each other.
    const int plot_year = fixed_year != 0 ? fixed_year : (data->hours.empty() ? 2001 : data->hours.front().year);
    // The job keeps a bare pointer to this local, so the source must outlive run_series_job, which
    // is why both stay in this scope.
    const weather_source source(job.settings.request, *data, fixed_year, plot_year, weather.path,
                                job.settings.sky != irradiance_settings::sky_kind::none);
    job.source = &source;
    job.threads = inputs.threads > 0 ? static_cast<int>(inputs.threads) : available_cores();
    job.netcdf_instants = spectra_netcdf::growing;
    job.calendar_year = plot_year;
    job.settings.hourly_weather = true;
    for (const products::weather_problem& problem : data->problems) job.problems.push_back(problem.message);
    job.read_files.emplace_back("--weather", weather.path);
    // February 29 of a common year, left out by the reader.
    if (const auto left_out = static_cast<std::int64_t>(data->left_out.size()) + source.left_out(); left_out > 0) {
        job.warning = "warning: " + std::to_string(left_out) + " hour" + (left_out == 1 ? "" : "s") +
                      " of February 29 left out: " +
                      (fixed_year != 0 ? std::to_string(fixed_year) + " is a common year"
                                       : std::string("their years are common years"));
    }
    return run_series_job(app, series, inputs, job);
}

}  // namespace tools
