// The time layer of the JavaScript package: the derived library's, as the
// commands and the Python package use it, over the zone files embedded in
// the module. The package hands over what it was given (texts, the parts of
// instants, seconds of UTC instants, hours or a zone's name) and receives
// what the libraries take; it does no time arithmetic of its own.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <emscripten/emscripten.h>

#include "kestrum.h"
#include "products/civil_time.h"
#include "products/input_messages.h"
#include "products/number_text.h"
#include "products/option_messages.h"
#include "products/solar_events.h"
#include "products/time_reference.h"
#include "zone_files.h"

namespace {

std::string last_text;

const char* hand_out(std::string text) {
    last_text = std::move(text);
    return last_text.c_str();
}

void write_parts(int32_t* out, const products::civil_time& t) {
    const int32_t parts[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    std::memcpy(out, parts, sizeof parts);
}

products::civil_time parts_of(const int32_t* t) { return {t[0], t[1], t[2], t[3], t[4], t[5]}; }

std::string unknown_zone(const std::string& name) { return products::unknown_zone_message("time_zone", name); }

// The clock of a zone's name, or of hours ("" for a zone); false for a name
// the database does not hold.
bool reference_of(const char* zone, float hours, products::time_reference& reference) {
    if (zone != nullptr && *zone != '\0') {
        // Looked up first: this build catches no exception, and the
        // database's look-up throws for a name it does not hold.
        return zone_files::find_zone(zone) != nullptr && products::read_zone_name(zone, reference);
    }
    reference.type = products::time_reference::kind::hours;
    reference.hours = hours;
    return true;
}

// An instant's text as the package takes it: spaces around it ignored, a
// date alone its midnight, a fraction of the second dropped.
std::string instant_text(std::string text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (text.size() == 10) return text + "T00:00";
    if (text.size() > 20 && text[16] == ':' && text[19] == '.') {
        std::size_t end = 20;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        text.erase(19, end - 19);
    }
    return text;
}

}  // namespace

// The decimal reader of the module (web_bindings.cpp).
bool read_decimal_text(const std::string& text, float& value);

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* web_unknown_zone_message(const char* zone) { return hand_out(unknown_zone(zone)); }

// A time zone as the commands read --time-zone: 1 for hours east of
// Greenwich (within the one limit, written at `hours`), 2 for a zone name
// of the database, 0 for text that is neither (web_time_zone_refusal then
// gives the commands' words).
EMSCRIPTEN_KEEPALIVE int32_t web_read_time_zone(const char* text, float* hours) {
    std::string given(text);
    const std::size_t first = given.find_first_not_of(" \t");
    const std::size_t last = given.find_last_not_of(" \t");
    given = first == std::string::npos ? std::string() : given.substr(first, last - first + 1);
    float value = 0.0f;
    if (read_decimal_text(given, value)) {
        if (!(std::fabs(value) <= products::max_time_zone_hours)) {
            hand_out(products::time_zone_range_message(given));
            return 0;
        }
        *hours = value;
        return 1;
    }
    products::time_reference reference;
    if (reference_of(given.c_str(), 0.0f, reference)) return 2;
    hand_out(products::time_zone_text_message(given));
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_time_zone_refusal() { return last_text.c_str(); }

// The lines for an element whose instant is missing (0x40000000) or is a
// wall-clock time that the zone `zone` ("" for a clock of hours) skips or
// repeats (0x20000000); `time_argument` names the instant.
EMSCRIPTEN_KEEPALIVE const char* web_time_problem_lines(int32_t status, const char* zone, const char* time_argument) {
    std::string lines;
    if ((status & 0x40000000) != 0) lines = products::missing_time_line();
    if ((status & 0x20000000) != 0) {
        if (!lines.empty()) lines += '\n';
        lines += products::unclear_time_line(time_argument, zone);
    }
    return hand_out(lines);
}

// Reads `count` instants given as text (`texts`: each ended by a NUL). A
// text without an offset is a date and time on the batch's clock: its six
// parts at `parts`, `aware` 0. One with an offset ("Z", "+02:00") is that
// instant whatever the clock: its UTC seconds since 1970 at `seconds`,
// `aware` 1. "" on success, otherwise what is wrong with the first text
// that cannot be read.
EMSCRIPTEN_KEEPALIVE const char* web_read_instants(int32_t count, const char* texts, int32_t* parts, double* seconds,
                                                   uint8_t* aware) {
    for (int32_t i = 0; i < count; ++i) {
        const std::string given(texts);
        texts += given.size() + 1;
        std::string why;
        const auto written = products::parse_written_instant(instant_text(given), why);
        if (!written) return hand_out("time: " + why);
        write_parts(parts + 6 * i, written->time);
        aware[i] = written->offset_seconds ? 1 : 0;
        seconds[i] = written->offset_seconds
                         ? static_cast<double>(products::to_time_point(written->time).time_since_epoch().count() -
                                               *written->offset_seconds)
                         : 0.0;
    }
    return hand_out("");
}

// The instants of a batch as the libraries take them, as the Python
// package's batches hand them over: element i is either six parts on the
// batch's clock (`aware[i]` 0; parts that name no instant go on as they are,
// for the libraries to reject) or UTC seconds (`aware[i]` 1; NaN for a
// missing instant). The clock: the zone `zone`, or `hours` (one value, or
// one per element with `hours_step` 1). Writes the libraries' six parts and
// offset, and a problem code (0; 1 missing; 2 skipped, 3 repeated by the
// zone's clocks; its parts are then -1). "" on success, else why the zone's
// name is refused.
EMSCRIPTEN_KEEPALIVE const char* web_library_times(int32_t count, const char* zone, const float* hours,
                                                   int32_t hours_step, const int32_t* parts, const double* seconds,
                                                   const uint8_t* aware, int32_t* library_parts, float* time_zone,
                                                   int32_t* problem) {
    products::time_reference reference;
    if (!reference_of(zone, hours[0], reference)) return hand_out(unknown_zone(zone));
    std::optional<products::zone_clock> clock;
    if (reference.type == products::time_reference::kind::zone) clock.emplace(*reference.zone);
    for (int32_t i = 0; i < count; ++i) {
        const float h = clock ? 0.0f : hours[hours_step * i];
        int32_t* const to = library_parts + 6 * i;
        if (aware[i] != 0) {
            const std::int64_t s =
                std::isnan(seconds[i]) ? products::missing_seconds : static_cast<std::int64_t>(seconds[i]);
            const products::library_seconds got =
                products::library_seconds_of(reference, h, clock ? &*clock : nullptr, s, true);
            if (got.problem != products::instant_problem::none) {
                for (int k = 0; k < 6; ++k) to[k] = -1;
            } else {
                write_parts(to, products::from_time_point(std::chrono::sys_seconds{std::chrono::seconds{got.seconds}}));
            }
            time_zone[i] = got.time_zone;
            problem[i] = static_cast<int32_t>(got.problem);
            continue;
        }
        const int32_t* t = parts + 6 * i;
        const products::civil_time given = parts_of(t);
        const bool end_of_day = t[3] == 24 && t[4] == 0 && t[5] == 0;
        const bool instant = products::is_civil_time(given) && (t[3] < 24 || end_of_day);
        const std::int64_t given_seconds = instant ? products::to_time_point(given).time_since_epoch().count() : 0;
        const products::library_seconds got =
            instant ? products::library_seconds_of(reference, h, clock ? &*clock : nullptr, given_seconds, false)
                    : products::library_seconds{0, h};
        if (got.problem != products::instant_problem::none) {
            for (int k = 0; k < 6; ++k) to[k] = -1;
        } else if (!instant || got.seconds == given_seconds) {
            // Parts that name no instant, or an instant the libraries take
            // as given (24:00:00 stays the end of its day).
            std::memcpy(to, t, 6 * sizeof(int32_t));
        } else {
            write_parts(to,
                        products::instant_after(
                            products::from_time_point(std::chrono::sys_seconds{std::chrono::seconds{got.seconds}}), 0));
        }
        time_zone[i] = got.time_zone;
        problem[i] = static_cast<int32_t>(got.problem);
    }
    return hand_out("");
}

// One instant read on a clock (the zone `zone`, or `hours`), as a command
// reads --time: a wall-clock time that the zone skips or repeats is refused,
// an instant written with its own offset never is. `out`: the six parts
// shown on the clock, the libraries' six parts, the offset in effect on
// the clock (minutes) and whether the libraries' clock differs from the one
// shown (1) or not (0); `time_zone` the libraries' offset. "" on success,
// else what is wrong.
EMSCRIPTEN_KEEPALIVE const char* web_read_wall_time(const char* text, const char* zone, float hours, int32_t* out,
                                                    float* time_zone) {
    products::time_reference reference;
    if (!reference_of(zone, hours, reference)) return hand_out(unknown_zone(zone));
    std::string why;
    const auto written = products::parse_written_instant(instant_text(text), why);
    if (!written) return hand_out(why);
    products::civil_time shown = written->time;
    std::optional<products::library_instant> library;
    std::chrono::sys_seconds utc{};
    if (written->offset_seconds) {
        utc = products::to_time_point(written->time) - std::chrono::seconds(*written->offset_seconds);
        const auto read = products::read_instant(reference, text, why);
        if (!read) return hand_out(why);
        shown = *read;
        if (reference.type == products::time_reference::kind::zone) {
            library = products::zone_library_at(reference, utc);
        } else {
            library = products::to_library(reference, shown, why);
        }
    } else {
        library = products::to_library(reference, shown, why);
        if (!library) return hand_out(why);
        utc = products::to_time_point(library->time) -
              std::chrono::seconds(std::llround(3600.0 * static_cast<double>(library->time_zone)));
    }
    write_parts(out, shown);
    write_parts(out + 6, library->time);
    out[12] = products::offset_minutes_at(reference, utc);
    out[13] = std::memcmp(out, out + 6, 6 * sizeof(int32_t)) != 0 ? 1 : 0;
    *time_zone = library->time_zone;
    return hand_out("");
}

// What the outputs call a clock: "local standard time", "UTC" or "local
// time (Europe/Zurich)"; "" for a name the database does not hold.
EMSCRIPTEN_KEEPALIVE const char* web_clock_heading(const char* zone, float hours) {
    products::time_reference reference;
    if (!reference_of(zone, hours, reference)) return hand_out("");
    return hand_out(products::clock_names_of(reference).heading);
}

// The day's events at a site (`site`: latitude, longitude, pressure,
// temperature) on a clock (the zone `zone`, or `hours`), for the day `date`
// (year, month, day), as the kestrum command gives them: the engine's daily
// steps at the day's noon on that clock, the times on the clock's offset of
// that noon. `out` as web_solar_day's. Returns the engine's status, or -1
// for a zone name the database does not hold.
EMSCRIPTEN_KEEPALIVE int32_t web_solar_day_on(const float* site, const char* zone, float hours, const int32_t* date,
                                              double* out) {
    for (int k = 0; k < 7; ++k) out[k] = 0.0;
    products::time_reference reference;
    if (!reference_of(zone, hours, reference)) return -1;
    const products::civil_time noon{date[0], date[1], date[2], 12, 0, 0};
    std::string why;
    // Noon is never skipped by a change of clocks; the site's view kept if it were.
    const products::library_instant library =
        products::to_library(reference, noon, why).value_or(products::library_instant{noon, reference.hours});
    const std::chrono::sys_seconds utc =
        products::to_time_point(library.time) -
        std::chrono::seconds(std::llround(3600.0 * static_cast<double>(library.time_zone)));
    const double shift = products::offset_minutes_at(reference, utc) - 60.0 * static_cast<double>(library.time_zone);
    products::position_inputs inputs;
    inputs.location[0] = site[0];
    inputs.location[1] = site[1];
    inputs.location[2] = library.time_zone;
    inputs.date_time[0] = library.time.year;
    inputs.date_time[1] = library.time.month;
    inputs.date_time[2] = library.time.day;
    inputs.date_time[3] = library.time.hour;
    inputs.date_time[4] = library.time.minute;
    inputs.date_time[5] = library.time.second;
    inputs.weather[0] = site[2];
    inputs.weather[1] = site[3];
    const products::solar_day day =
        products::compute_solar_day(inputs, shift, products::civil_time{date[0], date[1], date[2], 0, 0, 0});
    if (day.status != 0) return day.status;
    out[0] = day.sunrise_minutes;
    out[1] = day.sunset_minutes;
    out[2] = day.noon_minutes;
    out[3] = day.day_length_hours;
    out[4] = static_cast<double>(day.equation_of_time);
    out[5] = static_cast<double>(day.declination);
    out[6] = day.sun == products::solar_day::kind::never_rises  ? 1.0
             : day.sun == products::solar_day::kind::never_sets ? 2.0
                                                                : 0.0;
    return 0;
}

}  // extern "C"
