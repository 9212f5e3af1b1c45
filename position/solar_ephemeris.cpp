// solar_ephemeris: day angle, distance factor, universal and Julian time, the
// sun's mean and ecliptic longitude, mean anomaly, obliquity, declination,
// right ascension, sidereal times and the local hour angle.
//
// A low-order almanac for the middle of the measuring interval that ends at the
// clock time. Reads day_of_year, hour, minute, second, interval, year,
// time_zone and longitude; each field is stored when it is computed and later
// formulas read the stored value. universal_time is not reduced to a day.
// The two parts, the distance factor and the sun's place, share no value.
#include <cmath>

#include "elementary_functions.h"
#include "position.h"
#include "precision.h"

namespace {

// A value brought into [0, period] by subtracting whole periods. The quotient
// is truncated toward zero as a 32-bit integer would be; std::trunc gives that
// integer wherever it fits and keeps the operation defined where it does not
// (a NaN stays NaN). A value already inside (0, period) is its own
// remainder: its quotient truncates to 0 (it stays below 1 even rounded), and
// value - 0 is value; the shortcut spares the division.
float reduce_period(float value, double period) {
    if (value > 0.0f && widen(value) < period) return value;
    const double whole = std::trunc(widen(value) / period);
    float remainder = single(widen(value) - period * whole);
    if (remainder < 0.0f) remainder = single(widen(remainder) + period);
    return remainder;
}

}  // namespace

void solar_ephemeris(position_record* record) {
    solar_distance(record);
    solar_place(record);
}

void solar_distance(position_record* record) {
    position_record& r = *record;

    // Day angle: the product first, then the quotient.
    r.day_angle = single((widen(r.day_of_year) - 1.0) * 360.0 / 365.0);

    // Distance factor, a Fourier series in the day angle. The argument of the
    // double angle is 2G in single precision (exact), then radians_single.
    const float g = r.day_angle;
    const float cos_g = single(cos_of_single_radians(g));
    const float sin_g = single(sin_of_single_radians(g));
    const float sin_2g = single(sin_of_single_radians(2.0f * g));
    const float cos_2g = single(cos_of_single_radians(2.0f * g));
    const float e = single(1.00011 + 0.034221 * widen(cos_g) + 0.00128 * widen(sin_g));
    r.distance_factor = single(widen(e) + (0.000077 * widen(sin_2g) + 0.000719 * widen(cos_2g)));
}

void solar_place(position_record* record) {
    position_record& r = *record;

    // Universal time of the middle of the interval.
    const float seconds = single(3600.0 * widen(r.hour) + 60.0 * widen(r.minute) + widen(r.second) -
                                 widen(r.interval) / 2.0);
    r.universal_time = single(widen(seconds) / 3600.0 - widen(r.time_zone));

    // Julian day less 2 400 000, and days from the epoch.
    const int32_t years = r.year - 1949;
    const int32_t leap_days = years / 4;
    r.julian_day = single(32916.5 + 365.0 * widen(years) + widen(leap_days) + widen(r.day_of_year) +
                          widen(r.universal_time) / 24.0);
    r.epoch_days = single(widen(r.julian_day) - 51545.0);
    const double days = widen(r.epoch_days);

    // The obliquity and the sidereal times depend on the time alone; they come
    // first so that their arithmetic overlaps the chain of the sun's longitude.
    r.obliquity = single(23.439 - 0.0000004 * days);
    const double obliquity_rad = widen(radians_single(r.obliquity));
    const double sin_obliquity = elementary::sin(obliquity_rad);
    const double cos_obliquity = elementary::cos(obliquity_rad);

    // Sidereal time: Greenwich in hours, local in degrees.
    r.greenwich_sidereal_time =
        reduce_period(single(6.697375 + 0.0657098242 * days + widen(r.universal_time)), 24.0);
    r.local_sidereal_time =
        reduce_period(single(15.0 * widen(r.greenwich_sidereal_time) + widen(r.longitude)), 360.0);

    r.mean_longitude = reduce_period(single(280.46 + 0.9856474 * days), 360.0);
    r.mean_anomaly = reduce_period(single(357.528 + 0.9856003 * days), 360.0);

    // Equation of the centre: sin g of the single-precision radians, sin 2g of
    // the double-precision product.
    const float anomaly = r.mean_anomaly;
    const double sin_anomaly = sin_of_single_radians(anomaly);
    const double sin_2anomaly = elementary::sin(radians_double(2.0 * widen(anomaly)));
    r.ecliptic_longitude =
        reduce_period(single(widen(r.mean_longitude) + 1.915 * sin_anomaly + 0.02 * sin_2anomaly), 360.0);

    const double longitude_rad = widen(radians_single(r.ecliptic_longitude));
    const double sin_longitude = elementary::sin(longitude_rad);
    const double cos_longitude = elementary::cos(longitude_rad);
    r.declination = degrees_rounded(elementary::asin(sin_obliquity * sin_longitude));

    const float y = single(cos_obliquity * sin_longitude);
    const float x = single(cos_longitude);
    r.right_ascension = degrees_rounded(elementary::atan2(widen(y), widen(x)));
    if (r.right_ascension < 0.0f) r.right_ascension = single(widen(r.right_ascension) + 360.0);

    // Hour angle, subtracted in single precision, folded into [-180, 180].
    float hour_angle = r.local_sidereal_time - r.right_ascension;
    if (hour_angle < -180.0f) {
        hour_angle = single(widen(hour_angle) + 360.0);
    } else if (hour_angle > 180.0f) {
        hour_angle = single(widen(hour_angle) - 360.0);
    }
    r.hour_angle = hour_angle;
}
