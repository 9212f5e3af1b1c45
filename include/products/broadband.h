// Broadband totals: a spectrum integrated over wavelength with the trapezoid
// rule on the band wavelengths, 0.3 to 4.0 um, and the extraterrestrial total
// on a horizontal plane.
#pragma once

namespace products {

// W/m2 from a spectrum in W/m2/um sampled at `wavelength` (um, ascending).
double broadband_total(const float* wavelength, const float* spectrum, int count);

// The extraterrestrial irradiance on a horizontal plane, W/m2: `normal` (on a
// plane facing the sun) times the cosine of the zenith angle (degrees); 0
// with the sun at or below the horizon.
double horizontal_extraterrestrial(double normal, float zenith_degrees);

}  // namespace products
