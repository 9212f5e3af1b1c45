/*
 * Builds the JSON objects for the site and the sun that spectrum_json places in its document,
 * holds the horizon test the reports share, and turns a finished document into text.
 */
#include "sun_report.h"

#include "products/capped_sun.h"
#include "number_format.h"

namespace tools {

// Exactly 90 counts as below, in step with light_phase, which gives light only to a zenith under
// 90.
bool sun_below_horizon(const float sun_angles[2]) { return sun_angles[0] >= 90.0f; }

nlohmann::ordered_json site_json(const site_inputs& site) {
    nlohmann::ordered_json inputs = {
        {"latitude_deg", json_number(site.latitude)},
        {"longitude_deg", json_number(site.longitude)},
        // The clock's standard offset as given (a zone's at the instant),
        // not the whole hours moved for the libraries beyond +-12 h.
        {"time_zone_h", json_number(static_cast<float>(products::standard_offset_hours(site.reference, utc_of(site))))},
        {time_column(site), products::format_civil_time(site.time)},
        {"pressure_mbar", json_number(site.pressure)},
        {"temperature_C", json_number(site.temperature)}};
    // Other kinds of clock get no such key, so a reader must not rely on it.
    if (site.reference.type == products::time_reference::kind::zone)
        inputs["time_zone_name"] = site.reference.zone_name;
    return inputs;
}

nlohmann::ordered_json sun_json(const sun_position& sun) {
    const bool defined = sun.air_masses[0] >= 0.0f;
    // A default-built ordered_json is null, so the -1 marker does not reach the output as a
    // number.
    const auto air_mass = [defined](float value) {
        return defined ? nlohmann::ordered_json(json_number(value)) : nlohmann::ordered_json();
    };
    return {{"zenith_deg", json_number(sun.sun_angles[0])},
            {"azimuth_deg", json_number(sun.sun_angles[1])},
            {"air_mass", air_mass(sun.air_masses[0])},
            {"air_mass_pressure_corrected", air_mass(sun.air_masses[1])},
            {"day_of_year", sun.day_of_year},
            {"below_horizon", sun_below_horizon(sun.sun_angles)},
            {"sun_far_below", products::is_capped(sun.sun_angles[0], sun.capped_zenith)}};
}

// dump throws if a string in the document is not valid UTF-8.
std::string json_text(const nlohmann::ordered_json& document) { return document.dump(2) + "\n"; }

}  // namespace tools
