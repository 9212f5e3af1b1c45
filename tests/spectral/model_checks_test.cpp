// The model's own input checks, their order, the engine's error mask passed
// through, and the optional inputs the model completes in the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "position_record.h"
#include "spectral_fixtures.h"

namespace {

using spectral_test::noon_record;

const float nan = std::numeric_limits<float>::quiet_NaN();

float below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }
float above(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }

struct check_case {
    const char* what;
    void (*change)(spectral_record&);
    int32_t status;
};

// Each case starts from the valid noon record. Boundary values come from the
// accepted ranges: units 1..3, aerosol depth [0, 10], water [0, 100],
// asymmetry strictly inside (0, 1); a NaN fails its own check.
const check_case check_cases[] = {
    {"units 0", [](spectral_record& r) { r.units = 0; }, STATUS_BAD_UNITS},
    {"units 4", [](spectral_record& r) { r.units = 4; }, STATUS_BAD_UNITS},
    {"units 1", [](spectral_record& r) { r.units = 1; }, 0},
    {"units 2", [](spectral_record& r) { r.units = 2; }, 0},
    {"units 3", [](spectral_record& r) { r.units = 3; }, 0},
    {"aerosol 0", [](spectral_record& r) { r.aerosol_depth = 0.0f; }, 0},
    {"aerosol 10", [](spectral_record& r) { r.aerosol_depth = 10.0f; }, 0},
    {"aerosol just below 0", [](spectral_record& r) { r.aerosol_depth = below(0.0f); }, STATUS_BAD_AEROSOL_DEPTH},
    {"aerosol just above 10", [](spectral_record& r) { r.aerosol_depth = above(10.0f); }, STATUS_BAD_AEROSOL_DEPTH},
    {"aerosol NaN", [](spectral_record& r) { r.aerosol_depth = nan; }, STATUS_BAD_AEROSOL_DEPTH},
    {"water 0", [](spectral_record& r) { r.water_vapour = 0.0f; }, 0},
    {"water 100", [](spectral_record& r) { r.water_vapour = 100.0f; }, 0},
    {"water just below 0", [](spectral_record& r) { r.water_vapour = below(0.0f); }, STATUS_BAD_WATER_VAPOUR},
    {"water just above 100", [](spectral_record& r) { r.water_vapour = above(100.0f); }, STATUS_BAD_WATER_VAPOUR},
    {"water NaN", [](spectral_record& r) { r.water_vapour = nan; }, STATUS_BAD_WATER_VAPOUR},
    {"asymmetry 0", [](spectral_record& r) { r.asymmetry = 0.0f; }, STATUS_BAD_ASYMMETRY},
    {"asymmetry 1", [](spectral_record& r) { r.asymmetry = 1.0f; }, STATUS_BAD_ASYMMETRY},
    {"asymmetry NaN", [](spectral_record& r) { r.asymmetry = nan; }, STATUS_BAD_ASYMMETRY},
    {"asymmetry just above 0", [](spectral_record& r) { r.asymmetry = above(0.0f); }, 0},
    {"asymmetry just below 1", [](spectral_record& r) { r.asymmetry = below(1.0f); }, 0},
    // Order: the first failing check decides, and all four come before the engine.
    {"units 5 and aerosol -1",
     [](spectral_record& r) {
         r.units = 5;
         r.aerosol_depth = -1.0f;
     },
     STATUS_BAD_UNITS},
    {"aerosol and water bad",
     [](spectral_record& r) {
         r.aerosol_depth = 11.0f;
         r.water_vapour = -1.0f;
     },
     STATUS_BAD_AEROSOL_DEPTH},
    {"water and asymmetry bad",
     [](spectral_record& r) {
         r.water_vapour = 101.0f;
         r.asymmetry = 1.0f;
     },
     STATUS_BAD_WATER_VAPOUR},
    {"asymmetry and year bad",
     [](spectral_record& r) {
         r.asymmetry = 0.0f;
         r.year = 2051;
     },
     STATUS_BAD_ASYMMETRY},
    // The engine's mask, unchanged.
    {"year 2051", [](spectral_record& r) { r.year = 2051; }, BAD_YEAR},
    {"pressure above 2000", [](spectral_record& r) { r.pressure = above(2000.0f); }, BAD_PRESSURE},
    {"tilt 200", [](spectral_record& r) { r.tilt = 200.0f; }, BAD_TILT},
    {"tilt below -180", [](spectral_record& r) { r.tilt = -181.0f; }, BAD_TILT},
    {"month 13 and minute 60",
     [](spectral_record& r) {
         r.month = 13;
         r.minute = 60;
     },
     BAD_MONTH | BAD_MINUTE},
};

TEST(ModelChecks, StatusOfEachCheckAndTheirOrder) {
    for (const check_case& c : check_cases) {
        spectral_record r = noon_record();
        c.change(r);
        EXPECT_EQ(spectral_compute(&r), c.status) << c.what;
    }
}

TEST(ModelChecks, FailedRecordIsLeftByteForByteUnchanged) {
    for (const check_case& c : check_cases) {
        if (c.status == 0) continue;
        spectral_record r = noon_record();
        c.change(r);
        // Ask for every completion the model would make, so a premature write shows.
        r.angstrom_exponent = -1.0f;
        r.reflectance[0] = -1.0f;
        if (c.status != BAD_TILT) r.tilt = -30.0f;
        const spectral_record before = r;
        ASSERT_NE(spectral_compute(&r), 0) << c.what;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << c.what;
    }
}

TEST(ModelChecks, DefaultsAloneAreRejectedForMissingAerosolDepth) {
    spectral_record r = noon_record();
    spectral_defaults(&r);
    EXPECT_EQ(spectral_compute(&r), STATUS_BAD_AEROSOL_DEPTH);
}

TEST(ModelCompletion, NegativeAngstromExponentBecomes114AndZeroStays) {
    spectral_record r = noon_record();
    r.angstrom_exponent = -1.0f;
    ASSERT_EQ(spectral_compute(&r), 0);
    EXPECT_EQ(r.angstrom_exponent, 1.14f);

    spectral_record zero = noon_record();
    zero.angstrom_exponent = 0.0f;
    ASSERT_EQ(spectral_compute(&zero), 0);
    EXPECT_EQ(zero.angstrom_exponent, 0.0f);
    // With no wavelength dependence the direct beam sees the same aerosol
    // extinction everywhere; with 1.14 the short wavelengths are dimmed more.
    spectral_record standard = noon_record();
    ASSERT_EQ(spectral_compute(&standard), 0);
    EXPECT_GT(zero.direct[0], standard.direct[0]);    // 0.3 um: tau(1.14) > beta
    EXPECT_LT(zero.direct[121], standard.direct[121]);  // 4.0 um: tau(1.14) < beta
    EXPECT_EQ(zero.direct[25], standard.direct[25]);    // 0.5 um: tau = beta either way
}

TEST(ModelCompletion, NegativeFirstReflectanceReplacesAllTwelveValues) {
    spectral_record r = noon_record();
    const float wavelengths[6] = {0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f};
    std::memcpy(r.reflectance_wavelength, wavelengths, sizeof wavelengths);
    const float reflectances[6] = {-0.1f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    std::memcpy(r.reflectance, reflectances, sizeof reflectances);
    ASSERT_EQ(spectral_compute(&r), 0);
    const float expected_wavelengths[6] = {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.reflectance_wavelength[i], expected_wavelengths[i]) << i;
        EXPECT_EQ(r.reflectance[i], 0.2f) << i;
    }
}

TEST(ModelCompletion, ZeroFirstReflectanceKeepsTheCallersPairs) {
    spectral_record r = noon_record();
    const float reflectances[6] = {0.0f, -0.3f, -0.3f, -0.3f, -0.3f, -0.3f};
    std::memcpy(r.reflectance, reflectances, sizeof reflectances);
    ASSERT_EQ(spectral_compute(&r), 0);
    EXPECT_EQ(std::memcmp(r.reflectance, reflectances, sizeof reflectances), 0);
}

TEST(ModelCompletion, OzoneFieldIsNeverWritten) {
    spectral_record r = noon_record();
    r.ozone = -1.0f;
    ASSERT_EQ(spectral_compute(&r), 0);
    EXPECT_EQ(r.ozone, -1.0f);
}

TEST(ModelCompletion, SunFollowingSurfaceTakesTheRefractedZenithAsTilt) {
    spectral_record r = noon_record();
    r.tilt = -30.0f;
    ASSERT_EQ(spectral_compute(&r), 0);
    // The kestrum export runs the same engine for the same site and instant.
    spectral_test::marlux_call call;
    ASSERT_EQ(call.run(), 0);
    EXPECT_EQ(r.tilt, call.sun_angles[0]);
    // At solar noon of the June solstice at 40 N the zenith angle is 40 - 23.44.
    EXPECT_GT(r.tilt, 16.3f);
    EXPECT_LT(r.tilt, 16.9f);
}

}  // namespace
