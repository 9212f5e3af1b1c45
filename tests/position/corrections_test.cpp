// Refraction and its bands, air mass and its sentinel, the clearness factors,
// extraterrestrial irradiance, the tilted surface and the shadowband factor,
// each on a hand-built record.
#include <cmath>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "reference_sun.h"

namespace {

using reference::deg;
using reference::rad;

// Marks every result field, so a step called directly on this record reads -12345.5 from any
// earlier result the test forgot to supply, instead of an indeterminate value.
position_record atmosphere(float pressure = 1013.0f, float temperature = 15.0f) {
    position_record r;
    S_reset(&r);
    mark_results(&r);
    r.pressure = pressure;
    r.temperature = temperature;
    return r;
}

// Calls the step directly, without validation or the date step, so tests can pass elevations such
// as -20 that lie outside the geometric range.
position_record refracted(float elevation, float pressure = 1013.0f, float temperature = 15.0f) {
    position_record r = atmosphere(pressure, temperature);
    r.elevation_geometric = elevation;
    refraction(&r);
    return r;
}

// Refraction in degrees from each band's formula, written out in double precision.
double upper_band(double e) {
    const double t = std::tan(rad(e));
    return (58.1 / t - 0.07 / (t * t * t) + 0.000086 / (t * t * t * t * t)) / 3600.0;
}
// At 5 degrees this gives about 574.6 arc seconds against 576.3 from the upper formula, so the
// bands do not meet exactly and the edge cases can tell which one was used.
double middle_band(double e) {
    return (1735.0 - 518.2 * e + 103.4 * e * e - 12.79 * e * e * e + 0.711 * e * e * e * e) / 3600.0;
}
// The tangent is negative below the horizon, so the leading minus keeps the correction upward: at
// -3 degrees it is about 396 arc seconds, or 0.11 degrees.
double lower_band(double e) { return -20.774 / std::tan(rad(e)) / 3600.0; }

constexpr double kStandard = 283.0 / 288.0;  // pressure-temperature factor at 1013 mb, 15 C

TEST(Refraction, EachBandAndItsEdges) {
    const float just_below_5 = std::nextafter(5.0f, 0.0f);
    const float nearest_575 = -0.575f;  // the float nearest -0.575 lies just above it
    // -0.575 has no exact float, so this confirms on which side the stored value falls. The next
    // float down is then the first one below the edge, and the two cases straddle it with nothing
    // between them.
    ASSERT_GT(static_cast<double>(nearest_575), -0.575);
    const float below_575 = std::nextafter(nearest_575, -1.0f);
    struct { float e; double (*band)(double); const char* what; } cases[] = {
        {85.0f, upper_band, "85 itself is corrected"},
        {45.0f, upper_band, "upper band"},
        {5.0f, upper_band, "5 takes the upper formula"},
        {just_below_5, middle_band, "just below 5 takes the polynomial"},
        {0.0f, middle_band, "horizon: 1735 arc seconds"},
        {nearest_575, middle_band, "the float nearest -0.575 takes the polynomial"},
        {below_575, lower_band, "below -0.575 takes the tangent formula"},
        {-3.0f, lower_band, "lower band"},
        {-9.0f, lower_band, "the lowest geometric elevation"},
    };
    for (const auto& c : cases) {
        const position_record r = refracted(c.e);
        // The band functions give refraction before any scaling; kStandard brings in the
        // atmosphere that refracted() uses by default.
        const double expected = kStandard * c.band(c.e);
        // The bands differ by 5e-4 degrees at 5 and 8e-5 at -0.575; this
        // tolerance tells them apart.
        EXPECT_NEAR(r.elevation_refracted - static_cast<double>(c.e), expected, 1e-5) << c.what;
        EXPECT_GT(r.elevation_refracted, c.e) << c.what;
        EXPECT_NEAR(r.zenith_refracted, 90.0 - r.elevation_refracted, 1e-5) << c.what;
        EXPECT_NEAR(r.cos_zenith, std::cos(rad(r.zenith_refracted)), 1e-6) << c.what;
    }
    EXPECT_NEAR(refracted(0.0f).elevation_refracted, kStandard * 1735.0 / 3600.0, 1e-6) << "about half a degree";
}

// Exact equality is possible because no correction is added here. The first value is the very next
// float after 85, the last elevation that is still corrected.
TEST(Refraction, NoCorrectionAboveEightyFive) {
    const float just_above = std::nextafter(85.0f, 90.0f);
    EXPECT_EQ(refracted(just_above).elevation_refracted, just_above);
    const position_record overhead = refracted(90.0f);
    EXPECT_EQ(overhead.elevation_refracted, 90.0f);
    EXPECT_EQ(overhead.zenith_refracted, 0.0f);
    EXPECT_EQ(overhead.cos_zenith, 1.0f);
}

// The correction is proportional to pressure and inversely proportional to absolute temperature,
// taken as Celsius plus 273. 506.5 mb is half of 1013, and going from 15 to -15 C raises the
// correction by 288 / 258, about 12 percent.
TEST(Refraction, ScalesWithPressureOverTemperature) {
    const double at_standard = refracted(10.0f).elevation_refracted - 10.0;
    EXPECT_NEAR(refracted(10.0f, 506.5f).elevation_refracted - 10.0, at_standard / 2, 1e-6);
    EXPECT_NEAR(refracted(10.0f, 1013.0f, -15.0f).elevation_refracted - 10.0, at_standard * 288.0 / 258.0, 1e-6);
    EXPECT_EQ(refracted(10.0f, 0.0f).elevation_refracted, 10.0f) << "no air, no refraction";
}

TEST(Refraction, RefractedElevationIsFlooredAtMinusNine) {
    EXPECT_GT(refracted(-9.0f).elevation_refracted, -9.0f);
    const position_record r = refracted(-20.0f);
    EXPECT_EQ(r.elevation_refracted, -9.0f);
    EXPECT_EQ(r.zenith_refracted, 99.0f);
}

// Supplies the refracted zenith directly, so the air mass is tested without running refraction
// first.
position_record air_mass_at(float zenith, float pressure = 1013.0f) {
    position_record r = atmosphere(pressure);
    r.zenith_refracted = zenith;
    air_mass(&r);
    return r;
}

TEST(AirMass, TheFormulaAndItsSentinel) {
    // Hand values of 1 / (0.50572 (96.07995 - z)^-1.6364 + cos z).
    struct { float z; double expected, tolerance; } cases[] = {
        {0.0f, 0.999712, 2e-6},   // just below 1
        {60.0f, 1.994293, 1e-5},  // near the plane-parallel 2
        {85.0f, 10.30579, 1e-4},
        {93.0f, 35.8214, 2e-3},   // 93 itself still has an air mass
    };
    for (const auto& c : cases) {
        const position_record r = air_mass_at(c.z);
        EXPECT_NEAR(r.air_mass, c.expected, c.tolerance) << c.z;
        EXPECT_NEAR(r.air_mass_pressure, c.expected, c.tolerance) << c.z;
    }
    // The formula cannot serve this whole range: at 99 the base 96.07995 - z is negative, and a
    // fractional power of it would be NaN. Hence -1 from the first float above 93.
    for (float z : {std::nextafter(93.0f, 99.0f), 99.0f}) {
        const position_record r = air_mass_at(z);
        EXPECT_EQ(r.air_mass, -1.0f) << z;
        EXPECT_EQ(r.air_mass_pressure, -1.0f) << z;
    }
    const position_record half = air_mass_at(60.0f, 506.5f);
    EXPECT_NEAR(half.air_mass_pressure, half.air_mass / 2, 2e-7);
}

// The step has no special case for the sentinel. With m = -1 the exponent is -1.4 / (0.9 - 9.4),
// about 0.165, so the divisor comes out above one at 1.3156.
TEST(ClearnessFactors, FromTheAirMassSentinelToo) {
    // Hand values of 1.031 exp(-1.4 / (0.9 + 9.4 / m)) + 0.1.
    struct { float m; double divisor; } cases[] = {{1.0f, 0.999971}, {2.0f, 0.902944}, {-1.0f, 1.315597}};
    for (const auto& c : cases) {
        position_record r = atmosphere();
        r.air_mass = c.m;
        clearness_factors(&r);
        EXPECT_NEAR(r.clearness_divisor, c.divisor, 2e-6) << c.m;
        EXPECT_NEAR(r.clearness_multiplier, 1.0 / c.divisor, 3e-6) << c.m;
    }
}

// A cosine of exactly zero counts as sun down, so both results are zero there and not only for
// negative values.
TEST(Extraterrestrial, NormalAndHorizontalWhileTheSunIsUp) {
    struct { float cos_zenith, normal, horizontal; } cases[] = {
        {0.5f, 1367.0f, 683.5f}, {1.0f, 1367.0f, 1367.0f}, {0.0f, 0.0f, 0.0f}, {-0.2f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        position_record r = atmosphere();
        r.distance_factor = 1.0f;
        r.cos_zenith = c.cos_zenith;
        extraterrestrial(&r);
        EXPECT_EQ(r.extraterrestrial_normal, c.normal) << c.cos_zenith;
        EXPECT_EQ(r.extraterrestrial_horizontal, c.horizontal) << c.cos_zenith;
    }
    // The distance factor scales the normal value, 1367 x 1.035 = 1414.845, and the horizontal
    // value follows from that: a quarter of it is 353.711.
    position_record perihelion = atmosphere();
    perihelion.distance_factor = 1.035f;
    perihelion.cos_zenith = 0.25f;
    extraterrestrial(&perihelion);
    EXPECT_NEAR(perihelion.extraterrestrial_normal, 1414.845, 1e-3);
    EXPECT_NEAR(perihelion.extraterrestrial_horizontal, 353.711, 1e-3);
}

// Fills in what refraction, azimuth and extraterrestrial would have left behind. zenith_refracted
// and cos_zenith must describe the same angle, and the normal of 1000 makes the tilted result a
// thousand times the cosine.
position_record tilted(float zenith, float azimuth, float tilt, float aspect) {
    position_record r = atmosphere();
    r.zenith_refracted = zenith;
    r.cos_zenith = static_cast<float>(std::cos(rad(zenith)));
    r.azimuth = azimuth;
    r.tilt = tilt;
    r.aspect = aspect;
    r.extraterrestrial_normal = 1000.0f;
    tilt_incidence(&r);
    return r;
}

TEST(TiltIncidence, AngleOfIncidenceOnTheSurface) {
    // Every row has a cosine of zero or more, apart from rounding. A row with the sun clearly
    // behind the surface would fail the irradiance check below, because that result is held at
    // zero while the cosine stays negative.
    struct { float zenith, azimuth, tilt, aspect; } cases[] = {
        {40, 200, 25, 135}, {70, 100, 60, 180}, {10, 180, 90, 270}, {55, 300, 35, 0},
    };
    for (const auto& c : cases) {
        const double expected = std::cos(rad(c.zenith)) * std::cos(rad(c.tilt)) +
                                std::sin(rad(c.zenith)) * std::sin(rad(c.tilt)) * std::cos(rad(c.azimuth - c.aspect));
        const position_record r = tilted(c.zenith, c.azimuth, c.tilt, c.aspect);
        EXPECT_NEAR(r.cos_incidence, expected, 2e-6) << c.zenith << " " << c.azimuth;
        EXPECT_NEAR(r.extraterrestrial_tilt, 1000.0 * expected, 2e-3);
    }
    const position_record flat = tilted(33.0f, 123.0f, 0.0f, 180.0f);
    EXPECT_EQ(flat.cos_incidence, flat.cos_zenith) << "a horizontal surface sees the zenith angle";
    EXPECT_NEAR(tilted(30.0f, 180.0f, 30.0f, 180.0f).cos_incidence, 1.0, 1e-6) << "facing the sun";
}

TEST(TiltIncidence, SurfaceFacingAwayKeepsItsNegativeCosine) {
    // The sun is due south and the wall faces north, so the cosine is cos 60 x 0 - sin 60 x 1,
    // about -0.866.
    const position_record r = tilted(60.0f, 180.0f, 90.0f, 0.0f);
    EXPECT_NEAR(r.cos_incidence, -std::sin(rad(60)), 1e-6);
    EXPECT_EQ(r.extraterrestrial_tilt, 0.0f);
}

// Takes the sunset angle in degrees as an input rather than deriving it, so a test can choose it
// freely. Each call starts from its own unfilled cache, so no trigonometric value carries over
// from another record.
position_record shadowband(float latitude, float declination, float sunset_angle) {
    position_record r = atmosphere();
    r.latitude = latitude;
    r.declination = declination;
    r.sunset_hour_angle = sunset_angle;
    trig_cache cache = unfilled_trig_cache;
    shadowband_factor(&r, &cache);
    return r;
}

TEST(ShadowbandFactor, ClosedForm) {
    struct { float lat, decl; } cases[] = {{40, 15}, {-25, -20}, {60, -10}, {0, 23.44f}};
    for (const auto& c : cases) {
        // The product of the tangents must stay between -1 and 1, or the arc cosine is NaN. At 60
        // and -10 degrees it is about -0.31.
        const double w = deg(std::acos(-std::tan(rad(c.lat)) * std::tan(rad(c.decl))));
        const double cd = std::cos(rad(c.decl));
        const double k = 0.6366198 * (7.6 / 31.7) * cd * cd * cd *
                         (std::cos(rad(c.lat)) * cd * std::sin(rad(w)) + rad(w) * std::sin(rad(c.lat)) * std::sin(rad(c.decl)));
        EXPECT_NEAR(shadowband(c.lat, c.decl, static_cast<float>(w)).shadowband_correction, 1.0 / (1.0 - k) + 0.04,
                    2e-6)
            << c.lat << " " << c.decl;
    }
    // Equator at the equinox: K = 0.6366198 x 7.6 / 31.7.
    EXPECT_NEAR(shadowband(0.0f, 0.0f, 90.0f).shadowband_correction, 1.0 / (1.0 - 0.152627) + 0.04, 2e-6);
}

TEST(ShadowbandFactor, SunThatNeverRisesGivesOnePlusSkyFactor) {
    // At 70 north with declination -23 the arc cosine has no solution, so the angle is given as 0.
    // Both terms of K then vanish, which leaves 1 / 1 + 0.04.
    EXPECT_EQ(shadowband(70.0f, -23.0f, 0.0f).shadowband_correction, static_cast<float>(1.04));
}

// A band as wide as its radius can make 1 - K vanish or turn negative; the
// factor then follows the arithmetic instead of failing.
TEST(ShadowbandFactor, WideBandIsNotGuarded) {
    position_record r = atmosphere();
    r.latitude = 0.0f;
    r.declination = 0.0f;
    r.sunset_hour_angle = 90.0f;
    // With a width to radius ratio of 100, K is about 63.7, so the factor is 1 / (1 - 63.7) +
    // 0.04, roughly 0.024.
    r.shadowband_width = 100.0f;
    r.shadowband_radius = 1.0f;
    trig_cache cache = unfilled_trig_cache;
    shadowband_factor(&r, &cache);
    EXPECT_LT(r.shadowband_correction, 1.0f);
    EXPECT_FALSE(std::isnan(r.shadowband_correction));
}

}  // namespace
