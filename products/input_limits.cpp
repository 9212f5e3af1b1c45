/*
 * Keeps one table that ties a rejection bit to the input it concerns, its accepted range and its
 * names, and turns rows of that table into wording. The code that reports rejections walks the
 * same table, so a change to a row changes both the text and the place of its message. The limits
 * here only describe the checks, which are made elsewhere: a limit changed in a check must be
 * changed in its row too.
 */
#include "products/input_limits.h"

#include <cstdio>

#include "kestrum.h"
#include "products/input_checks.h"
#include "products/input_defaults.h"

namespace products {

namespace {

using source = input_limit::source;
using field = input_field;

// A null name and an empty one differ: null marks a part of the instant, reported under the
// caller's time argument, while an empty string marks an input that this front end has no argument
// for.
constexpr const char* instant = nullptr;  // set by the instant's argument

}  // namespace

// The table is built on the first call and shared by reference afterwards. Model bits and engine
// bits come from separate masks, so a row's bit must be tested only against the mask named by its
// source. Row order is the order in which messages appear.
const std::vector<input_limit>& input_limits() {
    // checked by, bit, what, quoted value, low, high, open, unit, note, verdict (nullptr: the usual one),
    // the command's option, the Python keyword
    static const std::vector<input_limit> limits = {
        {source::model, rejects_units, "unit system", field::units, 1, 3, false, "", "",
         "is not one of energy, photons or photon-energy", "", "units"},
        {source::model, rejects_aerosol_depth, "aerosol optical depth", field::aerosol_depth, 0, 10, false, "", "",
         nullptr, "--aerosol-depth", "aerosol_depth"},
        {source::model, rejects_water_vapour, "precipitable water", field::water_vapour, 0, 100, false, "cm", "",
         nullptr, "--water", "water"},
        {source::model, rejects_asymmetry, "aerosol asymmetry factor", field::asymmetry, 0, 1, true, "", "",
         "is outside the accepted range: strictly between 0 and 1", "--asymmetry", "asymmetry"},
        {source::engine, KESTRUM_BAD_YEAR, "year", field::year, first_year, last_year, false, "", "", nullptr, instant,
         instant},
        {source::engine, KESTRUM_BAD_MONTH, "month", field::month, 1, 12, false, "", "", nullptr, instant, instant},
        {source::engine, KESTRUM_BAD_DAY_OF_MONTH, "day of the month", field::day, 1, 31, false, "", "", nullptr,
         instant, instant},
        {source::engine, KESTRUM_BAD_DAY_OF_YEAR, "day of the year", field::none, 1, 366, false, "", "", nullptr,
         "", ""},
        {source::engine, KESTRUM_BAD_HOUR, "hour", field::hour, 0, 24, false, "", ", with 24 only as 24:00:00",
         nullptr, instant, instant},
        {source::engine, KESTRUM_BAD_MINUTE, "minute", field::minute, 0, 59, false, "", ", and 0 at hour 24",
         nullptr, instant, instant},
        {source::engine, KESTRUM_BAD_SECOND, "second", field::second, 0, 59, false, "", ", and 0 at hour 24",
         nullptr, instant, instant},
        {source::engine, KESTRUM_BAD_TIME_ZONE, "time zone", field::time_zone, -12, 12, false, "hours", "", nullptr,
         "--time-zone", "time_zone"},
        {source::engine, KESTRUM_BAD_INTERVAL, "measuring interval", field::none, 0, 28800, false, "s", "", nullptr,
         "", ""},
        {source::engine, KESTRUM_BAD_LATITUDE, "latitude", field::latitude, -90, 90, false, "degrees", "", nullptr,
         "--latitude", "latitude"},
        {source::engine, KESTRUM_BAD_LONGITUDE, "longitude", field::longitude, -180, 180, false, "degrees", "",
         nullptr, "--longitude", "longitude"},
        {source::engine, KESTRUM_BAD_TEMPERATURE, "temperature", field::temperature, -100, 100, false,
         "degrees Celsius", "", nullptr, "--temperature", "temperature"},
        {source::engine, KESTRUM_BAD_PRESSURE, "pressure", field::pressure, 0, 2000, false, "mbar", "", nullptr,
         "--pressure", "pressure"},
        {source::engine, KESTRUM_BAD_SHADOWBAND_WIDTH, "shadowband width", field::none, 1, 100, false, "", "",
         nullptr, "", ""},
        {source::engine, KESTRUM_BAD_SHADOWBAND_RADIUS, "shadowband radius", field::none, 1, 100, false, "", "",
         nullptr, "", ""},
        {source::engine, KESTRUM_BAD_SHADOWBAND_SKY_FACTOR, "shadowband sky factor", field::none, -1, 1, false, "",
         "", nullptr, "", ""},
        {source::engine, KESTRUM_BAD_TILT, "tilt", field::tilt, -180, 180, false, "degrees", "", nullptr, "--tilt",
         "tilt"},
        {source::engine, KESTRUM_BAD_ASPECT, "aspect", field::aspect, -360, 360, false, "degrees", "", nullptr,
         "--aspect", "aspect"},
    };
    return limits;
}

namespace {

// With %g whole limits print without decimals, so -90 and 90 give "-90..90". It keeps six
// significant digits, enough for 28800; a limit of a million or more would turn to exponent form.
std::string range_text(const input_limit& limit) {
    char text[64];
    std::snprintf(text, sizeof text, "%g..%g", limit.low, limit.high);
    return text;
}

}  // namespace

// Gives the bare numbers, without unit or note, from the first row for the field: latitude gives
// "-90..90". The result is empty when no row matches.
std::string accepted_range(input_field field) {
    for (const input_limit& limit : input_limits()) {
        // Several rows share field none (day of the year, the shadowband values), so a lookup by
        // it would return an unrelated range.
        if (limit.field == field && field != input_field::none) return range_text(limit);
    }
    return {};
}

// A row's own verdict replaces the built sentence entirely, so its unit and note are then not
// used. Otherwise pressure gives "is outside the accepted range 0..2000 mbar".
std::string verdict_text(const input_limit& limit) {
    if (limit.verdict != nullptr) return limit.verdict;
    std::string text = "is outside the accepted range " + range_text(limit);
    if (*limit.unit != '\0') text += std::string(" ") + limit.unit;
    // The note brings its own comma and is joined without a space: "0..59, and 0 at hour 24".
    return text + limit.note;
}

// The result is null for parts of the instant, so a caller must test it before reading it as text.
const char* argument_name(const input_limit& limit, front_end who) {
    return who == front_end::command ? limit.option : limit.keyword;
}

const char* field_name(input_field field) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point to
    // a field added without a name. Field none ends in the empty string.
    switch (field) {
        case input_field::year: return "year";
        case input_field::month: return "month";
        case input_field::day: return "day";
        case input_field::hour: return "hour";
        case input_field::minute: return "minute";
        case input_field::second: return "second";
        case input_field::time_zone: return "time_zone";
        case input_field::latitude: return "latitude";
        case input_field::longitude: return "longitude";
        case input_field::temperature: return "temperature";
        case input_field::pressure: return "pressure";
        case input_field::tilt: return "tilt";
        case input_field::aspect: return "aspect";
        case input_field::units: return "units";
        case input_field::aerosol_depth: return "aerosol_depth";
        case input_field::water_vapour: return "water_vapour";
        case input_field::asymmetry: return "asymmetry";
        case input_field::none: break;
    }
    return "";
}

}  // namespace products
