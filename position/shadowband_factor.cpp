// shadowband_factor: the correction factor for diffuse irradiance measured
// under a shadowband,
//   1 / (1 - 0.6366198 (width / radius) cos^3(decl)
//            (cos(lat) cos(decl) sin(w) + w_rad sin(lat) sin(decl))) + sky factor,
// with w the sunset hour angle. 1 - K is not tested: a wide band can make the
// factor infinite or negative.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

void shadowband_factor(position_record* record, trig_cache* cache) {
    fill_trig_cache(record, cache);
    const trig_cache& t = *cache;
    position_record& r = *record;
    const float w = r.sunset_hour_angle;
    const double s = sin_of_single_radians(w);
    const float p = t.cos_declination * t.cos_latitude;
    const float q = ((t.sin_latitude * t.sin_declination) * w) * DEG_TO_RAD;
    const float g = single(s * widen(p)) + q;
    const float h = single(elementary::pow(widen(t.cos_declination), 3.0) *
                           ((widen(r.shadowband_width) * 0.6366198) / widen(r.shadowband_radius)));
    const float k = g * h;
    r.shadowband_correction = single(1.0 / (1.0 - widen(k)) + widen(r.shadowband_sky_factor));
}
