// The hours of a weather file as the rows of a marlux job: each hour computed
// at its middle on the file's standard time, with the file's pressure,
// temperature, precipitable water, aerosol optical depth and albedo where it
// gives them and the request's values where it does not; the last column
// names the inputs taken from the file. With --sky each row also carries the
// hour's measured global, direct and diffuse irradiance. Each hour stands for the whole hour in
// the daily totals, and the plots draw the hours on one year's calendar.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "irradiance_run.h"
#include "products/weather_file.h"

namespace tools {

class weather_source final : public irradiance_source {
public:
    // `fixed_year`: every hour in that year (0: the year of each line);
    // `plot_year`: the calendar the plots draw the hours on. `request` and
    // `data` outlive the source.
    // `sky`: each row carries the hour's measured irradiance (--sky).
    weather_source(const spectrum_request& request, const products::weather_data& data, int fixed_year,
                   int plot_year, std::string path, bool sky = false);

    std::int64_t rows() const override { return static_cast<std::int64_t>(data_.hours.size()); }
    std::unique_ptr<irradiance_cursor> open(std::int64_t first) const override;
    bool rejected(const irradiance_row& row, const irradiance_instant& result, block_output& out,
                  std::vector<std::string>& notes) const override;
    double held_seconds() const override { return 3600.0; }
    std::string tag_column() const override { return "from_file"; }

    // The hours a common year leaves out (February 29).
    std::int64_t left_out() const;
    // "FILE:LINE" of the hour of row `index`.
    std::string where(std::int64_t index) const;

private:
    friend class weather_cursor;
    // The request of row `index` (not left out): the file's values where it
    // gives them, `from_file` naming them, and the middle of the hour set as
    // the site's time; false with `why` when that time is refused.
    bool build(std::int64_t index, spectrum_request& request, std::string& from_file, std::string& why) const;
    const spectrum_request& request_;
    const products::weather_data& data_;
    int fixed_year_;
    int plot_year_;
    std::string path_;
    bool sky_;
    std::array<float, 12> one_value_{};
};

// The warnings for the rows whose measured sky has a fault, one line per
// kind that any row has (counts as in irradiance_gathered::sky_faults).
std::vector<std::string> sky_fault_counts(const std::int64_t counts[3]);

}  // namespace tools
