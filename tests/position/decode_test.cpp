// S_decode: the text on standard error, one line per error bit in ascending
// order, bits above 17 ignored.
#include <string>

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace {

// The capture takes over the whole process's standard error, and only one can be open at a time,
// so the start and the read must stay paired around the single call.
std::string decoded(int32_t code, const position_record& r) {
    testing::internal::CaptureStderr();
    S_decode(code, &r);
    return testing::internal::GetCapturedStderr();
}

TEST(Decode, FreshRecordPrintsItsEightDefaultsInOrder) {
    position_record r;
    S_reset(&r);
    // The code comes from S_compute, so this also ties the bits that validation sets to the
    // messages S_decode prints. Month and day-of-month are missing from the text because a reset
    // record uses the day-of-year form, where they are not checked.
    const int32_t code = S_compute(&r);
    EXPECT_EQ(decoded(code, r),
              "S_decode ==> Please fix the year: -99 [1950-2050]\n"
              "S_decode ==> Please fix the day-of-year: -999\n"
              "S_decode ==> Please fix the hour: -99\n"
              "S_decode ==> Please fix the minute: -99\n"
              "S_decode ==> Please fix the second: -99\n"
              "S_decode ==> Please fix the time zone: -99.000000\n"
              "S_decode ==> Please fix the latitude: -99.000000\n"
              "S_decode ==> Please fix the longitude: -999.000000\n");
}

// Every bit, with a distinct value in each field, so that a message showing
// the wrong field or a swapped order is seen.
TEST(Decode, EveryBitShowsItsOwnField) {
    position_record r;
    S_reset(&r);
    r.year = 1949;
    r.month = 13;
    r.day_of_month = 32;
    r.day_of_year = 367;
    r.hour = 25;
    r.minute = 61;
    r.second = 62;
    // The fractions here and below are sums of powers of two, such as 0.25 and 0.0625, so the
    // floats hold them exactly and the six printed decimals carry no rounding.
    r.time_zone = 12.5f;
    r.interval = 28801;
    r.latitude = -90.25f;
    r.longitude = 180.75f;
    r.temperature = -100.5f;
    r.pressure = 2000.125f;
    r.tilt = 181.0f;
    r.aspect = -360.5f;
    r.shadowband_width = 0.5f;
    r.shadowband_radius = 100.0625f;
    r.shadowband_sky_factor = 1.5f;
    // 0x3FFFF sets bits 0 to 17, one for each of the 18 messages. The code is written by hand, so
    // S_decode is tested without validation.
    EXPECT_EQ(decoded(0x3FFFF, r),
              "S_decode ==> Please fix the year: 1949 [1950-2050]\n"
              "S_decode ==> Please fix the month: 13\n"
              "S_decode ==> Please fix the day-of-month: 32\n"
              "S_decode ==> Please fix the day-of-year: 367\n"
              "S_decode ==> Please fix the hour: 25\n"
              "S_decode ==> Please fix the minute: 61\n"
              "S_decode ==> Please fix the second: 62\n"
              "S_decode ==> Please fix the time zone: 12.500000\n"
              "S_decode ==> Please fix the interval: 28801\n"
              "S_decode ==> Please fix the latitude: -90.250000\n"
              "S_decode ==> Please fix the longitude: 180.750000\n"
              "S_decode ==> Please fix the temperature: -100.500000\n"
              "S_decode ==> Please fix the pressure: 2000.125000\n"
              "S_decode ==> Please fix the tilt: 181.000000\n"
              "S_decode ==> Please fix the aspect: -360.500000\n"
              "S_decode ==> Please fix the shadowband width: 0.500000\n"
              "S_decode ==> Please fix the shadowband radius: 100.062500\n"
              "S_decode ==> Please fix the shadowband sky factor: 1.500000\n");
}

TEST(Decode, BitsAboveSeventeenAndZeroPrintNothing) {
    position_record r;
    S_reset(&r);
    EXPECT_EQ(decoded(0, r), "");
    // Bit 18 is the first one without a message. The next mask sets all of bits 18 to 31, which
    // makes the code negative.
    EXPECT_EQ(decoded(1 << 18, r), "");
    EXPECT_EQ(decoded(static_cast<int32_t>(0xFFFC0000u), r), "");
    // An unknown high bit must not suppress a known one. The pressure still has its valid reset
    // value and is reported all the same: S_decode follows the code and does not check the field
    // again.
    EXPECT_EQ(decoded(static_cast<int32_t>(0x80000000u) | BAD_PRESSURE, r),
              "S_decode ==> Please fix the pressure: 1013.000000\n");
}

// The float is printed as it stands, widened: the stored 0.04 shows its six
// decimals, a large value all its digits.
TEST(Decode, FloatsArePrintedWithSixDecimals) {
    position_record r;
    S_reset(&r);
    r.pressure = 123456.0f;
    // The sky factor is not set here, so the 0.04 in the text comes from S_reset. 123456 is a
    // whole number that a float holds exactly, so its decimals are zeros.
    EXPECT_EQ(decoded(BAD_PRESSURE | BAD_SHADOWBAND_SKY_FACTOR, r),
              "S_decode ==> Please fix the pressure: 123456.000000\n"
              "S_decode ==> Please fix the shadowband sky factor: 0.040000\n");
}

}  // namespace
