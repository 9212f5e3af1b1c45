// tilt_incidence: the cosine of the beam's angle of incidence on the tilted
// surface, not clamped (negative when the surface faces away), and the
// extraterrestrial irradiance on it, 0 when the sun is behind the surface.
// Sines and cosines are rounded; products and sums are single precision.
#include "position.h"
#include "precision.h"

void tilt_incidence(position_record* record) {
    position_record& r = *record;
    const float azimuth_term = single(sin_of_single_radians(r.aspect)) * single(sin_of_single_radians(r.azimuth)) +
                               single(cos_of_single_radians(r.aspect)) * single(cos_of_single_radians(r.azimuth));
    const float tilt_term = single(sin_of_single_radians(r.zenith_refracted)) * single(sin_of_single_radians(r.tilt));
    r.cos_incidence = azimuth_term * tilt_term + single(cos_of_single_radians(r.tilt)) * r.cos_zenith;
    r.extraterrestrial_tilt = (r.cos_incidence > 0.0f) ? r.cos_incidence * r.extraterrestrial_normal : 0.0f;
}
