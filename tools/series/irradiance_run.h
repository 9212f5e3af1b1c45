// A marlux job run on all cores: the per-instant rows or the spectra of
// every instant written in time order to a sink, and, gathered on the side,
// the daily totals and the values the plots of the job draw. The rows come
// from a source: the instants of a --from/--to series, or the hours of a
// weather file (weather_rows.h).
//
// Blocks of rows are computed on several threads (ordered_blocks.h).
// Each block integrates its own intervals, from each of its instants to the
// next one (the first of the following block included), and the blocks' days
// are added up in block order as the blocks finish: the totals depend on the
// block size, which is fixed, and never on the number of threads, and the
// memory taken does not grow with the length of the series (but for one
// total per day). Rows that each stand for a span of their own (the hours of
// a weather file) are added up one by one in row order instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "marlux.h"
#include "products/daily_totals.h"
#include "irradiance_series.h"
#include "ordered_blocks.h"
#include "position_series.h"

namespace tools {

enum class series_data { rows, spectra, none };

// The spectra on the surface of consecutive instants, in the request's unit
// system, as a writer of a binary file takes them: in time order.
struct spectra_block {
    std::vector<double> utc_seconds;  // per instant, since 1970
    std::vector<float> zenith;        // per instant, degrees
    std::vector<float> azimuth;
    std::vector<float> extraterrestrial;  // MARLUX_BANDS per instant
    std::vector<float> direct;
    std::vector<float> diffuse;
    std::vector<float> global;
    // With a weather file's sky (--sky): per instant whether the spectra
    // carry the measured sky, the clearness index (NaN: none) and the flags.
    std::vector<signed char> sky_measured;
    std::vector<double> clearness;
    std::vector<unsigned> sky_flags;
    // Under a horizon profile (--horizon): per instant whether the sun was up
    // behind it.
    std::vector<signed char> horizon_blocked;
    // Bifacial rows (--rows): MARLUX_BANDS per instant, the rear's spectrum
    // and its ground-reflected part.
    std::vector<float> rear;
    std::vector<float> rear_ground;
};
using spectra_writer = std::function<void(const spectra_block&)>;

// One row of a job as its source gives it: the inputs of the instant and
// where the row lies on the job's time lines.
struct irradiance_row {
    // The row's inputs, its site set to the instant; owned by the cursor and
    // valid until its next call.
    const spectrum_request* request = nullptr;
    int offset_minutes = no_offset;  // of a zone's wall clock
    // The instant on the time line of sampled daily totals (the site's clock;
    // a zone's UTC), or, for held totals, the day the row's span belongs to.
    std::chrono::sys_seconds totals_at{};
    products::civil_time day{};
    // Seconds since 1970 on the time line the plots draw; off it (a February
    // 29 on a plot year that has none) the row is not drawn.
    double plot_seconds = 0.0;
    bool on_plot_line = true;
    // The text of a last column, when the source adds one (see `tag_column`).
    std::string_view tag;
    std::int64_t index = 0;  // the row's number in its source
    // The hour's measured sky (a weather file's), or null.
    const products::measured_irradiance* measured = nullptr;
};

// The rows of a block, one after the other.
class irradiance_cursor {
public:
    virtual ~irradiance_cursor() = default;
    // The current row, or false when the source leaves it out (no output, no
    // totals: a February 29 in a common year); `notes` takes the reason.
    virtual bool current(irradiance_row& row, std::vector<std::string>& notes) = 0;
    virtual void next() = 0;
};

// Where the rows of a job come from: the instants of a --from/--to series, or
// the hours of a weather file.
class irradiance_source {
public:
    virtual ~irradiance_source() = default;
    virtual std::int64_t rows() const = 0;
    // The rows from `first` on.
    virtual std::unique_ptr<irradiance_cursor> open(std::int64_t first) const = 0;
    // Called for a row the libraries reject: its messages go to `out` (in
    // order with the rows, on standard error) or to `notes` (gathered for
    // the end of the job); true ends the job there.
    virtual bool rejected(const irradiance_row& row, const irradiance_instant& result, block_output& out,
                          std::vector<std::string>& notes) const = 0;
    // Each row stands for this many seconds of the daily totals (an hour of
    // a weather file), or, at 0, the totals integrate a line through the rows.
    virtual double held_seconds() const { return 0.0; }
    // The name of a column after the row's own, or empty.
    virtual std::string tag_column() const { return {}; }
};

// The instants of a series: from plan.from at plan.step_seconds on the
// site's clock.
class series_source final : public irradiance_source {
public:
    series_source(const spectrum_request& request, const series_plan& plan) : request_(request), plan_(plan) {}
    std::int64_t rows() const override { return plan_.count; }
    std::unique_ptr<irradiance_cursor> open(std::int64_t first) const override;
    bool rejected(const irradiance_row& row, const irradiance_instant& result, block_output& out,
                  std::vector<std::string>& notes) const override;

private:
    const spectrum_request& request_;
    series_plan plan_;
};

struct irradiance_job {
    series_plan plan;  // the instants when no source is given
    int threads = 1;
    bool progress = true;
    series_data data = series_data::rows;
    bool daily = false;   // gather daily totals
    // The daily totals of a series from nodes of each day's own between
    // sunrise and sunset (daylight_nodes of daily_totals.h), at extra library
    // calls, rather than from the rows: the same totals at any step. Rows that
    // each stand for a span of their own (a weather file's hours) are always
    // summed.
    bool daylight = false;
    products::daylight_rule rule;
    bool course = false;  // gather the broadband course for a plot
    bool map = false;     // gather global spectra for the wavelength-by-time picture
    spectra_writer spectra;  // given: called with every block's spectra, in order
    // Given: called with every block's spectra as CSV rows, in order (beside
    // the rows in the sink, in the same pass).
    std::function<void(const std::string&)> spectra_text;
};

// One instant of the broadband course: seconds since 1970 on the time line of
// the days (the site's clock; a zone's standard time) and the components, W/m2.
struct course_point {
    double seconds = 0.0;
    float extraterrestrial_horizontal = 0.0f;
    float direct_normal = 0.0f;
    float diffuse_horizontal = 0.0f;
    float global_horizontal = 0.0f;
    float global_surface = 0.0f;
};

// The plots keep at most this many instants, taken at even row intervals.
constexpr std::int64_t max_course_points = 20000;
constexpr std::int64_t max_map_columns = 300;

struct irradiance_gathered {
    std::vector<products::day_total> days;  // in order; totals in component-seconds
    products::day_total whole;
    std::vector<std::string> notes;  // the source's notes, in row order
    std::vector<course_point> course;
    std::vector<double> map_seconds;  // one per column of `map`
    std::vector<float> map;           // columns of MARLUX_BANDS values, global on the surface, W/m2/um
    float axis[MARLUX_BANDS] = {};    // the band wavelengths, um
    // Rows whose measured sky has each fault: missing, light with the sun
    // down, components that disagree (measured_sky.h).
    std::int64_t sky_faults[3] = {0, 0, 0};
};

// Runs the job over the source's rows; the sink gets the rows (no header)
// or the spectra (no header), or nothing.
block_outcome run_irradiance_job(const irradiance_settings& settings, const irradiance_job& job,
                                 const irradiance_source& source, output_sink& sink, irradiance_gathered& gathered);

// The job over the instants of job.plan: a rejected instant ends the series
// with its message.
block_outcome run_irradiance_series(const irradiance_settings& settings, const irradiance_job& job,
                                    output_sink& sink, irradiance_gathered& gathered);

}  // namespace tools
