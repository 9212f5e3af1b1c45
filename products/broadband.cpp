/*
 * Integrates a sampled spectrum over wavelength by the trapezoid rule, and projects a value given
 * at normal incidence onto the horizontal.
 */
#include "products/broadband.h"

#include <cmath>
#include <numbers>

namespace products {

double broadband_total(const float* wavelength, const float* spectrum, int count) {
    double total = 0.0;
    for (int i = 1; i < count; ++i) {
        const double width = static_cast<double>(wavelength[i]) - static_cast<double>(wavelength[i - 1]);
        total += 0.5 * width * (static_cast<double>(spectrum[i]) + static_cast<double>(spectrum[i - 1]));
    }
    return total;
}

double horizontal_extraterrestrial(double normal, float zenith_degrees) {
    // The negated test makes a NaN zenith give 0 as well.
    if (!(zenith_degrees < 90.0f)) return 0.0;
    const double zenith = static_cast<double>(zenith_degrees) * (std::numbers::pi / 180.0);
    return normal * std::cos(zenith);
}

}  // namespace products
