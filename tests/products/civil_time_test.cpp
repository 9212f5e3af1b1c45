// The text of a civil time and the instants a series steps through, against
// the C library's own calendar (gmtime_r and strftime on a time_t), which
// shares no code with the civil-time layer.
#include <cstdint>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "products/civil_time.h"

namespace products {
namespace {

std::string c_library_text(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

std::int64_t c_library_seconds(const civil_time& t) {
    std::tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    return static_cast<std::int64_t>(timegm(&parts));
}

// Every row of a series: starts on either side of a month's, a leap day's and
// a year's end, steps that divide a day and steps that do not, several days
// long, each row's text as the C library writes that instant.
TEST(CivilTime, SeriesInstantsAndTheirTextAreTheCalendars) {
    struct walk {
        civil_time from;
        std::int64_t step;
        int rows;
    };
    const walk walks[] = {
        {{2026, 1, 1, 0, 0, 0}, 60, 3 * 1440},        // minutes over three days
        {{2024, 2, 28, 23, 59, 30}, 7, 30'000},       // seconds over a leap day
        {{2025, 12, 31, 22, 0, 0}, 3607, 200},        // an hour and 7 s, across a year's end
        {{1999, 12, 31, 23, 59, 59}, 86400, 800},     // days across 2000, a leap year
        {{2100, 2, 27, 12, 0, 0}, 90061, 50},         // a day, an hour, a minute, a second; 2100 not leap
        {{2026, 6, 30, 23, 0, 0}, 1, 7200},           // seconds across a month's end
    };
    for (const walk& w : walks) {
        const std::int64_t start = c_library_seconds(w.from);
        // From row 0, and from a later row as a block of a parallel series starts.
        for (const std::int64_t first : {std::int64_t{0}, std::int64_t{w.rows / 3}}) {
            instant_walker walker(w.from, w.step, first);
            civil_date_text date;
            for (std::int64_t k = first; k < w.rows; ++k, walker.next()) {
                const std::string want = c_library_text(start + k * w.step);
                ASSERT_EQ(format_civil_time(walker.current()), want) << "step " << w.step << ", row " << k;
                // As the rows of a series write it, the date kept from the row before.
                char text[32];
                ASSERT_EQ(std::string(text, write_civil_time(text, walker.current(), date)), want)
                    << "step " << w.step << ", row " << k;
            }
        }
    }
}

// The text of fields at the ends of their ranges, the end of a day as 24:00,
// years of fewer than four digits, and fields beyond two digits.
TEST(CivilTime, TextOfEveryFieldsEnds) {
    const struct {
        civil_time time;
        const char* text;
    } cases[] = {
        {{2026, 6, 21, 13, 0, 0}, "2026-06-21T13:00:00"},
        {{2050, 12, 31, 24, 0, 0}, "2050-12-31T24:00:00"},
        {{0, 1, 1, 0, 0, 0}, "0000-01-01T00:00:00"},
        {{7, 10, 9, 9, 10, 59}, "0007-10-09T09:10:59"},
        {{99, 11, 30, 23, 59, 58}, "0099-11-30T23:59:58"},
        {{9999, 12, 31, 23, 59, 59}, "9999-12-31T23:59:59"},
        {{1901, 2, 3, 4, 5, 6}, "1901-02-03T04:05:06"},
        // Fields out of range (an instant quoted as given): each field's tens
        // and units as characters from '0' on, the year's by its century.
        {{2026, 100, 127, 99, 0, 0}, "2026-:0-<7T99:00:00"},
        {{2026, 128, 1, 0, 0, 0}, "2026-<8-01T00:00:00"},
        {{2026, 6, 21, 130, 0, 7}, "2026-06-21T=0:00:07"},
        {{2026, 6, 21, 12, -1, 0}, "2026-06-21T12:0/:00"},
    };
    // Alone, and after every other case (the kept date of the one before
    // it, the same day or another).
    civil_date_text date;
    for (const auto& before : cases) {
        for (const auto& c : cases) {
            EXPECT_EQ(format_civil_time(c.time), c.text);
            char text[32];
            write_civil_time(text, before.time, date);
            EXPECT_EQ(std::string(text, write_civil_time(text, c.time, date)), c.text) << "after " << before.text;
        }
    }
}

}  // namespace
}  // namespace products
