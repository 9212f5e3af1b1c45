/*
 * Converts between written dates and times, calendar fields and counted seconds; an offset read
 * from text is handed back beside the fields, not applied to them. The parsers return an empty
 * optional and put the reason in why when they refuse a text. Arithmetic goes through a chrono
 * time point and back, while instant_walker keeps a day and a second of that day and carries
 * between them at each step. write_civil_time fills a caller's buffer without a terminating zero
 * and returns the position after the last character.
 */
#include "products/civil_time.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "products/number_text.h"

namespace products {

namespace {

std::string quoted_text(const std::string& text) { return products::quoted_prefix(text); }

const char* const offset_form = "+hh:mm, +hhmm, +hh or Z within -14:00..+14:00";

// Reads exactly `width` decimal digits at text[pos], advancing pos.
bool read_digits(const std::string& text, std::size_t& pos, int width, int32_t& value) {
    // Tested before the loop so that no index runs past the end. On failure pos and value stay as
    // they were, since both are set only after the last digit.
    if (pos + width > text.size()) return false;
    int32_t v = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    pos += width;
    return true;
}

// Steps over one character if it is a or b. A b left at its default means no second choice, so a
// zero character in the text does not match it.
bool read_char(const std::string& text, std::size_t& pos, char a, char b = '\0') {
    if (pos >= text.size() || (text[pos] != a && (b == '\0' || text[pos] != b))) return false;
    ++pos;
    return true;
}

void write_two(char* out, int32_t value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

// Four numbers below 128, one in each 16-bit lane, as the characters of
// their tens and units (the tens in the lower byte of each lane), all lanes
// at once: the tens of each are (x * 103) >> 10, exactly below 179.
std::uint64_t pair_characters(std::uint64_t lanes) {
    // For 59, 59 * 103 = 6077 and 6077 >> 10 = 5, then 59 - 50 = 9. A lane's product is at most
    // 127 * 103 = 13081, so nothing carries into the next lane; the shift brings down a
    // neighbour's low bits, which the mask clears.
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Full;
    return (tens | ((lanes - tens * 10) << 8)) | 0x3030303030303030ull;
}

}  // namespace

const char* const civil_time_form = "YYYY-MM-DDTHH:MM[:SS]";

std::optional<civil_time> parse_civil_time(const std::string& text, std::string& why) {
    civil_time t;
    std::size_t pos = 0;
    const bool shaped = read_digits(text, pos, 4, t.year) && read_char(text, pos, '-') &&
                        read_digits(text, pos, 2, t.month) && read_char(text, pos, '-') &&
                        read_digits(text, pos, 2, t.day) && read_char(text, pos, 'T', ' ') &&
                        read_digits(text, pos, 2, t.hour) && read_char(text, pos, ':') &&
                        read_digits(text, pos, 2, t.minute) &&
                        (pos == text.size() || (read_char(text, pos, ':') && read_digits(text, pos, 2, t.second)));
    if (!shaped || pos != text.size()) {
        why = "'" + quoted_text(text) + "' is not a date and time of the form " + civil_time_form + " (seconds optional)";
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                              day{static_cast<unsigned>(t.day)}};
    // The digits can still spell month 13 or 2023-02-29; chrono's check knows the month lengths
    // and leap years.
    if (!date.ok()) {
        why = "'" + quoted_text(text) + "' names a day that does not exist";
        return std::nullopt;
    }
    // Kept as hour 24 of the named day, not turned into the next day's midnight; to_time_point
    // gives both the same instant.
    const bool end_of_day = t.hour == 24 && t.minute == 0 && t.second == 0;
    if ((t.hour > 23 && !end_of_day) || t.minute > 59 || t.second > 59) {
        why = "'" + quoted_text(text) + "' names a time of day that does not exist (00:00:00 to 23:59:59, or 24:00:00)";
        return std::nullopt;
    }
    return t;
}

std::optional<int32_t> parse_offset(const std::string& text, std::string& why) {
    if (text == "Z" || text == "z") return 0;
    if (text.empty() || (text[0] != '+' && text[0] != '-')) {
        why = "'" + quoted_text(text) + "' is not an offset: " + offset_form;
        return std::nullopt;
    }
    std::string digits;
    // Drops a colon only between hours and minutes, so +05:30 becomes 0530. A colon elsewhere
    // stays among the digits, where the length test or read_digits refuses it.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != ':' || i != 3) digits += text[i];
    }
    int32_t hours = 0, minutes = 0;
    std::size_t pos = 0;
    const bool shaped = (digits.size() == 2 || digits.size() == 4) && read_digits(digits, pos, 2, hours) &&
                        (digits.size() == 2 || read_digits(digits, pos, 2, minutes)) &&
                        text.size() == 1 + digits.size() + (text.find(':') != std::string::npos ? 1 : 0);
    // The limit is tested on the magnitude, before the sign is applied, so it is the same both
    // ways. -05:30 then gives -(3600 * 5 + 60 * 30) = -19800 seconds.
    if (!shaped || minutes > 59 || 60 * hours + minutes > max_offset_minutes) {
        why = "'" + quoted_text(text) + "' is not an offset: " + offset_form;
        return std::nullopt;
    }
    return (text[0] == '-' ? -1 : 1) * (3600 * hours + 60 * minutes);
}

std::optional<written_instant> parse_written_instant(const std::string& text, std::string& why) {
    // The offset's start: Z, or the last sign after the time of day.
    std::size_t end = text.size();
    // Stays empty when the text has no offset, so a caller can tell that from an offset of zero.
    std::optional<std::int32_t> offset;
    if (end > 16 && (text[end - 1] == 'Z' || text[end - 1] == 'z')) {
        offset = 0;
        --end;
    } else if (end > 16) {
        const std::size_t sign = text.find_last_of("+-");
        // YYYY-MM-DDTHH:MM fills indexes 0 to 15, so an offset starts at 16 or later. In
        // 2024-05-01T12:00:30 the last sign is the date's hyphen at 7, which this bound keeps from
        // being read as a minus.
        if (sign != std::string::npos && sign >= 16) {
            const auto seconds = parse_offset(text.substr(sign), why);
            if (!seconds) {
                why = "'" + quoted_text(text) + "' ends in an offset that is not " + offset_form;
                return std::nullopt;
            }
            offset = *seconds;
            end = sign;
        }
    }
    const auto time = parse_civil_time(text.substr(0, end), why);
    if (!time) {
        // parse_civil_time saw only the part before the offset, so its reason is replaced by one
        // that quotes the whole text.
        if (offset) why = "'" + quoted_text(text) + "' is not a date and time of the form " + civil_time_form + " and an offset";
        return std::nullopt;
    }
    return written_instant{*time, offset};
}

bool is_civil_time(const civil_time& t) {
    using namespace std::chrono;
    // The ranges come first because the casts below would turn a negative month or day into a
    // large number, and chrono leaves values above 255 unspecified.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return false;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    return date.ok() && t.hour >= 0 && t.hour <= 24 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59;
}

// Years within 0..9999 with fields of two digits take 19 characters; other years go through
// snprintf and may take more, so callers must use the returned end.
char* write_civil_time(char* out, const civil_time& t) {
    if (t.year < 0 || t.year > 9999) {
        char text[40];
        const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                                    t.hour, t.minute, t.second);
        for (int i = 0; i < n; ++i) out[i] = text[i];
        return out + n;
    }
    // A series writes one of these per row: the fields laid out in words of
    // eight characters (the first in the lowest byte) without a division.
    // Each field below 128 (none negative: a sign bit fails the test) gets
    // the characters write_two gives it.
    const auto fields = static_cast<std::uint32_t>(t.month | t.day | t.hour | t.minute | t.second);
    if (fields < 128) {
        const auto lane = [](std::uint32_t value, int k) { return static_cast<std::uint64_t>(value) << (16 * k); };
        const auto year = static_cast<std::uint32_t>(t.year);
        const std::uint32_t century = year / 100;
        const std::uint64_t date = pair_characters(lane(century, 0) | lane(year - 100 * century, 1) |
                                                   lane(static_cast<std::uint32_t>(t.month), 2) |
                                                   lane(static_cast<std::uint32_t>(t.day), 3));
        const std::uint64_t clock = pair_characters(lane(static_cast<std::uint32_t>(t.hour), 0) |
                                                    lane(static_cast<std::uint32_t>(t.minute), 1) |
                                                    lane(static_cast<std::uint32_t>(t.second), 2));
        // "YYYY-MM-", "DDTHH:MM", ":SS".
        const std::uint64_t first = (date & 0xFFFFFFFFull) | std::uint64_t{'-'} << 32 |
                                    (date >> 32 & 0xFFFF) << 40 | std::uint64_t{'-'} << 56;
        const std::uint64_t second = date >> 48 | std::uint64_t{'T'} << 16 | (clock & 0xFFFF) << 24 |
                                     std::uint64_t{':'} << 40 | (clock >> 16 & 0xFFFF) << 48;
        const std::uint64_t last = std::uint64_t{':'} | (clock >> 32 & 0xFFFF) << 8;
        // The layout relies on a little-endian machine, where storing a word puts its lowest byte
        // first.
        std::memcpy(out, &first, 8);
        std::memcpy(out + 8, &second, 8);
        std::memcpy(out + 16, &last, 3);
        return out + 19;
    }
    write_two(out, t.year / 100);
    write_two(out + 2, t.year % 100);
    out[4] = '-';
    write_two(out + 5, t.month);
    out[7] = '-';
    write_two(out + 8, t.day);
    out[10] = 'T';
    write_two(out + 11, t.hour);
    out[13] = ':';
    write_two(out + 14, t.minute);
    out[16] = ':';
    write_two(out + 17, t.second);
    return out + 19;
}

// For a series whose neighbouring rows share a date: a hit copies the kept date and lays out only
// the clock, a miss writes everything and refreshes kept. Two threads must not use one kept at
// once.
char* write_civil_time(char* out, const civil_time& t, civil_date_text& kept) {
    const auto clock_fields = static_cast<std::uint32_t>(t.hour | t.minute | t.second);
    if (kept.kept && t.day == kept.day && t.month == kept.month && t.year == kept.year && clock_fields < 128) {
        // The kept date, then the clock as write_civil_time lays it out:
        // "HH:MM:SS".
        std::memcpy(out, kept.text, sizeof kept.text);
        const std::uint64_t clock =
            pair_characters(static_cast<std::uint64_t>(t.hour) |
                            static_cast<std::uint64_t>(t.minute) << 16 | static_cast<std::uint64_t>(t.second) << 32);
        const std::uint64_t text = (clock & 0xFFFF) | std::uint64_t{':'} << 16 | (clock >> 16 & 0xFFFF) << 24 |
                                   std::uint64_t{':'} << 40 | (clock >> 32 & 0xFFFF) << 48;
        std::memcpy(out + 11, &text, sizeof text);
        return out + 19;
    }
    char* const end = write_civil_time(out, t);
    // The date is the text's first 11 characters wherever its fields took
    // the layout of words above (its year within 0..9999).
    kept.kept = t.year >= 0 && t.year <= 9999 &&
                static_cast<std::uint32_t>(t.month | t.day | t.hour | t.minute | t.second) < 128;
    // If the test failed, kept.kept is now false and the next call writes in full instead of
    // copying a stale date.
    if (kept.kept) {
        kept.year = t.year;
        kept.month = t.month;
        kept.day = t.day;
        std::memcpy(kept.text, out, 11);
    }
    return end;
}

std::string format_civil_time(const civil_time& t) {
    char text[40];
    return std::string(text, write_civil_time(text, t));
}

// Counts the fields as if they were UTC. The date must exist; hour 24 simply adds a whole day, so
// 2050-12-31T24:00:00 becomes midnight of 2051-01-01.
std::chrono::sys_seconds to_time_point(const civil_time& t) {
    using namespace std::chrono;
    const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)}};
    return date + hours{t.hour} + minutes{t.minute} + seconds{t.second};
}

civil_time from_time_point(std::chrono::sys_seconds t) {
    using namespace std::chrono;
    // floor rounds toward the past, so the clock stays within 0..86399 seconds before 1970 too:
    // one second before the epoch is 1969-12-31T23:59:59.
    const sys_days date = floor<days>(t);
    const year_month_day ymd{date};
    const hh_mm_ss<seconds> clock{t - date};
    return civil_time{static_cast<int32_t>(int{ymd.year()}),      static_cast<int32_t>(unsigned{ymd.month()}),
                      static_cast<int32_t>(unsigned{ymd.day()}),  static_cast<int32_t>(clock.hours().count()),
                      static_cast<int32_t>(clock.minutes().count()), static_cast<int32_t>(clock.seconds().count())};
}

civil_time instant_after(const civil_time& from, std::int64_t seconds) {
    civil_time t = from_time_point(to_time_point(from) + std::chrono::seconds(seconds));
    // This one instant is renamed to hour 24 of the day before; a second later reads
    // 2051-01-01T00:00:01.
    if (t.year == 2051 && t.month == 1 && t.day == 1 && t.hour == 0 && t.minute == 0 && t.second == 0) {
        t = civil_time{2050, 12, 31, 24, 0, 0};
    }
    return t;
}

instant_walker::instant_walker(const civil_time& from, std::int64_t step, std::int64_t first) : step_(step) {
    // Begins first steps after from, so a series can be entered midway: first 6 with step 600
    // starts 3600 seconds on.
    const std::chrono::sys_seconds start = to_time_point(from) + std::chrono::seconds(first * step);
    day_ = std::chrono::floor<std::chrono::days>(start);
    second_of_day_ = (start - day_).count();
    current_ = from_time_point(start);
    set_clock();
}

void instant_walker::next() {
    second_of_day_ += step_;
    // The calendar is worked out again only when midnight is reached: 82800 + 7200 = 90000 gives
    // one day and 3600 seconds left, and longer steps carry several days. Nothing is borrowed from
    // the day, so the step must not be negative.
    if (second_of_day_ >= 86400) {
        day_ += std::chrono::days(second_of_day_ / 86400);
        second_of_day_ %= 86400;
        const std::chrono::year_month_day date{day_};
        current_.year = static_cast<int32_t>(int{date.year()});
        current_.month = static_cast<int32_t>(unsigned{date.month()});
        current_.day = static_cast<int32_t>(unsigned{date.day()});
    }
    set_clock();
}

void instant_walker::set_clock() {
    // Within a day: unsigned 32-bit quotients, each a multiplication.
    const auto second = static_cast<std::uint32_t>(second_of_day_);
    // 45296 gives hour 12 and 754 whole minutes since midnight, hence minute 754 - 720 = 34 and
    // second 45296 - 45240 = 56.
    const std::uint32_t hour = second / 3600;
    const std::uint32_t minutes = second / 60;
    current_.hour = static_cast<int32_t>(hour);
    current_.minute = static_cast<int32_t>(minutes - 60 * hour);
    current_.second = static_cast<int32_t>(second - 60 * minutes);
    if (current_.year == 2051 && current_.month == 1 && current_.day == 1 && second_of_day_ == 0) {
        current_ = civil_time{2050, 12, 31, 24, 0, 0};
    }
}

std::optional<std::int64_t> parse_step(const std::string& text, std::string& why) {
    std::size_t pos = 0;
    std::int64_t count = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // Ends a long run of digits before count can overflow; the value is then above the limit
        // and refused below.
        if (count > 1'000'000'000) break;
        count = count * 10 + (text[pos] - '0');
        ++pos;
    }
    const std::string unit = text.substr(pos);
    static const std::pair<const char*, std::int64_t> units[] = {
        {"s", 1},        {"sec", 1},       {"second", 1},  {"seconds", 1}, {"min", 60},  {"minute", 60},
        {"minutes", 60}, {"h", 3600},      {"hour", 3600}, {"hours", 3600}, {"d", 86400}, {"day", 86400},
        {"days", 86400}};
    // The limit also bounds the product: 1,000,000,000 days are 8.64e13 seconds, well within 64
    // bits.
    if (pos > 0 && count > 0 && count <= 1'000'000'000) {
        for (const auto& u : units) {
            // The match is exact, so a space, a capital or a missing unit is refused.
            if (unit == u.first) return count * u.second;
        }
    }
    why = "'" + quoted_text(text) + "' is not a step: give a positive whole number and a unit, such as 30s, 10min, 1h or 1d";
    return std::nullopt;
}

}  // namespace products
