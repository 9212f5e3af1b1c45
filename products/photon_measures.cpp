#include "products/photon_measures.h"

#include <limits>

#include "products/band_integrals.h"
#include "products/number_text.h"

namespace products {

photon_integrals integrate_photons(const float* wavelength, const float* energy_spectrum, int count,
                                   const photon_range& range) {
    photon_integrals out;
    out.energy = band_integral(wavelength, energy_spectrum, count, range.first, range.last);
    // The photon weight is proportional to wavelength: its two ends give it
    // exactly on the straight line between them.
    const weight_curve photons{{range.first, range.last},
                               {micromoles_per_joule(range.first), micromoles_per_joule(range.last)}};
    out.photons = weighted_integral(wavelength, energy_spectrum, count, photons);
    return out;
}

double average_photon_energy(double energy, double micromoles) {
    if (!(micromoles > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    // Photons per second and m2: micromoles x 1e-6 x N_A; joules per photon
    // over joules per electronvolt.
    const double photons = micromoles * 1e-6 * avogadro_constant;
    return energy / photons / elementary_charge;
}

std::optional<photon_range> parse_photon_range(const std::string& text, std::string& why) {
    const std::size_t colon = text.find(':');
    photon_range range;
    if (colon == std::string::npos || !read_decimal(text.substr(0, colon), range.first) ||
        !read_decimal(text.substr(colon + 1), range.last)) {
        why = "'" + text + "' is not a range of wavelengths A:B in um, such as 0.35:1.05";
        return std::nullopt;
    }
    if (!(range.first >= 0.3 && range.first < range.last && range.last <= 4.0)) {
        why = "'" + text + "' is not a range within the model's bands, 0.3 to 4.0 um, its first end below its last";
        return std::nullopt;
    }
    return range;
}

}  // namespace products
