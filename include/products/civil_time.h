// Local standard time as the tools read and write it: ISO-8601 date-times
// without an offset (the site's time zone is a separate, fixed number of
// hours, so there are no daylight-saving jumps), and series steps such as
// "10min" or "1h".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace products {

// A civil date and time of day, as the libraries take it (hour 24 only as
// 24:00:00, the end of the day).
struct civil_time {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// The accepted form, for messages.
extern const char* const civil_time_form;  // "YYYY-MM-DDTHH:MM[:SS]"

// Reads "YYYY-MM-DDTHH:MM[:SS]" (a space may replace the T). Returns nothing
// for text of another shape and for a date or time that does not exist
// (30 February, 25:00, 12:60). On failure `why` says what is wrong.
std::optional<civil_time> parse_civil_time(const std::string& text, std::string& why);

// Whether the date exists and the time of day lies within 00:00:00..24:59:59
// (the caller decides about hour 24).
bool is_civil_time(const civil_time& t);

// The one limit of an offset from UTC, for an instant's own offset as for a
// time zone given in hours: no zone on Earth is farther from UTC.
constexpr int32_t max_offset_minutes = 14 * 60;

// An instant as text gives it: a civil date and time, and the offset from
// UTC it carries, if any ("Z", "+hh", "+hhmm" or "+hh:mm" after the time,
// within -14:00..+14:00).
struct written_instant {
    civil_time time{};
    std::optional<std::int32_t> offset_seconds;
};

// Reads an offset alone, as an instant ends in it: "Z", "+hh", "+hhmm" or
// "+hh:mm", within max_offset_minutes. Nothing, with `why`, for any other.
std::optional<int32_t> parse_offset(const std::string& text, std::string& why);

// Reads "YYYY-MM-DDTHH:MM[:SS]" with an optional offset; as parse_civil_time
// otherwise (an offset beyond max_offset_minutes, or with minutes past 59,
// is refused: "+25:00", "+18:30", "-00:60").
std::optional<written_instant> parse_written_instant(const std::string& text, std::string& why);

// "YYYY-MM-DDTHH:MM:SS".
std::string format_civil_time(const civil_time& t);

// Writes "YYYY-MM-DDTHH:MM:SS" (19 characters) at `out`; returns the end.
char* write_civil_time(char* out, const civil_time& t);

// The same text, for rows written one after the other: the date's text
// ("YYYY-MM-DDT") is kept in `kept` and copied while the date stays the
// same. `out` must hold 19 bytes.
struct civil_date_text {
    int32_t year = 0, month = 0, day = 0;
    bool kept = false;
    char text[16] = {};
};
char* write_civil_time(char* out, const civil_time& t, civil_date_text& kept);

// Seconds on the local standard time line, and back.
std::chrono::sys_seconds to_time_point(const civil_time& t);
civil_time from_time_point(std::chrono::sys_seconds t);

// The instant `seconds` after `from`. The first instant of 2051 comes out as
// 2050-12-31T24:00:00, the form in which the libraries take the end of their
// last year.
civil_time instant_after(const civil_time& from, std::int64_t seconds);

// The instants of a series, `from` and every `step` seconds after it, walked
// without a calendar conversion per instant; the same instants as
// instant_after gives.
class instant_walker {
public:
    instant_walker(const civil_time& from, std::int64_t step, std::int64_t first);
    const civil_time& current() const { return current_; }
    void next();

private:
    void set_clock();
    std::chrono::sys_days day_;
    std::int64_t second_of_day_;
    std::int64_t step_;
    civil_time current_;
};

// Reads a positive step: an integer followed by s, min, h or d (also the
// words second(s), minute(s), hour(s), day(s)). Returns the step in seconds,
// or nothing with `why` filled in.
std::optional<std::int64_t> parse_step(const std::string& text, std::string& why);

}  // namespace products
