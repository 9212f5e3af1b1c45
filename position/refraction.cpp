// refraction: the refraction-corrected elevation and zenith angle, and the
// cosine of the latter.
//
// No correction above 85 degrees. Below, the correction in arc seconds comes
// from one of three bands of the unrefracted elevation e (at and above 5
// degrees, at and above -0.575, below), scaled by pressure and temperature.
// The refracted elevation is floored at -9 degrees.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

namespace {

// Refraction in arc seconds at the standard atmosphere, rounded.
float refraction_arc_seconds(float elevation) {
    const double t = widen(single(tan_of_single_radians(elevation)));
    if (elevation >= 5.0f) {
        return single((58.1 / t - 0.07 / elementary::pow(t, 3.0)) + 0.000086 / elementary::pow(t, 5.0));
    }
    const double e = widen(elevation);
    if (e >= -0.575) return single((((0.711 * e - 12.79) * e + 103.4) * e - 518.2) * e + 1735.0);
    return single(-20.774 / t);
}

}  // namespace

void refraction(position_record* record) {
    refraction_angles(record);
    record->cos_zenith = single(cos_of_single_radians(record->zenith_refracted));
}

void refraction_angles(position_record* record) {
    position_record& r = *record;
    const float e = r.elevation_geometric;
    float correction = 0.0f;
    if (!(e > 85.0f)) {
        const float arc_seconds = refraction_arc_seconds(e);
        const float k = single((widen(r.pressure) * 283.0) / ((widen(r.temperature) + 273.0) * 1013.0));
        correction = single((widen(k) / 3600.0) * widen(arc_seconds));
    }
    r.elevation_refracted = e + correction;
    if (r.elevation_refracted < -9.0f) r.elevation_refracted = -9.0f;
    r.zenith_refracted = single(90.0 - widen(r.elevation_refracted));
}
