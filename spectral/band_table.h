// The constant band table and the physical constants stored beside it.
//
// band_table holds five parallel columns of BAND_COUNT 32-bit floats; index
// n - 1 of every column belongs to band n. Nothing writes it.
#pragma once

constexpr int BAND_COUNT = 122;

struct band_row {
    float wavelength;
    float extraterrestrial_irradiance;
    float water_coefficient;
    float ozone_coefficient;
    float mixed_gas_coefficient;
};

struct band_columns {
    float wavelength[BAND_COUNT];                   // um, strictly increasing
    float extraterrestrial_irradiance[BAND_COUNT];  // W/m2/um at mean distance
    float water_coefficient[BAND_COUNT];            // per cm of precipitable water
    float ozone_coefficient[BAND_COUNT];            // per atm-cm
    float mixed_gas_coefficient[BAND_COUNT];        // per unit air mass
};

extern const band_columns band_table;

constexpr float SPEED_OF_LIGHT = 2.9979244e14f;       // um/s
constexpr float PHOTON_FLUX_FACTOR = 5.0340365e14f;   // photons/cm2/s per (W/m2) per um of wavelength
constexpr float ELEMENTARY_CHARGE = 1.6021891e-19f;   // J/eV
constexpr float PLANCK_CONSTANT = 6.6261762e-34f;     // J s
constexpr float SCATTERING_ALBEDO_REF = 0.945f;       // aerosol albedo at 0.4 um
constexpr float SCATTERING_ALBEDO_DECAY = 0.095f;     // fall-off with ln(wl / 0.4) squared
