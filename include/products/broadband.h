// Broadband totals: a spectrum integrated over wavelength with the trapezoid
// rule on the band wavelengths, 0.3 to 4.0 um.
#pragma once

namespace tools {

// W/m2 from a spectrum in W/m2/um sampled at `wavelength` (um, ascending).
double broadband_total(const float* wavelength, const float* spectrum, int count);

}  // namespace tools
