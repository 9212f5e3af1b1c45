#include "products/band_integrals.h"

#include <algorithm>
#include <cstddef>

namespace products {

namespace {

// Planck constant (J s), speed of light (m/s) and Avogadro constant (1/mol),
// as the SI defines them.
constexpr double planck = 6.62607015e-34;
constexpr double light_speed = 299792458.0;
constexpr double avogadro = 6.02214076e23;

// The value at `x` of the straight lines through the points (xs, ys), and zero
// outside the first and last point. `at` is the segment to start looking
// from; it only moves forward, so a rising sequence of x costs one pass.
struct polyline {
    const double* xs;
    const double* ys;
    std::size_t count;
    std::size_t at = 0;

    double operator()(double x) {
        if (count == 0 || x < xs[0] || x > xs[count - 1]) return 0.0;
        if (count == 1) return ys[0];
        while (at + 2 < count && x > xs[at + 1]) ++at;
        const double x0 = xs[at];
        const double x1 = xs[at + 1];
        if (x == x1) return ys[at + 1];
        return ys[at] + (ys[at + 1] - ys[at]) * (x - x0) / (x1 - x0);
    }
};

}  // namespace

double weighted_integral(const float* wavelength, const float* spectrum, int count, const weight_curve& weight) {
    const std::size_t points = std::min(weight.wavelength.size(), weight.value.size());
    if (count < 2 || points < 2) return 0.0;
    std::vector<double> band_x(wavelength, wavelength + count);
    std::vector<double> band_y(spectrum, spectrum + count);
    const double low = std::max(band_x.front(), weight.wavelength.front());
    const double high = std::min(band_x.back(), weight.wavelength[points - 1]);
    if (!(low < high)) return 0.0;

    // The nodes: both sets of wavelengths within [low, high], and the two ends.
    std::vector<double> nodes{low, high};
    for (double x : band_x) {
        if (x > low && x < high) nodes.push_back(x);
    }
    for (std::size_t i = 0; i < points; ++i) {
        const double x = weight.wavelength[i];
        if (x > low && x < high) nodes.push_back(x);
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());

    polyline spectrum_at{band_x.data(), band_y.data(), band_x.size()};
    polyline weight_at{weight.wavelength.data(), weight.value.data(), points};
    double total = 0.0;
    double previous = spectrum_at(nodes[0]) * weight_at(nodes[0]);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const double current = spectrum_at(nodes[i]) * weight_at(nodes[i]);
        total += 0.5 * (nodes[i] - nodes[i - 1]) * (previous + current);
        previous = current;
    }
    return total;
}

double band_integral(const float* wavelength, const float* spectrum, int count, double from, double to) {
    return weighted_integral(wavelength, spectrum, count, weight_curve{{from, to}, {1.0, 1.0}});
}

double micromoles_per_joule(double wavelength_um) {
    // photons per joule: wavelength (m) / (h c); micromoles: x 1e6 / N_A.
    return wavelength_um * 1e-6 / (planck * light_speed) * 1e6 / avogadro;
}

named_bands integrate_named_bands(const float* wavelength, const float* energy_spectrum, int count) {
    named_bands bands;
    bands.ultraviolet = band_integral(wavelength, energy_spectrum, count, ultraviolet_from, ultraviolet_to);
    bands.visible = band_integral(wavelength, energy_spectrum, count, visible_from, visible_to);
    bands.near_infrared = band_integral(wavelength, energy_spectrum, count, near_infrared_from, near_infrared_to);
    // The photon weight is proportional to wavelength, so its two end points
    // give it exactly on the straight line between them.
    const weight_curve photons{{visible_from, visible_to},
                               {micromoles_per_joule(visible_from), micromoles_per_joule(visible_to)}};
    bands.visible_photons = weighted_integral(wavelength, energy_spectrum, count, photons);
    return bands;
}

}  // namespace products
