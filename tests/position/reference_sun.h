// An independent low-precision solar almanac in double precision, used as the
// yardstick for the engine's ephemeris: the Julian day from the integer
// calendar algorithm, the mean elements as polynomials in Julian centuries with
// a three-term equation of the centre, the mean sidereal time as a linear
// function of the days from the epoch, and the distance from the orbit's
// eccentricity. Its errors are a few thousandths of a degree, well inside the
// tolerances of the tests.
#pragma once

#include <cmath>

namespace reference {

constexpr double kPi = 3.14159265358979323846;
inline double rad(double deg) { return deg * kPi / 180.0; }
inline double deg(double rad) { return rad * 180.0 / kPi; }
inline double wrap360(double a) { return a - 360.0 * std::floor(a / 360.0); }
inline double wrap180(double a) { return wrap360(a + 180.0) - 180.0; }

// Julian day number of a Gregorian date (integer algorithm, noon of that day).
inline long julian_day_number(long y, long m, long d) {
    const long a = (m - 14) / 12;
    return (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 - (3 * ((y + 4900 + a) / 100)) / 4 + d -
           32075;
}

struct sun {
    double julian_day;       // full Julian day
    double declination;      // degrees
    double right_ascension;  // degrees, 0 to 360
    double hour_angle;       // degrees, -180 to 180
    double equation_of_time; // minutes
    double distance_factor;  // (mean / actual distance) squared
};

// universal_hours may be negative or beyond 24.
inline sun at(long year, long month, long day, double universal_hours, double longitude) {
    sun s{};
    s.julian_day = static_cast<double>(julian_day_number(year, month, day)) - 0.5 + universal_hours / 24.0;
    const double d = s.julian_day - 2451545.0;
    const double t = d / 36525.0;
    const double mean_longitude = wrap360(280.46646 + 36000.76983 * t + 0.0003032 * t * t);
    const double anomaly = wrap360(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
    const double m = rad(anomaly);
    const double centre = (1.914602 - 0.004817 * t) * std::sin(m) + (0.019993 - 0.000101 * t) * std::sin(2 * m) +
                          0.000289 * std::sin(3 * m);
    // The engine's mean longitude carries the aberration of light (-20.5").
    const double longitude_sun = rad(mean_longitude + centre - 0.00569);
    const double obliquity = rad(23.439291 - 0.0130042 * t);
    s.declination = deg(std::asin(std::sin(obliquity) * std::sin(longitude_sun)));
    s.right_ascension = wrap360(deg(std::atan2(std::cos(obliquity) * std::sin(longitude_sun), std::cos(longitude_sun))));
    const double sidereal = wrap360(280.46061837 + 360.98564736629 * d);
    s.hour_angle = wrap180(sidereal + longitude - s.right_ascension);
    s.equation_of_time = 4.0 * wrap180(mean_longitude - 0.00569 - s.right_ascension);
    const double e = 0.016708634 - 0.000042037 * t;
    const double true_anomaly = m + rad(centre);
    const double distance = 1.000001018 * (1 - e * e) / (1 + e * std::cos(true_anomaly));
    s.distance_factor = 1.0 / (distance * distance);
    return s;
}

}  // namespace reference
