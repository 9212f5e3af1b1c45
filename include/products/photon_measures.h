// What a spectrum's photons say about its colour: the average photon energy
// over a range of wavelengths, and the photosynthetic photon flux of the day.
//
// The average photon energy (eV) of a spectrum E (W/m2/um) over a..b um is
// its energy over its photon count there:
//
//   APE = integral of E / (elementary charge x integral of E lambda / (h c))
//
// both integrals by the rule of band_integrals.h (the trapezoid rule on the
// band wavelengths, a range end between two bands added as a node, the photon
// weight lambda / (h c) a straight line and so exact between its two ends). A
// blue-rich spectrum has a higher APE; a reddened one (low sun, much water) a
// lower one. The APE of a period (a day, a year) is the ratio of its sums,
// total energy over total photons, each weighted by the time an instant
// stands for: an energy-weighted mean of the instants' values, not a plain
// mean, so that the hours with little light count little.
//
// The default range is the model's whole spectrum, 0.3-4.0 um, the range of
// the broadband totals; a detector's own range (0.35-1.05 um for a silicon
// spectroradiometer, say) is chosen with the range.
#pragma once

#include <optional>
#include <string>

namespace products {

// The defining constants of the SI (BIPM, The International System of Units,
// 9th edition, 2019, table 1): exact.
inline constexpr double elementary_charge = 1.602176634e-19;  // C, joules per electronvolt
inline constexpr double avogadro_constant = 6.02214076e23;     // per mole

struct photon_range {
    double first = 0.3;  // um
    double last = 4.0;
};

// The two integrals of a spectrum over a range.
struct photon_integrals {
    double energy = 0.0;   // W/m2
    double photons = 0.0;  // umol/m2/s
};

// Of an energy spectrum (W/m2/um at `wavelength` um, ascending).
photon_integrals integrate_photons(const float* wavelength, const float* energy_spectrum, int count,
                                   const photon_range& range);

// Energy over photon count, eV: one instant's integrals, or a period's sums
// of them. NaN with no photons (no light).
double average_photon_energy(double energy, double micromoles);
inline double average_photon_energy(const photon_integrals& sums) {
    return average_photon_energy(sums.energy, sums.photons);
}

// Reads "A:B" (um, 0.3 <= A < B <= 4.0); nothing with `why` otherwise.
std::optional<photon_range> parse_photon_range(const std::string& text, std::string& why);

}  // namespace products
