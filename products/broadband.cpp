#include "products/broadband.h"

namespace tools {

double broadband_total(const float* wavelength, const float* spectrum, int count) {
    double total = 0.0;
    for (int i = 1; i < count; ++i) {
        const double width = static_cast<double>(wavelength[i]) - static_cast<double>(wavelength[i - 1]);
        total += 0.5 * width * (static_cast<double>(spectrum[i]) + static_cast<double>(spectrum[i - 1]));
    }
    return total;
}

}  // namespace tools
