// The options both tools share: the site, the instant and the weather, with
// the embedded default example (a site in the south of France at midsummer,
// one o'clock in the afternoon local standard time).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "civil_time.h"
#include "number_options.h"

namespace tools {

struct site_inputs {
    float latitude = 43.61f;     // degrees, north positive
    float longitude = 3.88f;     // degrees, east positive
    float time_zone = 1.0f;      // hours east of Greenwich
    std::string time_text = "2026-06-21T13:00:00";
    civil_time time{};           // time_text, once read
    float pressure = 1012.0f;    // mbar
    float temperature = 25.0f;   // degrees Celsius

    void location(float out[3]) const;
    void date_time(int32_t out[6]) const;
    void weather(float out[2]) const;
};

// --latitude, --longitude and --time-zone (group "Site").
std::vector<number_option> site_option_table(site_inputs& inputs);
// --pressure and --temperature (group "Weather").
std::vector<number_option> weather_option_table(site_inputs& inputs);

// Adds the site and weather options to `numbers`, and --time (the one
// instant) under `instant_group`; returns the --time option.
CLI::Option* add_site_options(CLI::App& app, number_options& numbers, site_inputs& inputs,
                              const std::string& instant_group);

// "43.61 N, 3.88 E, UTC+1"
std::string describe_site(const site_inputs& inputs);

}  // namespace tools
