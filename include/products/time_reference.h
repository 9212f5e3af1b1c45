// How the tools read the instants of a command line and what they hand the
// libraries, which take a local standard time and its offset from UTC in
// -12..12 hours:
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

namespace tools {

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

// Offsets beyond these are refused (no zone on Earth is farther from UTC).
constexpr float max_time_zone_hours = 14.0f;

// A local standard time at `hours` east of Greenwich as the libraries take
// it: unchanged within -12..12, shifted by whole hours beyond.
library_instant standard_to_library(const civil_time& standard, float hours);

// The UTC instant of a wall-clock time of a zone. Nothing, with `why`, for a
// time that does not exist or exists twice there.
std::optional<std::chrono::sys_seconds> zone_to_utc(const time_reference& reference, const civil_time& wall,
                                                    std::string& why);

// The libraries' view of an instant written in `reference` (for a zone: a
// wall-clock time); nothing, with `why`, where zone_to_utc gives nothing.
std::optional<library_instant> to_library(const time_reference& reference, const civil_time& shown, std::string& why);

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

// "UTC+1", "UTC", "Europe/Zurich"
std::string describe_reference(const time_reference& reference);

// Hours east of Greenwich of the reference's standard time at `utc`.
double standard_offset_hours(const time_reference& reference, std::chrono::sys_seconds utc);

// A warning when the standard offset and the longitude's solar time differ
// by more than 3 hours (a sign mistake, most often); empty otherwise.
std::string time_zone_warning(const time_reference& reference, float longitude, std::chrono::sys_seconds utc);

// Writes "+02:00" at `out`; returns the end.
char* write_offset(char* out, int offset_minutes);

}  // namespace tools
