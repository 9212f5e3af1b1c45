// S_reset: the defaults of the inputs; result fields left as they were.
#include <cmath>

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace {

// Filling the record with 0x5A bytes first means an input the reset skips keeps a value equal to
// none of the defaults below.
TEST(Reset, PutsTheDefaultsIntoEveryInput) {
    position_record r;
    std::memset(&r, 0x5A, sizeof r);
    S_reset(&r);
    EXPECT_EQ(r.day_of_month, -99);
    EXPECT_EQ(r.day_of_year, -999);
    EXPECT_EQ(r.step_mask, 0xFFFF);
    EXPECT_EQ(r.hour, -99);
    EXPECT_EQ(r.interval, 0);
    EXPECT_EQ(r.minute, -99);
    EXPECT_EQ(r.month, -99);
    EXPECT_EQ(r.second, -99);
    EXPECT_EQ(r.year, -99);
    EXPECT_EQ(r.aspect, 180.0f);
    EXPECT_EQ(r.latitude, -99.0f);
    // Unlike the latitude's -99, a longitude of -99 is a real place, so the impossible value here
    // is -999.
    EXPECT_EQ(r.longitude, -999.0f);
    EXPECT_EQ(r.pressure, 1013.0f);
    // 7.6 has no exact binary form, so the float field would not equal the double literal without
    // the cast.
    EXPECT_EQ(r.shadowband_width, static_cast<float>(7.6));
    EXPECT_EQ(r.shadowband_radius, static_cast<float>(31.7));
    EXPECT_EQ(r.shadowband_sky_factor, static_cast<float>(0.04));
    EXPECT_EQ(r.solar_constant, 1367.0f);
    EXPECT_EQ(r.temperature, 15.0f);
    EXPECT_EQ(r.tilt, 0.0f);
    // -0.0f compares equal to 0.0f, so the check above cannot see the sign.
    EXPECT_FALSE(std::signbit(r.tilt)) << "tilt is +0.0";
    EXPECT_EQ(r.time_zone, -99.0f);
}

// Only results listed in kResultFields are compared with the copy taken before the reset.
TEST(Reset, LeavesResultsInPlace) {
    position_record r = valid_record(FN_ALL & ~FN_DAY_OF_YEAR);
    ASSERT_EQ(S_compute(&r), 0);
    const position_record computed = r;
    S_reset(&r);
    for (const result_field& f : kResultFields) {
        EXPECT_TRUE(same_bits(r.*f.member, computed.*f.member)) << f.name;
    }
}

}  // namespace
