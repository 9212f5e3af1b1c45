// S_compute: validation first and nothing written on failure, the date step
// on every call, each selected step once in its fixed order, and results of
// steps left out of a later call kept.
#include <cmath>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "reference_sun.h"

namespace {

using reference::deg;
using reference::rad;

// FN_ALL also carries FN_DAY_OF_YEAR, which makes day_of_year the input and month and day_of_month
// the output. Clearing it keeps every step selected but turns the date step round.
constexpr int32_t kMonthForm = FN_ALL & ~FN_DAY_OF_YEAR;

// Each case spoils one otherwise valid record, and the whole record is then compared byte by byte,
// inputs included. That also catches a date step that runs before validation: in the month 13
// case, day_of_year must still be 5 afterwards.
TEST(Compute, FailedValidationWritesNothing) {
    struct { const char* what; void (*change)(position_record&); } cases[] = {
        {"fresh record", [](position_record& r) { S_reset(&r); mark_results(&r); }},
        {"bad month keeps day_of_year", [](position_record& r) { r.month = 13; r.day_of_year = 5; }},
        {"bad pressure under mask 0", [](position_record& r) { r.step_mask = 0; r.pressure = 2500.0f; }},
        {"bad width, day-of-year form", [](position_record& r) { r.step_mask = FN_ALL; r.shadowband_width = 0.5f; }},
        {"bad radius only", [](position_record& r) { r.shadowband_radius = 101.0f; }},
        {"bad sky factor only", [](position_record& r) { r.shadowband_sky_factor = 1.5f; }},
    };
    for (const auto& c : cases) {
        position_record r = valid_record(kMonthForm);
        // valid_record fills the record with a fixed byte pattern first, so bytes that neither
        // S_reset nor the case sets still have a known value for the comparison below.
        c.change(r);
        const position_record before = r;
        EXPECT_NE(S_compute(&r), 0) << c.what;
        EXPECT_TRUE(same_bytes(r, before)) << c.what;
    }
}

// With mask 0 the month form applies, so the -1 in day_of_year is not rejected but replaced: 31 +
// 29 + 31 + 30 + 31 + 21 = 173 in the leap year 2000.
TEST(Compute, MaskZeroRunsOnlyTheDateStep) {
    position_record r = valid_record(0);
    r.day_of_year = -1;
    ASSERT_EQ(S_compute(&r), 0);
    EXPECT_EQ(r.day_of_year, 173);
    for (const result_field& f : kResultFields) EXPECT_EQ(r.*f.member, kUnwritten) << f.name;
}

// Every step through the driver, on 21 June 2000 at 12:00 MST, 40 N 105 W,
// tilted 30 degrees to the south, against the independent almanac and the
// spherical formulas.
TEST(Compute, EveryStepAgainstIndependentValues) {
    position_record r = valid_record(kMonthForm);
    r.tilt = 30.0f;
    r.day_of_year = -1;
    ASSERT_EQ(S_compute(&r), 0);
    for (const result_field& f : kResultFields) {
        // The marker check alone would let a NaN through, since NaN differs from every value; the
        // finite check closes that gap.
        EXPECT_NE(r.*f.member, kUnwritten) << f.name << " not written";
        EXPECT_TRUE(std::isfinite(r.*f.member)) << f.name;
    }
    EXPECT_EQ(r.day_of_year, 173);

    // 12:00 in time zone -7 is 19:00 universal time. Longitude -105 is exactly 7 x 15 degrees
    // west, so the site lies on its zone's meridian and the longitude adds nothing to the clock
    // correction.
    const reference::sun s = reference::at(2000, 6, 21, 19.0, -105.0);
    const double lat = 40.0;
    EXPECT_NEAR(r.declination, s.declination, 0.02);
    EXPECT_NEAR(r.hour_angle, s.hour_angle, 0.02);

    // Angles checked against the almanac get tolerances of hundredths of a degree, because two
    // different solar models are compared. Checks further down that start from the record's own
    // fields are much tighter.
    const double zenith = deg(std::acos(std::cos(rad(lat)) * std::cos(rad(s.declination)) * std::cos(rad(s.hour_angle)) +
                                        std::sin(rad(lat)) * std::sin(rad(s.declination))));
    EXPECT_NEAR(r.zenith_geometric, zenith, 0.03);
    EXPECT_NEAR(r.elevation_geometric, 90.0 - zenith, 0.03);
    // The arc tangent measures from south, negative to the east, so adding 180 turns it into a
    // bearing from north. Here the hour angle is about -0.4 degrees, which gives a bearing near
    // 178.6.
    const double azimuth = reference::wrap360(
        180.0 + deg(std::atan2(std::sin(rad(s.hour_angle)), std::cos(rad(s.hour_angle)) * std::sin(rad(lat)) -
                                                                 std::tan(rad(s.declination)) * std::cos(rad(lat)))));
    EXPECT_NEAR(r.azimuth, azimuth, 0.3);  // near noon the azimuth moves fast with the hour angle
    EXPECT_LT(r.azimuth, 180.0f) << "before solar noon";

    // About 17 arc seconds of refraction at 73.4 degrees of elevation.
    EXPECT_NEAR(r.elevation_refracted - r.elevation_geometric, 0.0048, 0.0003);
    EXPECT_NEAR(r.air_mass, 1.0 / std::cos(rad(r.zenith_refracted)), 2e-3);
    // valid_record leaves the pressure at its reset value of 1013 mb, so the pressure correction
    // is a factor of one.
    EXPECT_NEAR(r.air_mass_pressure, r.air_mass, 1e-6);
    EXPECT_NEAR(r.clearness_divisor * r.clearness_multiplier, 1.0, 1e-6);

    // The tangents give a cosine near -0.364, so a sunset angle of about 111.3 degrees. At 4
    // minutes a degree, the sun rises and sets about 445 minutes either side of solar noon, which
    // the sunrise and sunset checks below rely on.
    const double sunset = deg(std::acos(-std::tan(rad(lat)) * std::tan(rad(s.declination))));
    EXPECT_NEAR(r.sunset_hour_angle, sunset, 0.02);
    EXPECT_NEAR(r.equation_of_time, s.equation_of_time, 0.1);
    EXPECT_NEAR(r.true_solar_time, 720.0 + 4.0 * s.hour_angle, 0.1);
    // Mean solar time is the zone time on the zone's meridian; true solar time adds the equation of time.
    EXPECT_NEAR(r.clock_correction, s.equation_of_time, 0.1);
    EXPECT_NEAR(r.sunrise_minutes, 720.0 - 4.0 * sunset - s.equation_of_time, 0.2);
    EXPECT_NEAR(r.sunset_minutes, 720.0 + 4.0 * sunset - s.equation_of_time, 0.2);

    EXPECT_NEAR(r.extraterrestrial_normal, 1367.0 * s.distance_factor, 1367.0 * 1.2e-3);
    EXPECT_NEAR(r.extraterrestrial_horizontal, r.extraterrestrial_normal * r.cos_zenith, 1e-3);
    // Built from the record's own refracted zenith and azimuth, so only the tilt arithmetic is
    // tested. The 180 is the surface aspect, which this test leaves at its reset value.
    const double incidence = std::cos(rad(r.zenith_refracted)) * std::cos(rad(30)) +
                             std::sin(rad(r.zenith_refracted)) * std::sin(rad(30)) * std::cos(rad(r.azimuth - 180.0));
    EXPECT_NEAR(r.cos_incidence, incidence, 1e-5);
    EXPECT_NEAR(r.extraterrestrial_tilt, r.cos_incidence * r.extraterrestrial_normal, 1e-2);

    const double cd = std::cos(rad(r.declination));
    const double w = rad(r.sunset_hour_angle);
    // No shadowband input is set here, so these constants hold only while S_reset keeps its
    // present shadowband defaults.
    const double k = 0.6366198 * (7.6 / 31.7) * cd * cd * cd *
                     (std::cos(rad(lat)) * cd * std::sin(w) + w * std::sin(rad(lat)) * std::sin(rad(r.declination)));
    EXPECT_NEAR(r.shadowband_correction, 1.0 / (1.0 - k) + 0.04, 1e-5);
}

// The two forms of the date reach the same results.
TEST(Compute, BothFormsOfTheDateAgree) {
    position_record by_month = valid_record(kMonthForm);
    // Each record has -1 in the form it does not use. Success shows that the unused form is not
    // validated, and the checks below show that it is filled in from the other one.
    by_month.day_of_year = -1;
    position_record by_day = valid_record(FN_ALL);
    by_day.month = -1;
    by_day.day_of_month = -1;
    ASSERT_EQ(S_compute(&by_month), 0);
    ASSERT_EQ(S_compute(&by_day), 0);
    EXPECT_EQ(by_day.month, 6);
    EXPECT_EQ(by_day.day_of_month, 21);
    EXPECT_EQ(by_month.day_of_year, 173);
    for (const result_field& f : kResultFields) {
        EXPECT_TRUE(same_bits(by_month.*f.member, by_day.*f.member)) << f.name;
    }
}

TEST(Compute, MaskBitsAboveTwelveSelectNothing) {
    // 0x1FFE sets bits 1 to 12. The extra masks add bits 13 to 15, then 16 to 31, then the sign
    // bit alone, which makes step_mask negative.
    position_record plain = valid_record(0x1FFE);
    ASSERT_EQ(S_compute(&plain), 0);
    for (uint32_t extra : {0xE000u, 0xFFFF0000u, 0x80000000u}) {
        position_record widened = valid_record(static_cast<int32_t>(0x1FFEu | extra));
        ASSERT_EQ(S_compute(&widened), 0);
        // The mask is the one input that differs on purpose, so it is made equal before the bytes
        // are compared.
        widened.step_mask = plain.step_mask;
        EXPECT_TRUE(same_bytes(widened, plain)) << std::hex << extra;
    }
}

TEST(Compute, SmallerMaskKeepsEarlierResults) {
    position_record r = valid_record(kMonthForm);
    ASSERT_EQ(S_compute(&r), 0);
    const position_record first = r;
    r.hour = 15;
    // Only these two steps run again for 15:00. The 19 fields listed below are the results that
    // neither step writes, so they must still hold their noon values, even though they no longer
    // match the new hour.
    r.step_mask = FN_GEOMETRY | FN_ZENITH;
    ASSERT_EQ(S_compute(&r), 0);
    EXPECT_NE(r.hour_angle, first.hour_angle);
    EXPECT_NE(r.zenith_geometric, first.zenith_geometric);
    const float position_record::*kept[] = {
        &position_record::sunset_hour_angle, &position_record::shadowband_correction,
        &position_record::true_solar_time,   &position_record::clock_correction,
        &position_record::equation_of_time,  &position_record::sunrise_minutes,
        &position_record::sunset_minutes,    &position_record::azimuth,
        &position_record::elevation_refracted, &position_record::zenith_refracted,
        &position_record::cos_zenith,        &position_record::air_mass,
        &position_record::air_mass_pressure, &position_record::clearness_divisor,
        &position_record::clearness_multiplier, &position_record::extraterrestrial_normal,
        &position_record::extraterrestrial_horizontal, &position_record::cos_incidence,
        &position_record::extraterrestrial_tilt,
    };
    for (size_t i = 0; i < std::size(kept); ++i) {
        EXPECT_TRUE(same_bits(r.*kept[i], first.*kept[i])) << "field " << i;
    }
}

// extraterrestrial (bit 12) runs before tilt_incidence (bit 11), which reads
// its extraterrestrial_normal of the same call.
TEST(Compute, ExtraterrestrialRunsBeforeTheTilt) {
    position_record r = valid_record(FN_GEOMETRY | FN_ZENITH | FN_AZIMUTH | FN_REFRACTION | FN_EXTRATERRESTRIAL |
                                     FN_TILT);
    r.tilt = 30.0f;
    // Zero replaces the marker so that a tilt step running too early would give a product of zero.
    // In the right order the normal is about 1324 and the cosine about 0.97, well above the 1000
    // asked for below.
    r.extraterrestrial_normal = 0.0f;
    ASSERT_EQ(S_compute(&r), 0);
    EXPECT_GT(r.extraterrestrial_normal, 1300.0f);
    EXPECT_GT(r.extraterrestrial_tilt, 1000.0f);
    EXPECT_EQ(r.extraterrestrial_tilt, r.cos_incidence * r.extraterrestrial_normal);
}

// The kestrum selection: only its five steps and the date step write.
TEST(Compute, KestrumMaskWritesOnlyItsSteps) {
    // The literal is 2 + 4 + 128 + 256 + 512, that is bits 1, 2, 7, 8 and 9. Writing the number
    // instead of the flag names also pins the flag values.
    position_record r = valid_record(902);
    ASSERT_EQ(S_compute(&r), 0);
    const float position_record::*untouched[] = {
        &position_record::sunset_hour_angle, &position_record::shadowband_correction,
        &position_record::true_solar_time,   &position_record::sunrise_minutes,
        &position_record::clearness_divisor, &position_record::extraterrestrial_normal,
        &position_record::cos_incidence,
    };
    for (size_t i = 0; i < std::size(untouched); ++i) EXPECT_EQ(r.*untouched[i], kUnwritten) << i;
    for (float v : {r.zenith_refracted, r.azimuth, r.air_mass, r.air_mass_pressure}) EXPECT_NE(v, kUnwritten);
}

}  // namespace

namespace {

// The driver of the kestrum selection against S_compute under that mask: the
// same status and the same bits in every field but the three it leaves out, on
// valid records across sites, seasons, day and night, and on rejected ones.
TEST(ComputeSunPosition, SameAsTheDriverUnderTheKestrumMask) {
    constexpr int32_t kestrum_mask = FN_GEOMETRY | FN_ZENITH | FN_AZIMUTH | FN_REFRACTION | FN_AIR_MASS;
    uint32_t state = 902;
    // The fixed seed makes every run test the same records, so a failing index can be reproduced.
    // The shift drops the low bits, which in a generator of this kind repeat after short periods.
    auto next = [&state]() { state = state * 1664525u + 1013904223u; return state >> 8; };
    for (int i = 0; i < 20000; ++i) {
        position_record r = valid_record(kestrum_mask);
        r.latitude = static_cast<float>(next() % 18001) / 100.0f - 90.0f;
        r.longitude = static_cast<float>(next() % 36001) / 100.0f - 180.0f;
        // The remainder is unsigned, so it is made signed before 12 is taken off; otherwise 3 - 12
        // would wrap to a huge value.
        r.time_zone = static_cast<float>(static_cast<int32_t>(next() % 25) - 12);
        r.year = 1950 + static_cast<int32_t>(next() % 101);
        r.month = 1 + static_cast<int32_t>(next() % 12);
        // The day can exceed the month's length, such as 31 February. The test asks only that both
        // functions treat such a date alike.
        r.day_of_month = 1 + static_cast<int32_t>(next() % 31);
        r.hour = static_cast<int32_t>(next() % 24);
        r.minute = static_cast<int32_t>(next() % 60);
        r.second = static_cast<int32_t>(next() % 60);
        r.pressure = static_cast<float>(next() % 1100);
        r.temperature = static_cast<float>(next() % 121) - 60.0f;
        if (i % 50 == 0) r.year = 1949;  // rejected: nothing written by either
        position_record expected = r;
        const int32_t expected_status = S_compute(&expected);
        const int32_t status = compute_sun_position(&r);
        ASSERT_EQ(status, expected_status) << i;
        // These three are the fields that compute_sun_position leaves out. Copying them over
        // removes them from the byte comparison, so nothing is asserted about them.
        expected.day_angle = r.day_angle;
        expected.distance_factor = r.distance_factor;
        expected.cos_zenith = r.cos_zenith;
        ASSERT_TRUE(same_bytes(r, expected)) << i;
    }
}

}  // namespace
