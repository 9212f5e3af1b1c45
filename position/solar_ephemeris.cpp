// solar_ephemeris: day angle, distance factor, universal and Julian time, the
// sun's mean and ecliptic longitude, mean anomaly, obliquity, declination,
// right ascension, sidereal times and the local hour angle.
//
// A low-order almanac for the middle of the measuring interval that ends at the
// clock time. Reads day_of_year, hour, minute, second, interval, year,
// time_zone and longitude; each field is stored when it is computed and later
// formulas read the stored value. universal_time is not reduced to a day.
#include <cmath>

#include "position.h"
#include "precision.h"

namespace {

// A value brought into [0, period] by subtracting whole periods. The quotient
// is truncated toward zero as a 32-bit integer would be; std::trunc gives that
// integer wherever it fits and keeps the operation defined where it does not
// (a NaN stays NaN).
float reduce_period(float value, double period) {
    const double whole = std::trunc(static_cast<double>(value) / period);
    float remainder = single(static_cast<double>(value) - period * whole);
    if (remainder < 0.0f) remainder = single(static_cast<double>(remainder) + period);
    return remainder;
}

}  // namespace

void solar_ephemeris(position_record* record) {
    position_record& r = *record;

    // Day angle: the product first, then the quotient.
    r.day_angle = single((static_cast<double>(r.day_of_year) - 1.0) * 360.0 / 365.0);

    // Distance factor, a Fourier series in the day angle.
    const float g = r.day_angle;
    const float cos_g = single(cos_deg(g));
    const float sin_g = single(sin_deg(g));
    const float sin_2g = single(sin_deg(2.0f * g));
    const float cos_2g = single(cos_deg(2.0f * g));
    const float e = single(1.00011 + 0.034221 * cos_g + 0.00128 * sin_g);
    r.distance_factor = single(static_cast<double>(e) + (0.000077 * sin_2g + 0.000719 * cos_2g));

    // Universal time of the middle of the interval.
    const float seconds = single(3600.0 * r.hour + 60.0 * r.minute + r.second - r.interval / 2.0);
    r.universal_time = single(static_cast<double>(seconds) / 3600.0 - static_cast<double>(r.time_zone));

    // Julian day less 2 400 000, and days from the epoch.
    const int32_t years = r.year - 1949;
    const int32_t leap_days = years / 4;
    r.julian_day = single(32916.5 + 365.0 * years + leap_days + r.day_of_year +
                          static_cast<double>(r.universal_time) / 24.0);
    r.epoch_days = single(static_cast<double>(r.julian_day) - 51545.0);
    const double days = r.epoch_days;

    r.mean_longitude = reduce_period(single(280.46 + 0.9856474 * days), 360.0);
    r.mean_anomaly = reduce_period(single(357.528 + 0.9856003 * days), 360.0);

    // Equation of the centre: sin g of the single-precision radians, sin 2g of
    // the double-precision product.
    const float anomaly = r.mean_anomaly;
    const double sin_anomaly = sin_deg(anomaly);
    const double sin_2anomaly =
        std::sin((2.0 * static_cast<double>(anomaly)) * static_cast<double>(DEG_TO_RAD));
    r.ecliptic_longitude = reduce_period(
        single(static_cast<double>(r.mean_longitude) + 1.915 * sin_anomaly + 0.02 * sin_2anomaly), 360.0);

    r.obliquity = single(23.439 - 0.0000004 * days);

    const double obliquity_rad = radians(r.obliquity);
    const double longitude_rad = radians(r.ecliptic_longitude);
    r.declination = degrees_from(std::asin(std::sin(obliquity_rad) * std::sin(longitude_rad)));

    const float y = single(std::cos(obliquity_rad) * std::sin(longitude_rad));
    const float x = single(std::cos(longitude_rad));
    r.right_ascension = degrees_from(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    if (r.right_ascension < 0.0f) r.right_ascension = single(static_cast<double>(r.right_ascension) + 360.0);

    // Sidereal time: Greenwich in hours, local in degrees.
    r.greenwich_sidereal_time =
        reduce_period(single(6.697375 + 0.0657098242 * days + static_cast<double>(r.universal_time)), 24.0);
    r.local_sidereal_time = reduce_period(
        single(15.0 * static_cast<double>(r.greenwich_sidereal_time) + static_cast<double>(r.longitude)), 360.0);

    // Hour angle, subtracted in single precision, folded into [-180, 180].
    float hour_angle = r.local_sidereal_time - r.right_ascension;
    if (hour_angle < -180.0f) {
        hour_angle = single(static_cast<double>(hour_angle) + 360.0);
    } else if (hour_angle > 180.0f) {
        hour_angle = single(static_cast<double>(hour_angle) - 360.0);
    }
    r.hour_angle = hour_angle;
}
