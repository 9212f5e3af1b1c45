/*
 * Turns one computed spectrum and the request behind it into a CSV table, a JSON document or a
 * summary for the terminal, and words the surface and atmosphere for reports. The caller first
 * gets broadband totals by passing an energy-unit result to integrate_spectra, then hands them to
 * spectrum_json or spectrum_summary; the CSV needs no totals. CSV and JSON can show a result in
 * another unit system, so the result printed and the result integrated may be two different ones.
 * Nothing is kept between calls.
 */
#include "spectrum_report.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "products/broadband.h"
#include "products/capped_sun.h"
#include "products/input_defaults.h"
#include "number_format.h"
#include "sun_report.h"

namespace tools {

namespace {

struct column_names {
    const char* axis;
    const char* irradiance;  // unit suffix of direct, diffuse and global
};

// Energy takes the default branch, as does a number that is none of the three systems. The axis
// name is also a JSON key in spectrum_json, so renaming one changes both outputs.
column_names columns_for(int32_t units) {
    switch (units) {
        case MARLUX_UNITS_PHOTONS: return {"wavelength_um", "photons_cm2_s_um"};
        case MARLUX_UNITS_PHOTON_ENERGY: return {"photon_energy_eV", "photons_cm2_s_eV"};
        default: return {"wavelength_um", "W_m2_um"};
    }
}

// Reads exactly MARLUX_BANDS values, so the pointer must lead to a full spectrum_result array.
nlohmann::ordered_json json_array(const float* values) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (int i = 0; i < MARLUX_BANDS; ++i) array.push_back(json_number(values[i]));
    return array;
}

}  // namespace

// Each total integrates over energy.axis, so the axis must be in um and the values in W/m2/um; a
// photon result would give numbers that are not W/m2. The braces fill broadband_totals by
// position, so this order must follow its fields.
broadband_totals integrate_spectra(const spectrum_result& energy) {
    return {products::broadband_total(energy.axis, energy.extraterrestrial, MARLUX_BANDS),
            products::broadband_total(energy.axis, energy.direct, MARLUX_BANDS),
            products::broadband_total(energy.axis, energy.diffuse, MARLUX_BANDS),
            products::broadband_total(energy.axis, energy.global, MARLUX_BANDS)};
}

// The float array argument picks the overload in sun_report.cpp, so this does not call itself and
// both share one 90-degree limit.
bool sun_below_horizon(const spectrum_result& result) { return sun_below_horizon(result.sun_angles); }

// The order of the tests matters: a tracker comes first because its tilt and aspect change with
// the instant and would describe only one moment.
std::string describe_surface(const spectrum_request& request) {
    if (request.single_axis) {
        const products::tracker_axis& a = request.tracker;
        const auto deg = [](double value) { return format_float(static_cast<float>(value)); };
        return "single-axis tracker, axis toward " + deg(a.axis_azimuth) + " deg tilted " + deg(a.axis_tilt) +
               " deg, limit " + deg(a.max_angle) + " deg" +
               (a.backtrack ? ", backtracking for a ground coverage ratio of " + deg(a.ground_coverage) : "");
    }
    // --track arrives here as a tilt of -1, set by finish_spectrum_request, so one sign test
    // covers both ways of asking.
    if (request.tilt < 0.0f) return "sun-following surface";
    // Negative tilts have already returned, so this takes 0 to 0.0001 deg. A tilt of 30 falls
    // through to the tilted wording.
    if (static_cast<double>(request.tilt) <= 0.0001) return "horizontal surface";
    return "surface tilted " + format_float(request.tilt) + " deg, facing " + format_float(request.aspect) +
           " deg from north";
}

// Any negative exponent stands for the built-in value, but for the asymmetry only exactly -1 does;
// -0.5 would be printed as given.
std::string describe_atmosphere(const spectrum_request& request) {
    std::string text = "aerosol depth " + format_float(request.aerosol_depth) + " at 0.5 um, Angstrom exponent " +
                       (request.angstrom_exponent < 0.0f ? format_float(products::default_angstrom_exponent) : format_float(request.angstrom_exponent)) +
                       ", asymmetry " + (request.asymmetry == -1.0f ? format_float(products::default_asymmetry) : format_float(request.asymmetry)) +
                       ", ozone ";
    // Three states: a column that was given (0 included), an estimate already stored in
    // ozone_estimated, or an estimate not yet known, which gets no number. With ozone at -1 and
    // ozone_estimated at 0.3, the second branch prints the 0.3 with four decimals.
    if (request.ozone >= 0.0f) {
        text += format_float(request.ozone) + " atm-cm";
    } else if (request.ozone_estimated >= 0.0f) {
        text += "estimated " + format_fixed(request.ozone_estimated, 4) + " atm-cm";
    } else {
        text += "estimated";
    }
    text += ", water " + format_float(request.water_vapour) + " cm";
    return text;
}

// Leaves out aerosol depth and water, which the weather file can change each hour, and names
// estimated ozone without a value, since the estimate depends on the day.
std::string describe_steady_atmosphere(const spectrum_request& request) {
    return "Angstrom exponent " +
           (request.angstrom_exponent < 0.0f ? std::string("1.14") : format_float(request.angstrom_exponent)) +
           ", asymmetry " + (request.asymmetry == -1.0f ? std::string("0.65") : format_float(request.asymmetry)) +
           ", ozone " + (request.ozone >= 0.0f ? format_float(request.ozone) + " atm-cm" : std::string("estimated"));
}

// Prints the request's own fields, so pass the request as the options filled it, not a copy
// carrying one hour's weather.
std::string describe_hourly_fallbacks(const spectrum_request& request) {
    return "where the file has none: " + format_float(request.site.pressure) + " mbar, " +
           format_float(request.site.temperature) + " C, water " + format_float(request.water_vapour) +
           " cm, aerosol depth " + format_float(request.aerosol_depth);
}

std::string describe_hourly_atmosphere(const spectrum_request& request) {
    return describe_steady_atmosphere(request) + "; " + std::string(hourly_weather_inputs) + "; " +
           describe_hourly_fallbacks(request);
}

// `units` only picks the headings and converts nothing, so it must be the system the result was
// computed in. The extraterrestrial heading stays W/m2/um in all of them.
std::string spectrum_csv(const spectrum_result& result, int32_t units) {
    const column_names names = columns_for(units);
    std::string out = std::string(names.axis) + ",extraterrestrial_W_m2_um,direct_normal_" + names.irradiance +
                      ",diffuse_" + names.irradiance + ",global_" + names.irradiance + "\n";
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        // Same order as the heading line; a column added to one must be added to the other, and to
        // both counts of 5.
        const float row[5] = {result.axis[i], result.extraterrestrial[i], result.direct[i], result.diffuse[i],
                              result.global[i]};
        for (int c = 0; c < 5; ++c) {
            if (c > 0) out += ',';
            append_float(out, row[c]);
        }
        out += '\n';
    }
    return out;
}

// As in the CSV, `result` must already be in `units`, while `totals` are labelled W/m2 whatever
// the units.
nlohmann::ordered_json spectrum_json(const spectrum_request& request, const spectrum_result& result, int32_t units,
                                     const broadband_totals& totals) {
    const column_names names = columns_for(units);
    const std::string irradiance_unit = units == MARLUX_UNITS_ENERGY          ? "W/m2/um"
                                        : units == MARLUX_UNITS_PHOTONS       ? "photons/cm2/s/um"
                                                                              : "photons/cm2/s/eV";
    nlohmann::ordered_json inputs = site_json(request.site);
    // Exponent and asymmetry go in as the request holds them, so a negative exponent shows as that
    // number and not as the built-in value. Only a negative tilt or ozone is turned into a word.
    const nlohmann::ordered_json model_inputs = {
        {"surface", request.tilt < 0.0f ? nlohmann::ordered_json("sun-following")
                                        : nlohmann::ordered_json({{"tilt_deg", json_number(request.tilt)},
                                                          {"aspect_deg", json_number(request.aspect)}})},
        {"aerosol_depth", json_number(request.aerosol_depth)},
        {"angstrom_exponent", json_number(request.angstrom_exponent)},
        {"asymmetry", json_number(request.asymmetry)},
        {"ozone_atm_cm", request.ozone < 0.0f ? nlohmann::ordered_json("estimate") : nlohmann::ordered_json(json_number(request.ozone))},
        {"water_cm", json_number(request.water_vapour)},
        {"units", units_name(units)}};
    // ordered_json keeps insertion order, so these keys follow the site's; a key with the same
    // name would replace the site's value.
    inputs.update(model_inputs);
    // A first element above -2 and up to -1 means the built-in table. The default -1 fails both
    // tests, while 0.3 passes the first and -2 the second.
    if (request.ground_reflectance[0] > -1.0f || request.ground_reflectance[0] <= -2.0f) {
        nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
        for (int i = 0; i < 6; ++i) {
            // Wavelengths fill the first six elements and reflectances the last six: pair 0 is
            // elements 0 and 6, pair 5 is elements 5 and 11.
            pairs.push_back({{"wavelength_um", json_number(request.ground_reflectance[i])},
                             {"reflectance", json_number(request.ground_reflectance[6 + i])}});
        }
        inputs["ground_reflectance"] = pairs;
    } else {
        inputs["ground_reflectance"] = "built-in";
    }
    // sun_json reads the result's arrays through pointers only during the call and copies the
    // numbers out. The axis has the same key under "units" and "bands", so a reader can look up
    // one from the other.
    nlohmann::ordered_json document = {
        {"inputs", inputs},
        {"sun", sun_json({result.sun_angles, result.air_masses, result.day_numbers[0],
                          products::capped_zenith(request.site.pressure, request.site.temperature)})},
        {"broadband_W_m2",
         {{"extraterrestrial", totals.extraterrestrial},
          {"direct_normal", totals.direct},
          {"diffuse", totals.diffuse},
          {"global", totals.global}}},
        {"units",
         {{names.axis, units == MARLUX_UNITS_PHOTON_ENERGY ? "eV" : "um"},
          {"extraterrestrial", "W/m2/um"},
          {"direct_normal", irradiance_unit},
          {"diffuse", irradiance_unit},
          {"global", irradiance_unit}}},
        {"bands",
         {{names.axis, json_array(result.axis)},
          {"extraterrestrial", json_array(result.extraterrestrial)},
          {"direct_normal", json_array(result.direct)},
          {"diffuse", json_array(result.diffuse)},
          {"global", json_array(result.global)}}}};
    return document;
}

std::string spectrum_summary(const spectrum_request& request, const spectrum_result& result,
                             const broadband_totals& totals) {
    std::string out = "Clear-sky spectrum at " + describe_site(request.site) + ", " +
                      products::format_civil_time(request.site.time) + " " + describe_clock(request.site) + "\n";
    out += "  " + describe_surface(request) + "; " + format_float(request.site.pressure) + " mbar, " +
           format_float(request.site.temperature) + " C\n";
    out += "  " + describe_atmosphere(request) + "\n\n";
    out += "Sun: zenith " + format_fixed(result.sun_angles[0], 2) + " deg, azimuth " + format_fixed(result.sun_angles[1], 2) +
           " deg, day of year " + std::to_string(result.day_numbers[0]) + "\n";
    // A negative relative air mass marks both values as undefined, so one test covers the two.
    if (result.air_masses[0] >= 0.0f) {
        out += "Air mass " + format_fixed(result.air_masses[0], 4) + ", pressure-corrected " +
               format_fixed(result.air_masses[1], 4) + "\n";
    } else {
        out += "Air mass: not defined (sun more than 3 deg below the horizon)\n";
    }
    // This test and the next are independent: a sun held at the capped zenith is also below the
    // horizon and gets both sentences.
    if (sun_below_horizon(result)) {
        out += "\nThe sun is below the horizon: there is no direct, diffuse or global irradiance.\n";
    }
    if (products::is_capped(result.sun_angles[0],
                            products::capped_zenith(request.site.pressure, request.site.temperature))) {
        out += std::string(products::capped_sun_sentence) + "\n";
    }
    out += "\nBroadband totals, 0.3 to 4.0 um (W/m2):\n";
    const std::pair<const char*, double> rows[] = {{"extraterrestrial", totals.extraterrestrial},
                                                   {"direct normal", totals.direct},
                                                   {"diffuse", totals.diffuse},
                                                   {"global", totals.global}};
    for (const auto& [name, value] : rows) {
        // A usual row takes 29 characters: 2 + 17 + 1 + 8 and the newline. The name column has
        // room for the 16 letters of "extraterrestrial", and snprintf cuts an overlong row instead
        // of overrunning the buffer.
        char line[80];
        std::snprintf(line, sizeof line, "  %-17s %8.1f\n", name, value);
        out += line;
    }
    return out;
}

}  // namespace tools
