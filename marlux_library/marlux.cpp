// The marlux export: clear-sky spectra for one site, instant, surface and
// atmosphere, and, through the kestrum export, the sun's position.
//
// The record starts zero-filled, so after a failed model run the caller's five
// spectra receive zeros. The kestrum export runs whatever the model's status
// and overwrites the caller's surface array with 0 and 180; the model has
// computed with the caller's surface before that.
//
// Every NaN written to the caller's arrays, spectra and position outputs
// alike, is the one quiet NaN 0x7fc00000: the sign and payload that a NaN
// comes out of the arithmetic with differ between platforms.
#include "marlux.h"

#include <cstdint>

#include "canonical_nan.h"
#include "kestrum.h"
#include "spectral.h"

// The public header's constants are the model's own.
static_assert(MARLUX_BANDS == BAND_COUNT, "one value per band in each spectrum");
static_assert(MARLUX_UNITS_ENERGY == UNITS_ENERGY, "unit system codes");
static_assert(MARLUX_UNITS_PHOTONS == UNITS_PHOTONS, "unit system codes");
static_assert(MARLUX_UNITS_PHOTON_ENERGY == UNITS_PHOTON_ENERGY, "unit system codes");
static_assert(MARLUX_BAD_UNITS == STATUS_BAD_UNITS, "status codes");
static_assert(MARLUX_BAD_AEROSOL_DEPTH == STATUS_BAD_AEROSOL_DEPTH, "status codes");
static_assert(MARLUX_BAD_WATER_VAPOUR == STATUS_BAD_WATER_VAPOUR, "status codes");
static_assert(MARLUX_BAD_ASYMMETRY == STATUS_BAD_ASYMMETRY, "status codes");
static_assert(2 * REFLECTANCE_POINTS == 12, "ground_reflectance holds six wavelengths, then six values");

namespace {

// The first reflectance wavelength asks for the built-in table when it
// truncates to -1: above -2 and at or below -1 (a NaN does not).
bool keeps_default_reflectance(float first_wavelength) {
    return first_wavelength > -2.0f && first_wavelength <= -1.0f;
}

}  // namespace

extern "C" MARLUX_API int32_t marlux(int32_t units, const float location[3], const int32_t date_time[6],
                                     const float weather[2], float surface[2], const float atmosphere[5],
                                     const float ground_reflectance[12], float diffuse[MARLUX_BANDS],
                                     float direct[MARLUX_BANDS], float extraterrestrial_spectrum[MARLUX_BANDS],
                                     float global[MARLUX_BANDS], float spectral_axis[MARLUX_BANDS],
                                     float sun_angles[2], float air_masses[2], int32_t day_numbers[2],
                                     float shadowband[3]) {
    spectral_record record{};
    spectral_defaults(&record);
    record.units = units;
    record.year = date_time[0];
    record.month = date_time[1];
    record.day = date_time[2];
    record.hour = date_time[3];
    record.minute = date_time[4];
    record.second = date_time[5];
    record.latitude = location[0];
    record.longitude = location[1];
    record.time_zone = location[2];
    record.pressure = weather[0];
    record.temperature = weather[1];
    record.angstrom_exponent = atmosphere[0];
    record.ozone = atmosphere[2];
    record.aerosol_depth = atmosphere[3];
    record.water_vapour = atmosphere[4];
    if (atmosphere[1] != -1.0f) record.asymmetry = atmosphere[1];
    if (!keeps_default_reflectance(ground_reflectance[0])) {
        for (int i = 0; i < REFLECTANCE_POINTS; ++i) {
            record.reflectance_wavelength[i] = ground_reflectance[i];
            record.reflectance[i] = ground_reflectance[REFLECTANCE_POINTS + i];
        }
    }
    record.tilt = surface[0];
    record.aspect = surface[1];

    const int32_t status = spectral_compute(&record);

    kestrum(location, date_time, weather, sun_angles, air_masses, day_numbers, surface, shadowband);
    for (int i = 0; i < 2; ++i) {
        sun_angles[i] = canonical_nan(sun_angles[i]);
        air_masses[i] = canonical_nan(air_masses[i]);
        surface[i] = canonical_nan(surface[i]);
    }
    for (int i = 0; i < 3; ++i) shadowband[i] = canonical_nan(shadowband[i]);

    for (int i = 0; i < BAND_COUNT; ++i) {
        diffuse[i] = canonical_nan(record.diffuse[i]);
        direct[i] = canonical_nan(record.direct[i]);
        extraterrestrial_spectrum[i] = canonical_nan(record.extraterrestrial_spectrum[i]);
        global[i] = canonical_nan(record.global[i]);
        spectral_axis[i] = canonical_nan(record.spectral_axis[i]);
    }
    return status;
}
