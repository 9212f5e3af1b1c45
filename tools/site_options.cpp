#include "site_options.h"

#include <cmath>
#include <cstdio>

#include "command_line.h"

namespace tools {

void site_inputs::location(float out[3]) const {
    out[0] = latitude;
    out[1] = longitude;
    out[2] = time_zone;
}

void site_inputs::date_time(int32_t out[6]) const {
    out[0] = time.year;
    out[1] = time.month;
    out[2] = time.day;
    out[3] = time.hour;
    out[4] = time.minute;
    out[5] = time.second;
}

void site_inputs::weather(float out[2]) const {
    out[0] = pressure;
    out[1] = temperature;
}

void add_site_options(CLI::App& app, site_inputs& inputs) {
    app.add_option("--latitude,--lat", inputs.latitude, "Site latitude, degrees north (-90..90; south negative)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Site");
    app.add_option("--longitude,--lon", inputs.longitude, "Site longitude, degrees east (-180..180; west negative)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Site");
    app.add_option("--time-zone,--tz", inputs.time_zone,
                   "Time zone of the local standard time, hours east of Greenwich (-12..12; west negative)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Site");
}

void add_weather_options(CLI::App& app, site_inputs& inputs) {
    app.add_option("--pressure", inputs.pressure, "Surface pressure, mbar (0..2000)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Weather");
    app.add_option("--temperature", inputs.temperature, "Air temperature, degrees Celsius (-100..100)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Weather");
}

std::string describe_site(const site_inputs& inputs) {
    char text[96];
    const float tz = inputs.time_zone;
    char zone[24];
    if (std::fabs(tz) <= 12.0f && tz == std::floor(tz)) {
        std::snprintf(zone, sizeof zone, "UTC%+d", static_cast<int>(tz));
    } else {
        std::snprintf(zone, sizeof zone, "UTC%+g", static_cast<double>(tz));
    }
    std::snprintf(text, sizeof text, "%.2f %s, %.2f %s, %s", std::fabs(static_cast<double>(inputs.latitude)),
                  inputs.latitude < 0 ? "S" : "N", std::fabs(static_cast<double>(inputs.longitude)),
                  inputs.longitude < 0 ? "W" : "E", zone);
    return text;
}

}  // namespace tools
