#include "products/time_reference.h"

#include <cmath>
#include <cstdio>

#include <date/tz.h>

namespace tools {

namespace {

// The whole hours that bring an offset into -12..12.
int shift_hours(double hours) {
    if (hours > 12.0) return static_cast<int>(std::ceil(hours - 12.0));
    if (hours < -12.0) return -static_cast<int>(std::ceil(-12.0 - hours));
    return 0;
}

}  // namespace

library_instant standard_to_library(const civil_time& standard, float hours) {
    const int shift = shift_hours(hours);
    if (shift == 0) return {standard, hours};
    // The same instant, `shift` hours earlier on a clock `shift` hours
    // closer to UTC; the float difference is exact (same binade or smaller).
    return {instant_after(standard, -3600 * static_cast<std::int64_t>(shift)),
            hours - static_cast<float>(shift)};
}

std::optional<std::chrono::sys_seconds> zone_to_utc(const time_reference& reference, const civil_time& wall,
                                                    std::string& why) {
    // 24:00 is the next day's 00:00 on a wall clock too.
    const auto local = date::local_seconds{to_time_point(wall).time_since_epoch()};
    const date::local_info info = reference.zone->get_info(local);
    if (info.result == date::local_info::unique) {
        return std::chrono::sys_seconds{local.time_since_epoch()} - info.first.offset;
    }
    why = format_civil_time(wall) + (info.result == date::local_info::nonexistent
                                         ? " does not exist in " + reference.zone_name +
                                               " (the clocks skip it when they go forward)"
                                         : " happens twice in " + reference.zone_name +
                                               " (the clocks go back over it): give it in UTC with --utc");
    return std::nullopt;
}

std::optional<library_instant> to_library(const time_reference& reference, const civil_time& shown,
                                          std::string& why) {
    switch (reference.type) {
        case time_reference::kind::hours: return standard_to_library(shown, reference.hours);
        case time_reference::kind::utc: return library_instant{shown, 0.0f};
        case time_reference::kind::zone: break;
    }
    const auto utc = zone_to_utc(reference, shown, why);
    if (!utc) return std::nullopt;
    return zone_library_at(reference, *utc);
}

zone_instant zone_instant_at(const time_reference& reference, std::chrono::sys_seconds utc) {
    const date::sys_info info = reference.zone->get_info(utc);
    const std::chrono::seconds standard = info.offset - info.save;
    zone_instant at;
    at.wall = from_time_point(utc + info.offset);
    at.offset_minutes = static_cast<int>(info.offset.count() / 60);
    at.library = standard_to_library(instant_after(from_time_point(utc + standard), 0),
                                     static_cast<float>(static_cast<double>(standard.count()) / 3600.0));
    return at;
}

library_instant zone_library_at(const time_reference& reference, std::chrono::sys_seconds utc) {
    return zone_instant_at(reference, utc).library;
}

civil_time zone_wall_clock(const time_reference& reference, std::chrono::sys_seconds utc, int& offset_minutes) {
    const std::chrono::seconds offset = reference.zone->get_info(utc).offset;
    offset_minutes = static_cast<int>(offset.count() / 60);
    return from_time_point(utc + offset);
}

double standard_offset_hours(const time_reference& reference, std::chrono::sys_seconds utc) {
    switch (reference.type) {
        case time_reference::kind::hours: return static_cast<double>(reference.hours);
        case time_reference::kind::utc: return 0.0;
        case time_reference::kind::zone: break;
    }
    const date::sys_info info = reference.zone->get_info(utc);
    return static_cast<double>((info.offset - info.save).count()) / 3600.0;
}

std::string describe_reference(const time_reference& reference) {
    switch (reference.type) {
        case time_reference::kind::utc: return "UTC";
        case time_reference::kind::zone: return reference.zone_name;
        case time_reference::kind::hours: break;
    }
    char zone[24];
    const float tz = reference.hours;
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
    double difference = std::fmod(standard_offset_hours(reference, utc) - solar, 24.0);
    if (difference > 12.0) difference -= 24.0;
    if (difference < -12.0) difference += 24.0;
    if (std::fabs(difference) <= 3.0) return {};
    char text[240];
    std::snprintf(text, sizeof text,
                  "warning: the time zone %s is %.1f hours from the solar time of longitude %g (about UTC%+.0f): "
                  "check the signs of --longitude (east positive) and --time-zone",
                  describe_reference(reference).c_str(), std::fabs(difference), static_cast<double>(longitude),
                  solar);
    return text;
}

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

}  // namespace tools
