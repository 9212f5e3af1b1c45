/*
 * Gives hectopascals for an elevation in metres by the barometric formula: 0 gives 1013.25.
 */
#include "products/standard_atmosphere.h"

#include <cmath>

namespace products {

float standard_pressure(float elevation) {
    return static_cast<float>(1013.25 * std::pow(1.0 - 2.25577e-5 * static_cast<double>(elevation), 5.25588));
}

}  // namespace products
