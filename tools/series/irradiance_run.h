// A marlux series run on all cores: the per-instant rows or the spectra of
// every instant written in time order to a sink, and, gathered on the side,
// the daily totals and the values the plots of the series draw.
//
// Blocks of instants are computed on several threads (ordered_blocks.h).
// Each block integrates its own intervals, from each of its instants to the
// next one (the first of the following block included), and the blocks' days
// are added up in block order as the blocks finish: the totals depend on the
// block size, which is fixed, and never on the number of threads, and the
// memory taken does not grow with the length of the series (but for one
// total per day).
#pragma once

#include <cstdint>
#include <functional>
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
    std::int64_t first = 0;           // the row of the first instant
    std::vector<double> utc_seconds;  // per instant, since 1970
    std::vector<float> zenith;        // per instant, degrees
    std::vector<float> azimuth;
    std::vector<float> extraterrestrial;  // MARLUX_BANDS per instant
    std::vector<float> direct;
    std::vector<float> diffuse;
    std::vector<float> global;
};
using spectra_writer = std::function<void(const spectra_block&)>;

struct irradiance_job {
    series_plan plan;
    int threads = 1;
    bool progress = true;
    series_data data = series_data::rows;
    bool daily = false;   // gather daily totals
    bool course = false;  // gather the broadband course for a plot
    bool map = false;     // gather global spectra for the wavelength-by-time picture
    spectra_writer spectra;  // given: called with every block's spectra, in order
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
    std::vector<course_point> course;
    std::vector<double> map_seconds;  // one per column of `map`
    std::vector<float> map;           // columns of MARLUX_BANDS values, global on the surface, W/m2/um
    float axis[MARLUX_BANDS] = {};    // the band wavelengths, um
};

// Runs the job; the sink gets the rows (no header) or the spectra (no
// header), or nothing. A rejected instant ends the series with its message.
block_outcome run_irradiance_series(const irradiance_settings& settings, const irradiance_job& job,
                                    output_sink& sink, irradiance_gathered& gathered);

}  // namespace tools
