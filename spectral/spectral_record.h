// The spectral model's record: unit system, civil date and time, site,
// surface, weather, atmosphere, ground reflectance, and the five spectra of
// BAND_COUNT values that a computation produces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "band_table.h"

// Unit systems of the spectra.
constexpr int32_t UNITS_ENERGY = 1;         // axis um; W/m2/um
constexpr int32_t UNITS_PHOTONS = 2;        // axis um; photons/cm2/s/um
constexpr int32_t UNITS_PHOTON_ENERGY = 3;  // axis eV; photons/cm2/s/eV

// Statuses of the model's own checks.
constexpr int32_t STATUS_BAD_UNITS = -1;
constexpr int32_t STATUS_BAD_AEROSOL_DEPTH = -2;
constexpr int32_t STATUS_BAD_WATER_VAPOUR = -3;
constexpr int32_t STATUS_BAD_ASYMMETRY = -4;

constexpr int REFLECTANCE_POINTS = 6;

struct spectral_record {
    int32_t units;
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;

    float angstrom_exponent;                           // negative: 1.14
    float aspect;                                      // degrees, 180 = facing south
    float asymmetry;                                   // aerosol asymmetry factor, in (0, 1)
    float latitude;                                    // degrees, north positive
    float longitude;                                   // degrees, east positive
    float ozone;                                       // atm-cm; negative: estimated
    float pressure;                                    // mbar
    float diffuse[BAND_COUNT];                         // on the receiving surface
    float direct[BAND_COUNT];                          // normal to the beam
    float extraterrestrial_spectrum[BAND_COUNT];       // W/m2/um
    float global[BAND_COUNT];                          // on the receiving surface
    float reflectance[REFLECTANCE_POINTS];             // first negative: built-in pairs
    float reflectance_wavelength[REFLECTANCE_POINTS];  // um, ascending
    float spectral_axis[BAND_COUNT];                   // um, or eV for UNITS_PHOTON_ENERGY
    float aerosol_depth;                               // optical depth at 0.5 um, 0 to 10
    float tilt;                                        // degrees; <= 0.0001 horizontal, < 0 tracking
    float time_zone;                                   // hours east of Greenwich
    float temperature;                                 // degrees Celsius
    float water_vapour;                                // cm of precipitable water, 0 to 100
};

static_assert(offsetof(spectral_record, angstrom_exponent) == 7 * 4, "7 integers first");
static_assert(offsetof(spectral_record, diffuse) == 14 * 4, "arrays after pressure");
static_assert(offsetof(spectral_record, reflectance) == (14 + 4 * BAND_COUNT) * 4, "reflectance");
static_assert(offsetof(spectral_record, aerosol_depth) == (14 + 5 * BAND_COUNT + 12) * 4, "aerosol_depth");
static_assert(sizeof(spectral_record) == (19 + 5 * BAND_COUNT + 12) * 4, "all 32-bit fields");

// The built-in reflectance pairs: 0.2 at six wavelengths.
constexpr float default_reflectance_wavelength[REFLECTANCE_POINTS] = {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f};
constexpr float default_reflectance[REFLECTANCE_POINTS] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};

// Stores the 17 defaults and nothing else.
void spectral_defaults(spectral_record* record);
