// Report pieces both commands print: the site's inputs and the sun's position
// as JSON objects, and the sun's position for a person.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "site_options.h"

namespace tools {

// The sun's position as both exports return it.
struct sun_position {
    const float* sun_angles;  // zenith, azimuth (degrees)
    const float* air_masses;  // relative, pressure-corrected; -1 when not defined
    int32_t day_of_year;
    float capped_zenith;  // the zenith angle of a sun held at 9 degrees below (capped_sun.h)
};

// The sun is at or below the horizon (refracted zenith of 90 degrees or more).
bool sun_below_horizon(const float sun_angles[2]);

// latitude_deg, longitude_deg, time_zone_h, local_standard_time,
// pressure_mbar, temperature_C.
nlohmann::ordered_json site_json(const site_inputs& site);

// zenith_deg, azimuth_deg, air_mass, air_mass_pressure_corrected (null when
// not defined), day_of_year, below_horizon, sun_far_below (held at 9
// degrees below the horizon: zenith and azimuth are not the true position).
nlohmann::ordered_json sun_json(const sun_position& sun);

// The JSON document's text, as both tools write it.
std::string json_text(const nlohmann::ordered_json& document);

}  // namespace tools
