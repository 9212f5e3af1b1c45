// air_mass: the relative optical air mass and its pressure-corrected form;
// both -1 for a refracted zenith angle above 93 degrees.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

void air_mass(position_record* record) {
    position_record& r = *record;
    const float z = r.zenith_refracted;
    if (z > 93.0f) {
        r.air_mass = -1.0f;
        r.air_mass_pressure = -1.0f;
        return;
    }
    r.air_mass = single(1.0 / (0.50572 * elementary::pow(96.07995 - widen(z), -1.6364) + cos_of_single_radians(z)));
    // The product of the two stored values is single precision; the division double.
    const float mass_times_pressure = r.air_mass * r.pressure;
    r.air_mass_pressure = single(widen(mass_times_pressure) / 1013.0);
}
