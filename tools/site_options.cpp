/*
 * Registers the command-line options for the site, the instant and the weather, packs the parsed
 * values into the plain arrays that marlux takes, and words the site for a title. The option
 * tables keep pointers into the caller's site_inputs, so that object must stay in place until
 * parsing has ended. date_time copies the parsed time, not time_text, so the text has to be read
 * into it first.
 */
#include "site_options.h"

#include <cmath>
#include <cstdio>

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

std::vector<number_option> site_option_table(site_inputs& inputs) {
    return {
        {"--latitude,--lat", "Site", "Site latitude, degrees north (-90..90; south negative)", &inputs.latitude},
        {"--longitude,--lon", "Site", "Site longitude, degrees east (-180..180; west negative)", &inputs.longitude},
        {"--time-zone,--tz", "Site",
         "Time zone of the local standard time, hours east of Greenwich (-12..12; west negative)", &inputs.time_zone},
    };
}

std::vector<number_option> weather_option_table(site_inputs& inputs) {
    return {
        {"--pressure", "Weather", "Surface pressure, mbar (0..2000)", &inputs.pressure},
        {"--temperature", "Weather", "Air temperature, degrees Celsius (-100..100)", &inputs.temperature},
    };
}

CLI::Option* add_site_options(CLI::App& app, number_options& numbers, site_inputs& inputs,
                              const std::string& instant_group) {
    numbers.add(app, site_option_table(inputs));
    CLI::Option* time = app.add_option("--time,-t", inputs.time_text,
                                       "One instant, local standard time YYYY-MM-DDTHH:MM[:SS] (years 1950..2050)")
                            ->option_text("TIME=2026-06-21T13:00:00")
                            ->group(instant_group);
    numbers.add(app, weather_option_table(inputs));
    return time;
}

// The sign becomes a letter and 0 counts as N or E: latitude -33.5 reads "33.50 S".
std::string describe_site(const site_inputs& inputs) {
    char text[96];
    const float tz = inputs.time_zone;
    char zone[24];
    // Whole hours within 12 print as integers, so 1 gives "UTC+1", and 5.5 takes the other branch
    // as "UTC+5.5". The range test also keeps NaN and huge values away from the cast to int, which
    // is undefined for them.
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
