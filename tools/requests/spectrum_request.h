// Everything the marlux export takes, as the marlux command gathers it from
// its options, and the call itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "marlux.h"
#include "products/horizon_profile.h"
#include "products/input_defaults.h"
#include "products/single_axis_tracker.h"
#include "number_options.h"
#include "site_options.h"
#include "status_message.h"

namespace tools {

struct spectrum_request {
    site_inputs site;
    // Surface: horizontal by default; a negative tilt (or --track) follows the sun.
    float tilt = 0.0f;
    float aspect = 180.0f;
    bool track = false;
    // Rows turning about one axis: each instant's tilt and aspect follow
    // from the sun's position (single_axis_tracker.h).
    bool single_axis = false;
    products::tracker_axis tracker;
    // Atmosphere. Angstrom exponent and asymmetry default to the library's own
    // built-in values; ozone is estimated from the site and the date.
    float aerosol_depth = 0.08f;
    float angstrom_exponent = products::default_angstrom_exponent;
    float asymmetry = products::default_asymmetry;
    std::string ozone_text = "estimate";
    float ozone = -1.0f;              // atm-cm; negative asks the library to estimate
    float ozone_estimated = -1.0f;    // the library's estimate, once known (for reports)
    float water_vapour = 2.0f;        // cm of precipitable water
    // Ground reflectance: empty keeps the library's built-in table (0.2 at all
    // wavelengths); one value applies to all wavelengths; or six wl=value pairs.
    std::vector<std::string> reflectance_text;
    std::array<float, 12> ground_reflectance{{-1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    std::string units_text = "energy";
    int32_t units = MARLUX_UNITS_ENERGY;
    // The skyline around the site (--horizon); null: a flat horizon, the
    // export's own spectra.
    std::shared_ptr<const products::horizon_profile> horizon;
};

struct spectrum_result {
    int32_t status = 0;
    float axis[MARLUX_BANDS];
    float extraterrestrial[MARLUX_BANDS];
    float direct[MARLUX_BANDS];
    float diffuse[MARLUX_BANDS];
    float global[MARLUX_BANDS];
    float sun_angles[2];
    float air_masses[2];
    int32_t day_numbers[2];
    // Under a horizon profile: the sun behind it, and the surface's sky view ratio.
    products::horizon_outcome horizon;
};

// --tilt and --aspect (group "Surface").
std::vector<number_option> surface_option_table(spectrum_request& request);
// --aerosol-depth, --angstrom, --asymmetry and --water (group "Atmosphere").
std::vector<number_option> atmosphere_option_table(spectrum_request& request);

// Adds the surface, atmosphere, reflectance and unit options.
void add_spectrum_options(CLI::App& app, number_options& numbers, spectrum_request& request);

// Reads the options that need more than a number (ozone, reflectance, units,
// --track), appending one message per malformed one.
void finish_spectrum_request(spectrum_request& request, std::vector<std::string>& errors);

// Reads --ozone's text: a column in atm-cm or "estimate" (-1). False with
// `why` when it is neither.
bool read_ozone(const std::string& text, float& ozone, std::string& why);

// One marlux call in the given unit system (under the request's horizon
// profile, when it has one).
spectrum_result compute_spectrum(const spectrum_request& request, int32_t units);

// The ozone column the model estimates for the request's site on
// `day_of_year` (as it does when --ozone is 'estimate').
float estimated_ozone(const spectrum_request& request, int32_t day_of_year);

// The position engine's mask for the request's site, instant, weather, tilt
// and aspect, as the model's own run of the engine gives it: 0 when all pass.
int32_t spectral_engine_check(const spectrum_request& request);

// The inputs only marlux checks, as a call in `units` receives them.
products::model_inputs checked_model_inputs(const spectrum_request& request, int32_t units);

// Every rejected input of a call in `units` at once, the model's and the
// engine's, naming the options (`time_option` as for model_input_messages).
std::vector<std::string> request_input_messages(const spectrum_request& request, int32_t units,
                                                const std::string& time_option);

// "energy", "photons" or "photon-energy".
const char* units_name(int32_t units);

}  // namespace tools
