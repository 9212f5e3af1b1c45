/*
 * Formats one computed sun position for a person or as JSON. Both forms take the site inputs and
 * the finished position_result, and both derive the capped zenith from the site's pressure and
 * temperature.
 */
#include "position_report.h"

#include "products/capped_sun.h"
#include "number_format.h"
#include "sun_report.h"

namespace tools {

std::string position_summary(const site_inputs& site, const position_result& p) {
    std::string out = "Sun at " + describe_site(site) + ", " + products::format_civil_time(site.time) + " " +
                      describe_clock(site) + " (" + format_float(site.pressure) + " mbar, " +
                      format_float(site.temperature) + " C)\n";
    out += "  zenith      " + format_fixed(p.sun_angles[0], 4) + " deg (refraction-corrected)\n";
    out += "  azimuth     " + format_fixed(p.sun_angles[1], 4) + " deg clockwise from north\n";
    // A negative air mass marks one that is not defined, so neither number is printed then.
    if (p.air_masses[0] >= 0.0f) {
        out += "  air mass    " + format_fixed(p.air_masses[0], 4) + ", pressure-corrected " +
               format_fixed(p.air_masses[1], 4) + "\n";
    } else {
        out += "  air mass    not defined (sun more than 3 deg below the horizon)\n";
    }
    out += "  day of year " + std::to_string(p.day_numbers[0]) + "\n";
    // The capped case is tested first and excludes the horizon sentence, so at most one closing
    // sentence appears.
    if (products::is_capped(p.sun_angles[0], products::capped_zenith(site.pressure, site.temperature))) {
        out += std::string(products::capped_sun_sentence) + "\n";
    } else if (sun_below_horizon(p.sun_angles)) {
        out += "The sun is below the horizon.\n";
    }
    return out;
}

std::string position_json(const site_inputs& site, const position_result& p) {
    nlohmann::ordered_json document = {{"inputs", site_json(site)}};
    // update merges the sun's keys into the top level beside "inputs" instead of nesting them.
    document.update(sun_json(
        {p.sun_angles, p.air_masses, p.day_numbers[0], products::capped_zenith(site.pressure, site.temperature)}));
    return json_text(document);
}

}  // namespace tools
