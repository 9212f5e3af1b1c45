// check_inputs: the accepted ranges of the record's inputs.
//
// Reads the record only. Each rule rejects on a strict comparison, so a bound
// itself is accepted. A NaN fails every rule that tests its input; infinities
// fail the ranges. The date, time and site rules run only under FN_GEOMETRY;
// the weather, surface and shadowband rules under their own bits, except the
// upper bounds of pressure, shadowband width and radius, which always apply.
#include <cmath>

#include "position.h"
#include "precision.h"

namespace {

// True when the magnitude of value exceeds bound, or value is NaN.
bool magnitude_above(float value, double bound) {
    return !(std::fabs(widen(value)) <= bound);
}

// True when value is above upper, or below lower while the lower bound is in
// force, or NaN.
bool outside(float value, bool lower_in_force, float lower, float upper) {
    return value > upper || (lower_in_force && value < lower) || std::isnan(value);
}

}  // namespace

int32_t check_inputs(const position_record* record) {
    const position_record& r = *record;
    const int32_t mask = r.step_mask;
    int32_t code = 0;

    if (mask & FN_GEOMETRY) {
        if (r.year < 1950 || r.year > 2050) code |= BAD_YEAR;
        if (!(mask & FN_DAY_OF_YEAR)) {
            if (r.month < 1 || r.month > 12) code |= BAD_MONTH;
            if (r.day_of_month < 1 || r.day_of_month > 31) code |= BAD_DAY_OF_MONTH;
        } else {
            if (r.day_of_year < 1 || r.day_of_year > 366) code |= BAD_DAY_OF_YEAR;
        }
        if (r.hour < 0 || r.hour > 24) code |= BAD_HOUR;
        if (r.minute < 0 || r.minute > 59) code |= BAD_MINUTE;
        if (r.second < 0 || r.second > 59) code |= BAD_SECOND;
        if (r.hour == 24 && r.minute > 0) code |= BAD_HOUR | BAD_MINUTE;
        if (r.hour == 24 && r.second > 0) code |= BAD_HOUR | BAD_SECOND;
        if (magnitude_above(r.time_zone, 12.0)) code |= BAD_TIME_ZONE;
        if (r.interval < 0 || r.interval > 28800) code |= BAD_INTERVAL;
        if (magnitude_above(r.longitude, 180.0)) code |= BAD_LONGITUDE;
        if (magnitude_above(r.latitude, 90.0)) code |= BAD_LATITUDE;
    }

    const bool refraction_on = (mask & FN_REFRACTION) != 0;
    const bool tilt_on = (mask & FN_TILT) != 0;
    const bool shadowband_on = (mask & FN_SHADOWBAND) != 0;

    if (refraction_on && magnitude_above(r.temperature, 100.0)) code |= BAD_TEMPERATURE;
    if (outside(r.pressure, refraction_on, 0.0f, 2000.0f)) code |= BAD_PRESSURE;
    if (tilt_on && magnitude_above(r.tilt, 180.0)) code |= BAD_TILT;
    if (tilt_on && magnitude_above(r.aspect, 360.0)) code |= BAD_ASPECT;
    if (outside(r.shadowband_width, shadowband_on, 1.0f, 100.0f)) code |= BAD_SHADOWBAND_WIDTH;
    if (outside(r.shadowband_radius, shadowband_on, 1.0f, 100.0f)) code |= BAD_SHADOWBAND_RADIUS;
    if (shadowband_on && magnitude_above(r.shadowband_sky_factor, 1.0)) {
        code |= BAD_SHADOWBAND_SKY_FACTOR;
    }
    return code;
}
