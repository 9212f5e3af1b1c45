/*
 * Converts between UTC, the clock shown at a place and the standard time handed to the library,
 * whose offset is brought within 12 hours of UTC. For a named zone, period_at finds the stretch
 * around an instant in which the offsets hold, and wall_to_utc inverts it, telling skipped and
 * repeated times apart. zone_clock keeps the last such period, and series_clock steps through a
 * series on top of it. Functions that work on a zone need reference.zone to be set, as
 * read_zone_name does.
 */
#include "products/time_reference.h"

#include <cmath>
#include <cstdio>

#include <date/tz.h>

#include "zone_rule.h"

namespace products {

namespace {


// The standard offset of the period `info` of `zone` (see zone_offsets_at).
std::chrono::seconds standard_of(const date::time_zone& zone, const date::sys_info& info) {
    using namespace std::chrono;
    // Without saving, the offset in force is itself the standard one.
    if (info.save == minutes{0}) return info.offset;
    // The saving is the step from the period without saving before it; where
    // there is none (the clocks went forward from another period of saving,
    // or only the name of the time changed), the step down to the period
    // without saving after it. Failing both, one hour.
    const sys_seconds earliest = sys_days{year{1800} / 1 / 1};
    // A period that reaches past these dates counts as open at that end, so no neighbour is looked
    // up there.
    const sys_seconds latest = sys_days{year{2200} / 1 / 1};
    if (info.begin > earliest) {
        // A period holds its begin but not its end, so one second before begin lies in the period
        // before, while info.end itself lies in the next. Summer at +2:00 that follows a winter at
        // +1:00 gives +1:00.
        const date::sys_info before = zone.get_info(info.begin - seconds{1});
        if (before.save == minutes{0} && before.offset != info.offset) return before.offset;
    }
    if (info.end < latest) {
        const date::sys_info after = zone.get_info(info.end);
        if (after.save == minutes{0} && after.offset != info.offset) return after.offset;
    }
    return info.offset - hours{1};
}

// The period of `zone` that holds `utc`: from the zone file's list of
// changes, and past its end from the file's rule for later years.
struct zone_period {
    // The period holds begin and stops just short of end.
    std::chrono::sys_seconds begin{}, end{};
    zone_offsets offsets{};
};

zone_period period_at(const date::time_zone& zone, std::chrono::sys_seconds utc) {
    using namespace std::chrono;
    const date::sys_info info = zone.get_info(utc);
    zone_period period{info.begin, info.end, {info.offset, standard_of(zone, info)}};
    // A period that ends before 2100 is taken from the list as it stands. One that reaches further
    // is divided by the zone's rule, if it has one with saving.
    if (info.end < sys_days{year{2100} / 1 / 1}) return period;
    const zone_rule* rule = zone_rule_of(zone.name());
    if (rule == nullptr || !rule->saving) return period;
    const rule_period later = rule_period_at(*rule, utc);
    // The rule's period may start before the zone's last listed change. The later begin is kept,
    // because zone_clock uses these offsets for the whole period and would otherwise apply them to
    // instants before that change.
    period.begin = std::max(info.begin, later.begin);
    period.end = later.end;
    period.offsets = {later.offset, rule->standard};
    return period;
}

// A wall-clock time of `zone`: its UTC instant where it is unique; where the
// clocks skip it, the instant they jump; where it happens twice, the first.
struct wall_instant {
    enum class kind { unique, skipped, repeated } result = kind::unique;
    std::chrono::sys_seconds utc{};    // a repeated time's first occurrence
    std::chrono::sys_seconds later{};  // and its second
};

// Tries the offsets in force before and after a nearby change, and keeps a candidate when the zone
// really has that offset at the resulting instant. With clocks going back from +2:00 to +1:00 at
// 01:00 UTC, 02:30 gives 00:30 and 01:30 UTC, and both hold. With clocks going forward from +1:00
// to +2:00 at 01:00 UTC, 02:30 gives 01:30 and 00:30 UTC, and neither holds.
wall_instant wall_to_utc(const date::time_zone& zone, date::local_seconds wall) {
    using namespace std::chrono;
    // The wall reading taken as if it were UTC, a starting point that is wrong by the zone's
    // offset.
    const sys_seconds naive{wall.time_since_epoch()};
    // The offsets a day either side: no zone changes its clocks twice within two days.
    const seconds before = period_at(zone, naive - days{1}).offsets.offset;
    const seconds after = period_at(zone, naive + days{1}).offsets.offset;
    const bool by_before = period_at(zone, naive - before).offsets.offset == before;
    const bool by_after = period_at(zone, naive - after).offsets.offset == after;
    // Away from a change the two offsets are equal and both tests succeed, so they must also
    // differ for the time to count as repeated.
    if (by_before && by_after && before != after) {
        // The larger offset gives the earlier instant, hence the first occurrence.
        return {wall_instant::kind::repeated, naive - std::max(before, after), naive - std::min(before, after)};
    }
    if (by_before) return {wall_instant::kind::unique, naive - before};
    if (by_after) return {wall_instant::kind::unique, naive - after};
    // For a skipped time, the offset before the jump leads to an instant past it, so the period
    // found there begins at the jump.
    return {wall_instant::kind::skipped, period_at(zone, naive - before).begin};
}

}  // namespace

// Whole hours to take off an offset so that it lies within -12..12, with the offset's own sign.
// 13.75 gives 2 and leaves 11.75; -12.5 gives -1 and leaves -11.5; exactly 12 gives 0.
int library_shift_hours(double hours) {
    if (hours > 12.0) return static_cast<int>(std::ceil(hours - 12.0));
    if (hours < -12.0) return -static_cast<int>(std::ceil(-12.0 - hours));
    return 0;
}

// The date moves along with the clock: 00:30 on May 2 at +13 becomes 23:30 on May 1 at +12.
// Without a shift the time passes through as given.
library_instant standard_to_library(const civil_time& standard, float hours) {
    const int shift = library_shift_hours(hours);
    if (shift == 0) return {standard, hours};
    // The same instant, `shift` hours earlier on a clock `shift` hours
    // closer to UTC; the float difference is exact (same binade or smaller).
    return {instant_after(standard, -3600 * static_cast<std::int64_t>(shift)),
            hours - static_cast<float>(shift)};
}

// locate_zone throws for a name it does not know. The other members are set only after it
// succeeds, so a failure leaves `reference` as it was.
bool read_zone_name(const std::string& name, time_reference& reference) {
    try {
        reference.zone = date::locate_zone(name);
    } catch (const std::exception&) {
        return false;
    }
    reference.type = time_reference::kind::zone;
    reference.zone_name = name;
    return true;
}

std::optional<std::chrono::sys_seconds> zone_to_utc(const time_reference& reference, const civil_time& wall,
                                                    std::string& why, occurrence which) {
    // 24:00 is the next day's 00:00 on a wall clock too.
    const auto local = date::local_seconds{to_time_point(wall).time_since_epoch()};
    const wall_instant info = wall_to_utc(*reference.zone, local);
    if (info.result == wall_instant::kind::unique) return info.utc;
    // A repeated time is settled only by a caller that says which occurrence it means; with
    // occurrence::unknown it falls through to the message below.
    if (info.result == wall_instant::kind::repeated && which == occurrence::first) return info.utc;
    if (info.result == wall_instant::kind::repeated && which == occurrence::second) return info.later;
    why = format_civil_time(wall) + (info.result == wall_instant::kind::skipped
                                         ? " does not exist in " + reference.zone_name +
                                               " (the clocks skip it when they go forward)"
                                         : " happens twice in " + reference.zone_name +
                                               " (the clocks go back over it): give it with its offset, such as +02:00, or in UTC with --utc");
    return std::nullopt;
}

std::optional<civil_time> read_instant(const time_reference& reference, const std::string& text, std::string& why,
                                       occurrence* which) {
    // Reset first, so that no early return leaves the caller with the occurrence of an earlier
    // text.
    if (which != nullptr) *which = occurrence::unknown;
    const auto written = parse_written_instant(text, why);
    if (!written) return std::nullopt;
    // Without an offset the text is already a reading of the reference's own clock. Whether a zone
    // skips or repeats it is settled later, in zone_to_utc.
    if (!written->offset_seconds) return written->time;
    // With an offset the text names an instant, which goes through UTC to the reference's clock:
    // 10:00+02:00 is 08:00 for UTC.
    const std::chrono::sys_seconds utc = to_time_point(written->time) - std::chrono::seconds(*written->offset_seconds);
    switch (reference.type) {
        case time_reference::kind::utc: return from_time_point(utc);
        case time_reference::kind::hours:
            return from_time_point(utc + std::chrono::seconds(std::llround(3600.0 * static_cast<double>(reference.hours))));
        case time_reference::kind::zone: break;
    }
    // On a zone's wall clock the instant may fall in an hour that the clocks
    // repeat: which of the two it is goes with it.
    const civil_time wall = from_time_point(utc + zone_offsets_at(*reference.zone, utc).offset);
    if (which != nullptr) {
        const wall_instant info =
            wall_to_utc(*reference.zone, date::local_seconds{to_time_point(wall).time_since_epoch()});
        // The wall time was derived from `utc`, so `utc` is one of the two occurrences: if not the
        // first, then the second.
        if (info.result == wall_instant::kind::repeated) {
            *which = utc == info.utc ? occurrence::first : occurrence::second;
        }
    }
    return wall;
}

// Only a zone can fail here, since a fixed offset neither skips nor repeats a time. A zone's time
// goes through UTC because the clock shown may include saving, which the library's time leaves
// out.
std::optional<library_instant> to_library(const time_reference& reference, const civil_time& shown,
                                          std::string& why, occurrence which) {
    switch (reference.type) {
        case time_reference::kind::hours: return standard_to_library(shown, reference.hours);
        case time_reference::kind::utc: return library_instant{shown, 0.0f};
        case time_reference::kind::zone: break;
    }
    const auto utc = zone_to_utc(reference, shown, why, which);
    if (!utc) return std::nullopt;
    return zone_library_at(reference, *utc);
}

namespace {

// The wall time follows the offset in force, the library's time the standard offset alone. 12:00
// UTC with +2:00 in force and +1:00 standard shows 14:00, and the library gets 13:00 with 1.0.
zone_instant instant_of(std::chrono::sys_seconds utc, const zone_offsets& offsets) {
    zone_instant at;
    at.wall = from_time_point(utc + offsets.offset);
    // Division drops odd seconds: an offset of 0:19:32 is reported as 19 minutes, while the wall
    // time keeps the 32 seconds.
    at.offset_minutes = static_cast<int>(offsets.offset.count() / 60);
    at.library = standard_to_library(instant_after(from_time_point(utc + offsets.standard), 0),
                                     static_cast<float>(static_cast<double>(offsets.standard.count()) / 3600.0));
    return at;
}

}  // namespace

zone_offsets zone_offsets_at(const date::time_zone& zone, std::chrono::sys_seconds utc) {
    return period_at(zone, utc).offsets;
}

// Asks the zone only when `utc` leaves the cached period. The result refers to the clock's own
// member, so a later call may change what it shows.
const zone_offsets& zone_clock::offsets_at(std::chrono::sys_seconds utc) {
    if (utc < begin_ || utc >= end_) {
        const zone_period period = period_at(*zone_, utc);
        begin_ = period.begin;
        end_ = period.end;
        offsets_ = period.offsets;
    }
    return offsets_;
}

std::optional<std::chrono::sys_seconds> zone_clock::wall_to_utc(std::chrono::sys_seconds wall, bool& skipped) {
    using namespace std::chrono;
    // Well inside the period of the last instant, a wall-clock time is
    // unique; near its ends, ask the zone's rules.
    const sys_seconds guess = wall - offsets_.offset;
    // An empty period never takes this short way. The way leaves `skipped` untouched, so the
    // caller sets it to false beforehand.
    if (begin_ < end_ && guess - begin_ > days{1} && end_ - guess > days{1}) return guess;
    const wall_instant found = products::wall_to_utc(*zone_, date::local_seconds{wall.time_since_epoch()});
    skipped = found.result == wall_instant::kind::skipped;
    if (found.result != wall_instant::kind::unique) return std::nullopt;
    // Called for its effect: it moves the cached period to this instant, from which the next guess
    // starts.
    offsets_at(found.utc);
    return found.utc;
}

zone_instant zone_clock::at(std::chrono::sys_seconds utc) { return instant_of(utc, offsets_at(utc)); }

zone_instant zone_instant_at(const time_reference& reference, std::chrono::sys_seconds utc) {
    return instant_of(utc, zone_offsets_at(*reference.zone, utc));
}

// Keeps the position in one of two ways: in a zone as UTC seconds, otherwise as a reading of the
// reference's own clock in walker_. `first` is the step to start from: 3 with a step of 600 starts
// 1800 seconds after from_utc.
series_clock::series_clock(const time_reference& reference, const civil_time& from, std::chrono::sys_seconds from_utc,
                           std::int64_t step, std::int64_t first)
    : reference_(&reference), walker_(from, step, first), utc_(from_utc + std::chrono::seconds(first * step)),
      step_(step) {
    if (reference.type == time_reference::kind::zone) zone_.emplace(*reference.zone);
    // Whether a shift is needed depends on the offset alone, so one trial conversion answers for
    // the whole series. Without a shift the offset comes back unchanged, which makes the exact
    // comparison of floats sound.
    shifted_ = reference.type == time_reference::kind::hours &&
               standard_to_library(from, reference.hours).time_zone != reference.hours;
    set();
}

void series_clock::next() {
    if (zone_) {
        // The step is elapsed time, not clock time: where clocks go back from 03:00 to 02:00, an
        // hourly series shows 02:00 twice, with different offsets.
        utc_ += std::chrono::seconds(step_);
    } else {
        walker_.next();
    }
    set();
}

// Derives current_ from the position, so it has to run after each move. Without a zone,
// offset_minutes is not written here.
void series_clock::set() {
    if (zone_) {
        const zone_instant at = zone_->at(utc_);
        current_.shown = at.wall;
        current_.offset_minutes = at.offset_minutes;
        current_.library = at.library;
        return;
    }
    current_.shown = walker_.current();
    if (shifted_) {
        current_.library = standard_to_library(current_.shown, reference_->hours);
    } else {
        current_.library = {current_.shown,
                            reference_->type == time_reference::kind::utc ? 0.0f : reference_->hours};
    }
}

zone_day zone_day_of(const date::time_zone& zone, std::chrono::sys_seconds utc) {
    using namespace std::chrono;
    // The date is that of the wall clock: 23:00 UTC at +2:00 is 01:00 of the next day.
    const auto midnight = floor<days>(utc + zone_offsets_at(zone, utc).offset);
    zone_day day;
    day.date = from_time_point(sys_seconds{midnight});
    // A skipped midnight gives the instant of the jump, a repeated one its first occurrence. The
    // end is found in the same way as the next day's start, so days join without gap or overlap,
    // and a day may last 23 or 25 hours.
    day.start = wall_to_utc(zone, date::local_seconds{midnight.time_since_epoch()}).utc;
    day.end = wall_to_utc(zone, date::local_seconds{(midnight + days{1}).time_since_epoch()}).utc;
    return day;
}

library_instant zone_library_at(const time_reference& reference, std::chrono::sys_seconds utc) {
    return zone_instant_at(reference, utc).library;
}

civil_time zone_wall_clock(const time_reference& reference, std::chrono::sys_seconds utc, int& offset_minutes) {
    const std::chrono::seconds offset = zone_offsets_at(*reference.zone, utc).offset;
    offset_minutes = static_cast<int>(offset.count() / 60);
    return from_time_point(utc + offset);
}

double standard_offset_hours(const time_reference& reference, std::chrono::sys_seconds utc) {
    switch (reference.type) {
        case time_reference::kind::hours: return static_cast<double>(reference.hours);
        case time_reference::kind::utc: return 0.0;
        case time_reference::kind::zone: break;
    }
    return static_cast<double>(zone_offsets_at(*reference.zone, utc).standard.count()) / 3600.0;
}

// `seconds` counts from 1970, as UTC when `utc` is true and otherwise as the reference's own clock
// reads. A fixed offset is taken from `hours`, not from the reference; `zone` is used only for a
// named zone and must not be null there.
library_seconds library_seconds_of(const time_reference& reference, float hours, zone_clock* zone,
                                   std::int64_t seconds, bool utc) {
    using namespace std::chrono;
    if (seconds == missing_seconds) return {missing_seconds, hours, instant_problem::missing};
    switch (reference.type) {
        case time_reference::kind::utc: return {seconds, 0.0f, instant_problem::none};
        case time_reference::kind::hours: {
            // False for NaN as well, so such an offset reaches neither the rounding nor the shift;
            // the seconds and the offset then go back as they came.
            const bool known = std::fabs(hours) <= max_time_zone_hours;
            if (utc) seconds += known ? static_cast<std::int64_t>(std::llround(3600.0 * static_cast<double>(hours))) : 0;
            if (!known) return {seconds, hours, instant_problem::none};
            // 0 seconds UTC at +13 becomes 46800 on that clock; a shift of 1 then gives 43200 at
            // +12.
            const int shift = library_shift_hours(hours);
            return {seconds - 3600 * static_cast<std::int64_t>(shift), hours - static_cast<float>(shift),
                    instant_problem::none};
        }
        case time_reference::kind::zone: break;
    }
    sys_seconds at{std::chrono::seconds{seconds}};
    if (!utc) {
        bool skipped = false;
        const auto found = zone->wall_to_utc(at, skipped);
        if (!found) {
            return {missing_seconds, 0.0f, skipped ? instant_problem::skipped : instant_problem::repeated};
        }
        at = *found;
    }
    const zone_offsets& offsets = zone->offsets_at(at);
    const double standard = static_cast<double>(offsets.standard.count()) / 3600.0;
    const int shift = library_shift_hours(standard);
    // Standard time even when `at` falls in a period of saving, shifted like the time in
    // standard_to_library.
    return {(at + offsets.standard).time_since_epoch().count() - 3600 * static_cast<std::int64_t>(shift),
            static_cast<float>(standard) - static_cast<float>(shift), instant_problem::none};
}

int offset_minutes_at(const time_reference& reference, std::chrono::sys_seconds utc) {
    switch (reference.type) {
        case time_reference::kind::hours:
            // Rounded, as a float need not hold the offset exactly: 5.75 gives 345.
            return static_cast<int>(std::lround(60.0 * static_cast<double>(reference.hours)));
        case time_reference::kind::utc: return 0;
        case time_reference::kind::zone: break;
    }
    return static_cast<int>(zone_offsets_at(*reference.zone, utc).offset.count() / 60);
}

clock_names clock_names_of(const time_reference& reference) {
    switch (reference.type) {
        case time_reference::kind::utc: return {"utc_time", "UTC", false};
        case time_reference::kind::zone: return {"local_time", "local time (" + reference.zone_name + ")", true};
        case time_reference::kind::hours: break;
    }
    return {};
}

std::string describe_reference(const time_reference& reference) {
    switch (reference.type) {
        case time_reference::kind::utc: return "UTC";
        case time_reference::kind::zone: return reference.zone_name;
        case time_reference::kind::hours: break;
    }
    char zone[24];
    const float tz = reference.hours;
    // The range test also keeps the conversion to int defined. Fractions and larger values go
    // through %g: 5.75 reads UTC+5.75.
    if (std::fabs(tz) <= 12.0f && tz == std::floor(tz)) {
        std::snprintf(zone, sizeof zone, "UTC%+d", static_cast<int>(tz));
    } else {
        std::snprintf(zone, sizeof zone, "UTC%+g", static_cast<double>(tz));
    }
    return zone;
}

std::string time_zone_warning(const time_reference& reference, float longitude, std::chrono::sys_seconds utc) {
    if (reference.type == time_reference::kind::utc || !std::isfinite(longitude)) return {};
    const double solar = static_cast<double>(longitude) / 15.0;
    // Offsets 24 hours apart show the same time of day, so the difference is folded into -12..12.
    // A zone at +12 and longitude -170 differ by 23.33 hours, which folds to -0.67 and gives no
    // warning.
    double difference = std::fmod(standard_offset_hours(reference, utc) - solar, 24.0);
    if (difference > 12.0) difference -= 24.0;
    if (difference < -12.0) difference += 24.0;
    if (std::fabs(difference) <= 3.0) return {};
    // snprintf cuts a message that is too long, so a long zone name cannot overrun the buffer.
    char text[240];
    std::snprintf(text, sizeof text,
                  "warning: the time zone %s is %.1f hours from the solar time of longitude %g (about UTC%+.0f): "
                  "check the signs of --longitude (east positive) and --time-zone",
                  describe_reference(reference).c_str(), std::fabs(difference), static_cast<double>(longitude),
                  solar);
    return text;
}

// Writes six characters and no terminating null, and returns the place after them: -210 gives
// -03:30. The caller provides the room, and the hours must stay below 100 to fit two digits.
char* write_offset(char* out, int offset_minutes) {
    const int magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    *out++ = offset_minutes < 0 ? '-' : '+';
    *out++ = static_cast<char>('0' + magnitude / 600);
    *out++ = static_cast<char>('0' + magnitude / 60 % 10);
    *out++ = ':';
    *out++ = static_cast<char>('0' + magnitude % 60 / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

}  // namespace products
