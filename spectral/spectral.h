// The clear-sky spectral model: the record, its defaults, the per-call
// preparation with its band loop, and the evaluation of one band.
#pragma once

#include <cstdint>

#include "band_table.h"
#include "position_record.h"
#include "spectral_record.h"

// The position engine's steps the model runs: all of them, with the date read
// as year, month and day of the month.
constexpr int32_t model_step_mask = FN_ALL & ~FN_DAY_OF_YEAR;

// The quantities formed once per call and read by every band.
struct band_context {
    float photon_energy_factor;      // eV um: photon energy = factor / wavelength
    float air_mass;                  // M, of the position computation
    float air_mass_pressure;         // Mp
    float ozone_air_mass;            // Mo
    float distance_factor;           // R
    float cos_sun;                   // cz, cosine of the refracted zenith angle
    float cos_tilt;                  // ct
    float cos_incidence_used;        // ci, 1 for a sun-following surface
    float ozone_used;                // O, atm-cm
    float forward_fraction_diffuse;  // Fd
    float forward_fraction_sun;      // Fs
    int reflectance_segment;         // s, 1 to 5: segment s runs from point s to s + 1
};

// Checks, runs the position engine, completes the optional inputs and
// evaluates the 122 bands into the record's five spectra. Returns 0; -1 to -4
// for a rejected unit system, aerosol depth, water vapour or asymmetry; or the
// engine's error mask. A record that fails is left unchanged.
int32_t spectral_compute(spectral_record* record);

// Writes element band - 1 of the record's five spectra for band 1 to
// BAND_COUNT and advances context->reflectance_segment for the next band.
void evaluate_band(int band, band_context* context, spectral_record* record);

// The same for bands first to last (1 to BAND_COUNT), in order: the bits of
// evaluate_band called for each of them in turn.
void evaluate_bands(int first, int last, band_context* context, spectral_record* record);

// 180 / pi rounded to single precision; degrees divided by it are radians.
float degree_factor();

// An angle in degrees as radians: the single-precision quotient by the degree
// factor (the engine's radians() is the product with DEG_TO_RAD instead, which
// rounds differently).
float radians_by_single_division(float degrees);

// Speed of light times Planck's constant over the elementary charge, in
// single precision: about 1.24 eV um.
float photon_energy_factor();

// Total ozone in atm-cm estimated from latitude, longitude (degrees) and the
// day of the year, with constants by hemisphere (latitude 0 counts as north).
float ozone_estimate(float latitude, float longitude, int32_t day_of_year);
