/*
 * Turns command-line text into the arguments of one marlux call. add_spectrum_options binds the
 * options to the fields of a request, finish_spectrum_request converts the fields that arrive as
 * text once parsing is over, and compute_spectrum passes the result to the library. That order is
 * required, since the instant, ozone, units and reflectances are not ready before the middle step.
 * Numeric ranges given in the help for tilt, aspect and the like are not tested here; the library
 * reports them through its status.
 */
#include "spectrum_request.h"

#include <cmath>
#include <cstdlib>

#include "command_line.h"

namespace tools {

namespace {

// Wavelengths (um) at which a single reflectance value is given to the library.
constexpr float reflectance_wavelengths[6] = {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f};

// Accepts the text only if strtod consumes it to the end, so "0.3x" fails. The second finite test
// catches values such as 1e39, which fit a double but not a float; value has been overwritten by
// then, so callers must not use it after a false return.
bool read_number(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return std::isfinite(value);
}

bool read_reflectance(const std::vector<std::string>& items, std::array<float, 12>& ground, std::string& why) {
    if (items.empty()) return true;  // the library's built-in table
    // Set before any check so that each failure below shares it; on success the text is still
    // there, and the return value alone tells the outcome.
    why = "--reflectance takes one value for all wavelengths (such as 0.25) or six wavelength=value pairs in "
          "ascending wavelength (such as 0.3=0.05,0.7=0.08,0.8=0.3,1.3=0.35,2.5=0.2,4.0=0.1); reflectances lie "
          "in 0..1, wavelengths in um";
    if (items.size() == 1 && items[0].find('=') == std::string::npos) {
        float value = 0.0f;
        if (!read_number(items[0], value) || value < 0.0f || value > 1.0f) return false;
        for (int i = 0; i < 6; ++i) {
            ground[i] = reflectance_wavelengths[i];
            ground[6 + i] = value;
        }
        return true;
    }
    if (items.size() != 6) return false;
    for (int i = 0; i < 6; ++i) {
        const std::size_t eq = items[i].find('=');
        if (eq == std::string::npos) return false;
        float wavelength = 0.0f;
        float value = 0.0f;
        if (!read_number(items[i].substr(0, eq), wavelength) || !read_number(items[i].substr(eq + 1), value)) {
            return false;
        }
        // Wavelengths must rise strictly, so a repeated 0.7 is refused. Testing i first avoids
        // reading before the start of the array. A failure at a later pair leaves the earlier ones
        // stored.
        if (wavelength <= 0.0f || (i > 0 && wavelength <= ground[i - 1]) || value < 0.0f || value > 1.0f) {
            return false;
        }
        ground[i] = wavelength;
        ground[6 + i] = value;
    }
    return true;
}

}  // namespace

void add_spectrum_options(CLI::App& app, spectrum_request& request) {
    // Tilt excludes this flag because finish_spectrum_request overwrites the tilt when tracking is
    // on.
    auto* track = app.add_flag("--track", request.track, "Sun-following surface (always facing the sun)")
                      ->option_text(" ")
                      ->group("Surface");
    app.add_option("--tilt", request.tilt,
                   "Surface tilt from horizontal, degrees (-180..180; 0 is horizontal, negative follows the sun)")
        ->capture_default_str()
        ->check(number_text())
        ->excludes(track)
        ->option_text("DEG=0")
        ->group("Surface");
    app.add_option("--aspect", request.aspect,
                   "Azimuth the surface faces, degrees clockwise from north (-360..360; 180 is south)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Surface");

    app.add_option("--aerosol-depth,--aod", request.aerosol_depth, "Aerosol optical depth at 0.5 um (0..10)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Atmosphere");
    app.add_option("--angstrom", request.angstrom_exponent,
                   "Angstrom exponent of the aerosol (negative: the built-in 1.14)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Atmosphere");
    app.add_option("--asymmetry", request.asymmetry,
                   "Aerosol asymmetry factor, strictly between 0 and 1 (-1: the built-in 0.65)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Atmosphere");
    // No number check here, as the word 'estimate' is valid too; finish_spectrum_request does the
    // checking.
    app.add_option("--ozone", request.ozone_text,
                   "Total ozone column, atm-cm (0 or more), or 'estimate' to estimate it from site and date")
        ->capture_default_str()
        ->group("Atmosphere");
    app.add_option("--water", request.water_vapour, "Precipitable water, cm (0..100)")
        ->capture_default_str()
        ->check(number_text())
        ->group("Atmosphere");

    app.add_option("--reflectance", request.reflectance_text,
                   "Ground reflectance: one value (0..1) for all wavelengths, or six wavelength=value pairs "
                   "(um, ascending), comma-separated [default: built-in, 0.2 at all wavelengths]")
        ->delimiter(',')
        ->option_text("VALUE|WL=VALUE,...")
        ->group("Ground");

    app.add_option("--units", request.units_text,
                   "Unit system: energy (W/m2/um against um), photons (photons/cm2/s/um against um) or "
                   "photon-energy (photons/cm2/s/eV against eV) [default: energy]")
        ->check(one_of({"energy", "photons", "photon-energy"}))
        ->option_text("NAME")
        ->group("Output");
}

bool finish_spectrum_request(spectrum_request& request, std::string& why) {
    const auto time = parse_civil_time(request.site.time_text, why);
    if (!time) return false;
    request.site.time = *time;

    if (request.ozone_text == "estimate") {
        // The negative value stands for the estimate. Typed negative numbers are refused below, so
        // -1 cannot be reached by entering it.
        request.ozone = -1.0f;
    } else if (!read_number(request.ozone_text, request.ozone) || request.ozone < 0.0f) {
        why = "--ozone takes a column in atm-cm (0 or more, such as 0.32) or the word 'estimate', not '" +
              request.ozone_text + "'";
        return false;
    }
    if (request.track) request.tilt = -1.0f;
    // Empty text, left when --units is not given, falls through to energy.
    request.units = request.units_text == "photons"         ? MARLUX_UNITS_PHOTONS
                    : request.units_text == "photon-energy" ? MARLUX_UNITS_PHOTON_ENERGY
                                                            : MARLUX_UNITS_ENERGY;
    return read_reflectance(request.reflectance_text, request.ground_reflectance, why);
}

// The units are a separate argument, so a caller can get energy spectra for a plot from a request
// whose own units are photons. The request stays unchanged, because site, surface and weather go
// in as local copies. The status is returned unexamined and must be checked before the spectra are
// used.
spectrum_result compute_spectrum(const spectrum_request& request, int32_t units) {
    spectrum_result result;
    float location[3];
    int32_t date_time[6];
    float weather[2];
    request.site.location(location);
    request.site.date_time(date_time);
    request.site.weather(weather);
    float surface[2] = {request.tilt, request.aspect};
    // The library reads these by position, so the order must stay exponent, asymmetry, ozone,
    // depth, water.
    const float atmosphere[5] = {request.angstrom_exponent, request.asymmetry, request.ozone,
                                 request.aerosol_depth, request.water_vapour};
    // Required by the call, but its values are dropped here.
    float shadowband[3];
    result.status = marlux(units, location, date_time, weather, surface, atmosphere,
                           request.ground_reflectance.data(), result.diffuse, result.direct, result.extraterrestrial,
                           result.global, result.axis, result.sun_angles, result.air_masses, result.day_numbers,
                           shadowband);
    return result;
}

// The inverse of the mapping in finish_spectrum_request, with the same words as --units. The
// strings are literals, so the caller need not free them.
const char* units_name(int32_t units) {
    switch (units) {
        case MARLUX_UNITS_ENERGY: return "energy";
        case MARLUX_UNITS_PHOTONS: return "photons";
        case MARLUX_UNITS_PHOTON_ENERGY: return "photon-energy";
        default: return "unknown";
    }
}

}  // namespace tools
