#include "weather_series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "daily_report.h"
#include "irradiance_run.h"
#include "job_outputs.h"
#include "output_format.h"
#include "output_sink.h"
#include "products/option_messages.h"
#include "products/weather_file.h"
#include "plot_page.h"
#include "spectra_netcdf.h"
#include "series_plots.h"
#include "status_message.h"

namespace tools {

namespace {

// The inputs an hour may take from the file, as the last column names them.
const char* const input_names[] = {"pressure", "temperature", "water", "aod", "albedo"};

bool read_year(const std::string& text, int& year) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    year = std::stoi(text);
    return true;
}

}  // namespace

void add_weather_options(CLI::App& app, weather_options& weather, CLI::Option* time,
                         const marlux_series_options& series, CLI::Option* input) {
    weather.weather = app.add_option("--weather", weather.path,
                                     "Hourly weather file, EPW (site from its header) or CSV with a header (year, "
                                     "month, day, hour and any of pressure, temperature, water, aod, albedo): "
                                     "one row per hour, computed at the middle of the hour on the file's "
                                     "standard time")
                         ->option_text("FILE")
                         ->excludes(time)
                         ->excludes(series.from)
                         ->group("Series");
    if (input != nullptr) weather.weather->excludes(input);
    weather.year = app.add_option("--year", weather.year_text,
                                  "Compute every hour of --weather in this year (1950..2050), not in the year "
                                  "each line gives; February 29 is left out of a common year")
                       ->option_text("YEAR")
                       ->needs(weather.weather)
                       ->group("Series");
}

int run_weather_series(const CLI::App& app, const marlux_series_options& series, const weather_options& weather,
                       const marlux_series_request& inputs, std::vector<std::string>& errors) {
    const std::size_t errors_before = errors.size();
    std::string why;
    int fixed_year = 0;
    if (weather.year->count() > 0 &&
        (!read_year(weather.year_text, fixed_year) || fixed_year < 1950 || fixed_year > 2050)) {
        errors.push_back("--year: '" + weather.year_text + "' is not a year from 1950 to 2050");
    }
    if (inputs.format == output_format::summary || inputs.format == output_format::json ||
        has_ending(inputs.output_path, ".json")) {
        errors.push_back("the rows of a weather file are written as CSV only");
    }
    if (series.daily && !inputs.output_path.empty() && names_standard_output(inputs.output_path)) {
        errors.push_back("--daily writes its table to standard output: --output - would put the rows there too");
    }
    for (const auto& [option, path] : {std::pair{"--plot", inputs.plot_path},
                                       std::pair{"--plot-spectra", series.map_plot_path}}) {
        if (app.count(option) == 0) continue;
        const std::string problem = check_file_option(option, path, false);
        if (!problem.empty()) {
            errors.push_back(problem);
        } else if (plot_format_of(path) == plot_format::unknown) {
            errors.push_back(std::string(option) + " " + path + ": the file name must end in .png or .svg");
        }
    }
    if (series.spectra->count() > 0) {
        const std::string problem = check_file_option("--spectra", series.spectra_path, false);
        if (!problem.empty()) errors.push_back(problem);
    }
    std::optional<products::weather_data> data;
    if (weather.path.empty()) {
        errors.push_back("--weather needs a file name");
    } else {
        data = products::read_weather(weather.path, why, {fixed_year, true});
        if (!data) errors.push_back("--weather: " + why);
    }
    irradiance_settings settings;
    settings.request = inputs.request;
    settings.bands = inputs.bands;
    // The spectra as CSV text per hour, or gathered for a NetCDF file
    // written whole at the end (its length is known only then).
    const bool to_netcdf = !series.spectra_path.empty() && has_ending(series.spectra_path, ".nc");
    settings.spectra = !series.spectra_path.empty() && !to_netcdf;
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
        if (settings.response && settings.reference) {
            const std::string undefined =
                products::mismatch_curves_problem(settings.reference_response, *settings.reference);
            if (!undefined.empty()) errors.push_back("--reference: no spectral mismatch factor: " + undefined);
        }
    }
    // The site: an EPW file's header, or the options for a plain CSV.
    site_inputs& site = settings.request.site;
    if (data && data->site.given) {
        for (const char* option : {"--latitude", "--longitude", "--time-zone", "--utc", "--elevation"}) {
            if (app.count(option) > 0) {
                errors.push_back(std::string(option) + ": the EPW file " + weather.path +
                                 " gives the site and its standard time zone");
            }
        }
        site.latitude = static_cast<float>(data->site.latitude);
        site.longitude = static_cast<float>(data->site.longitude);
        site.time_zone = static_cast<float>(data->site.time_zone);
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
    if (errors.size() != errors_before) return -1;
    const std::vector<std::string> site_problems = site_rejections(site);
    if (!site_problems.empty()) {
        print_messages(app, site_problems);
        return exit_rejected_input;
    }

    const auto fail = [&app](const std::string& message) {
        print_messages(app, {message});
        return exit_output_failed;
    };
    std::vector<std::string> messages;
    for (const products::weather_problem& problem : data->problems) messages.push_back(problem.message);

    // Every output of the job, opened before any hour is computed: two of
    // them on one file are refused here, and none is put into place unless
    // all are whole.
    const bool rows_to_output = !inputs.output_path.empty() && !names_standard_output(inputs.output_path);
    const bool rows_wanted = !series.daily || rows_to_output;
    const bool course_plot = !inputs.plot_path.empty();
    const bool map_plot = !series.map_plot_path.empty();
    series_outputs opened;
    opened.set.add_input("--weather", weather.path);
    if (!open_series_outputs(series, inputs, opened, why)) {
        return opened.set.refused_same_file() ? usage_errors(app, {why}) : fail(why);
    }
    job_outputs& outputs = opened.set;
    output_sink* const spectra_file = opened.spectra;
    output_sink* const standard_output = opened.standard_output;
    output_sink* const course_file = opened.course;
    output_sink* const map_file = opened.map;
    output_sink& rows = opened.rows();

    std::string spectra_text;
    if (settings.spectra) spectra_file->write(spectra_csv_header(site, settings.request.units));
    spectra_block netcdf_block;
    float spectral_axis[MARLUX_BANDS] = {};
    if (rows_wanted) {
        std::string header = irradiance_csv_header(settings);
        header.pop_back();
        rows.write(header + ",from_file\n");
    }

    // Inputs the file leaves out come from the options (or their defaults).
    const spectrum_request given = settings.request;
    std::array<float, 12> one_value{};
    products::read_reflectance({"0.5"}, read_decimal, one_value, why);  // the wavelengths of one value for all
    irradiance_gathered gathered;
    const std::vector<daily_column> columns = daily_columns(settings, false);
    gathered.whole.totals.assign(columns.size(), 0.0);
    // February 29 of a common year, left out by the reader.
    auto left_out = static_cast<std::int64_t>(data->left_out.size());
    std::string text;
    // The plot's time line: every hour on the calendar of one year (--year,
    // or the first hour's), so that a typical year's months follow each other.
    const bool gather_days = series.daily || course_plot;
    const int plot_year = fixed_year != 0 ? fixed_year : (data->hours.empty() ? 2001 : data->hours.front().year);
    const std::size_t course_stride =
        std::max<std::size_t>(1, (data->hours.size() + max_course_points - 1) / max_course_points);
    const std::size_t map_stride =
        std::max<std::size_t>(1, (data->hours.size() + max_map_columns - 1) / max_map_columns);
    float surface_global[MARLUX_BANDS];
    std::size_t hour_index = 0;
    for (const products::weather_hour& hour : data->hours) {
        const int year = fixed_year != 0 ? fixed_year : hour.year;
        if (hour.month == 2 && hour.day == 29 && products::days_in_month(year, 2) == 28) {
            ++left_out;
            continue;
        }
        const products::hour_middle middle = products::middle_of_hour(year, hour);
        spectrum_request& request = settings.request;
        request = given;
        std::string from_file;
        const auto take = [&from_file](double value, int index, float& target) {
            if (std::isnan(value)) return;
            target = static_cast<float>(value);
            if (!from_file.empty()) from_file += '+';
            from_file += input_names[index];
        };
        take(hour.pressure, 0, request.site.pressure);
        take(hour.temperature, 1, request.site.temperature);
        take(hour.water, 2, request.water_vapour);
        take(hour.aerosol_depth, 3, request.aerosol_depth);
        float albedo = 0.0f;
        take(hour.albedo, 4, albedo);
        if (!std::isnan(hour.albedo)) {
            request.ground_reflectance = one_value;
            for (int i = 6; i < 12; ++i) request.ground_reflectance[i] = albedo;
        }
        const std::string where = weather.path + ":" + std::to_string(hour.line);
        const products::civil_time at{middle.year, middle.month, middle.day, middle.hour, middle.minute, 0};
        if (!request.site.set_time(at, why)) {
            messages.push_back(where + ": " + why);
            continue;
        }
        spectra_text.clear();
        spectrum_result chosen;
        const irradiance_instant row = compute_irradiance(settings, request.site, no_offset,
                                                          settings.spectra ? &spectra_text : nullptr,
                                                          map_plot ? surface_global : nullptr,
                                                          to_netcdf ? &chosen : nullptr);
        if (row.status != 0) {
            for (const std::string& line :
                 request_input_messages(request, request.units, where + " (" + products::format_civil_time(at) + ")")) {
                messages.push_back(where + ": " + line);
            }
            continue;
        }
        if (rows_wanted) {
            text.clear();
            append_irradiance_row(text, settings, row);
            text.pop_back();
            text += ',';
            text += from_file.empty() ? "none" : from_file;
            text += '\n';
            rows.write(text);
        }
        if (settings.spectra) spectra_file->write(spectra_text);
        if (to_netcdf) {
            std::copy(chosen.axis, chosen.axis + MARLUX_BANDS, spectral_axis);
            netcdf_block.utc_seconds.push_back(
                static_cast<double>(utc_of(request.site).time_since_epoch().count()));
            netcdf_block.zenith.push_back(row.zenith);
            netcdf_block.azimuth.push_back(row.azimuth);
            netcdf_block.extraterrestrial.insert(netcdf_block.extraterrestrial.end(), chosen.extraterrestrial,
                                                 chosen.extraterrestrial + MARLUX_BANDS);
            netcdf_block.direct.insert(netcdf_block.direct.end(), chosen.direct, chosen.direct + MARLUX_BANDS);
            netcdf_block.diffuse.insert(netcdf_block.diffuse.end(), chosen.diffuse, chosen.diffuse + MARLUX_BANDS);
            netcdf_block.global.insert(netcdf_block.global.end(), chosen.global, chosen.global + MARLUX_BANDS);
        }
        const std::size_t index = hour_index++;
        const bool on_plot_calendar =
            !(middle.month == 2 && middle.day == 29 && products::days_in_month(plot_year, 2) == 28);
        const products::civil_time on_line{plot_year, middle.month, middle.day, middle.hour, middle.minute, 0};
        const double plot_seconds =
            on_plot_calendar ? static_cast<double>(products::to_time_point(on_line).time_since_epoch().count()) : 0.0;
        if (map_plot && on_plot_calendar && index % map_stride == 0 &&
            (gathered.map_seconds.empty() || plot_seconds > gathered.map_seconds.back())) {
            if (gathered.map_seconds.empty()) {
                const spectrum_result axis = compute_spectrum(request, MARLUX_UNITS_ENERGY);
                std::copy(axis.axis, axis.axis + MARLUX_BANDS, gathered.axis);
            }
            gathered.map_seconds.push_back(plot_seconds);
            gathered.map.insert(gathered.map.end(), surface_global, surface_global + MARLUX_BANDS);
        }
        if (course_plot && index % course_stride == 0 && on_plot_calendar) {
            const double seconds = plot_seconds;
            if (gathered.course.empty() || seconds > gathered.course.back().seconds) {
                gathered.course.push_back({seconds, static_cast<float>(row.extraterrestrial_horizontal),
                                           static_cast<float>(row.direct_normal),
                                           static_cast<float>(row.diffuse_horizontal),
                                           static_cast<float>(row.global_horizontal),
                                           static_cast<float>(row.global_surface)});
            }
        }
        if (gather_days) {
            // Each hour stands for its whole hour: its middle's values times 3600 s.
            const products::civil_time date{year, hour.month, hour.day, 0, 0, 0};
            if (gathered.days.empty() || gathered.days.back().date.year != date.year ||
                gathered.days.back().date.month != date.month || gathered.days.back().date.day != date.day) {
                products::day_total opened;
                opened.date = date;
                opened.totals.assign(columns.size(), 0.0);
                gathered.days.push_back(opened);
            }
            products::day_total& day = gathered.days.back();
            const std::vector<double> values = daily_components(settings, row);
            for (std::size_t c = 0; c < values.size() && c < day.totals.size(); ++c) {
                day.totals[c] += values[c] * 3600.0;
                gathered.whole.totals[c] += values[c] * 3600.0;
            }
            day.covered_seconds += 3600.0;
            gathered.whole.covered_seconds += 3600.0;
        }
    }
    if (left_out > 0) {
        messages.push_back("warning: " + std::to_string(left_out) + " hour" + (left_out == 1 ? "" : "s") +
                           " of February 29 left out: " +
                           (fixed_year != 0 ? std::to_string(fixed_year) + " is a common year"
                                            : std::string("their years are common years")));
    }
    if (rows_to_output && !rows.close(why)) return fail(rows.named(why));
    if (settings.spectra && !spectra_file->close(why)) return fail(spectra_file->named(why));
    if (to_netcdf) {
        if (netcdf_block.utc_seconds.empty()) return fail("--spectra: no hour of the file was computed");
        if (!spectra_file->close(why)) return fail(why);
        spectra_netcdf netcdf;
        if (!netcdf.create(spectra_file->write_path(), settings,
                           static_cast<std::int64_t>(netcdf_block.utc_seconds.size()), spectral_axis, why)) {
            return fail(spectra_file->named(why));
        }
        netcdf.write(netcdf_block);
        if (!netcdf.close(why, spectra_file->is_regular_file())) return fail(spectra_file->named(why));
    }
    if (series.daily) standard_output->write(daily_csv(settings, gathered, series.daily_unit == "kWh"));
    // The plots, into their temporary files once everything else is written.
    if (course_file != nullptr) {
        if (gathered.course.size() < 2) return fail("--plot: a plot of a weather file needs at least two hours");
        if (!course_file->close(why)) return fail(why);
        // The days on the plot's time line too.
        irradiance_gathered drawn = gathered;
        for (products::day_total& day : drawn.days) day.date.year = plot_year;
        drawn.days.erase(std::remove_if(drawn.days.begin(), drawn.days.end(),
                                        [](const products::day_total& d) {
                                            return d.date.month == 2 && d.date.day == 29 &&
                                                   products::days_in_month(d.date.year, 2) == 28;
                                        }),
                         drawn.days.end());
        if (!write_day_course_plot(course_file->write_path(), settings, drawn, why)) {
            return fail(course_file->named(why));
        }
    }
    if (map_file != nullptr) {
        if (!map_file->close(why)) return fail(why);
        if (!write_spectral_map_plot(map_file->write_path(), settings, gathered, why)) {
            return fail(map_file->named(why));
        }
    }
    if (!outputs.commit(why)) return fail(why);
    if (!messages.empty()) print_messages(app, messages);
    const bool rejected = !data->problems.empty() || messages.size() > (left_out > 0 ? 1u : 0u);
    return rejected ? exit_rejected_input : exit_ok;
}

}  // namespace tools
