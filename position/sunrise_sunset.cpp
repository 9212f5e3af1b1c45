// sunrise_sunset: local standard times of sunrise and sunset, in minutes after
// midnight and not wrapped into the day. A sunset hour angle of at most 1 gives
// the sentinels of a sun that stays down (2999, -2999), one of at least 179
// those of a sun that stays up (-2999, 2999).
#include "position.h"
#include "precision.h"

void sunrise_sunset(position_record* record) {
    position_record& r = *record;
    const float h = r.sunset_hour_angle;
    if (h <= 1.0f) {
        r.sunrise_minutes = 2999.0f;
        r.sunset_minutes = -2999.0f;
    } else if (h >= 179.0f) {
        r.sunrise_minutes = -2999.0f;
        r.sunset_minutes = 2999.0f;
    } else {
        const double hour_angle = widen(h);
        const double correction = widen(r.clock_correction);
        r.sunrise_minutes = single((720.0 - 4.0 * hour_angle) - correction);
        r.sunset_minutes = single((4.0 * hour_angle + 720.0) - correction);
    }
}
