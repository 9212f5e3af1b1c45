// solar_ephemeris against the values fixed for the epoch, against an
// independent almanac over the admitted years, the half-interval shift and the
// fold of the hour angle.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "reference_sun.h"

namespace {

// The day of the year of a Gregorian date, from the Julian day numbers.
int32_t day_of_year(int32_t y, int32_t m, int32_t d) {
    return static_cast<int32_t>(reference::julian_day_number(y, m, d) - reference::julian_day_number(y, 1, 1) + 1);
}

position_record ephemeris_at(int32_t y, int32_t m, int32_t d, int32_t hh, int32_t mm, int32_t ss, float tz,
                             float lon, int32_t interval = 0) {
    position_record r;
    S_reset(&r);
    r.year = y;
    r.month = m;
    r.day_of_month = d;
    r.day_of_year = day_of_year(y, m, d);
    r.hour = hh;
    r.minute = mm;
    r.second = ss;
    r.time_zone = tz;
    r.longitude = lon;
    r.interval = interval;
    solar_ephemeris(&r);
    return r;
}

TEST(Ephemeris, EpochNoonGivesTheConstantsOfTheAlmanac) {
    const position_record r = ephemeris_at(2000, 1, 1, 12, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(r.day_angle, 0.0f);
    EXPECT_EQ(r.universal_time, 12.0f);
    EXPECT_EQ(r.julian_day, 51545.0f);
    EXPECT_EQ(r.epoch_days, 0.0f);
    EXPECT_EQ(r.mean_longitude, static_cast<float>(280.46));
    EXPECT_EQ(r.mean_anomaly, static_cast<float>(357.528));
    EXPECT_EQ(r.obliquity, static_cast<float>(23.439));
    // Greenwich mean sidereal time at the epoch is 18h 41m 50.5s.
    EXPECT_NEAR(r.greenwich_sidereal_time, 18.697375, 2e-6);
    EXPECT_NEAR(r.local_sidereal_time, 15 * 18.697375, 5e-5);
    // Near the southern solstice: declination about -23.0, right ascension 18h 45m.
    EXPECT_NEAR(r.declination, -23.03, 0.02);
    EXPECT_NEAR(r.right_ascension, 281.29, 0.02);
    // Near perihelion: 1.00011 + 0.034221 + 0.000719 from the distance series at G = 0.
    EXPECT_NEAR(r.distance_factor, 1.03505, 1e-6);
}

// The time zone can move the instant into the previous day; the universal
// time is then negative and the Julian day that of the previous date.
TEST(Ephemeris, TimeZoneAcrossMidnightIsNotWrapped) {
    const position_record r = ephemeris_at(2000, 1, 2, 5, 0, 0, 10.0f, 150.0f);
    EXPECT_EQ(r.universal_time, -5.0f);
    EXPECT_EQ(r.julian_day, static_cast<float>(51545.0 + 7.0 / 24.0)) << "1 January 2000, 19:00 UT";

    const position_record late = ephemeris_at(2000, 12, 31, 20, 0, 0, -11.0f, -165.0f);
    EXPECT_EQ(late.universal_time, 31.0f);
}

struct instant {
    int32_t y, m, d, hh, mm, ss;
    float tz, lon;
};

// Instants across the admitted years, seasons and time zones.
constexpr instant kInstants[] = {
    {1950, 1, 1, 0, 0, 0, 0.0f, 0.0f},       {1963, 4, 15, 9, 20, 40, 2.0f, 31.25f},
    {1987, 9, 15, 6, 30, 15, -5.0f, -75.5f}, {2000, 3, 20, 7, 35, 0, 0.0f, 0.0f},
    {2000, 6, 21, 12, 0, 0, -7.0f, -105.0f}, {2004, 12, 21, 23, 59, 59, 12.0f, 179.9f},
    {2013, 11, 3, 17, 45, 0, 5.5f, 77.2f},   {2024, 2, 29, 24, 0, 0, -3.0f, -47.9f},
    {2037, 7, 4, 3, 0, 0, 9.0f, 139.7f},     {2050, 12, 31, 23, 59, 59, -12.0f, -180.0f},
};

TEST(Ephemeris, AgreesWithAnIndependentAlmanac) {
    for (const instant& c : kInstants) {
        const position_record r = ephemeris_at(c.y, c.m, c.d, c.hh, c.mm, c.ss, c.tz, c.lon);
        const double ut = c.hh + c.mm / 60.0 + c.ss / 3600.0 - c.tz;
        const reference::sun s = reference::at(c.y, c.m, c.d, ut, c.lon);
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.hh << ":" << c.mm);
        EXPECT_NEAR(r.universal_time, ut, 1e-5);
        // The stored Julian day resolves 1/256 day.
        EXPECT_NEAR(r.julian_day, s.julian_day - 2400000.0, 1.0 / 512 + 1e-9);
        EXPECT_NEAR(r.epoch_days, s.julian_day - 2451545.0, 1.0 / 512 + 1e-6);
        EXPECT_NEAR(r.day_angle, 360.0 * (r.day_of_year - 1) / 365.0, 2e-5);
        EXPECT_NEAR(r.declination, s.declination, 0.02);
        EXPECT_NEAR(reference::wrap180(r.right_ascension - s.right_ascension), 0.0, 0.02);
        EXPECT_NEAR(reference::wrap180(r.hour_angle - s.hour_angle), 0.0, 0.02);
        EXPECT_NEAR(r.distance_factor, s.distance_factor, 1.2e-3);  // the series has a daily resolution
        EXPECT_NEAR(r.obliquity, 23.439 - 0.0000004 * (s.julian_day - 2451545.0), 1e-5);
        // Ranges of the reduced quantities.
        for (float v : {r.mean_longitude, r.mean_anomaly, r.ecliptic_longitude, r.right_ascension,
                        r.local_sidereal_time}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 360.0f);
        }
        EXPECT_GE(r.greenwich_sidereal_time, 0.0f);
        EXPECT_LE(r.greenwich_sidereal_time, 24.0f);
        EXPECT_GE(r.hour_angle, -180.0f);
        EXPECT_LE(r.hour_angle, 180.0f);
        // Sidereal time in hours at Greenwich, in degrees locally.
        EXPECT_NEAR(reference::wrap180(r.local_sidereal_time - 15.0 * r.greenwich_sidereal_time - c.lon), 0.0,
                    1e-3);
    }
}

TEST(Ephemeris, SolsticesEquinoxAndAphelion) {
    // June solstice 2000: 21 June 01:48 UT, declination +23.44.
    EXPECT_NEAR(ephemeris_at(2000, 6, 21, 1, 48, 0, 0.0f, 0.0f).declination, 23.44, 0.02);
    // March equinox 2000: 20 March 07:35 UT, declination 0.
    EXPECT_NEAR(ephemeris_at(2000, 3, 20, 7, 35, 0, 0.0f, 0.0f).declination, 0.0, 0.02);
    // Aphelion early July: (1 / 1.0167)^2.
    EXPECT_NEAR(ephemeris_at(2000, 7, 4, 0, 0, 0, 0.0f, 0.0f).distance_factor, 1.0 / (1.0167 * 1.0167), 1.2e-3);
}

TEST(Ephemeris, DayAngleDividesByTheCommonYear) {
    position_record r = ephemeris_at(2000, 12, 31, 12, 0, 0, 0.0f, 0.0f);
    ASSERT_EQ(r.day_of_year, 366);
    EXPECT_EQ(r.day_angle, 360.0f);
}

void expect_same_ephemeris(const position_record& a, const position_record& b) {
    const float position_record::*fields[] = {
        &position_record::day_angle,          &position_record::distance_factor,
        &position_record::universal_time,     &position_record::julian_day,
        &position_record::epoch_days,         &position_record::mean_longitude,
        &position_record::mean_anomaly,       &position_record::ecliptic_longitude,
        &position_record::obliquity,          &position_record::declination,
        &position_record::right_ascension,    &position_record::greenwich_sidereal_time,
        &position_record::local_sidereal_time, &position_record::hour_angle,
    };
    for (size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_TRUE(same_bits(a.*fields[i], b.*fields[i])) << "field " << i << ": " << a.*fields[i] << " vs "
                                                             << b.*fields[i];
    }
}

// The ephemeris describes the middle of the interval that ends at the clock time.
TEST(Ephemeris, IntervalMovesTheInstantToItsMiddle) {
    expect_same_ephemeris(ephemeris_at(2000, 6, 21, 12, 0, 0, -7.0f, -105.0f, 60),
                          ephemeris_at(2000, 6, 21, 11, 59, 30, -7.0f, -105.0f, 0));
    expect_same_ephemeris(ephemeris_at(2013, 11, 3, 24, 0, 0, 5.5f, 77.2f, 28800),
                          ephemeris_at(2013, 11, 3, 20, 0, 0, 5.5f, 77.2f, 0));
    expect_same_ephemeris(ephemeris_at(1987, 9, 15, 6, 30, 16, -5.0f, -75.5f, 2),
                          ephemeris_at(1987, 9, 15, 6, 30, 15, -5.0f, -75.5f, 0));
    // An odd interval moves the instant by a half second, not by a truncated half.
    EXPECT_LT(ephemeris_at(2000, 6, 21, 12, 0, 0, 0.0f, 0.0f, 1).universal_time, 12.0f);
}

// The hour angle grows with the longitude one for one, and folds into
// [-180, 180] where it passes 180.
TEST(Ephemeris, HourAngleFoldsPastOneEighty) {
    const float at_greenwich = ephemeris_at(2000, 6, 21, 12, 0, 0, 0.0f, 0.0f).hour_angle;
    const float lon = static_cast<float>(reference::wrap180(179.75 - at_greenwich));
    const float before = ephemeris_at(2000, 6, 21, 12, 0, 0, 0.0f, lon).hour_angle;
    const float after = ephemeris_at(2000, 6, 21, 12, 0, 0, 0.0f, lon + 0.5f).hour_angle;
    EXPECT_NEAR(before, 179.75, 1e-3);
    EXPECT_NEAR(after, -179.75, 1e-3) << "half a degree past 180 is half a degree past -180";
}

// Searches the longitudes next to the fold for one whose unfolded hour angle
// (local sidereal time less right ascension) is exactly `edge`; that value
// must stay as it is.
bool exact_edge_stays(int32_t month, float edge) {
    bool found = false;
    for (int32_t second = 0; second < 60 && !found; ++second) {
        auto at = [&](float lon) { return ephemeris_at(2000, month, 21, 12, 0, second, 0.0f, lon); };
        float lo = static_cast<float>(reference::wrap180(175.0 - at(0.0f).hour_angle));
        float hi = lo + 10.0f;  // the hour angle goes from about 175 to about -175
        while (std::nextafter(lo, hi) != hi) {
            const float mid = lo + (hi - lo) / 2;
            if (mid == lo || mid == hi) break;
            (at(mid).hour_angle > 0.0f ? lo : hi) = mid;
        }
        float lon = lo;
        for (int i = 0; i < 64; ++i) lon = std::nextafter(lon, -1000.0f);
        for (int i = 0; i < 128; ++i, lon = std::nextafter(lon, 1000.0f)) {
            const position_record r = at(lon);
            if (r.local_sidereal_time - r.right_ascension == edge) {
                found = true;
                EXPECT_EQ(r.hour_angle, edge) << "longitude " << lon;
            }
        }
    }
    return found;
}

TEST(Ephemeris, HourAngleOfExactlyOneEightyStays) {
    // In June the right ascension is near 90, so the fold lies at +180; in
    // December near 270, so at -180.
    EXPECT_TRUE(exact_edge_stays(6, 180.0f)) << "no longitude met +180 exactly";
    EXPECT_TRUE(exact_edge_stays(12, -180.0f)) << "no longitude met -180 exactly";
}

}  // namespace
