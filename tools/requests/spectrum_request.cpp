/*
 * Fills a spectrum_request from command-line options and runs the model on it.
 * add_spectrum_options ties the options to the request's fields, parsing fills them, and
 * finish_spectrum_request then turns the text options into the numbers that compute_spectrum and
 * the input checks read. Running the model before that last step would use the default ozone,
 * reflectance and units whatever was typed.
 */
#include "spectrum_request.h"

#include "command_line.h"
#include "number_format.h"
#include "products/input_checks.h"
#include "products/input_defaults.h"
#include "products/input_limits.h"
#include "products/model_tables.h"
#include "products/option_messages.h"

namespace tools {

// On failure `ozone` keeps its old value and only `why` is written; on success `why` is left
// alone.
bool read_ozone(const std::string& text, float& ozone, std::string& why) {
    if (text == "estimate") {
        ozone = -1.0f;
        return true;
    }
    float value = 0.0f;
    // A typed -1 is refused here, so "estimate" is the only text that asks for an estimate. 0 is
    // accepted as a real column.
    if (read_decimal(text, value) && value >= 0.0f) {
        ozone = value;
        return true;
    }
    why = products::ozone_text_message(text);
    return false;
}

// The rows point into `request`, so it must stay in place until parsing is over.
std::vector<number_option> surface_option_table(spectrum_request& request) {
    return {
        {"--tilt", "Surface",
         "Surface tilt from horizontal, degrees (" + products::accepted_range(products::input_field::tilt) +
             "; 0 is horizontal, negative follows the sun)",
         &request.tilt},
        {"--aspect", "Surface",
         "Azimuth the surface faces, degrees clockwise from north (" +
             products::accepted_range(products::input_field::aspect) + "; 180 is south)",
         &request.aspect},
    };
}

// These rows also write straight into `request`. A negative exponent or an asymmetry of -1 is
// stored unchanged and passed on to the library, not replaced here.
std::vector<number_option> atmosphere_option_table(spectrum_request& request) {
    return {
        {"--aerosol-depth,--aod", "Atmosphere",
         "Aerosol optical depth at 0.5 um (" + products::accepted_range(products::input_field::aerosol_depth) + ")",
         &request.aerosol_depth},
        {"--angstrom", "Atmosphere", "Angstrom exponent of the aerosol (negative: the built-in " +
             format_float(products::default_angstrom_exponent) + ")",
         &request.angstrom_exponent},
        {"--asymmetry", "Atmosphere", "Aerosol asymmetry factor, strictly between 0 and 1 (-1: the built-in " +
             format_float(products::default_asymmetry) + ")",
         &request.asymmetry},
        {"--water", "Atmosphere",
         "Precipitable water, cm (" + products::accepted_range(products::input_field::water_vapour) + ")",
         &request.water_vapour},
    };
}

void add_spectrum_options(CLI::App& app, number_options& numbers, spectrum_request& request) {
    auto* track = app.add_flag("--track", request.track, "Sun-following surface (always facing the sun)")
                      ->option_text(" ")
                      ->group("Surface");
    numbers.add(app, surface_option_table(request));
    // Must follow the numbers.add call that registers --tilt, since get_option throws for an
    // option the app does not have. Giving both options is then a parse error, so --track cannot
    // silently override a typed tilt.
    app.get_option("--tilt")->excludes(track);
    numbers.add(app, atmosphere_option_table(request));
    app.add_option("--ozone", request.ozone_text,
                   "Total ozone column, atm-cm (0 or more), or 'estimate' to estimate it from site and date")
        ->capture_default_str()
        ->group("Atmosphere");
    // The delimiter splits one argument into list entries, so "0.4=0.1,0.5=0.2" arrives as two
    // strings for read_reflectance to check.
    app.add_option("--reflectance", request.reflectance_text,
                   "Ground reflectance: one value (0..1) for all wavelengths, or six wavelength=value pairs "
                   "(um, ascending), comma-separated [default: built-in, 0.2 at all wavelengths]")
        ->delimiter(',')
        ->option_text("VALUE|WL=VALUE,...")
        ->group("Ground");
    // The check refuses other names during parsing, which lets finish_spectrum_request treat
    // whatever is left as energy.
    app.add_option("--units", request.units_text,
                   "Unit system: energy (W/m2/um against um), photons (photons/cm2/s/um against um) or "
                   "photon-energy (photons/cm2/s/eV against eV) [default: energy]")
        ->check(one_of({"energy", "photons", "photon-energy"}))
        ->option_text("NAME")
        ->group("Output");
}

// Call once parsing is done. A bad ozone text does not end the function, so a bad reflectance is
// reported in the same run.
void finish_spectrum_request(spectrum_request& request, std::vector<std::string>& errors) {
    std::string why;
    if (!read_ozone(request.ozone_text, request.ozone, why)) errors.push_back(why);
    if (request.track) request.tilt = -1.0f;
    request.units = request.units_text == "photons"         ? MARLUX_UNITS_PHOTONS
                    : request.units_text == "photon-energy" ? MARLUX_UNITS_PHOTON_ENERGY
                                                            : MARLUX_UNITS_ENERGY;
    if (!products::read_reflectance(request.reflectance_text, read_decimal, request.ground_reflectance, why))
        errors.push_back(why);
}
// Takes `units` from the caller and ignores request.units, so one request can be run once for
// display and once in energy units for the totals. It does not look at single_axis either: a
// tracker's tilt and aspect for the instant must already be in the request.
spectrum_result compute_spectrum(const spectrum_request& request, int32_t units) {
    // The arrays start without values, so check `status` before reading them.
    spectrum_result result;
    const products::position_inputs in = request.site.library_inputs();
    float surface[2] = {request.tilt, request.aspect};
    // The order is fixed by the call: exponent, asymmetry, ozone, aerosol depth, water. A negative
    // ozone goes through as it is and asks for the estimate.
    const float atmosphere[5] = {request.angstrom_exponent, request.asymmetry, request.ozone,
                                 request.aerosol_depth, request.water_vapour};
    // The calls need somewhere to write these three values, which are then dropped.
    float shadowband[3];
    // Only this path fills result.horizon; without a profile it keeps its initial state.
    if (request.horizon) {
        result.status = products::spectrum_under_horizon(
            *request.horizon, units, in.location, in.date_time, in.weather, surface, atmosphere,
            request.ground_reflectance.data(), result.diffuse, result.direct, result.extraterrestrial, result.global,
            result.axis, result.sun_angles, result.air_masses, result.day_numbers, shadowband, &result.horizon);
        return result;
    }
    result.status = marlux(units, in.location, in.date_time, in.weather, surface, atmosphere,
                           request.ground_reflectance.data(), result.diffuse, result.direct, result.extraterrestrial,
                           result.global, result.axis, result.sun_angles, result.air_masses, result.day_numbers,
                           shadowband);
    return result;
}

// Does not read request.ozone, so it gives the estimate even when a column was set.
float estimated_ozone(const spectrum_request& request, int32_t day_of_year) {
    return products::estimated_ozone(request.site.latitude, request.site.longitude, day_of_year);
}

int32_t spectral_engine_check(const spectrum_request& request) {
    return products::spectral_engine_check(request.site.library_inputs(), request.tilt, request.aspect);
}

// Filled by position, and not in the order of the atmosphere array in compute_spectrum: here water
// comes before asymmetry.
products::model_inputs checked_model_inputs(const spectrum_request& request, int32_t units) {
    return {units, request.aerosol_depth, request.water_vapour, request.asymmetry, request.tilt, request.aspect};
}

// Pass the units of the call being checked, which may differ from request.units.
std::vector<std::string> request_input_messages(const spectrum_request& request, int32_t units,
                                                const std::string& time_option) {
    return model_input_messages(checked_model_inputs(request, units), spectral_engine_check(request), request.site,
                                time_option);
}

// The three names match what --units accepts, and spectrum_json writes them, so changing one here
// changes the JSON and breaks that match.
const char* units_name(int32_t units) {
    switch (units) {
        case MARLUX_UNITS_ENERGY: return "energy";
        case MARLUX_UNITS_PHOTONS: return "photons";
        case MARLUX_UNITS_PHOTON_ENERGY: return "photon-energy";
        default: return "unknown";
    }
}

}  // namespace tools
