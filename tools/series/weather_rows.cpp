/*
 * Turns the hours of a weather file into rows of an irradiance job. The source holds the settings
 * and data that its cursors share; each cursor keeps its own request and measured values, which a
 * row points to until the next call of `current`. For each hour, `build` starts from the common
 * request, lays the file's values over it and sets the time. An hour that cannot be computed
 * yields false instead of a row.
 */
#include "weather_rows.h"

#include <array>
#include <cmath>
#include <utility>

#include "command_line.h"
#include "products/option_messages.h"
#include "products/time_reference.h"
#include "status_message.h"

namespace tools {

namespace {

// The inputs an hour may take from the file, as the last column names them.
const char* const input_names[] = {"pressure", "temperature", "water", "aod", "albedo"};

// An hour of February 29 is left out in 2023, but kept in 2024, when the month has 29 days.
bool left_out_of(int year, const products::weather_hour& hour) {
    return hour.month == 2 && hour.day == 29 && products::days_in_month(year, 2) == 28;
}

}  // namespace

class weather_cursor final : public irradiance_cursor {
public:
    weather_cursor(const weather_source& source, std::int64_t first) : source_(source), index_(first) {}

    bool current(irradiance_row& row, std::vector<std::string>& notes) override {
        const products::weather_hour& hour = source_.data_.hours[static_cast<std::size_t>(index_)];
        const int year = source_.fixed_year_ != 0 ? source_.fixed_year_ : hour.year;
        // Tested before `build`, which needs a date that exists in the year. The hour is passed
        // over without a note; `left_out` counts such hours.
        if (left_out_of(year, hour)) return false;
        std::string why;
        if (!source_.build(index_, request_, from_file_, why)) {
            notes.push_back(source_.where(index_) + ": " + why);
            return false;
        }
        const products::civil_time& middle = request_.site.time;
        row.request = &request_;
        row.offset_minutes = no_offset;
        row.day = {year, hour.month, hour.day, 0, 0, 0};
        // The plot's time line: every hour on the calendar of one year.
        const int plot_year = source_.plot_year_;
        // The row's year and the plot's can differ: an hour of February 29 computed in 2024 has no
        // place on a 2023 calendar, so the row still stands but is marked off the line, with 0
        // seconds.
        row.on_plot_line = !(middle.month == 2 && middle.day == 29 && products::days_in_month(plot_year, 2) == 28);
        const products::civil_time on_line{plot_year, middle.month, middle.day, middle.hour, middle.minute, 0};
        row.plot_seconds =
            row.on_plot_line ? static_cast<double>(products::to_time_point(on_line).time_since_epoch().count()) : 0.0;
        row.tag = from_file_.empty() ? std::string_view("none") : std::string_view(from_file_);
        row.measured = nullptr;
        if (source_.sky_) {
            measured_ = products::measured_of(hour);
            row.measured = &measured_;
        }
        return true;
    }
    void next() override { ++index_; }

private:
    const weather_source& source_;
    std::int64_t index_;
    spectrum_request request_;
    std::string from_file_;
    products::measured_irradiance measured_;
};

bool weather_source::build(std::int64_t index, spectrum_request& request, std::string& from_file,
                           std::string& why) const {
    const products::weather_hour& hour = data_.hours[static_cast<std::size_t>(index)];
    const int year = fixed_year_ != 0 ? fixed_year_ : hour.year;
    const products::hour_middle middle = products::middle_of_hour(year, hour);
    // A fresh copy for each hour, because the cursor passes the same request every time: without
    // it, an hour lacking a pressure would keep the one of an earlier hour.
    request = request_;
    from_file.clear();
    // NaN marks a value the file does not give: the target keeps the request's value and no name
    // is added. An hour with only pressure and aerosol depth gives "pressure+aod".
    const auto take = [&from_file](double value, int name, float& target) {
        if (std::isnan(value)) return;
        target = static_cast<float>(value);
        if (!from_file.empty()) from_file += '+';
        from_file += input_names[name];
    };
    take(hour.pressure, 0, request.site.pressure);
    take(hour.temperature, 1, request.site.temperature);
    take(hour.water, 2, request.water_vapour);
    take(hour.aerosol_depth, 3, request.aerosol_depth);
    float albedo = 0.0f;
    take(hour.albedo, 4, albedo);
    if (!std::isnan(hour.albedo)) {
        // The copy brings the wavelengths in the first six numbers; the last six, the
        // reflectances, all become the hour's single albedo.
        request.ground_reflectance = one_value_;
        for (int i = 6; i < 12; ++i) request.ground_reflectance[i] = albedo;
    }
    return request.site.set_time({middle.year, middle.month, middle.day, middle.hour, middle.minute, 0}, why);
}

weather_source::weather_source(const spectrum_request& request, const products::weather_data& data, int fixed_year,
                               int plot_year, std::string path, bool sky)
    : request_(request),
      data_(data),
      fixed_year_(fixed_year),
      plot_year_(plot_year),
      path_(std::move(path)),
      sky_(sky) {
    std::string why;
    // Parsed once here, so that `build` only has to copy the array. The 0.5 reaches no request,
    // since `build` overwrites it.
    products::read_reflectance({"0.5"}, read_decimal, one_value_, why);  // the wavelengths of one value for all
}

// The cursor keeps a reference to this source, which must outlive it. `first` counts every hour of
// the data, left-out ones included, as `rows` does.
std::unique_ptr<irradiance_cursor> weather_source::open(std::int64_t first) const {
    return std::make_unique<weather_cursor>(*this, first);
}

// Call it before the cursor's next `current`, which overwrites the request the row points to. The
// caller must have set `row.index`, which `current` does not fill.
bool weather_source::rejected(const irradiance_row& row, const irradiance_instant&, block_output&,
                              std::vector<std::string>& notes) const {
    const spectrum_request& request = *row.request;
    const std::string at = where(row.index);
    for (const std::string& line : request_input_messages(
             request, request.units, at + " (" + products::format_civil_time(request.site.time) + ")")) {
        notes.push_back(at + ": " + line);
    }
    return false;
}

std::int64_t weather_source::left_out() const {
    std::int64_t count = 0;
    for (const products::weather_hour& hour : data_.hours) {
        if (left_out_of(fixed_year_ != 0 ? fixed_year_ : hour.year, hour)) ++count;
    }
    return count;
}

std::string weather_source::where(std::int64_t index) const {
    return path_ + ":" + std::to_string(data_.hours[static_cast<std::size_t>(index)].line);
}

// Counts of 0, 1 and 3 give two lines, starting "warning: 1 hour" and "warning: 3 hours".
std::vector<std::string> sky_fault_counts(const std::int64_t counts[3]) {
    static const char* const what[3] = {
        " with fewer than two measured components of global, direct and diffuse (sky_flags missing): the "
        "clear sky stands",
        " with light measured while the sun at the hour's middle is below the horizon or too low for the clear "
        "sky to carry it (sky_flags light_sun_down): the clear sky stands",
        " whose measured global differs from direct x cos(zenith) + diffuse by more than the precision of the "
        "values written (sky_flags components_disagree): the direct and diffuse are used",
    };
    std::vector<std::string> lines;
    for (int k = 0; k < 3; ++k) {
        if (counts[k] == 0) continue;
        lines.push_back("warning: " + std::to_string(counts[k]) + (counts[k] == 1 ? " hour" : " hours") + what[k]);
    }
    return lines;
}

}  // namespace tools
