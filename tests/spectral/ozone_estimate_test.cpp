// The ozone estimate from site and season, and the model's use of it.
#include <gtest/gtest.h>

#include <cmath>

#include "spectral_fixtures.h"

namespace {

using spectral_test::marlux_call;
using spectral_test::same_spectra;

double sin_degrees(double degrees) { return std::sin(degrees * std::acos(-1.0) / 180.0); }

// The seasonal ozone column written out in double precision with exact
// degrees: s_lat^2 (base + amplitude s_day + 20 s_lon) / 1000 + 0.235.
double ozone_by_hand(double latitude, double longitude, int day_of_year) {
    if (latitude >= 0.0) {
        const double shift = longitude > 0.0 ? 20.0 : 0.0;
        const double s_day = sin_degrees((day_of_year - 30.0) * 0.9865);
        const double s_lon = sin_degrees((longitude + shift) * 3.0);
        const double s_lat = sin_degrees(1.28 * latitude);
        return s_lat * s_lat * (150.0 + 40.0 * s_day + 20.0 * s_lon) / 1000.0 + 0.235;
    }
    const double s_day = sin_degrees((day_of_year + 152.625) * 0.9865);
    const double s_lon = sin_degrees((longitude - 75.0) * 2.0);
    const double s_lat = sin_degrees(1.5 * latitude);
    return s_lat * s_lat * (100.0 + 30.0 * s_day + 20.0 * s_lon) / 1000.0 + 0.235;
}

TEST(OzoneEstimate, EquatorGivesExactlyTheBaseColumn) {
    for (float longitude : {-170.0f, -10.0f, 0.0f, 10.0f, 120.0f}) {
        for (int day : {1, 100, 200, 366}) {
            EXPECT_EQ(ozone_estimate(0.0f, longitude, day), 0.235f) << longitude << " " << day;
        }
    }
}

struct ozone_case {
    float latitude;
    float longitude;
    int day_of_year;
    const char* note;
};

const ozone_case ozone_cases[] = {
    {45.0f, 10.0f, 172, "north, east: shift 20 makes (20 + 10) x 3 = 90 degrees, s_lon 1"},
    {45.0f, -10.0f, 172, "north, west: no shift, s_lon = sin(-30 degrees)"},
    {60.0f, 0.0f, 1, "north, longitude 0 takes no shift"},
    {80.0f, 100.0f, 300, "north, high latitude, autumn"},
    {-30.0f, 60.0f, 200, "south: (60 - 75) x 2 = -30 degrees"},
    {-60.0f, -120.0f, 15, "south, west"},
    {-5.0f, 170.0f, 366, "south, near the equator, last day of a leap year"},
};

TEST(OzoneEstimate, HemisphereConstantsAgreeWithTheFormulaByHand) {
    for (const ozone_case& c : ozone_cases) {
        // The float roundings of the arguments and the seasonal term move the
        // result by a few parts in 1e8; a wrong constant moves it by 1e-4 or more.
        EXPECT_NEAR(ozone_estimate(c.latitude, c.longitude, c.day_of_year),
                    ozone_by_hand(c.latitude, c.longitude, c.day_of_year), 1e-7)
            << c.note;
    }
}

TEST(OzoneEstimate, LongitudeTermAtTenDegreesEastAndWest) {
    // Between lon 10 (s_lon 1) and lon -10 (s_lon -0.5) the column differs by
    // 20 x 1.5 x s_lat^2 / 1000 with s_lat = sin(1.28 x 45 degrees).
    const double s_lat = sin_degrees(1.28 * 45.0);
    const double difference = ozone_estimate(45.0f, 10.0f, 172) - ozone_estimate(45.0f, -10.0f, 172);
    EXPECT_NEAR(difference, 20.0 * 1.5 * s_lat * s_lat / 1000.0, 1e-7);
}

TEST(ModelOzone, NegativeOzoneUsesTheEstimateForTheSiteAndDay) {
    marlux_call estimated;
    estimated.atmosphere[2] = -1.0f;
    ASSERT_EQ(estimated.run(), 0);
    ASSERT_EQ(estimated.day_numbers[0], 173);

    marlux_call given;
    given.atmosphere[2] = ozone_estimate(given.location[0], given.location[1], 173);
    ASSERT_EQ(given.run(), 0);
    EXPECT_TRUE(same_spectra(estimated, given));
}

TEST(ModelOzone, BandsWithoutOzoneAbsorptionDoNotSeeTheOzoneColumn) {
    marlux_call none;
    none.atmosphere[2] = 0.0f;
    ASSERT_EQ(none.run(), 0);
    marlux_call some;
    some.atmosphere[2] = 0.35f;
    ASSERT_EQ(some.run(), 0);
    for (int i = 0; i < BAND_COUNT; ++i) {
        if (band_table.ozone_coefficient[i] == 0.0f) {
            EXPECT_EQ(none.direct[i], some.direct[i]) << "band " << i + 1;
            EXPECT_EQ(none.global[i], some.global[i]) << "band " << i + 1;
        } else {
            EXPECT_GT(none.direct[i], some.direct[i]) << "band " << i + 1;
        }
    }
    // At 0.3 um (10 per atm-cm) only the ozone transmittance differs between
    // the two beams: exp(-10 x 0.35 x Mo), with the ozone air mass
    // Mo = 1.003454 / sqrt(cos^2 z + 0.006908) of the refracted zenith angle.
    const double cz = std::cos(some.sun_angles[0] * std::acos(-1.0) / 180.0);
    const double ozone_air_mass = 1.003454 / std::sqrt(cz * cz + 0.006908);
    EXPECT_NEAR(some.direct[0] / none.direct[0], std::exp(-10.0 * 0.35 * ozone_air_mass), 1e-6);
}

}  // namespace
