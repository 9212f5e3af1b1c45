// geometric_zenith: the unrefracted zenith angle and elevation.
//
// The cosine of the zenith angle is formed in single precision from the cache
// and clamped to [-1, 1]. A sun more than 9 degrees below the horizon is
// capped: zenith 99, elevation -9.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

void geometric_zenith(position_record* record, trig_cache* cache) {
    fill_trig_cache(record, cache);
    const trig_cache& t = *cache;
    float c = t.cos_latitude * t.cos_declination * t.cos_hour_angle + t.sin_latitude * t.sin_declination;
    if (std::fabs(c) > 1.0f) c = (c < 0.0f) ? -1.0f : 1.0f;
    record->zenith_geometric = degrees_rounded(elementary::acos(widen(c)));
    if (record->zenith_geometric > 99.0f) record->zenith_geometric = 99.0f;
    record->elevation_geometric = single(90.0 - widen(record->zenith_geometric));
}
