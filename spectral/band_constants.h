// The quantities of each band that depend on nothing but its row of the band
// table: computed once, with the same runtime mathematics functions and the
// same roundings as a band's evaluation would compute them, and read-only
// from then on, a constant like the band table itself.
#pragma once

#include "band_table.h"

struct band_constants {
    float scattering_albedo[BAND_COUNT];             // omega
    double rayleigh_divisor[BAND_COUNT];             // Dr, kept in double precision
    float rayleigh_transmittance_18[BAND_COUNT];     // T_ray18, at air mass 1.8
    float mixed_gas_transmittance_18[BAND_COUNT];    // T_mix18
    float short_wave_factor[BAND_COUNT];             // Fsw: 1 above 0.45 um
    float photon_flux_factor[BAND_COUNT];            // photons/cm2/s/um per W/m2/um
    float photon_energy[BAND_COUNT];                 // eV
    float photon_energy_flux_factor[BAND_COUNT];     // photons/cm2/s/eV per W/m2/um
};

// The table, filled on the first use by whichever thread comes first (any
// other waits until it is complete); never written again.
const band_constants& band_constants_table();

// Fills a table; band_constants_table() calls it once. Exposed so that a test
// can fill one under conditions of its own and compare.
void fill_band_constants(band_constants* table);
