// The time layer: how the commands and the Python package read instants and
// what they hand the libraries, which take a local standard time and its
// offset from UTC in -12..12 hours. An instant written with its own offset
// ("+02:00", "Z"; an aware datetime in Python) is that instant on any clock;
// one without is read on the clock of the time zone:
//
// - hours east of Greenwich (--time-zone 1, the default): the instants are
//   local standard time at that offset and go to the libraries as they are;
//   an offset beyond +-12 h (up to +-14, as UTC+13 and UTC+14) goes as the
//   same instant at an offset shifted by whole hours into -12..12 (UTC+13
//   14:00 goes as UTC+12 13:00), so the day of the year the libraries return
//   is that of the shifted date;
// - --utc: the instants are UTC and go to the libraries at offset 0;
// - a zone name (--time-zone Europe/Zurich): the instants are the zone's wall
//   clock, daylight saving time included, and go to the libraries as the
//   zone's standard time at its standard offset (shifted as above where that
//   lies beyond +-12 h). A wall-clock time skipped or repeated when the
//   clocks change is refused; the rows of a series step in real time and
//   show their offset.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "products/civil_time.h"

namespace date {
class time_zone;
}

namespace products {

struct time_reference {
    enum class kind { hours, utc, zone };
    kind type = kind::hours;
    float hours = 1.0f;                    // kind::hours
    const date::time_zone* zone = nullptr;  // kind::zone
    std::string zone_name;
};

// An instant as the libraries receive it.
struct library_instant {
    civil_time time{};
    float time_zone = 0.0f;
};

// Reads a zone name of the system's time-zone database into `reference`;
// false for a name it does not hold.
bool read_zone_name(const std::string& name, time_reference& reference);

// Offsets beyond these are refused (no zone on Earth is farther from UTC).
constexpr float max_time_zone_hours = static_cast<float>(max_offset_minutes / 60);

// A local standard time at `hours` east of Greenwich as the libraries take
// it: unchanged within -12..12, shifted by whole hours beyond.
library_instant standard_to_library(const civil_time& standard, float hours);

// Of a wall-clock time that a zone repeats when its clocks go back: not
// known (such a time is refused), its first occurrence or its second. An
// instant written with its own offset names one of them.
enum class occurrence { unknown, first, second };

// The UTC instant of a wall-clock time of a zone. Nothing, with `why`, for a
// time that does not exist there, or exists twice and `which` does not say
// which of the two it is.
std::optional<std::chrono::sys_seconds> zone_to_utc(const time_reference& reference, const civil_time& wall,
                                                    std::string& why, occurrence which = occurrence::unknown);

// An instant as text on the command line: a date and time on the
// reference's clock, or one that carries its own offset ("+02:00", "Z"),
// which is that instant whatever the reference and comes out on the
// reference's clock (on a zone's wall clock, `which` then says which of a
// repeated time it is). Nothing, with `why`, for text of another shape.
std::optional<civil_time> read_instant(const time_reference& reference, const std::string& text, std::string& why,
                                       occurrence* which = nullptr);

// The libraries' view of an instant written in `reference` (for a zone: a
// wall-clock time); nothing, with `why`, where zone_to_utc gives nothing.
std::optional<library_instant> to_library(const time_reference& reference, const civil_time& shown, std::string& why,
                                          occurrence which = occurrence::unknown);

// For a zone: the libraries' view of a UTC instant, and its wall-clock time
// with the offset in effect.
library_instant zone_library_at(const time_reference& reference, std::chrono::sys_seconds utc);
civil_time zone_wall_clock(const time_reference& reference, std::chrono::sys_seconds utc, int& offset_minutes);

// Both at once, from one look-up of the zone's rules: what a series step needs.
struct zone_instant {
    civil_time wall;
    int offset_minutes = 0;
    library_instant library;
};
zone_instant zone_instant_at(const time_reference& reference, std::chrono::sys_seconds utc);

// A zone's offsets at `utc`: the offset in effect (daylight saving time
// included) and the standard offset. The zone files mark a period of saving
// time only with a flag, so the saving of such a period is read as the step
// from the period without saving before it (else down to the one after it,
// else one hour): Lord Howe's 30-minute saving and standard offsets that
// changed in history come out as they are.
struct zone_offsets {
    std::chrono::seconds offset{0};
    std::chrono::seconds standard{0};
};
zone_offsets zone_offsets_at(const date::time_zone& zone, std::chrono::sys_seconds utc);

// A zone's clock read at instants that mostly rise in small steps: the rules
// are looked up again only when an instant leaves the period of the last one.
class zone_clock {
public:
    explicit zone_clock(const date::time_zone& zone) : zone_(&zone) {}
    zone_instant at(std::chrono::sys_seconds utc);
    const zone_offsets& offsets_at(std::chrono::sys_seconds utc);
    // The UTC instant of a wall-clock time; nothing where the zone skips or
    // repeats it (`skipped` says which).
    std::optional<std::chrono::sys_seconds> wall_to_utc(std::chrono::sys_seconds wall, bool& skipped);

private:
    const date::time_zone* zone_;
    std::chrono::sys_seconds begin_{std::chrono::sys_seconds::max()};
    std::chrono::sys_seconds end_{std::chrono::sys_seconds::min()};
    zone_offsets offsets_{};
};

// The instants of a series on any clock, and what each row shows and hands
// the libraries: on a clock of hours or UTC, `from` and every `step` seconds
// of that clock after it (handed on as they are within +-12 h, shifted
// beyond); on a zone's wall clock, every `step` seconds of real time from
// `from_utc`, shown with the offset in effect.
struct series_step {
    civil_time shown{};
    int offset_minutes = 0;  // a zone's offset in effect; meaningless on other clocks
    library_instant library{};
};
class series_clock {
public:
    series_clock(const time_reference& reference, const civil_time& from, std::chrono::sys_seconds from_utc,
                 std::int64_t step, std::int64_t first);
    const series_step& current() const { return current_; }
    void next();

private:
    void set();
    const time_reference* reference_;
    instant_walker walker_;
    std::optional<zone_clock> zone_;
    std::chrono::sys_seconds utc_;
    std::int64_t step_;
    bool shifted_ = false;
    series_step current_;
};

// The day a UTC instant falls on, on a zone's wall clock, and the UTC
// instants of that day's start and of the next day's start (a day of 23, 24
// or 25 hours where the clocks change; a wall-clock midnight that the clocks
// skip starts its day when they have jumped).
struct zone_day {
    civil_time date{};
    std::chrono::sys_seconds start{};
    std::chrono::sys_seconds end{};
};
zone_day zone_day_of(const date::time_zone& zone, std::chrono::sys_seconds utc);

// The whole hours by which an offset beyond +-12 h is moved into -12..12 for
// the libraries (0 within it; 0 for NaN).
int library_shift_hours(double hours);

// An instant of an array, as seconds since 1970-01-01T00:00:00 either on the
// reference's clock (a value without an offset: local standard time at its
// hours, a zone's wall clock) or in UTC (a value with an offset or a zone of
// its own), and what the libraries receive for it: the seconds on their clock
// and its offset. Hours outside -14..14 (or NaN) are handed on as they are for
// the libraries to reject. The minimum of int64 is a missing instant.
enum class instant_problem : std::int32_t { none = 0, missing, skipped, repeated };
struct library_seconds {
    std::int64_t seconds = 0;  // on the libraries' clock; the minimum of int64 where there is a problem
    float time_zone = 0.0f;
    instant_problem problem = instant_problem::none;
};
constexpr std::int64_t missing_seconds = INT64_MIN;
// `hours` is the offset of a reference of hours (one per element); `zone`, a
// clock of the reference's zone kept from element to element.
library_seconds library_seconds_of(const time_reference& reference, float hours, zone_clock* zone,
                                   std::int64_t seconds, bool utc);

// The offset in effect on the reference's clock at `utc`, in minutes: the
// hours given (not moved), 0 for UTC, a zone's offset with its saving.
int offset_minutes_at(const time_reference& reference, std::chrono::sys_seconds utc);

// What the outputs call the reference's clock: the time column
// ("local_standard_time", "utc_time", "local_time"), its name in headings
// ("local standard time", "UTC", "local time (Europe/Zurich)"), and whether
// the rows show the offset in effect (a zone's wall clock, whose offset
// changes).
struct clock_names {
    const char* column = "local_standard_time";
    std::string heading = "local standard time";
    bool shows_offset = false;
};
clock_names clock_names_of(const time_reference& reference);

// "UTC+1", "UTC", "Europe/Zurich"
std::string describe_reference(const time_reference& reference);

// Hours east of Greenwich of the reference's standard time at `utc`.
double standard_offset_hours(const time_reference& reference, std::chrono::sys_seconds utc);

// A warning when the standard offset and the longitude's solar time differ
// by more than 3 hours (a sign mistake, most often); empty otherwise.
std::string time_zone_warning(const time_reference& reference, float longitude, std::chrono::sys_seconds utc);

// Writes "+02:00" at `out`; returns the end.
char* write_offset(char* out, int offset_minutes);

}  // namespace products
