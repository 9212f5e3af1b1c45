/*
 * Turns status codes of the position and spectral libraries into lines that name the rejected
 * input, its value and the accepted range. A position status is a bit mask looked up in one table,
 * with a line for each matching row. A spectral status is explained by repeating the model's range
 * checks on the inputs and then passing the mask on to the position lookup, with tilt and aspect
 * handled apart because their values sit in the model's inputs. When nothing explains a non-zero
 * status, one line gives its number.
 */
#include "status_message.h"

#include <cmath>
#include <cstdio>

#include "kestrum.h"
#include "marlux.h"

namespace tools {

namespace {

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// One bit of the engine's mask: the input it rejects, the option that sets
// it, and the range accepted. `value` is empty for inputs the tools never set.
struct mask_message {
    int32_t bit;
    const char* what;
    const char* option;  // nullptr: the instant's option
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    // Null means there is no value to show.
    std::string (*value)(const site_inputs&);
    const char* range;
};

// The rows' order is the order of the messages when several bits are set. Where the value function
// is null the option is not looked at, so its "" is just a filler.
const mask_message mask_messages[] = {
    {KESTRUM_BAD_YEAR, "year", nullptr, [](const site_inputs& s) { return number(s.time.year); }, "1950..2050"},
    {KESTRUM_BAD_MONTH, "month", nullptr, [](const site_inputs& s) { return number(s.time.month); }, "1..12"},
    {KESTRUM_BAD_DAY_OF_MONTH, "day of the month", nullptr, [](const site_inputs& s) { return number(s.time.day); },
     "1..31"},
    {KESTRUM_BAD_DAY_OF_YEAR, "day of the year", "", nullptr, "1..366"},
    {KESTRUM_BAD_HOUR, "hour", nullptr, [](const site_inputs& s) { return number(s.time.hour); },
     "0..24, with 24 only as 24:00:00"},
    {KESTRUM_BAD_MINUTE, "minute", nullptr, [](const site_inputs& s) { return number(s.time.minute); },
     "0..59, and 0 at hour 24"},
    {KESTRUM_BAD_SECOND, "second", nullptr, [](const site_inputs& s) { return number(s.time.second); },
     "0..59, and 0 at hour 24"},
    {KESTRUM_BAD_TIME_ZONE, "time zone", "--time-zone", [](const site_inputs& s) { return number(s.time_zone); },
     "-12..12 hours"},
    {KESTRUM_BAD_INTERVAL, "measuring interval", "", nullptr, "0..28800 s"},
    {KESTRUM_BAD_LATITUDE, "latitude", "--latitude", [](const site_inputs& s) { return number(s.latitude); },
     "-90..90 degrees"},
    {KESTRUM_BAD_LONGITUDE, "longitude", "--longitude", [](const site_inputs& s) { return number(s.longitude); },
     "-180..180 degrees"},
    {KESTRUM_BAD_TEMPERATURE, "temperature", "--temperature",
     [](const site_inputs& s) { return number(s.temperature); }, "-100..100 degrees Celsius"},
    {KESTRUM_BAD_PRESSURE, "pressure", "--pressure", [](const site_inputs& s) { return number(s.pressure); },
     "0..2000 mbar"},
    {KESTRUM_BAD_SHADOWBAND_WIDTH, "shadowband width", "", nullptr, "1..100"},
    {KESTRUM_BAD_SHADOWBAND_RADIUS, "shadowband radius", "", nullptr, "1..100"},
    {KESTRUM_BAD_SHADOWBAND_SKY_FACTOR, "shadowband sky factor", "", nullptr, "-1..1"},
};

std::string rejected(const std::string& what, const std::string& value, const std::string& range) {
    return what + " " + value + " is outside the accepted range " + range;
}

std::string engine_message(const mask_message& m, const site_inputs& site, const std::string& time_option) {
    // Without a value function the message has neither option nor value, and this return keeps the
    // null pointer from being called below.
    if (m.value == nullptr) return std::string(m.what) + " is outside the accepted range " + m.range;
    // With a time option of "--at" and month 13, the result is "month (--at) 13 is outside the
    // accepted range 1..12".
    const std::string what = std::string(m.what) + " (" + (m.option == nullptr ? time_option : m.option) + ")";
    return rejected(what, m.value(site), m.range);
}

}  // namespace

std::vector<std::string> position_status_messages(int32_t status, const site_inputs& site,
                                                  const std::string& time_option) {
    std::vector<std::string> lines;
    for (const mask_message& m : mask_messages) {
        if (status & m.bit) lines.push_back(engine_message(m, site, time_option));
    }
    // Reached when no row of the table matches a bit of the status, so a failure does not end in
    // an empty list.
    if (lines.empty() && status != 0) lines.push_back("the position library failed with status " + number(status));
    return lines;
}

std::vector<std::string> spectral_status_messages(int32_t status, const site_inputs& site, const model_inputs& model,
                                                  const std::string& time_option) {
    // A negative status is an error number and not a mask: -1 has all its bits set and would blame
    // each input in the table. It is replaced by 0 here, and the line below reports it if the
    // model's checks find nothing.
    std::vector<std::string> lines = model_input_messages(model, status > 0 ? status : 0, site, time_option);
    if (lines.empty() && status != 0) lines.push_back("the spectral library failed with status " + number(status));
    return lines;
}

// These checks run whatever `engine_status` is, so with 0 they test the model's inputs alone.
// Their lines come before those for the position inputs, and an empty list means nothing was
// found.
std::vector<std::string> model_input_messages(const model_inputs& model, int32_t engine_status,
                                              const site_inputs& site, const std::string& time_option) {
    std::vector<std::string> lines;
    // The model's checks, as the library makes them (NaN fails each).
    if (!(model.units >= MARLUX_UNITS_ENERGY && model.units <= MARLUX_UNITS_PHOTON_ENERGY)) {
        lines.push_back("unit system " + number(model.units) + " is not one of energy, photons or photon-energy");
    }
    if (!(model.aerosol_depth >= 0.0f && model.aerosol_depth <= 10.0f)) {
        lines.push_back(rejected("aerosol optical depth (--aerosol-depth)", number(model.aerosol_depth), "0..10"));
    }
    if (!(model.water_vapour >= 0.0f && model.water_vapour <= 100.0f)) {
        lines.push_back(rejected("precipitable water (--water)", number(model.water_vapour), "0..100 cm"));
    }
    // Exactly -1 is let through without a range check. Otherwise both ends are excluded, so 0 and
    // 1 are refused.
    if (model.asymmetry != -1.0f && !(model.asymmetry > 0.0f && model.asymmetry < 1.0f)) {
        lines.push_back("aerosol asymmetry factor (--asymmetry) " + number(model.asymmetry) +
                        " is outside the accepted range: strictly between 0 and 1");
    }
    // The position table has no rows for these two bits. Left in the mask, a bad tilt alone would
    // match nothing there and add the line about the position library failing with a status
    // number, next to the proper tilt message below.
    const int32_t surface_bits = KESTRUM_BAD_TILT | KESTRUM_BAD_ASPECT;
    const std::vector<std::string> position = position_status_messages(engine_status & ~surface_bits, site,
                                                                       time_option);
    lines.insert(lines.end(), position.begin(), position.end());
    if (engine_status & KESTRUM_BAD_TILT) {
        lines.push_back(rejected("tilt (--tilt)", number(model.tilt), "-180..180 degrees"));
    }
    if (engine_status & KESTRUM_BAD_ASPECT) {
        lines.push_back(rejected("aspect (--aspect)", number(model.aspect), "-360..360 degrees"));
    }
    return lines;
}

}  // namespace tools
