// The accepted ranges of the inputs: which rule each mask switches on, the
// bounds themselves, the hour-24 rules, NaN and infinities.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace {

// Starts from a record that passes, spoils one or more inputs and compares the whole result of
// check_inputs() with the expected set of BAD_ bits. The table tests hand their rows to
// expect_cases(), which builds a new record for each row under that row's mask. Since the
// comparison is for equality, a bit too many fails a case just as a missing one does. The tests
// without a table cover the valid record itself, mask bits that must have no effect, and a record
// fresh from S_reset().
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Masks with and without the bits that switch rules on.
constexpr int32_t kMonthForm = FN_ALL & ~FN_DAY_OF_YEAR;  // 0xFFFE
// With FN_DAY_OF_YEAR set, the date is checked through the day of year; with it clear, through
// month and day of month. A case that spoils one of these fields needs the mask that reads it.
constexpr int32_t kDayOfYearForm = FN_ALL;
// Derived from FN_ALL, not from kMonthForm like the three masks below, so FN_DAY_OF_YEAR is still
// set here.
constexpr int32_t kNoGeometry = FN_ALL & ~FN_GEOMETRY;
// This mask and the next two each clear a single further bit, so a different result from
// kMonthForm can be put down to that bit.
constexpr int32_t kNoRefraction = kMonthForm & ~FN_REFRACTION;
constexpr int32_t kNoShadowband = kMonthForm & ~FN_SHADOWBAND;
constexpr int32_t kNoTilt = kMonthForm & ~FN_TILT;

// Gives the adjacent float, the smallest step past a bound: above(90.0f) is about 90.0000076. A
// bound that is off by even one representable value is noticed.
float above(float v) { return std::nextafter(v, kInf); }
// Steps towards minus infinity, so a negative value grows in magnitude: below(-12.0f) is about
// -12.00000095, just outside the range.
float below(float v) { return std::nextafter(v, -kInf); }

// One row: a label for the failure message, the mask to check under, the edit to make and the
// exact result.
struct input_case {
    const char* what;
    int32_t mask;
    // A plain function pointer, which a lambda converts to only if it captures nothing. Rows can
    // still use kNaN, kInf, above() and below(), because those live at namespace scope.
    void (*change)(position_record&);
    // The complete bit set, not just a bit that must be present; 0 means that the record is
    // accepted.
    int32_t expected;
};

// Takes a pointer and a count because the tables differ in length. A mismatch is reported with its
// label and the loop goes on, so one run shows all the failing rows.
void expect_cases(const input_case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // The record is built anew for each row; otherwise a value spoiled by one row would add
        // its bit to all those that follow.
        position_record r = valid_record(cases[i].mask);
        cases[i].change(r);
        EXPECT_EQ(check_inputs(&r), cases[i].expected) << cases[i].what;
    }
}

// The other tables rest on this: if valid_record() failed a rule by itself, their expected sets
// would be wrong by that bit. The mask 902 is 0x0386, which is used again below as a base for the
// unused bits.
TEST(CheckInputs, ValidRecordPassesUnderEveryMaskInUse) {
    for (int32_t mask : {kMonthForm, kDayOfYearForm, 902, 0}) {
        position_record r = valid_record(mask);
        EXPECT_EQ(check_inputs(&r), 0) << "mask " << mask;
    }
}

// Each row takes one input out of its range and leaves the others valid, so exactly one bit may
// come back. Only the day-of-year row uses the other date form, because the month form would
// ignore that field and return 0.
TEST(CheckInputs, EachInputHasItsOwnBit) {
    const input_case cases[] = {
        {"year 1949", kMonthForm, [](position_record& r) { r.year = 1949; }, BAD_YEAR},
        {"month 13", kMonthForm, [](position_record& r) { r.month = 13; }, BAD_MONTH},
        {"day of month 32", kMonthForm, [](position_record& r) { r.day_of_month = 32; }, BAD_DAY_OF_MONTH},
        {"day of year 367", kDayOfYearForm, [](position_record& r) { r.day_of_year = 367; }, BAD_DAY_OF_YEAR},
        {"hour 25", kMonthForm, [](position_record& r) { r.hour = 25; }, BAD_HOUR},
        {"minute 60", kMonthForm, [](position_record& r) { r.minute = 60; }, BAD_MINUTE},
        {"second 60", kMonthForm, [](position_record& r) { r.second = 60; }, BAD_SECOND},
        {"time zone 12.5", kMonthForm, [](position_record& r) { r.time_zone = 12.5f; }, BAD_TIME_ZONE},
        {"interval 28801", kMonthForm, [](position_record& r) { r.interval = 28801; }, BAD_INTERVAL},
        {"latitude 90.5", kMonthForm, [](position_record& r) { r.latitude = 90.5f; }, BAD_LATITUDE},
        {"longitude -180.5", kMonthForm, [](position_record& r) { r.longitude = -180.5f; }, BAD_LONGITUDE},
        {"temperature 101", kMonthForm, [](position_record& r) { r.temperature = 101.0f; }, BAD_TEMPERATURE},
        {"pressure 2001", kMonthForm, [](position_record& r) { r.pressure = 2001.0f; }, BAD_PRESSURE},
        {"tilt -181", kMonthForm, [](position_record& r) { r.tilt = -181.0f; }, BAD_TILT},
        {"aspect 361", kMonthForm, [](position_record& r) { r.aspect = 361.0f; }, BAD_ASPECT},
        {"width 0.5", kMonthForm, [](position_record& r) { r.shadowband_width = 0.5f; }, BAD_SHADOWBAND_WIDTH},
        {"radius 0.5", kMonthForm, [](position_record& r) { r.shadowband_radius = 0.5f; }, BAD_SHADOWBAND_RADIUS},
        {"sky factor -1.5", kMonthForm, [](position_record& r) { r.shadowband_sky_factor = -1.5f; },
         BAD_SHADOWBAND_SKY_FACTOR},
    };
    expect_cases(cases, std::size(cases));
}

// Integers step past a bound by one and floats by one representable value. Pressure uses -1.0e-30f
// instead of below(0.0f), which would be a subnormal that flush-to-zero arithmetic can treat as 0.
// Day of month and day of year have fixed limits of 31 and 366, independent of the month and year,
// which is why 31 February and day 366 of 2001 pass.
TEST(CheckInputs, BoundsThemselvesPassAndTheNextValueFails) {
    const input_case cases[] = {
        {"year 1950", kMonthForm, [](position_record& r) { r.year = 1950; }, 0},
        {"year 2050", kMonthForm, [](position_record& r) { r.year = 2050; }, 0},
        {"year 2051", kMonthForm, [](position_record& r) { r.year = 2051; }, BAD_YEAR},
        {"month 1", kMonthForm, [](position_record& r) { r.month = 1; }, 0},
        {"month 0", kMonthForm, [](position_record& r) { r.month = 0; }, BAD_MONTH},
        {"month 12", kMonthForm, [](position_record& r) { r.month = 12; }, 0},
        {"31 February", kMonthForm, [](position_record& r) { r.month = 2; r.day_of_month = 31; }, 0},
        {"day of month 0", kMonthForm, [](position_record& r) { r.day_of_month = 0; }, BAD_DAY_OF_MONTH},
        {"day 366 of a common year", kDayOfYearForm,
         [](position_record& r) { r.year = 2001; r.day_of_year = 366; }, 0},
        {"day of year 1", kDayOfYearForm, [](position_record& r) { r.day_of_year = 1; }, 0},
        {"day of year 0", kDayOfYearForm, [](position_record& r) { r.day_of_year = 0; }, BAD_DAY_OF_YEAR},
        {"hour 0", kMonthForm, [](position_record& r) { r.hour = 0; }, 0},
        {"hour -1", kMonthForm, [](position_record& r) { r.hour = -1; }, BAD_HOUR},
        {"minute 59, second 59", kMonthForm, [](position_record& r) { r.minute = 59; r.second = 59; }, 0},
        {"minute -1", kMonthForm, [](position_record& r) { r.minute = -1; }, BAD_MINUTE},
        {"second -1", kMonthForm, [](position_record& r) { r.second = -1; }, BAD_SECOND},
        {"time zone 12", kMonthForm, [](position_record& r) { r.time_zone = 12.0f; }, 0},
        {"time zone -12", kMonthForm, [](position_record& r) { r.time_zone = -12.0f; }, 0},
        {"time zone just below -12", kMonthForm, [](position_record& r) { r.time_zone = below(-12.0f); },
         BAD_TIME_ZONE},
        {"interval 28800", kMonthForm, [](position_record& r) { r.interval = 28800; }, 0},
        {"interval -1", kMonthForm, [](position_record& r) { r.interval = -1; }, BAD_INTERVAL},
        {"latitude 90", kMonthForm, [](position_record& r) { r.latitude = 90.0f; }, 0},
        {"latitude -90", kMonthForm, [](position_record& r) { r.latitude = -90.0f; }, 0},
        {"latitude just above 90", kMonthForm, [](position_record& r) { r.latitude = above(90.0f); },
         BAD_LATITUDE},
        {"longitude 180", kMonthForm, [](position_record& r) { r.longitude = 180.0f; }, 0},
        {"longitude -180", kMonthForm, [](position_record& r) { r.longitude = -180.0f; }, 0},
        {"longitude just above 180", kMonthForm, [](position_record& r) { r.longitude = above(180.0f); },
         BAD_LONGITUDE},
        {"temperature 100", kMonthForm, [](position_record& r) { r.temperature = 100.0f; }, 0},
        {"temperature -100", kMonthForm, [](position_record& r) { r.temperature = -100.0f; }, 0},
        {"temperature just below -100", kMonthForm,
         [](position_record& r) { r.temperature = below(-100.0f); }, BAD_TEMPERATURE},
        {"pressure 0", kMonthForm, [](position_record& r) { r.pressure = 0.0f; }, 0},
        {"pressure 2000", kMonthForm, [](position_record& r) { r.pressure = 2000.0f; }, 0},
        {"pressure just below 0", kMonthForm, [](position_record& r) { r.pressure = -1.0e-30f; }, BAD_PRESSURE},
        {"pressure just above 2000", kMonthForm, [](position_record& r) { r.pressure = above(2000.0f); },
         BAD_PRESSURE},
        {"tilt 180, aspect -360", kMonthForm,
         [](position_record& r) { r.tilt = 180.0f; r.aspect = -360.0f; }, 0},
        {"aspect just below -360", kMonthForm, [](position_record& r) { r.aspect = below(-360.0f); },
         BAD_ASPECT},
        {"width and radius 1 and 100", kMonthForm,
         [](position_record& r) { r.shadowband_width = 1.0f; r.shadowband_radius = 100.0f; }, 0},
        {"width just above 100", kMonthForm, [](position_record& r) { r.shadowband_width = above(100.0f); },
         BAD_SHADOWBAND_WIDTH},
        {"radius just below 1", kMonthForm, [](position_record& r) { r.shadowband_radius = below(1.0f); },
         BAD_SHADOWBAND_RADIUS},
        {"sky factor -1", kMonthForm, [](position_record& r) { r.shadowband_sky_factor = -1.0f; }, 0},
        {"sky factor just above 1", kMonthForm,
         [](position_record& r) { r.shadowband_sky_factor = above(1.0f); }, BAD_SHADOWBAND_SKY_FACTOR},
    };
    expect_cases(cases, std::size(cases));
}

// Hour 24 stands for the end of the day, so a minute or second other than zero contradicts it, and
// both the hour and the offending field are flagged. In the numeric results 0x30 is hour and
// minute, and 0x70 adds the second. At 24:60:00 the minute breaks two rules but still sets its bit
// once. The coupling holds at 24 alone: 25:05:00 flags only the hour, since minute 5 is in range.
TEST(CheckInputs, HourTwentyFourOnlyWithZeroMinuteAndSecond) {
    const input_case cases[] = {
        {"24:00:00", kMonthForm, [](position_record& r) { r.hour = 24; }, 0},
        {"24:05:00", kMonthForm, [](position_record& r) { r.hour = 24; r.minute = 5; }, BAD_HOUR | BAD_MINUTE},
        {"24:00:01", kMonthForm, [](position_record& r) { r.hour = 24; r.second = 1; }, BAD_HOUR | BAD_SECOND},
        {"24:05:01", kMonthForm, [](position_record& r) { r.hour = 24; r.minute = 5; r.second = 1; }, 0x70},
        {"24:60:00", kMonthForm, [](position_record& r) { r.hour = 24; r.minute = 60; }, 0x30},
        {"25:00:00", kMonthForm, [](position_record& r) { r.hour = 25; }, BAD_HOUR},
        {"25:05:00", kMonthForm, [](position_record& r) { r.hour = 25; r.minute = 5; }, BAD_HOUR},
        {"23:59:59", kMonthForm, [](position_record& r) { r.hour = 23; r.minute = 59; r.second = 59; }, 0},
    };
    expect_cases(cases, std::size(cases));
}

// The values -999 and -99 are what S_reset() leaves in these fields, so a caller may fill in one
// form of the date and leave the other unset.
TEST(CheckInputs, DayOfYearBitChoosesTheFormOfTheDate) {
    const input_case cases[] = {
        {"month form ignores day of year", kMonthForm, [](position_record& r) { r.day_of_year = -999; }, 0},
        {"day-of-year form ignores month and day", kDayOfYearForm,
         [](position_record& r) { r.month = -99; r.day_of_month = -99; }, 0},
    };
    expect_cases(cases, std::size(cases));
}

// Some rules are switched as a whole and others by halves. Geometry governs date, time and site;
// tilt governs tilt and aspect; temperature goes with refraction and the sky factor with the
// shadowband. For pressure and for the band's width and radius only the lower bound depends on the
// mask, while the upper bound holds even under mask 0.
TEST(CheckInputs, WhichRulesEachMaskSwitchesOn) {
    const input_case cases[] = {
        {"no geometry: date, time, site unchecked", kNoGeometry,
         [](position_record& r) {
             // Day of year is out of range too and FN_DAY_OF_YEAR is set in this mask, so the row
             // also shows that this bit checks nothing unless FN_GEOMETRY is set.
             r.year = 0; r.month = -99; r.day_of_month = -99; r.day_of_year = -999; r.hour = 99;
             r.minute = -5; r.second = 99; r.time_zone = 99.0f; r.interval = -1; r.latitude = 500.0f;
             r.longitude = kNaN;
         }, 0},
        {"no refraction: negative pressure, hot air pass", kNoRefraction,
         [](position_record& r) { r.pressure = -5.0f; r.temperature = 500.0f; }, 0},
        {"no refraction: pressure above 2000 still fails", kNoRefraction,
         [](position_record& r) { r.pressure = 2500.0f; }, BAD_PRESSURE},
        {"mask 0: pressure above 2000 still fails", 0, [](position_record& r) { r.pressure = 2500.0f; },
         BAD_PRESSURE},
        {"no shadowband: narrow band and big sky factor pass", kNoShadowband,
         [](position_record& r) {
             // Width and radius lie below their lower bound of 1, the half that the shadowband bit
             // controls. The width of 150 in the next row breaks the upper half and fails under
             // the same mask.
             r.shadowband_width = 0.5f; r.shadowband_radius = 0.5f; r.shadowband_sky_factor = 5.0f;
         }, 0},
        {"no shadowband: width 150 still fails", kNoShadowband,
         [](position_record& r) { r.shadowband_width = 150.0f; }, BAD_SHADOWBAND_WIDTH},
        {"mask 0: radius above 100 still fails", 0, [](position_record& r) { r.shadowband_radius = 101.0f; },
         BAD_SHADOWBAND_RADIUS},
        {"no tilt: any tilt and aspect pass", kNoTilt,
         [](position_record& r) { r.tilt = 1000.0f; r.aspect = -1000.0f; }, 0},
        {"every rule at once", kMonthForm,
         [](position_record& r) {
             // This row spoils 17 inputs and expects 17 bits. 0x3FFF7 is bits 0 to 17 without bit
             // 3, which belongs to the day of year, and the month form does not check that.
             r.year = 1; r.month = 0; r.day_of_month = 0; r.hour = -1; r.minute = -1; r.second = -1;
             r.time_zone = 13.0f; r.interval = -1; r.latitude = 91.0f; r.longitude = 181.0f;
             r.temperature = 101.0f; r.pressure = -1.0f; r.tilt = 181.0f; r.aspect = 361.0f;
             r.shadowband_width = 0.0f; r.shadowband_radius = 0.0f; r.shadowband_sky_factor = 2.0f;
         }, 0x3FFF7},
    };
    expect_cases(cases, std::size(cases));
}

// Mask bits 13 to 31 switch nothing on.
TEST(CheckInputs, UnusedMaskBitsChangeNothing) {
    // FN_ALL includes bits 13 to 15, so they are stripped from the first base; otherwise adding
    // 0x2000 would leave the mask as it was and the comparison would prove nothing. 0xFFFE becomes
    // 0x1FFE.
    for (int32_t base : {kMonthForm & 0x1FFF, 0x0386, 0x0010, 0}) {
        // The first five values cover bits 13 to 30, the last of them 15 bits at once. The sign
        // bit needs the cast because 0x80000000u does not fit in int32_t.
        for (int32_t extra : {0x2000, 0x4000, 0x8000, 0x10000, 0x7FFF0000, static_cast<int32_t>(0x80000000u)}) {
            position_record plain = valid_record(base);
            // These three values fail only while a particular bit is set: pressure with
            // refraction, width with the shadowband, year with geometry. If an extra bit switched
            // one of those rules on, the results would differ; with a valid record both sides
            // could be 0 regardless.
            plain.pressure = -1.0f;
            plain.shadowband_width = 0.5f;
            plain.year = 1900;
            // A copy, so that the two records differ in step_mask and nothing else.
            position_record widened = plain;
            widened.step_mask = base | extra;
            EXPECT_EQ(check_inputs(&widened), check_inputs(&plain)) << base << " | " << extra;
        }
    }
}

// A NaN fails every rule that tests its input, with that input's bit, as soon
// as any part of the rule is in force; otherwise it passes.
TEST(CheckInputs, NaNFailsEveryRuleInForce) {
    // A NaN is neither above nor below a bound, so a test of the form "reject if above 2000" would
    // accept it. The rules with two halves show the difference: with refraction off a pressure of
    // -5 passes, but NaN fails because the upper bound is still in force. The longitude row
    // negates the NaN to show that its sign does not matter.
    const input_case cases[] = {
        {"time zone", kMonthForm, [](position_record& r) { r.time_zone = kNaN; }, BAD_TIME_ZONE},
        {"latitude", kMonthForm, [](position_record& r) { r.latitude = kNaN; }, BAD_LATITUDE},
        {"longitude", kMonthForm, [](position_record& r) { r.longitude = -kNaN; }, BAD_LONGITUDE},
        {"temperature", kMonthForm, [](position_record& r) { r.temperature = kNaN; }, BAD_TEMPERATURE},
        {"temperature, refraction off", kNoRefraction, [](position_record& r) { r.temperature = kNaN; }, 0},
        {"pressure", kMonthForm, [](position_record& r) { r.pressure = kNaN; }, BAD_PRESSURE},
        {"pressure, refraction off", kNoRefraction, [](position_record& r) { r.pressure = kNaN; },
         BAD_PRESSURE},
        {"pressure, mask 0", 0, [](position_record& r) { r.pressure = kNaN; }, BAD_PRESSURE},
        {"tilt", kMonthForm, [](position_record& r) { r.tilt = kNaN; }, BAD_TILT},
        {"aspect", kMonthForm, [](position_record& r) { r.aspect = kNaN; }, BAD_ASPECT},
        {"tilt and aspect, tilt off", kNoTilt, [](position_record& r) { r.tilt = kNaN; r.aspect = kNaN; }, 0},
        {"width", kMonthForm, [](position_record& r) { r.shadowband_width = kNaN; }, BAD_SHADOWBAND_WIDTH},
        {"width, mask 0", 0, [](position_record& r) { r.shadowband_width = kNaN; }, BAD_SHADOWBAND_WIDTH},
        {"radius, shadowband off", kNoShadowband, [](position_record& r) { r.shadowband_radius = kNaN; },
         BAD_SHADOWBAND_RADIUS},
        {"sky factor", kMonthForm, [](position_record& r) { r.shadowband_sky_factor = kNaN; },
         BAD_SHADOWBAND_SKY_FACTOR},
        {"sky factor, shadowband off", kNoShadowband,
         [](position_record& r) { r.shadowband_sky_factor = kNaN; }, 0},
        {"site and time zone, geometry off", kNoGeometry,
         [](position_record& r) { r.time_zone = kNaN; r.latitude = kNaN; r.longitude = kNaN; }, 0},
    };
    expect_cases(cases, std::size(cases));
}

// Infinities compare like very large numbers, so unlike a NaN they fail only the half of a rule
// that they break. With the shadowband off, a radius of minus infinity passes, while a NaN in the
// same place is rejected.
TEST(CheckInputs, InfinitiesFailTheRangesInForce) {
    const input_case cases[] = {
        {"time zone +inf", kMonthForm, [](position_record& r) { r.time_zone = kInf; }, BAD_TIME_ZONE},
        {"latitude -inf", kMonthForm, [](position_record& r) { r.latitude = -kInf; }, BAD_LATITUDE},
        {"longitude +inf", kMonthForm, [](position_record& r) { r.longitude = kInf; }, BAD_LONGITUDE},
        {"temperature -inf", kMonthForm, [](position_record& r) { r.temperature = -kInf; }, BAD_TEMPERATURE},
        {"pressure -inf", kMonthForm, [](position_record& r) { r.pressure = -kInf; }, BAD_PRESSURE},
        {"pressure +inf, mask 0", 0, [](position_record& r) { r.pressure = kInf; }, BAD_PRESSURE},
        // Only the lower bound is under the refraction bit, and -inf is not above 2000.
        {"pressure -inf, refraction off", kNoRefraction, [](position_record& r) { r.pressure = -kInf; }, 0},
        {"tilt +inf", kMonthForm, [](position_record& r) { r.tilt = kInf; }, BAD_TILT},
        {"aspect -inf", kMonthForm, [](position_record& r) { r.aspect = -kInf; }, BAD_ASPECT},
        {"width +inf, mask 0", 0, [](position_record& r) { r.shadowband_width = kInf; }, BAD_SHADOWBAND_WIDTH},
        {"width -inf", kMonthForm, [](position_record& r) { r.shadowband_width = -kInf; },
         BAD_SHADOWBAND_WIDTH},
        {"radius -inf, shadowband off", kNoShadowband, [](position_record& r) { r.shadowband_radius = -kInf; },
         0},
        {"sky factor +inf", kMonthForm, [](position_record& r) { r.shadowband_sky_factor = kInf; },
         BAD_SHADOWBAND_SKY_FACTOR},
    };
    expect_cases(cases, std::size(cases));
}

// S_reset() leaves month and day of month at -99, yet their bits are absent: the default mask
// selects the day-of-year form, so the unset date shows up as BAD_DAY_OF_YEAR. The inputs that are
// not listed have defaults that pass. Changing a default or the initial mask changes this set.
TEST(CheckInputs, FreshRecordFailsTheEightUnsetInputs) {
    position_record r;
    S_reset(&r);
    EXPECT_EQ(check_inputs(&r), BAD_YEAR | BAD_DAY_OF_YEAR | BAD_HOUR | BAD_MINUTE | BAD_SECOND | BAD_TIME_ZONE |
                                    BAD_LATITUDE | BAD_LONGITUDE);
}

}  // namespace
