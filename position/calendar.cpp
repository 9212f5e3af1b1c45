// The two calendar steps, which make the two forms of the date agree.
//
// date_to_day_of_year reads year, month, day_of_month and writes day_of_year;
// day_of_year_to_date reads year, day_of_year and writes month, day_of_month.
// Days are not checked against the month's length (31 April is 1 May) and a
// day of year past the end of the year gives December with a day beyond 31.
// A month outside 1 to 12, or a day of year below 1, reaches these steps only
// unvalidated; the table is then not read and the other side of the date is
// left as it was.
#include "cumulative_days.h"
#include "position.h"

namespace {

// Divisible by 4, and either not by 100 or by 400; signed remainders.
bool is_leap_year(int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Two's-complement sum, so that an unvalidated day of month cannot overflow.
int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void date_to_day_of_year(position_record* record) {
    const int32_t month = record->month;
    if (month < 1 || month > 12) return;
    int32_t day = wrapping_add(cumulative_days[0][month], record->day_of_month);
    if (is_leap_year(record->year) && month > 2) day = wrapping_add(day, 1);
    record->day_of_year = day;
}

void day_of_year_to_date(position_record* record) {
    const int32_t day = record->day_of_year;
    if (day < 1) return;
    const int32_t* row = cumulative_days[is_leap_year(record->year) ? 1 : 0];
    int32_t m = 12;
    while (day <= row[m]) --m;  // ends at month 1 at the latest: row[1] is 0
    record->month = m;
    record->day_of_month = day - row[m];
}
