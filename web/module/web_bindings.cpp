// The functions the JavaScript package calls in the WebAssembly module: the
// batch loops over the two exports, and the derived products' broadband
// totals, messages for a status and for refused option values, table of
// limits, reading of an instant, of a number and of a ground reflectance,
// the checks of inputs that no library checks, the shortest text of a
// float and fixed-point numbers as the summaries write them. The time
// layer's functions are in time_bindings.cpp.
//
// Every input column is a pointer and a step: step 1 reads one value per
// element, step 0 the same value for every element (a broadcast scalar).
// Nothing here keeps state between calls but the text of the last message,
// which the caller copies out before the next call.
#include <array>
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
#include "products/input_defaults.h"
#include "products/input_limits.h"
#include "products/input_messages.h"
#include "products/model_tables.h"
#include "products/number_text.h"
#include "products/option_messages.h"
#include "products/standard_atmosphere.h"
#include "products/time_reference.h"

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
products::quoted_inputs quoted_site(const float site[5], const int32_t time[6]) {
    products::quoted_inputs q;
    q.latitude = site[0];
    q.longitude = site[1];
    q.time_zone = site[2];
    q.pressure = site[3];
    q.temperature = site[4];
    q.time = products::civil_time{time[0], time[1], time[2], time[3], time[4], time[5]};
    return q;
}

// 0: the commands' words (--latitude), 1: the Python package's (latitude=).
products::front_end front_end_of(int32_t who) {
    return who == 0 ? products::front_end::command : products::front_end::python;
}

// JSON text of a plain string (the tables hold ASCII).
std::string json_text(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

std::string json_number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A number as every front end reads it: the derived library's grammar.
bool read_decimal(const std::string& text, float& value) { return products::read_decimal(text, value); }

std::string general_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

bool read_decimal_text(const std::string& text, float& value) { return read_decimal(text, value); }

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
        totals[r] = products::broadband_total(axis + row, spectrum + row, MARLUX_BANDS);
    }
}

// The zenith angle the libraries return for a sun held 9 degrees below the
// horizon at this pressure and temperature.
EMSCRIPTEN_KEEPALIVE float web_capped_zenith(float pressure, float temperature) {
    return products::capped_zenith(pressure, temperature);
}

EMSCRIPTEN_KEEPALIVE const char* web_capped_sentence() { return products::capped_sun_sentence; }

// The lines for a kestrum status, one per line, in the words of front end
// `who` (front_end_of): `site` and `time` as quoted_site takes them,
// `time_argument` the text naming the instant ("--time 2026-06-21T13:00",
// "time=2026-06-21T13:00"), `not_given` the bits (1 << field number, as
// web_tables numbers them) of the values the caller did not give, which the
// lines leave out.
EMSCRIPTEN_KEEPALIVE const char* web_position_messages(int32_t status, const float* site, const int32_t* time,
                                                       int32_t who, const char* time_argument, uint32_t not_given) {
    products::quoted_inputs quoted = quoted_site(site, time);
    quoted.not_given = not_given;
    return hand_out(joined(products::position_status_lines(status, quoted, front_end_of(who), time_argument)));
}

// The lines for a marlux status: every rejected input at once, the model's
// judged on the inputs the library received (`library_time`, the site's time zone and
// weather, `model`: units as a float, aerosol depth, water, asymmetry, tilt,
// aspect), quoting the instant as shown (`time`) and leaving out the values
// of `not_given`.
EMSCRIPTEN_KEEPALIVE const char* web_spectral_messages(int32_t status, const float* site, const int32_t* time,
                                                       const int32_t* library_time, const float* model, int32_t who,
                                                       const char* time_argument, uint32_t not_given) {
    if (status == 0) return hand_out("");
    products::quoted_inputs quoted = quoted_site(site, time);
    quoted.not_given = not_given;
    quoted.model.units = static_cast<int32_t>(model[0]);
    quoted.model.aerosol_depth = model[1];
    quoted.model.water_vapour = model[2];
    quoted.model.asymmetry = model[3];
    quoted.model.tilt = model[4];
    quoted.model.aspect = model[5];
    products::spectral_inputs inputs;
    inputs.units = quoted.model.units;
    inputs.position.location[0] = site[0];
    inputs.position.location[1] = site[1];
    inputs.position.location[2] = site[2];
    for (int k = 0; k < 6; ++k) inputs.position.date_time[k] = library_time[k];
    inputs.position.weather[0] = site[3];
    inputs.position.weather[1] = site[4];
    inputs.surface[0] = quoted.model.tilt;
    inputs.surface[1] = quoted.model.aspect;
    inputs.atmosphere[1] = quoted.model.asymmetry;
    inputs.atmosphere[3] = quoted.model.aerosol_depth;
    inputs.atmosphere[4] = quoted.model.water_vapour;
    // A mask of the engine names its inputs; a status of the model's own
    // checks stops the library before the engine, whose verdict is then made
    // here.
    if (status > 0) {
        return hand_out(joined(products::spectral_status_lines(status, quoted, front_end_of(who), time_argument)));
    }
    products::spectral_verdict verdict = products::check_spectral_inputs(inputs);
    // Values not given are not judged (the instant's parts among them).
    for (const products::input_limit& limit : products::input_limits()) {
        if (limit.field == products::input_field::none || !quoted.missing(limit.field)) continue;
        if (limit.checked_by == products::input_limit::source::model) {
            verdict.model &= ~limit.bit;
        } else {
            verdict.engine &= ~static_cast<int32_t>(limit.bit);
        }
    }
    std::vector<std::string> lines =
        products::spectral_verdict_lines(verdict, quoted, front_end_of(who), time_argument);
    if (lines.empty()) lines = products::spectral_status_lines(status, quoted, front_end_of(who), time_argument);
    return hand_out(joined(lines));
}

// The tables a front end shows: the limits of the inputs the libraries check
// (in message order, with each end of a message and the argument of each
// front end), the elevations and time-zone offsets (hours) the front ends
// accept, and the
// wavelengths of the model's built-in ground reflectance. JSON.
EMSCRIPTEN_KEEPALIVE const char* web_tables() {
    std::string out = "{\"limits\":[";
    bool first = true;
    for (const products::input_limit& limit : products::input_limits()) {
        if (!first) out += ',';
        first = false;
        const char* option = products::argument_name(limit, products::front_end::command);
        const char* keyword = products::argument_name(limit, products::front_end::python);
        out += "{\"what\":" + json_text(limit.what) + ",\"field\":" + json_text(products::field_name(limit.field)) +
               ",\"checked_by\":" +
               json_text(limit.checked_by == products::input_limit::source::model ? "model" : "engine") +
               ",\"bit\":" + json_number(limit.bit) + ",\"low\":" + json_number(limit.low) +
               ",\"high\":" + json_number(limit.high) + ",\"open\":" + (limit.open ? "true" : "false") +
               ",\"unit\":" + json_text(limit.unit) +
               ",\"range\":" + json_text(products::accepted_range(limit.field).c_str()) +
               ",\"verdict\":" + json_text(products::verdict_text(limit).c_str()) +
               ",\"option\":" + (option == nullptr ? std::string("null") : json_text(option)) +
               ",\"keyword\":" + (keyword == nullptr ? std::string("null") : json_text(keyword)) + "}";
    }
    // Each quoted field's number (its bit in a mask of values not given).
    out += "],\"fields\":{";
    for (int f = 1; f <= static_cast<int>(products::input_field::asymmetry); ++f) {
        out += (f == 1 ? "" : ",") + json_text(products::field_name(static_cast<products::input_field>(f))) + ":" +
               std::to_string(f);
    }
    out += "},\"elevation\":[" + json_number(products::lowest_elevation) + "," +
           json_number(products::highest_elevation) + "],\"time_zone\":[" +
           json_number(-products::max_time_zone_hours) + "," + json_number(products::max_time_zone_hours) +
           "],\"angstrom_exponent\":" + products::shortest_text(products::default_angstrom_exponent) +
           ",\"asymmetry\":" + products::shortest_text(products::default_asymmetry) +
           ",\"reflectance_wavelengths\":[";
    const float* wavelengths = products::reflectance_table_wavelengths();
    for (int i = 0; i < 6; ++i) out += (i == 0 ? "" : ",") + json_number(static_cast<double>(wavelengths[i]));
    return hand_out(out + "]}");
}

// A front end's words for a refused option value: 0 a number that cannot be
// read (`what` names the option), 1 a time zone that is neither hours nor a
// zone's name, 2 a time zone beyond any on Earth, 3 an elevation outside the
// standard atmosphere's range (`value`), 4 an ozone column that cannot be read.
EMSCRIPTEN_KEEPALIVE const char* web_option_message(int32_t kind, const char* what, const char* text, float value) {
    switch (kind) {
        case 0:
            return hand_out(products::not_a_number_message(what, text));
        case 1:
            return hand_out(products::time_zone_text_message(text));
        case 2:
            return hand_out(products::time_zone_range_message(text));
        case 3:
            return hand_out(products::elevation_range_message(value));
        case 4:
            return hand_out(products::ozone_text_message(text));
        default: break;
    }
    return hand_out("");
}

// Reads a ground reflectance given as `count` items of a comma-separated list
// (`items`: the texts, each ended by a NUL) into the export's twelve values
// at `ground`; "" on success, otherwise what the commands say is wrong.
EMSCRIPTEN_KEEPALIVE const char* web_read_reflectance(int32_t count, const char* items, float* ground) {
    std::vector<std::string> list;
    for (int32_t i = 0; i < count; ++i) {
        list.emplace_back(items);
        items += list.back().size() + 1;
    }
    std::array<float, 12> read{};
    read[0] = -1.0f;
    std::string why;
    if (!products::read_reflectance(list, read_decimal, read, why)) return hand_out(why);
    std::memcpy(ground, read.data(), sizeof read);
    return hand_out("");
}

// What is wrong with a value of input `name` that has no meaning as NaN or
// infinity, in the words of the Python package's refusal.
EMSCRIPTEN_KEEPALIVE const char* web_not_finite_message(const char* name, float value) {
    return hand_out(products::not_finite_message(name, static_cast<double>(value)));
}

// Checks `rows` ground reflectances of twelve values (six wavelengths, then
// six reflectances) as the commands check --reflectance: wavelengths
// positive and ascending, reflectances within 0..1, none NaN (a row whose
// first wavelength is below 0 is the library's built-in table). "" when all
// hold, else what is wrong with the first that does not.
EMSCRIPTEN_KEEPALIVE const char* web_check_ground(int32_t rows, const float* ground) {
    for (int32_t r = 0; r < rows; ++r) {
        const float* w = ground + 12 * r;
        const float* v = w + 6;
        if (w[0] < 0.0f) continue;  // the library's built-in table, whatever the values
        for (int i = 0; i < 6; ++i) {
            if (!std::isfinite(v[i])) return hand_out(products::not_finite_message("reflectance", v[i]));
            if (!std::isfinite(w[i])) return hand_out(products::not_finite_message("reflectance_wavelength", w[i]));
        }
        for (int i = 0; i < 6; ++i) {
            if (!(v[i] >= 0.0f && v[i] <= 1.0f)) return hand_out("reflectance " + general_text(v[i]) + " lies outside 0..1");
        }
        for (int i = 0; i < 6; ++i) {
            if (!(w[i] > 0.0f)) {
                return hand_out("reflectance_wavelength " + general_text(w[i]) + " is not a positive wavelength");
            }
            if (i > 0 && !(w[i] > w[i - 1])) {
                return hand_out("reflectance_wavelength: the wavelengths are not in ascending order (" +
                                general_text(w[i]) + " follows " + general_text(w[i - 1]) + ")");
            }
        }
    }
    return hand_out("");
}

// Reads a decimal number as every front end reads one (the derived
// library's grammar, finite as a float): 1 with the float at `value`, or 0.
EMSCRIPTEN_KEEPALIVE int32_t web_read_decimal(const char* text, float* value) {
    return products::read_decimal(std::string_view(text), *value) ? 1 : 0;
}

// The shortest decimal that reads back as the float `value`, as every CSV
// and JSON writer writes it.
EMSCRIPTEN_KEEPALIVE const char* web_float_text(float value) { return hand_out(products::shortest_text(value)); }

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

// The spectral axis marlux writes in unit system `units`, written at `axis`
// (122 values); 0, leaving it alone, for a code of no unit system.
EMSCRIPTEN_KEEPALIVE int32_t web_band_axis(int32_t units, float* axis) {
    return products::band_axis(units, axis) ? 1 : 0;
}

// The standard atmosphere's pressure at `elevation` metres, mbar, as the
// commands take it for --elevation.
EMSCRIPTEN_KEEPALIVE float web_standard_pressure(float elevation) { return products::standard_pressure(elevation); }

// Reads an instant "YYYY-MM-DDTHH:MM[:SS]" into six parts; "" on success,
// otherwise what the commands say is wrong with it.
EMSCRIPTEN_KEEPALIVE const char* web_read_time(const char* text, int32_t* parts) {
    std::string why;
    const std::optional<products::civil_time> t = products::parse_civil_time(text, why);
    if (!t) return hand_out(why);
    const int32_t read[6] = {t->year, t->month, t->day, t->hour, t->minute, t->second};
    std::memcpy(parts, read, sizeof read);
    return hand_out("");
}

// An offset beyond +-12 h (up to +-14) moved by whole hours into the
// libraries' -12..12, as the commands move it: the libraries' offset, with
// the hours moved at `shift`.
EMSCRIPTEN_KEEPALIVE float web_library_time_zone(float hours, int32_t* shift) {
    *shift = products::library_shift_hours(hours);
    return products::standard_to_library(products::civil_time{2000, 1, 1, 12, 0, 0}, hours).time_zone;
}

// The instant `seconds` after the six parts at `parts`, written back there.
EMSCRIPTEN_KEEPALIVE void web_instant_after(int32_t* parts, double seconds) {
    const products::civil_time from{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
    const products::civil_time t = products::instant_after(from, static_cast<std::int64_t>(seconds));
    const int32_t out[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    std::memcpy(parts, out, sizeof out);
}

}  // extern "C"
