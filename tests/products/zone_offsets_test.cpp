// A zone's offsets, wall-clock times and calendar days against Python's
// zoneinfo reading the same zone files: the table zone_table.py writes, over
// zones with half-hour and 45-minute offsets, Lord Howe's half-hour saving,
// offsets beyond +-12 h, southern summers and standard offsets that changed,
// on both sides of every change from 1950 to 2050.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <date/tz.h>
#include <gtest/gtest.h>

#include "products/daily_totals.h"
#include "products/time_reference.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

struct table {
    std::vector<std::string> offsets, walls, days;
};

const table& expected() {
    static const table t = [] {
        table read;
        const char* path = std::getenv("ZONE_TABLE");
        std::ifstream in(path != nullptr ? path : "");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            (line[0] == 'O' ? read.offsets : line[0] == 'W' ? read.walls : read.days).push_back(line);
        }
        return read;
    }();
    return t;
}

// A calendar day of the table: "D zone year month day start length".
struct table_day {
    std::string zone;
    products::civil_time date{};
    long long start = 0, length = 0;
};

table_day day_of_line(const std::string& line) {
    std::istringstream in(line.substr(2));
    table_day day;
    in >> day.zone >> day.date.year >> day.date.month >> day.date.day >> day.start >> day.length;
    return day;
}

products::time_reference zone_named(const std::string& name) {
    products::time_reference reference;
    EXPECT_TRUE(products::read_zone_name(name, reference)) << name;
    return reference;
}

TEST(ZoneOffsets, TableWasWritten) {
    // Without it every other case here would pass on nothing.
    ASSERT_GT(expected().offsets.size(), 1000u) << "set ZONE_TABLE to the output of zone_table.py";
    ASSERT_GT(expected().walls.size(), 1000u);
    ASSERT_GT(expected().days.size(), 100u);
}

TEST(ZoneOffsets, InEffectAndStandardAsZoneinfoGivesThem) {
    int wrong = 0;
    for (const std::string& line : expected().offsets) {
        std::istringstream in(line.substr(2));
        std::string name;
        long long utc = 0, offset = 0, standard = 0;
        in >> name >> utc >> offset >> standard;
        const products::zone_offsets got =
            products::zone_offsets_at(*date::locate_zone(name), sys_seconds{seconds{utc}});
        if (got.offset.count() != offset || got.standard.count() != standard) {
            if (++wrong <= 20) {
                ADD_FAILURE() << line << ": got offset " << got.offset.count() << ", standard " << got.standard.count();
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ZoneOffsets, ZoneClockAgreesWithSingleLookUps) {
    // The series' cached clock, walked through the table's instants in order.
    std::map<std::string, std::vector<long long>> instants;
    for (const std::string& line : expected().offsets) {
        std::istringstream in(line.substr(2));
        std::string name;
        long long utc = 0;
        in >> name >> utc;
        instants[name].push_back(utc);
    }
    for (const auto& [name, list] : instants) {
        const date::time_zone& zone = *date::locate_zone(name);
        products::zone_clock clock(zone);
        for (long long utc : list) {
            const sys_seconds t{seconds{utc}};
            const products::zone_offsets single = products::zone_offsets_at(zone, t);
            const products::zone_offsets& cached = clock.offsets_at(t);
            ASSERT_EQ(cached.offset, single.offset) << name << " " << utc;
            ASSERT_EQ(cached.standard, single.standard) << name << " " << utc;
        }
    }
}

TEST(ZoneOffsets, WallClockToUtc) {
    int wrong = 0;
    for (const std::string& line : expected().walls) {
        std::istringstream in(line.substr(2));
        std::string name, kind;
        long long wall = 0, utc = 0;
        in >> name >> wall >> kind >> utc;
        const products::time_reference reference = zone_named(name);
        std::string why;
        const auto got = products::zone_to_utc(reference, products::from_time_point(sys_seconds{seconds{wall}}), why);
        const bool right = kind == "unique" ? got && got->time_since_epoch().count() == utc : !got;
        if (!right && ++wrong <= 20) ADD_FAILURE() << line << (got ? "" : ": refused, " + why);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ZoneOffsets, ZoneClockReadsWallClockTimesInOrder) {
    // The arrays' cached clock, which trusts the last period well inside it:
    // the table's wall-clock times of each zone, walked in order, then back.
    std::map<std::string, std::vector<std::string>> lines;
    for (const std::string& line : expected().walls) {
        std::istringstream in(line.substr(2));
        std::string name;
        in >> name;
        lines[name].push_back(line);
    }
    for (auto& [name, list] : lines) {
        products::zone_clock clock(*date::locate_zone(name));
        std::vector<std::string> walk = list;
        walk.insert(walk.end(), list.rbegin(), list.rend());
        for (const std::string& line : walk) {
            std::istringstream in(line.substr(2));
            std::string zone, kind;
            long long wall = 0, utc = 0;
            in >> zone >> wall >> kind >> utc;
            bool skipped = false;
            const auto got = clock.wall_to_utc(sys_seconds{seconds{wall}}, skipped);
            if (kind == "unique") {
                ASSERT_TRUE(got) << line;
                ASSERT_EQ(got->time_since_epoch().count(), utc) << line;
            } else {
                ASSERT_FALSE(got) << line;
                ASSERT_EQ(skipped, kind == "skipped") << line;
            }
        }
    }
}

TEST(ZoneDays, CalendarDaysOf23To25Hours) {
    for (const std::string& line : expected().days) {
        const auto [name, day_date, start, length] = day_of_line(line);
        const date::time_zone& zone = *date::locate_zone(name);
        if (length == 0) {
            // A day the zone skipped (crossing the date line): no instant falls on it.
            const sys_seconds at{seconds{start}};
            EXPECT_NE(products::format_civil_time(products::zone_day_of(zone, at).date),
                      products::format_civil_time(day_date))
                << line;
            EXPECT_NE(products::format_civil_time(products::zone_day_of(zone, at - seconds{1}).date),
                      products::format_civil_time(day_date))
                << line;
            continue;
        }
        for (const long long probe : {start, start + length / 2, start + length - 1}) {
            const products::zone_day day = products::zone_day_of(zone, sys_seconds{seconds{probe}});
            ASSERT_EQ(products::format_civil_time(day.date), products::format_civil_time(day_date))
                << line << " at " << probe;
            ASSERT_EQ(day.start.time_since_epoch().count(), start) << line;
            ASSERT_EQ((day.end - day.start).count(), length) << line;
        }
    }
}

TEST(ZoneDays, DailyTotalsSplitAtWallClockMidnights) {
    // A constant 1 sampled every 5 minutes from a day's start to 5 minutes
    // into the next: the day's total is its length, and the next day begins.
    for (const std::string& line : expected().days) {
        const auto [name, day_date, start, length] = day_of_line(line);
        if (length == 0 || length % 300 != 0) continue;
        products::daily_totals totals(1, *date::locate_zone(name));
        const double one = 1.0;
        for (long long t = start; t <= start + length + 300; t += 300) totals.add(sys_seconds{seconds{t}}, &one);
        const std::vector<products::day_total> days = totals.days();
        ASSERT_EQ(days.size(), 2u) << line;
        EXPECT_EQ(products::format_civil_time(days[0].date), products::format_civil_time(day_date)) << line;
        EXPECT_EQ(days[0].covered_seconds, static_cast<double>(length)) << line;
        EXPECT_EQ(days[0].length_seconds, static_cast<double>(length)) << line;
        EXPECT_EQ(days[0].totals[0], static_cast<double>(length)) << line;
        EXPECT_EQ(days[1].covered_seconds, 300.0) << line;
    }
}

}  // namespace
