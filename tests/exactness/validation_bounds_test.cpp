// The hour-24 rules of the validation, one unit past their bound: hour 24 is
// admitted only with minute and second 0, so the first minute or second
// beyond it is rejected with both bits.
#include <gtest/gtest.h>

#include <cstring>

#include "position.h"

namespace {

TEST(ValidationBounds, HourTwentyFourRejectsTheFirstMinuteAndSecond) {
    struct clock_case {
        int32_t hour, minute, second, expected;
    } const cases[] = {
        {24, 0, 0, 0},
        {24, 1, 0, BAD_HOUR | BAD_MINUTE},
        {24, 0, 1, BAD_HOUR | BAD_SECOND},
        {24, 1, 1, BAD_HOUR | BAD_MINUTE | BAD_SECOND},
        {23, 59, 59, 0},
    };
    for (const clock_case& c : cases) {
        position_record r;
        std::memset(&r, 0, sizeof r);
        S_reset(&r);
        r.step_mask = FN_GEOMETRY;
        r.year = 2000;
        r.month = 6;
        r.day_of_month = 1;
        r.latitude = 10.0f;
        r.longitude = 10.0f;
        r.time_zone = 1.0f;
        r.hour = c.hour;
        r.minute = c.minute;
        r.second = c.second;
        EXPECT_EQ(check_inputs(&r), c.expected) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

}  // namespace
