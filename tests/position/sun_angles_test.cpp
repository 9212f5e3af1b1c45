// The sun-angle steps on hand-built records: zenith angle and its caps,
// sunset hour angle and its polar and never-rising / never-setting cases,
// true solar time and its fold, sunrise and sunset with their sentinels, and
// the azimuth with its undefined and clamped cases.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "reference_sun.h"

namespace {

using reference::rad;
using reference::deg;

// A record holding only what the angle steps read.
position_record sky(float latitude, float declination, float hour_angle) {
    position_record r;
    S_reset(&r);
    mark_results(&r);
    r.latitude = latitude;
    r.declination = declination;
    r.hour_angle = hour_angle;
    return r;
}

float zenith_of(position_record r) {
    trig_cache cache = unfilled_trig_cache;
    geometric_zenith(&r, &cache);
    EXPECT_EQ(r.elevation_geometric, 90.0f - r.zenith_geometric);
    return r.zenith_geometric;
}

float sunset_angle_of(position_record r) {
    trig_cache cache = unfilled_trig_cache;
    sunset_hour_angle(&r, &cache);
    return r.sunset_hour_angle;
}

float azimuth_of(position_record r, float elevation) {
    r.elevation_geometric = elevation;
    trig_cache cache = unfilled_trig_cache;
    solar_azimuth(&r, &cache);
    return r.azimuth;
}

// The spherical-triangle zenith angle, in double precision.
double reference_zenith(double lat, double decl, double ha) {
    return deg(std::acos(std::cos(rad(lat)) * std::cos(rad(decl)) * std::cos(rad(ha)) +
                         std::sin(rad(lat)) * std::sin(rad(decl))));
}

TEST(TrigCache, FilledOnceFromTheRecord) {
    position_record r = sky(40.0f, 20.0f, 30.0f);
    trig_cache cache = unfilled_trig_cache;
    fill_trig_cache(&r, &cache);
    EXPECT_NEAR(cache.cos_declination, std::cos(rad(20)), 1e-7);
    EXPECT_NEAR(cache.cos_hour_angle, std::cos(rad(30)), 1e-7);
    EXPECT_NEAR(cache.cos_latitude, std::cos(rad(40)), 1e-7);
    EXPECT_NEAR(cache.sin_declination, std::sin(rad(20)), 1e-7);
    EXPECT_NEAR(cache.sin_latitude, std::sin(rad(40)), 1e-7);
    const trig_cache filled = cache;
    r.declination = -5.0f;
    r.latitude = 0.0f;
    fill_trig_cache(&r, &cache);
    EXPECT_EQ(std::memcmp(&cache, &filled, sizeof cache), 0) << "a filled cache is not refreshed";
}

TEST(GeometricZenith, SphericalTriangle) {
    struct { float lat, decl, ha; } cases[] = {
        {40, 10, 30}, {-33.9f, 23.4f, -75}, {60, -20, 10}, {0, 0, 89}, {89.9f, 1, 120},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(zenith_of(sky(c.lat, c.decl, c.ha)), reference_zenith(c.lat, c.decl, c.ha), 2e-4)
            << c.lat << " " << c.decl << " " << c.ha;
    }
    // Overhead: latitude equal to declination at noon.
    EXPECT_NEAR(zenith_of(sky(23.0f, 23.0f, 0.0f)), 0.0, 0.05);
    // At the pole the zenith angle is the complement of the declination.
    EXPECT_NEAR(zenith_of(sky(90.0f, 15.0f, 77.0f)), 75.0, 1e-4);
}

TEST(GeometricZenith, DeepNightIsCappedAtNinetyNine) {
    position_record r = sky(40.0f, -20.0f, 180.0f);  // sun 70 degrees below the horizon
    trig_cache cache = unfilled_trig_cache;
    geometric_zenith(&r, &cache);
    EXPECT_EQ(r.zenith_geometric, 99.0f);
    EXPECT_EQ(r.elevation_geometric, -9.0f);
    EXPECT_NEAR(zenith_of(sky(40.0f, -20.0f, 80.0f)), reference_zenith(40, -20, 80), 2e-4)
        << "five degrees below the horizon is not capped";
}

// The single-precision cosine can round past 1 or -1; clamped, it still gives
// a zenith angle (0, or the cap) rather than NaN.
TEST(GeometricZenith, RoundedCosineBeyondOneIsClamped) {
    for (float x = 0.5f; x < 89.5f; x += 0.37f) {
        const float overhead = zenith_of(sky(x, x, 0.0f));
        EXPECT_FALSE(std::isnan(overhead)) << x;
        EXPECT_LT(overhead, 0.05f) << x;
        const float nadir = zenith_of(sky(x, -x, 180.0f));
        EXPECT_EQ(nadir, 99.0f) << x;
    }
}

TEST(SunsetHourAngle, FromLatitudeAndDeclination) {
    struct { float lat, decl; } cases[] = {{40, 20}, {40, -20}, {-35, 23.44f}, {60, 10}, {10, -5}};
    for (const auto& c : cases) {
        const double expected = deg(std::acos(-std::tan(rad(c.lat)) * std::tan(rad(c.decl))));
        EXPECT_NEAR(sunset_angle_of(sky(c.lat, c.decl, 0)), expected, 1e-4) << c.lat << " " << c.decl;
    }
    EXPECT_NEAR(sunset_angle_of(sky(0.0f, 0.0f, 0.0f)), 90.0, 1e-5) << "equator at the equinox: 12 hours";
    EXPECT_NEAR(sunset_angle_of(sky(50.0f, 0.0f, 0.0f)), 90.0, 1e-5) << "any latitude at the equinox";
}

TEST(SunsetHourAngle, SunThatNeverSetsOrNeverRises) {
    struct { float lat, decl, expected; } cases[] = {
        {70, 23, 180},   {70, -23, 0},   {-70, -23, 180}, {-70, 23, 0},  // polar circles, p well above 0.001
        {90, 10, 180},   {90, -10, 0},   {-90, -10, 180}, {-90, 10, 0},  // at the poles
        {90, 0, 180},    {-90, 0, 0},                                    // a zero declination counts north
        {89.99f, 0.001f, 180}, {89.99f, -0.001f, 0},                     // within 0.06 degrees of the pole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sunset_angle_of(sky(c.lat, c.decl, 0)), c.expected) << c.lat << " " << c.decl;
    }
}

position_record clock(float hour_angle, int32_t h, int32_t m, int32_t s, int32_t interval = 0) {
    position_record r = sky(0.0f, 0.0f, hour_angle);
    r.hour = h;
    r.minute = m;
    r.second = s;
    r.interval = interval;
    r.time_zone = 0.0f;
    r.longitude = 0.0f;
    true_solar_time(&r);
    return r;
}

TEST(TrueSolarTime, ClockCorrectionAndItsFold) {
    struct { float ha; int32_t h, m, s, interval; float tst, correction; } cases[] = {
        {0, 12, 0, 0, 0, 720, 0},           // solar noon at clock noon
        {0, 24, 0, 0, 0, 720, -720},        // -720 stays
        {0, 0, 0, 0, 0, 720, 720},          // 720 stays
        {10, 0, 0, 0, 0, 760, -680},        // 760 folds down a day
        {-170, 23, 0, 0, 0, 40, 100},       // 40 - 1380 folds up a day
        {15, 12, 30, 30, 0, 780, 29.5f},    // one hour later in hour angle, 30.5 minutes later by the clock
        {0, 12, 0, 30, 60, 720, 0},         // the half interval is undone
        {-180, 0, 0, 0, 0, 0, 0},
        {180, 0, 0, 0, 0, 1440, 1440 - 1440},
    };
    for (const auto& c : cases) {
        const position_record r = clock(c.ha, c.h, c.m, c.s, c.interval);
        EXPECT_EQ(r.true_solar_time, c.tst) << c.ha;
        EXPECT_NEAR(r.clock_correction, c.correction, 1e-4) << c.ha << " " << c.h << ":" << c.m;
    }
}

TEST(TrueSolarTime, EquationOfTimeRemovesZoneAndLongitude) {
    position_record r = sky(0.0f, 0.0f, 0.0f);
    r.hour = 12;
    r.minute = 10;
    r.second = 0;
    r.interval = 0;
    r.time_zone = -7.0f;
    r.longitude = -105.0f;  // on the zone's meridian
    true_solar_time(&r);
    EXPECT_EQ(r.clock_correction, -10.0f);
    EXPECT_EQ(r.equation_of_time, -10.0f);
    r.longitude = -100.0f;  // 20 minutes of mean time east of the meridian
    true_solar_time(&r);
    EXPECT_EQ(r.equation_of_time, -30.0f);
}

// Unchecked hour angles and clock fields (FN_SOLAR_TIME without FN_GEOMETRY):
// the fold must end, for non-finite and huge values too.
TEST(TrueSolarTime, FoldEndsForEveryValue) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float hour_angles[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 1e30f, -1e30f,
                                 std::numeric_limits<float>::max(), 3e7f, -5e6f, 123456.0f};
    for (float ha : hour_angles) {
        position_record r = valid_record(FN_SOLAR_TIME);
        r.hour_angle = ha;
        ASSERT_EQ(S_compute(&r), 0);
        if (std::isfinite(ha) && std::fabs(ha) < 1e6f) {
            EXPECT_GE(r.clock_correction, -720.0f) << ha;
            EXPECT_LE(r.clock_correction, 720.0f) << ha;
        }
    }
    position_record r = valid_record(FN_SOLAR_TIME);
    r.hour_angle = 0.0f;
    r.hour = 2000000000;
    r.minute = -2000000000;
    r.second = 2000000000;
    ASSERT_EQ(S_compute(&r), 0);
}

position_record sun_times(float sunset_angle, float correction) {
    position_record r = sky(0, 0, 0);
    r.sunset_hour_angle = sunset_angle;
    r.clock_correction = correction;
    sunrise_sunset(&r);
    return r;
}

TEST(SunriseSunset, TimesAndSentinels) {
    struct { float h, correction, sunrise, sunset; } cases[] = {
        {90, 0, 360, 1080},          // equinox: 6 hours either side of noon
        {90, 10, 350, 1070},         // solar noon at 11:50 clock time
        {170, 200, -160, 1200},      // sunrise before midnight, not wrapped
        {170, -100, 140, 1500},      // sunset after midnight, not wrapped
        {1, 0, 2999, -2999},         // at most 1: the sun stays down
        {0, 0, 2999, -2999},
        {179, 0, -2999, 2999},       // at least 179: the sun stays up
        {180, 0, -2999, 2999},
    };
    for (const auto& c : cases) {
        const position_record r = sun_times(c.h, c.correction);
        EXPECT_EQ(r.sunrise_minutes, c.sunrise) << c.h;
        EXPECT_EQ(r.sunset_minutes, c.sunset) << c.h;
    }
    const position_record above_one = sun_times(std::nextafter(1.0f, 2.0f), 0.0f);
    EXPECT_NEAR(above_one.sunrise_minutes, 716.0, 1e-3);
    EXPECT_NEAR(above_one.sunset_minutes, 724.0, 1e-3);
    const position_record below_179 = sun_times(std::nextafter(179.0f, 0.0f), 0.0f);
    EXPECT_NEAR(below_179.sunrise_minutes, 4.0, 1e-3);
    EXPECT_NEAR(below_179.sunset_minutes, 1436.0, 1e-3);
}

// The azimuth from north, clockwise, against the textbook atan2 form.
TEST(SolarAzimuth, AgreesWithTheSphericalTriangle) {
    struct { float lat, decl, ha; } cases[] = {
        {40, 10, -45}, {40, 10, 45}, {-33.9f, 23.4f, -60}, {60, -20, 30}, {10, 20, -80}, {52, 5, 100},
    };
    for (const auto& c : cases) {
        const double el = 90.0 - reference_zenith(c.lat, c.decl, c.ha);
        const double expected = reference::wrap360(
            180.0 + deg(std::atan2(std::sin(rad(c.ha)), std::cos(rad(c.ha)) * std::sin(rad(c.lat)) -
                                                             std::tan(rad(c.decl)) * std::cos(rad(c.lat)))));
        EXPECT_NEAR(azimuth_of(sky(c.lat, c.decl, c.ha), static_cast<float>(el)), expected, 2e-3)
            << c.lat << " " << c.decl << " " << c.ha;
    }
}

TEST(SolarAzimuth, HorizonAtTheEquinoxRisesEastSetsWest) {
    EXPECT_NEAR(azimuth_of(sky(40.0f, 0.0f, -90.0f), 0.0f), 90.0, 1e-4);
    EXPECT_NEAR(azimuth_of(sky(40.0f, 0.0f, 90.0f), 0.0f), 270.0, 1e-4);
}

TEST(SolarAzimuth, UndefinedAtTheZenithAndAtThePoles) {
    EXPECT_EQ(azimuth_of(sky(23.0f, 23.0f, 0.0f), 90.0f), 180.0f);
    EXPECT_EQ(azimuth_of(sky(90.0f, 15.0f, 60.0f), 15.0f), 180.0f);
    EXPECT_EQ(azimuth_of(sky(-90.0f, -15.0f, -60.0f), 15.0f), 180.0f);
}

TEST(SolarAzimuth, NoonSouthAndNorthOfTheZenith) {
    // Sun south of the zenith: 180 or a little less, never mirrored at hour angle 0.
    const float south = azimuth_of(sky(40.0f, 10.0f, 0.0f), 60.0f);
    EXPECT_LE(south, 180.0f);
    EXPECT_GT(south, 179.9f);
    // Sun north of the zenith: at or a little above 0 (360 would mean a mirror).
    const float north = azimuth_of(sky(10.0f, 23.0f, 0.0f), 77.0f);
    EXPECT_GT(north, -1e-5f);
    EXPECT_LT(north, 0.1f);
}

// An elevation the latitude and declination do not allow drives the cosine
// term past 1 or -1. Clamped, acos gives 0 or pi; 180 less pi in degrees, with
// the single-precision RAD_TO_DEG above 180/pi, is a tiny negative number.
TEST(SolarAzimuth, CosineTermBeyondOneIsClamped) {
    EXPECT_EQ(azimuth_of(sky(40.0f, 10.0f, 0.0f), 61.0f), 180.0f);
    const float beyond = azimuth_of(sky(10.0f, 23.0f, 0.0f), 77.5f);
    EXPECT_LT(beyond, 0.0f);
    EXPECT_GT(beyond, -1e-5f);
    EXPECT_NEAR(azimuth_of(sky(10.0f, 23.0f, 1e-3f), 77.5f), 360.0, 1e-5) << "afternoon mirror of the same";
}

}  // namespace
