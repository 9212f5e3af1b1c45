// spectral_compute: the clear-sky model's per-call preparation and band loop.
//
// Checks the four inputs the position engine does not check (a NaN fails its
// check), runs the engine on a record of its own, completes the optional
// inputs (Angstrom exponent, reflectance table, ozone), forms the quantities
// shared by all bands and evaluates bands 1 to 122 in table order. Nothing in
// the record changes before the position computation has succeeded.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"
#include "spectral.h"

namespace {

int32_t check_model_inputs(const spectral_record& r) {
    if (r.units > UNITS_PHOTON_ENERGY || r.units < UNITS_ENERGY) return STATUS_BAD_UNITS;
    if (r.aerosol_depth > 10.0f || r.aerosol_depth < 0.0f || std::isnan(r.aerosol_depth)) {
        return STATUS_BAD_AEROSOL_DEPTH;
    }
    if (r.water_vapour > 100.0f || r.water_vapour < 0.0f || std::isnan(r.water_vapour)) {
        return STATUS_BAD_WATER_VAPOUR;
    }
    if (r.asymmetry >= 1.0f || r.asymmetry <= 0.0f || std::isnan(r.asymmetry)) return STATUS_BAD_ASYMMETRY;
    return 0;
}

}  // namespace

float degree_factor() { return single(180.0 / elementary::acos(-1.0)); }

float radians_by_single_division(float degrees) { return degrees / degree_factor(); }

float photon_energy_factor() { return (SPEED_OF_LIGHT * PLANCK_CONSTANT) / ELEMENTARY_CHARGE; }

int32_t spectral_compute(spectral_record* record) {
    spectral_record& r = *record;
    const int32_t check = check_model_inputs(r);
    if (check != 0) return check;

    band_context context{};
    context.photon_energy_factor = photon_energy_factor();
    const bool tracking = r.tilt < 0.0f;

    position_record position{};
    S_reset(&position);
    position.year = r.year;
    position.month = r.month;
    position.hour = r.hour;
    position.minute = r.minute;
    position.second = r.second;
    position.latitude = r.latitude;
    position.longitude = r.longitude;
    position.time_zone = r.time_zone;
    position.tilt = r.tilt;
    position.aspect = r.aspect;
    position.pressure = r.pressure;
    position.temperature = r.temperature;
    position.day_of_month = r.day;
    position.step_mask = model_step_mask;
    const int32_t engine_status = S_compute(&position);
    if (engine_status != 0) return engine_status;

    // A sun-following surface is tilted by the zenith angle and faces the sun.
    context.cos_incidence_used = position.cos_incidence;
    if (tracking) {
        r.tilt = position.zenith_refracted;
        context.cos_incidence_used = 1.0f;
    }
    context.cos_tilt = single(elementary::cos(widen(radians_by_single_division(r.tilt))));
    context.cos_sun = single(elementary::cos(widen(radians_by_single_division(position.zenith_refracted))));

    if (r.angstrom_exponent < 0.0f) r.angstrom_exponent = 1.14f;
    if (r.reflectance[0] < 0.0f) {
        for (int i = 0; i < REFLECTANCE_POINTS; ++i) {
            r.reflectance_wavelength[i] = default_reflectance_wavelength[i];
            r.reflectance[i] = default_reflectance[i];
        }
    }
    context.ozone_used =
        (r.ozone < 0.0f) ? ozone_estimate(position.latitude, position.longitude, position.day_of_year) : r.ozone;

    // Aerosol forward scattering, for the sky (air mass 1.8) and the sun.
    const float lg = single(elementary::log(1.0 - widen(r.asymmetry)));
    const double l = widen(lg);
    const float fa = single(((0.4129 * l + 0.1595) * l + 1.459) * l);
    const float fb = single(((-0.3824 - 0.5874 * l) * l + 0.0783) * l);
    context.forward_fraction_diffuse =
        single(1.0 - 0.5 * elementary::exp((widen(fb) / 1.8 + widen(fa)) / 1.8));
    const float sun_exponent = (fb * context.cos_sun + fa) * context.cos_sun;
    context.forward_fraction_sun = single(1.0 - 0.5 * elementary::exp(widen(sun_exponent)));

    // Ozone air mass.
    context.ozone_air_mass = single(1.003454 / std::sqrt(elementary::pow(widen(context.cos_sun), 2.0) + 0.006908));
    context.air_mass = position.air_mass;
    context.air_mass_pressure = position.air_mass_pressure;
    context.distance_factor = position.distance_factor;

    context.reflectance_segment = 1;
    evaluate_bands(1, BAND_COUNT, &context, record);
    return 0;
}
