// sunset_hour_angle: the hour angle at which the sun's centre reaches the
// horizon, without refraction; 180 when the sun does not set, 0 when it does
// not rise. Within about 0.06 degrees of a pole the answer follows from the
// signs of declination and latitude (a declination of 0 counts with the north).
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

void sunset_hour_angle(position_record* record, trig_cache* cache) {
    fill_trig_cache(record, cache);
    const trig_cache& t = *cache;
    const float p = t.cos_latitude * t.cos_declination;
    if (std::fabs(p) >= 0.001f) {
        const float x = -((t.sin_latitude * t.sin_declination) / p);
        if (x < -1.0f) {
            record->sunset_hour_angle = 180.0f;
        } else if (x > 1.0f) {
            record->sunset_hour_angle = 0.0f;
        } else {
            record->sunset_hour_angle = degrees_rounded(elementary::acos(widen(x)));
        }
        return;
    }
    const float declination = record->declination;
    const float latitude = record->latitude;
    const bool polar_day = (declination >= 0.0f && latitude > 0.0f) || (declination < 0.0f && latitude < 0.0f);
    record->sunset_hour_angle = polar_day ? 180.0f : 0.0f;
}
