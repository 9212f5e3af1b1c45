// clearness_factors: the air-mass factor of the clearness-index normalisation
// and its reciprocal. The air mass is used as it stands, a -1 sentinel too.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

void clearness_factors(position_record* record) {
    position_record& r = *record;
    const double m = widen(r.air_mass);
    r.clearness_divisor = single(1.031 * elementary::exp(-1.4 / (0.9 + 9.4 / m)) + 0.1);
    r.clearness_multiplier = single(1.0 / widen(r.clearness_divisor));
}
