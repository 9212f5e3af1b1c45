// Integrals of a spectrum over parts of the spectrum: the ultraviolet, the
// visible (photosynthetically active) band in energy and in photons, the near
// infrared, and any weight curve such as a detector's spectral response.
//
// One rule serves them all. The spectrum is a straight line between
// neighbouring band wavelengths and zero outside the first and last band; a
// weight is a straight line between its own points and zero outside its first
// and last point. The integral of spectrum times weight is the trapezoid rule
// on the union of both sets of wavelengths, within the range where both are
// defined; at each of those wavelengths spectrum and weight are read off their
// straight lines. A band limit that falls between two band wavelengths is
// therefore a node of its own, with the spectrum interpolated linearly there:
// the partial band is integrated exactly for the straight-line spectrum, and
// the bands 0.3-0.4, 0.4-0.7 and 0.7-4.0 um add up to the broadband total.
#pragma once

#include <vector>

namespace products {

// A weight given at points of ascending wavelength (um).
struct weight_curve {
    std::vector<double> wavelength;
    std::vector<double> value;
};

// The integral over wavelength (um) of `spectrum` times `weight`, by the rule
// above. `wavelength` (um, ascending) and `spectrum` hold `count` values.
double weighted_integral(const float* wavelength, const float* spectrum, int count, const weight_curve& weight);

// The integral of `spectrum` from `from` to `to` um (weight 1 on that range).
double band_integral(const float* wavelength, const float* spectrum, int count, double from, double to);

// Photon flux (umol/m2/s) per unit of energy (W/m2) at `wavelength_um`:
// wavelength / (Planck constant x speed of light x Avogadro constant), with the
// SI defining values of the three constants.
double micromoles_per_joule(double wavelength_um);

// Limits of the named bands, um.
constexpr double ultraviolet_from = 0.3;
constexpr double ultraviolet_to = 0.4;
constexpr double visible_from = 0.4;
constexpr double visible_to = 0.7;
constexpr double near_infrared_from = 0.7;
constexpr double near_infrared_to = 4.0;

struct named_bands {
    double ultraviolet = 0.0;           // W/m2, 0.3-0.4 um
    double visible = 0.0;               // W/m2, 0.4-0.7 um
    double visible_photons = 0.0;       // umol/m2/s, 0.4-0.7 um
    double near_infrared = 0.0;         // W/m2, 0.7-4.0 um
};

// The named bands of an energy spectrum (W/m2/um against um).
named_bands integrate_named_bands(const float* wavelength, const float* energy_spectrum, int count);

}  // namespace products
