// The two calendar steps: leap years, month boundaries, days that the
// validation admits although the month or year is shorter, and unvalidated
// months and days of year that must leave the other side of the date alone.
#include <climits>

#include <gtest/gtest.h>

#include "engine_fixtures.h"

namespace {

struct date_case {
    int32_t year, month, day_of_month, day_of_year;
};

// Days counted by hand from the month lengths.
constexpr date_case kDates[] = {
    {2001, 1, 1, 1},    {2001, 1, 31, 31},   {2001, 2, 1, 32},    {2001, 2, 28, 59},
    {2001, 3, 1, 60},   {2000, 2, 29, 60},   {2000, 3, 1, 61},    {1950, 3, 1, 60},
    {1900, 3, 1, 60},   {2100, 3, 1, 60},    {2400, 3, 1, 61},    {1996, 3, 1, 61},
    {2001, 12, 31, 365}, {2000, 12, 31, 366}, {2000, 12, 30, 365}, {2001, 7, 4, 185},
    {2000, 7, 4, 186},  {-4, 3, 1, 61},      {-100, 3, 1, 60},    {0, 3, 1, 61},
};

TEST(Calendar, DateToDayOfYear) {
    for (const date_case& c : kDates) {
        position_record r;
        S_reset(&r);
        r.year = c.year;
        r.month = c.month;
        r.day_of_month = c.day_of_month;
        date_to_day_of_year(&r);
        EXPECT_EQ(r.day_of_year, c.day_of_year) << c.year << "-" << c.month << "-" << c.day_of_month;
    }
}

TEST(Calendar, DayOfYearToDate) {
    for (const date_case& c : kDates) {
        position_record r;
        S_reset(&r);
        r.year = c.year;
        r.day_of_year = c.day_of_year;
        day_of_year_to_date(&r);
        EXPECT_EQ(r.month, c.month) << c.year << " day " << c.day_of_year;
        EXPECT_EQ(r.day_of_month, c.day_of_month) << c.year << " day " << c.day_of_year;
    }
}

// Dates that the validation admits though they do not exist.
TEST(Calendar, DaysBeyondTheMonthOrYearAreNotWrapped) {
    position_record r;
    S_reset(&r);
    r.year = 2001;
    r.month = 4;
    r.day_of_month = 31;
    date_to_day_of_year(&r);
    EXPECT_EQ(r.day_of_year, 121) << "31 April is 1 May";

    r.month = 2;
    r.day_of_month = 29;
    date_to_day_of_year(&r);
    EXPECT_EQ(r.day_of_year, 60) << "29 February of a common year is 1 March";

    r.day_of_year = 366;
    day_of_year_to_date(&r);
    EXPECT_EQ(r.month, 12);
    EXPECT_EQ(r.day_of_month, 32);
}

// With FN_GEOMETRY clear the date fields come unchecked; the step runs anyway.
// An out-of-range month or day of year leaves the other side as it was, and
// (under the address sanitizer) reads nothing outside the table.
TEST(Calendar, UnvalidatedDatesLeaveTheOtherSideUnchanged) {
    for (int32_t month : {0, 13, -1, -99, INT_MIN, INT_MAX}) {
        position_record r;
        S_reset(&r);
        r.year = 2000;
        r.month = month;
        r.day_of_month = 10;
        r.day_of_year = 777;
        date_to_day_of_year(&r);
        EXPECT_EQ(r.day_of_year, 777) << "month " << month;
    }
    for (int32_t day : {0, -1, -999, INT_MIN}) {
        position_record r;
        S_reset(&r);
        r.year = 2000;
        r.day_of_year = day;
        r.month = 7;
        r.day_of_month = 8;
        day_of_year_to_date(&r);
        EXPECT_EQ(r.month, 7) << "day of year " << day;
        EXPECT_EQ(r.day_of_month, 8) << "day of year " << day;
    }
}

// Extreme but in-table values: no overflow (the undefined-behaviour sanitizer
// watches the sums).
TEST(Calendar, ExtremeDaysStayInTheTable) {
    position_record r;
    S_reset(&r);
    r.year = INT_MIN;
    r.day_of_year = INT_MAX;
    day_of_year_to_date(&r);
    EXPECT_EQ(r.month, 12);
    EXPECT_EQ(r.day_of_month, INT_MAX - 335) << "INT_MIN is a leap year: divisible by 4, not by 100";

    r.year = 2000;
    r.month = 12;
    r.day_of_month = INT_MAX;
    date_to_day_of_year(&r);  // only must not trap
}

// Through the driver: a record fresh from S_reset under masks without
// FN_GEOMETRY passes validation, the date step runs and keeps its side.
TEST(Calendar, DriverRunsTheDateStepOnUncheckedDefaults) {
    position_record r;
    S_reset(&r);
    r.step_mask = 0;
    ASSERT_EQ(S_compute(&r), 0);
    EXPECT_EQ(r.day_of_year, -999);

    S_reset(&r);
    r.step_mask = FN_DAY_OF_YEAR;
    ASSERT_EQ(S_compute(&r), 0);
    EXPECT_EQ(r.month, -99);
    EXPECT_EQ(r.day_of_month, -99);

    S_reset(&r);
    r.step_mask = 0;
    r.year = 1800;
    r.month = 3;
    r.day_of_month = 1;
    ASSERT_EQ(S_compute(&r), 0);
    EXPECT_EQ(r.day_of_year, 60) << "1800 is not a leap year";
}

}  // namespace
