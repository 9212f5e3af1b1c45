/*
 * Turns rejection masks into sentences for the user, one per rejected input, worded for the
 * command line or for Python. The public functions choose which rows of the limits table apply,
 * and line() words a single row with the value the user gave. Spectral verdicts list the model's
 * lines first, then the engine's, then those for tilt and aspect. A failing status that matches no
 * row is reported by its number, so that it does not pass in silence.
 */
#include "products/input_messages.h"

#include <cstdio>

#include "kestrum.h"
#include "products/number_text.h"

namespace products {

namespace {

// Six significant digits hide the noise of widening a float: 0.1f held as a double still prints as
// "0.1", and 95.0 as "95".
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Widens each input to double so that one formatter serves them all. The 0.0 for field none is not
// printed, because line() returns before asking for it.
double quoted_value(const quoted_inputs& v, input_field field) {
    switch (field) {
        case input_field::year: return v.time.year;
        case input_field::month: return v.time.month;
        case input_field::day: return v.time.day;
        case input_field::hour: return v.time.hour;
        case input_field::minute: return v.time.minute;
        case input_field::second: return v.time.second;
        case input_field::time_zone: return static_cast<double>(v.time_zone);
        case input_field::latitude: return static_cast<double>(v.latitude);
        case input_field::longitude: return static_cast<double>(v.longitude);
        case input_field::temperature: return static_cast<double>(v.temperature);
        case input_field::pressure: return static_cast<double>(v.pressure);
        case input_field::tilt: return static_cast<double>(v.model.tilt);
        case input_field::aspect: return static_cast<double>(v.model.aspect);
        case input_field::units: return v.model.units;
        case input_field::aerosol_depth: return static_cast<double>(v.model.aerosol_depth);
        case input_field::water_vapour: return static_cast<double>(v.model.water_vapour);
        case input_field::asymmetry: return static_cast<double>(v.model.asymmetry);
        case input_field::none: break;
    }
    return 0.0;
}

// "latitude (--latitude) 95 is outside ..." for the commands, "latitude=95
// is outside ..." for Python; an input set by the instant names the
// instant's argument, one that no front end sets is named alone. A value
// not given is left out ("latitude is outside ...").
std::string line(const input_limit& limit, const quoted_inputs& values, front_end who,
                 const std::string& time_argument) {
    std::string verdict = verdict_text(limit);
    if (who == front_end::python && limit.field == input_field::time_zone) {
        // The package's time layer takes offsets beyond the libraries' range
        // and moves them into it: the argument's range is the time layer's.
        const std::string limit_hours = number(max_offset_minutes / 60);
        verdict = "is outside the accepted range -" + limit_hours + ".." + limit_hours + " hours";
    }
    // These rows have no value to quote and no argument to name, so the sentence ends here:
    // "shadowband width is outside the accepted range 1..100".
    if (limit.field == input_field::none) return std::string(limit.what) + " " + verdict;
    const bool given = !values.missing(limit.field);
    // The value carries its leading space, so a missing one drops out without leaving a double
    // space. The keyword form below cuts that space off again with substr(1).
    const std::string value = given ? " " + number(quoted_value(values, limit.field)) : std::string();
    const char* name = argument_name(limit, who);
    // With a time argument called "time", month 13 reads "month 13 of time is outside ..." for
    // Python and "month (time) 13 is outside ..." for the commands.
    if (name == nullptr) {  // a part of the instant
        if (who == front_end::python) return std::string(limit.what) + value + " of " + time_argument + " " + verdict;
        return std::string(limit.what) + " (" + time_argument + ")" + value + " " + verdict;
    }
    if (who == front_end::python && *name != '\0') {
        return std::string(name) + (given ? "=" + value.substr(1) : std::string()) + " " + verdict;
    }
    // The unit system has a keyword but no option, so units 5 reads "units=5 is not one of ..." in
    // Python and "unit system 5 is not one of ..." in a command.
    const std::string argument = *name == '\0' ? std::string() : std::string(" (") + name + ")";
    return std::string(limit.what) + argument + value + " " + verdict;
}

// Tilt and aspect are held apart from the other engine bits so that their lines can come last in a
// spectral verdict.
constexpr int32_t surface_bits = KESTRUM_BAD_TILT | KESTRUM_BAD_ASPECT;

bool is_surface(const input_limit& limit) {
    // The source is tested as well as the bit, since a model row may use the same number for
    // something else.
    return limit.checked_by == input_limit::source::engine && (static_cast<int32_t>(limit.bit) & surface_bits) != 0;
}

// The engine's lines for `mask`, surface bits aside, in the table's order.
void engine_lines(int32_t mask, const quoted_inputs& values, front_end who, const std::string& time_argument,
                  std::vector<std::string>& lines) {
    // The list may already hold the model's lines, so the fallback below compares sizes instead of
    // testing for an empty list.
    const std::size_t first = lines.size();
    for (const input_limit& limit : input_limits()) {
        if (limit.checked_by != input_limit::source::engine || is_surface(limit)) continue;
        if (mask & static_cast<int32_t>(limit.bit)) lines.push_back(line(limit, values, who, time_argument));
    }
    if (lines.size() == first && (mask & ~surface_bits) != 0) {
        lines.push_back("the position library failed with status " + std::to_string(mask & ~surface_bits));
    }
}

}  // namespace

// A nonzero status gives at least one line: rows that match are listed in table order, and
// otherwise the number itself is reported.
std::vector<std::string> position_status_lines(int32_t status, const quoted_inputs& values, front_end who,
                                               const std::string& time_argument) {
    std::vector<std::string> lines;
    for (const input_limit& limit : input_limits()) {
        if (limit.checked_by != input_limit::source::engine || is_surface(limit)) continue;
        if (status & static_cast<int32_t>(limit.bit)) lines.push_back(line(limit, values, who, time_argument));
    }
    if (lines.empty() && status != 0) lines.push_back("the position library failed with status " + std::to_string(status));
    return lines;
}

std::vector<std::string> spectral_verdict_lines(const spectral_verdict& verdict, const quoted_inputs& values,
                                                front_end who, const std::string& time_argument) {
    std::vector<std::string> lines;
    for (const input_limit& limit : input_limits()) {
        if (limit.checked_by == input_limit::source::model && (verdict.model & limit.bit) != 0) {
            lines.push_back(line(limit, values, who, time_argument));
        }
    }
    engine_lines(verdict.engine & ~surface_bits, values, who, time_argument, lines);
    // A second pass over the table puts the surface lines after the other engine lines, wherever
    // their rows stand.
    for (const input_limit& limit : input_limits()) {
        if (is_surface(limit) && (verdict.engine & static_cast<int32_t>(limit.bit)) != 0) {
            lines.push_back(line(limit, values, who, time_argument));
        }
    }
    return lines;
}

// The model's part is worked out again from the quoted values rather than read from the status.
// Only the four values that model_rejections reads need to be filled in.
std::vector<std::string> spectral_status_lines(int32_t status, const quoted_inputs& values, front_end who,
                                               const std::string& time_argument) {
    spectral_inputs judged;
    judged.units = values.model.units;
    judged.atmosphere[1] = values.model.asymmetry;
    judged.atmosphere[3] = values.model.aerosol_depth;
    judged.atmosphere[4] = values.model.water_vapour;
    spectral_verdict verdict;
    verdict.model = model_rejections(judged);
    // A negative status is not a set of bits: -1 has all of them set and would match every engine
    // row. It counts as no engine bits here and is reported by number below if the model finds
    // nothing either.
    verdict.engine = status > 0 ? status : 0;
    std::vector<std::string> lines = spectral_verdict_lines(verdict, values, who, time_argument);
    if (lines.empty() && status != 0) lines.push_back("the spectral library failed with status " + std::to_string(status));
    return lines;
}

std::string missing_time_line() { return "time is missing (NaT): there is no instant to compute for"; }

std::string unclear_time_line(const std::string& time_argument, const std::string& zone_name) {
    return time_argument + " is a wall-clock time that " +
           (zone_name.empty() ? std::string("its time zone") : "time zone " + quoted_prefix(zone_name)) +
           " skips or repeats when its clocks change: give the instant with its offset (such as +02:00) or in UTC";
}

}  // namespace products
