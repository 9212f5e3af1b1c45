// The options both tools share: the site, the instant and the weather, with
// the embedded default example (a site in the south of France at midsummer,
// one o'clock in the afternoon local standard time).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "number_options.h"
#include "products/civil_time.h"
#include "products/library_inputs.h"
#include "products/standard_atmosphere.h"
#include "products/time_reference.h"

namespace tools {

struct site_inputs {
    float latitude = 43.61f;     // degrees, north positive
    float longitude = 3.88f;     // degrees, east positive
    std::string time_zone_text = "1";
    bool utc = false;            // --utc: instants are UTC
    products::time_reference reference;  // --time-zone and --utc, once read
    float time_zone = 1.0f;      // hours east of Greenwich the libraries receive
    std::string time_text = "2026-06-21T13:00:00";
    products::civil_time time{};          // time_text, once read, on the reference's clock
    products::civil_time library_time{};  // what the libraries receive for `time`
    float pressure = 1012.0f;    // mbar
    float temperature = 25.0f;   // degrees Celsius
    float elevation = 0.0f;      // m, when given instead of the pressure
    bool elevation_given = false;

    // The exports' arrays (location, date and time, weather), from the
    // libraries' view of the instant.
    products::position_inputs library_inputs() const;

    // Sets `time` and what the libraries receive for it; false with `why`
    // for a wall-clock time that a zone skips, or repeats unless `which`
    // names one of the two (or `time_text` gave it with its own offset).
    bool set_time(const products::civil_time& shown, std::string& why,
                  products::occurrence which = products::occurrence::unknown);
};

// The UTC instant of what the libraries receive.
std::chrono::sys_seconds utc_of(const site_inputs& inputs);

// --latitude and --longitude (group "Site").
std::vector<number_option> site_option_table(site_inputs& inputs);
// --pressure, --elevation and --temperature (group "Weather").
std::vector<number_option> weather_option_table(site_inputs& inputs);

// Adds the site and weather options to `numbers`, --time-zone and --utc, and
// --time (the one instant) under `instant_group`; returns the --time option.
CLI::Option* add_site_options(CLI::App& app, number_options& numbers, site_inputs& inputs,
                              const std::string& instant_group);

// After parsing: reads the time zone and the elevation, appending a message
// per malformed one. The instant is read by each command.
void finish_site(const CLI::App& app, site_inputs& inputs, std::vector<std::string>& errors);

// Inputs the tools themselves refuse, being outside what they can hand the
// libraries (an offset beyond +-14 h, an elevation outside -500..11000 m):
// one message each.
std::vector<std::string> site_rejections(const site_inputs& inputs);

// The name of the time column: "local_standard_time", "utc_time" or
// "local_time" (a zone's wall clock, with its offset).
const char* time_column(const site_inputs& inputs);

// "43.61 N, 3.88 E, UTC+1"
std::string describe_site(const site_inputs& inputs);

// The reference's clock, for headings: "local standard time", "UTC" or
// "local time (Europe/Zurich)".
std::string describe_clock(const site_inputs& inputs);

}  // namespace tools
