// The functions the JavaScript package calls in the WebAssembly module: the
// batch loops over the two exports, the broadband totals, the day's events,
// the messages for a status, the reading of an instant, and fixed-point
// numbers as the summaries write them.
//
// Every input column is a pointer and a step: step 1 reads one value per
// element, step 0 the same value for every element (a broadcast scalar).
// Nothing here keeps state between calls but the text of the last message,
// which the caller copies out before the next call.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "kestrum.h"
#include "marlux.h"
#include "products/broadband.h"
#include "products/capped_sun.h"
#include "products/civil_time.h"
#include "products/input_checks.h"
#include "products/input_messages.h"
#include "products/solar_events.h"

namespace {

struct column {
    const void* data;
    int32_t step;  // 0 or 1
};

// Value k of element i in a column of `width` values per element.
template <typename T>
T at(const column& c, int32_t i, int k = 0, int width = 1) {
    const std::size_t index = static_cast<std::size_t>(c.step) * static_cast<std::size_t>(i) *
                                  static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(k);
    T value;
    std::memcpy(&value, static_cast<const char*>(c.data) + index * sizeof(T), sizeof value);
    return value;
}

constexpr float not_computed = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t day_not_computed = -999;

// The last text handed out; valid until the next call that returns text.
std::string last_text;

const char* hand_out(std::string text) {
    last_text = std::move(text);
    return last_text.c_str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

// The site and instant as the messages quote them: `site` holds latitude,
// longitude, time zone, pressure, temperature; `time` the six parts shown.
tools::quoted_inputs quoted_site(const float site[5], const int32_t time[6]) {
    tools::quoted_inputs s;
    s.latitude = site[0];
    s.longitude = site[1];
    s.time_zone = site[2];
    s.pressure = site[3];
    s.temperature = site[4];
    s.time = tools::civil_time{time[0], time[1], time[2], time[3], time[4], time[5]};
    return s;
}

// The libraries' inputs for `site` (as quoted_site takes it) at `time`, the
// instant as they receive it.
tools::position_inputs library_inputs(const float site[5], const int32_t time[6]) {
    tools::position_inputs in;
    in.location[0] = site[0];
    in.location[1] = site[1];
    in.location[2] = site[2];
    for (int k = 0; k < 6; ++k) in.date_time[k] = time[k];
    in.weather[0] = site[3];
    in.weather[1] = site[4];
    return in;
}

}  // namespace

extern "C" {

// Inputs, in order: latitude, longitude, time zone, date and time (six int32
// per element), pressure, temperature. An element whose call fails gets NaN
// angles and air masses and day -999, as the Python package gives them.
EMSCRIPTEN_KEEPALIVE void web_sun_positions(int32_t count, const column* in, float* zenith, float* azimuth,
                                            float* air_mass, float* air_mass_pressure, int32_t* day_of_year,
                                            int32_t* status) {
    for (int32_t i = 0; i < count; ++i) {
        const float location[3] = {at<float>(in[0], i), at<float>(in[1], i), at<float>(in[2], i)};
        int32_t date_time[6];
        for (int k = 0; k < 6; ++k) date_time[k] = at<int32_t>(in[3], i, k, 6);
        const float weather[2] = {at<float>(in[4], i), at<float>(in[5], i)};
        float sun_angles[2], air_masses[2], surface[2], shadowband[3];
        int32_t day_numbers[2];
        const int32_t result =
            kestrum(location, date_time, weather, sun_angles, air_masses, day_numbers, surface, shadowband);
        const bool ok = result == 0;
        zenith[i] = ok ? sun_angles[0] : not_computed;
        azimuth[i] = ok ? sun_angles[1] : not_computed;
        air_mass[i] = ok ? air_masses[0] : not_computed;
        air_mass_pressure[i] = ok ? air_masses[1] : not_computed;
        day_of_year[i] = ok ? day_numbers[0] : day_not_computed;
        status[i] = result;
    }
}

// Inputs, in order: units, latitude, longitude, time zone, date and time (six
// per element), pressure, temperature, tilt, aspect, Angstrom exponent,
// asymmetry, ozone, aerosol depth, water, ground reflectance (twelve per
// element). `spectra` points to five arrays of count x 122 floats: diffuse,
// direct, extraterrestrial, global, spectral axis. `sun` to four arrays of
// count floats: zenith, azimuth, air mass, pressure-corrected air mass.
EMSCRIPTEN_KEEPALIVE void web_spectra(int32_t count, const column* in, float* const* spectra, float* const* sun,
                                      int32_t* day_of_year, int32_t* status) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t units = at<int32_t>(in[0], i);
        const float location[3] = {at<float>(in[1], i), at<float>(in[2], i), at<float>(in[3], i)};
        int32_t date_time[6];
        for (int k = 0; k < 6; ++k) date_time[k] = at<int32_t>(in[4], i, k, 6);
        const float weather[2] = {at<float>(in[5], i), at<float>(in[6], i)};
        float surface[2] = {at<float>(in[7], i), at<float>(in[8], i)};  // overwritten by the call
        const float atmosphere[5] = {at<float>(in[9], i), at<float>(in[10], i), at<float>(in[11], i),
                                     at<float>(in[12], i), at<float>(in[13], i)};
        float ground[12];
        for (int k = 0; k < 12; ++k) ground[k] = at<float>(in[14], i, k, 12);
        const std::size_t row = static_cast<std::size_t>(i) * MARLUX_BANDS;
        float* rows[5];
        for (int s = 0; s < 5; ++s) rows[s] = spectra[s] + row;
        float sun_angles[2], air_masses[2], shadowband[3];
        int32_t day_numbers[2];
        const int32_t result = marlux(units, location, date_time, weather, surface, atmosphere, ground, rows[0],
                                      rows[1], rows[2], rows[3], rows[4], sun_angles, air_masses, day_numbers,
                                      shadowband);
        const bool ok = result == 0;
        if (!ok) {
            for (float* r : rows) std::fill(r, r + MARLUX_BANDS, not_computed);
        }
        sun[0][i] = ok ? sun_angles[0] : not_computed;
        sun[1][i] = ok ? sun_angles[1] : not_computed;
        sun[2][i] = ok ? air_masses[0] : not_computed;
        sun[3][i] = ok ? air_masses[1] : not_computed;
        day_of_year[i] = ok ? day_numbers[0] : day_not_computed;
        status[i] = result;
    }
}

// Each of `rows` spectra (122 values) integrated over its own row of `axis`,
// W/m2 from W/m2/um: the commands' broadband total.
EMSCRIPTEN_KEEPALIVE void web_broadband_totals(int32_t rows, const float* axis, const float* spectrum,
                                               double* totals) {
    for (int32_t r = 0; r < rows; ++r) {
        const std::size_t row = static_cast<std::size_t>(r) * MARLUX_BANDS;
        totals[r] = tools::broadband_total(axis + row, spectrum + row, MARLUX_BANDS);
    }
}

// A day at a site (`site`: latitude, longitude, time zone of the libraries,
// pressure, temperature), from the position engine's daily-time steps at the
// day's noon (`noon`: six parts, as the libraries receive it), on a clock
// `clock_shift_minutes` ahead of the libraries' (an offset moved into
// -12..12 h). `out`: sunrise, sunset and
// solar noon in minutes after midnight (they may lie outside 0..1440), the
// day's length in hours, the equation of time (min), the declination (deg),
// and the kind of day: 0 rises and sets, 1 does not rise, 2 does not set.
// Returns the engine's status for the day's noon.
EMSCRIPTEN_KEEPALIVE int32_t web_solar_day(const float* site, const int32_t* noon, double clock_shift_minutes,
                                           double* out) {
    const tools::civil_time date{noon[0], noon[1], noon[2], 0, 0, 0};
    const tools::solar_day day = tools::compute_solar_day(library_inputs(site, noon), clock_shift_minutes, date);
    out[0] = day.sunrise_minutes;
    out[1] = day.sunset_minutes;
    out[2] = day.noon_minutes;
    out[3] = day.day_length_hours;
    out[4] = static_cast<double>(day.equation_of_time);
    out[5] = static_cast<double>(day.declination);
    out[6] = day.sun == tools::solar_day::kind::never_rises  ? 1.0
             : day.sun == tools::solar_day::kind::never_sets ? 2.0
                                                             : 0.0;
    return day.status;
}

// The zenith angle the libraries return for a sun held 9 degrees below the
// horizon at this pressure and temperature.
EMSCRIPTEN_KEEPALIVE float web_capped_zenith(float pressure, float temperature) {
    return tools::capped_zenith(pressure, temperature);
}

EMSCRIPTEN_KEEPALIVE const char* web_capped_sentence() { return tools::capped_sun_sentence; }

// The kestrum command's lines for a status, one per line: `site` and `time`
// as quoted_site takes them, `time_option` the text naming the instant.
EMSCRIPTEN_KEEPALIVE const char* web_position_messages(int32_t status, const float* site, const int32_t* time,
                                                       const char* time_option) {
    return hand_out(joined(
        tools::position_status_lines(status, quoted_site(site, time), tools::front_end::command, time_option)));
}

// The marlux command's lines: every rejected input at once. `model`: units
// (as a float), aerosol depth, water, asymmetry, tilt, aspect. With a status
// of the model's own checks, the engine's view of the site, instant
// (`library_time`, as the libraries receive it) and surface comes from the
// engine's check of them.
EMSCRIPTEN_KEEPALIVE const char* web_spectral_messages(int32_t status, const float* site, const int32_t* time,
                                                       const int32_t* library_time, const float* model,
                                                       const char* time_option) {
    tools::quoted_inputs values = quoted_site(site, time);
    values.model = {static_cast<int32_t>(model[0]), model[1], model[2], model[3], model[4], model[5]};
    tools::spectral_inputs judged;
    judged.units = values.model.units;
    judged.atmosphere[1] = values.model.asymmetry;
    judged.atmosphere[3] = values.model.aerosol_depth;
    judged.atmosphere[4] = values.model.water_vapour;
    tools::spectral_verdict verdict;
    verdict.model = tools::model_rejections(judged);
    verdict.engine = status > 0 ? status
                     : status < 0
                         ? tools::spectral_engine_check(library_inputs(site, library_time), values.model.tilt,
                                                        values.model.aspect)
                         : 0;
    std::vector<std::string> lines = tools::spectral_verdict_lines(verdict, values, tools::front_end::command,
                                                                   time_option);
    if (lines.empty() && status != 0) {
        lines.push_back("the spectral library failed with status " + std::to_string(status));
    }
    return hand_out(joined(lines));
}

// `value` with `decimals` digits after the point, as the summaries write it
// ("%.*f").
EMSCRIPTEN_KEEPALIVE const char* web_fixed(double value, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), value);
    return hand_out(text);
}

// `value` as "%g" writes it, as the commands quote a rejected value.
EMSCRIPTEN_KEEPALIVE const char* web_general(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return hand_out(text);
}

// The standard atmosphere's pressure at `elevation` metres, mbar, as the
// commands take it for --elevation: 1013.25 (1 - 2.25577e-5 h)^5.25588.
EMSCRIPTEN_KEEPALIVE float web_standard_pressure(float elevation) {
    return static_cast<float>(1013.25 * std::pow(1.0 - 2.25577e-5 * static_cast<double>(elevation), 5.25588));
}

// Reads an instant "YYYY-MM-DDTHH:MM[:SS]" into six parts; "" on success,
// otherwise what the commands say is wrong with it.
EMSCRIPTEN_KEEPALIVE const char* web_read_time(const char* text, int32_t* parts) {
    std::string why;
    const std::optional<tools::civil_time> t = tools::parse_civil_time(text, why);
    if (!t) return hand_out(why);
    const int32_t read[6] = {t->year, t->month, t->day, t->hour, t->minute, t->second};
    std::memcpy(parts, read, sizeof read);
    return hand_out("");
}

// The instant `seconds` after the six parts at `parts`, written back there.
EMSCRIPTEN_KEEPALIVE void web_instant_after(int32_t* parts, double seconds) {
    const tools::civil_time from{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
    const tools::civil_time t = tools::instant_after(from, static_cast<std::int64_t>(seconds));
    const int32_t out[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    std::memcpy(parts, out, sizeof out);
}

}  // extern "C"
