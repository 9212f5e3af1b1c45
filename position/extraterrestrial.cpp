// extraterrestrial: extraterrestrial irradiance normal to the beam and on the
// horizontal, in the unit of solar_constant; 0 for a sun at or below the horizon.
#include "position.h"

void extraterrestrial(position_record* record) {
    position_record& r = *record;
    if (r.cos_zenith > 0.0f) {
        r.extraterrestrial_normal = r.solar_constant * r.distance_factor;
        r.extraterrestrial_horizontal = r.extraterrestrial_normal * r.cos_zenith;
    } else {
        r.extraterrestrial_normal = 0.0f;
        r.extraterrestrial_horizontal = 0.0f;
    }
}
