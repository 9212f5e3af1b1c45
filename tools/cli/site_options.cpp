/*
 * Declares the site, time and weather options and turns what was typed into the values the
 * libraries receive. After parsing, the numeric options are read first, then finish_site settles
 * the time reference and the pressure, and set_time fixes the instant. site_inputs carries the
 * state between these steps: `time` is the instant on the user's clock, while library_time and
 * time_zone are the matching pair for the libraries. library_inputs and utc_of read that pair, so
 * they are meaningful once set_time has succeeded. The remaining functions word range errors and
 * headings.
 */
#include "site_options.h"

#include <cmath>
#include <cstdio>

#include "number_format.h"
#include "products/input_limits.h"
#include "products/option_messages.h"
#include "time_zone_option.h"

namespace tools {

products::position_inputs site_inputs::library_inputs() const {
    products::position_inputs inputs;
    inputs.location[0] = latitude;
    inputs.location[1] = longitude;
    inputs.location[2] = time_zone;
    inputs.date_time[0] = library_time.year;
    inputs.date_time[1] = library_time.month;
    inputs.date_time[2] = library_time.day;
    inputs.date_time[3] = library_time.hour;
    inputs.date_time[4] = library_time.minute;
    inputs.date_time[5] = library_time.second;
    inputs.weather[0] = pressure;
    inputs.weather[1] = temperature;
    return inputs;
}

// Converts the wall-clock time to the libraries' view, with a second attempt for a time that a
// zone repeats. The members are assigned after the conversion has succeeded, so a failure leaves
// the previous instant intact. On success `why` may still hold text from the first attempt, so
// callers go by the return value.
bool site_inputs::set_time(const products::civil_time& shown, std::string& why, products::occurrence which) {
    auto instant = products::to_library(reference, shown, why, which);
    if (!instant && which == products::occurrence::unknown && reference.type == products::time_reference::kind::zone) {
        // A wall-clock time that the zone repeats is still one instant when
        // the text of the time gave it with its own offset.
        products::occurrence which = products::occurrence::unknown;
        std::string ignored;
        // Reads the original text again to learn which of the two instants its offset names. In
        // Europe/Zurich, 2026-10-25T02:30 happens twice, and 2026-10-25T02:30+01:00 names the
        // later one.
        const auto written = products::read_instant(reference, time_text, ignored, &which);
        // The text must describe the very time being set. Another time, such as a later step of a
        // series, must not inherit the offset of time_text.
        if (written && which != products::occurrence::unknown &&
            products::to_time_point(*written) == products::to_time_point(shown)) {
            instant = products::to_library(reference, shown, why, which);
        }
    }
    if (!instant) return false;
    time = shown;
    library_time = instant->time;
    time_zone = instant->time_zone;
    return true;
}

std::chrono::sys_seconds utc_of(const site_inputs& inputs) {
    // Local time minus the offset gives UTC: 13:00 with an offset of 1 is 12:00, and an offset of
    // -3.5 adds 12600 seconds. Rounding to whole seconds absorbs the error of an offset that a
    // float cannot hold exactly.
    return products::to_time_point(inputs.library_time) -
           std::chrono::seconds(std::llround(3600.0 * static_cast<double>(inputs.time_zone)));
}

std::vector<number_option> site_option_table(site_inputs& inputs) {
    return {
        {"--latitude,--lat", "Site",
         "Site latitude, degrees north (" + products::accepted_range(products::input_field::latitude) +
             "; south negative)",
         &inputs.latitude},
        {"--longitude,--lon", "Site",
         "Site longitude, degrees east (" + products::accepted_range(products::input_field::longitude) +
             "; west negative)",
         &inputs.longitude},
    };
}

std::vector<number_option> weather_option_table(site_inputs& inputs) {
    return {
        {"--pressure", "Weather",
         "Surface pressure, mbar (" + products::accepted_range(products::input_field::pressure) + ")",
         &inputs.pressure},
        {"--elevation", "Weather",
         "Site elevation, m (" + format_float(products::lowest_elevation) + ".." +
             format_float(products::highest_elevation) +
             "), instead of --pressure: the standard atmosphere's pressure there",
         &inputs.elevation},
        {"--temperature", "Weather",
         "Air temperature, degrees Celsius (" + products::accepted_range(products::input_field::temperature) + ")",
         &inputs.temperature},
    };
}

CLI::Option* add_site_options(CLI::App& app, number_options& numbers, site_inputs& inputs,
                              const std::string& instant_group) {
    numbers.add(app, site_option_table(inputs));
    auto* zone = app.add_option("--time-zone,--tz", inputs.time_zone_text,
                                "Time zone of the instants: hours east of Greenwich of local standard time (-" +
                                    format_float(products::max_time_zone_hours) + ".." +
                                    format_float(products::max_time_zone_hours) +
                                    "; west negative), or a zone name such as Europe/Zurich (wall-clock time, "
                                    "daylight saving time included)")
                     ->option_text("HOURS|NAME=1")
                     ->group("Site");
    // Excluding the zone option lets finish_site test --utc first without dropping a zone the user
    // typed.
    app.add_flag("--utc", inputs.utc, "The instants are UTC (instead of --time-zone)")
        ->excludes(zone)
        ->option_text(" ")
        ->group("Site");
    CLI::Option* time =
        app.add_option("--time,-t", inputs.time_text,
                       "One instant, YYYY-MM-DDTHH:MM[:SS] (years 1950..2050) on the clock of --time-zone, or "
                       "followed by its own offset (+02:00, -0530, Z), which then holds whatever --time-zone is")
            ->option_text("TIME=2026-06-21T13:00:00")
            ->group(instant_group);
    numbers.add(app, weather_option_table(inputs));
    // Both options must exist before they are looked up, so this follows the weather table. The
    // new option text replaces the NUMBER=0 that the table's declaration shows, since an elevation
    // of 0 is not applied unless the option is given.
    app.get_option("--elevation")->excludes(app.get_option("--pressure"))->option_text("METRES");
    return time;
}

// Runs after number_options::read, because the pressure is computed from the elevation read there.
// For a named zone time_zone is left alone here: its offset depends on the date and is filled in
// by set_time.
void finish_site(const CLI::App& app, site_inputs& inputs, std::vector<std::string>& errors) {
    std::string why;
    if (inputs.utc) {
        inputs.reference.type = products::time_reference::kind::utc;
        inputs.time_zone = 0.0f;
    } else if (!read_time_zone(inputs.time_zone_text, inputs.reference, why)) {
        errors.push_back(why);
    } else if (inputs.reference.type == products::time_reference::kind::hours) {
        inputs.time_zone = inputs.reference.hours;
    }
    inputs.elevation_given = app.count("--elevation") > 0;
    // The computed pressure overwrites the default. A typed pressure cannot be lost, as the parser
    // refuses the two options together.
    if (inputs.elevation_given) inputs.pressure = products::standard_pressure(inputs.elevation);
}

std::vector<std::string> site_rejections(const site_inputs& inputs) {
    std::vector<std::string> lines;
    const float hours = inputs.reference.hours;
    // The offset is checked for a reference given in hours, not for a named zone or UTC. The
    // negated comparison also rejects a NaN, as does the elevation test below.
    if (inputs.reference.type == products::time_reference::kind::hours &&
        !(std::fabs(hours) <= products::max_time_zone_hours)) {
        lines.push_back(products::time_zone_range_message(inputs.time_zone_text));
    }
    if (inputs.elevation_given &&
        !(inputs.elevation >= products::lowest_elevation && inputs.elevation <= products::highest_elevation)) {
        lines.push_back(products::elevation_range_message(inputs.elevation));
    }
    return lines;
}

const char* time_column(const site_inputs& inputs) { return products::clock_names_of(inputs.reference).column; }

std::string describe_site(const site_inputs& inputs) {
    char text[96];
    // The sign is shown as a letter, so a latitude of -33.87 prints as "33.87 S"; zero counts as N
    // or E. snprintf cuts off a description that does not fit the buffer.
    std::snprintf(text, sizeof text, "%.2f %s, %.2f %s, %s", std::fabs(static_cast<double>(inputs.latitude)),
                  inputs.latitude < 0 ? "S" : "N", std::fabs(static_cast<double>(inputs.longitude)),
                  inputs.longitude < 0 ? "W" : "E", products::describe_reference(inputs.reference).c_str());
    return text;
}

std::string describe_clock(const site_inputs& inputs) { return products::clock_names_of(inputs.reference).heading; }

}  // namespace tools
