// solar_azimuth: degrees clockwise from north, from the unrefracted elevation.
//
// 180 when undefined: the sun within a few hundredths of a degree of the zenith
// or the site as close to a pole. The cosine term is formed in single
// precision and clamped to [-1, 1]; afternoon (hour angle above 0) mirrors the
// morning value.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

void solar_azimuth(position_record* record, trig_cache* cache) {
    fill_trig_cache(record, cache);
    const trig_cache& t = *cache;
    record->azimuth = 180.0f;
    const float e = radians_single(record->elevation_geometric);
    const float d = single(elementary::cos(widen(e))) * t.cos_latitude;
    if (std::fabs(d) < 0.001f) return;
    float x = (single(elementary::sin(widen(e))) * t.sin_latitude - t.sin_declination) / d;
    if (x > 1.0f) {
        x = 1.0f;
    } else if (x < -1.0f) {
        x = -1.0f;
    }
    record->azimuth = single(180.0 - degrees_double(elementary::acos(widen(x))));
    if (record->hour_angle > 0.0f) record->azimuth = single(360.0 - widen(record->azimuth));
}
