// The kestrum command's days (--events) and its flag for a sun far below the
// horizon, against almanac values worked out independently of the engine.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_tool.h"

namespace {

double minutes_of(const std::string& clock) {
    return 60.0 * std::atoi(clock.substr(0, 2).c_str()) + std::atoi(clock.substr(3, 2).c_str()) +
           std::atoi(clock.substr(6, 2).c_str()) / 60.0;
}

struct day_case {
    const char* name;
    std::vector<std::string> args;
    const char* sun;          // the last column
    double sunrise_minutes;   // -1: the column is empty
    double sunset_minutes;
    double noon_minutes;
    double declination;
    double equation_of_time;
};

// Expected values from the standard almanac relations: solar noon at 720 -
// 4 longitude + 60 zone - equation of time minutes; the sunset hour angle
// acos(-tan(latitude) tan(declination)) without refraction; the declination
// and equation of time of an almanac for the day. Tolerances cover a
// low-order ephemeris: a minute for times, 0.05 degrees, 0.3 minutes.
TEST(SolarEvents, DaysAgreeWithTheAlmanac) {
    const day_case cases[] = {
        // Midsummer at 43.61 N, 3.88 E, UTC+1: declination 23.44, equation of time -1.8 min;
        // hour angle acos(-tan 43.61 tan 23.44) = 114.39 deg = 457.6 min.
        {"midsummer", {"--time", "2026-06-21"}, "rises and sets", 766.3 - 457.6, 766.3 + 457.6, 766.3, 23.44, -1.8},
        // The March equinox on the equator at 0 E, UTC+0: twelve hours, noon at 12:07.
        {"equinox on the equator", {"--lat", "0", "--lon", "0", "--tz", "0", "--time", "2026-03-20"}, "rises and sets",
         727.5 - 360.0, 727.5 + 360.0, 727.5, 0.0, -7.5},
        // November at 70 N, 25 E, UTC+1: declination -21.5, the sun stays down.
        {"polar night", {"--lat", "70", "--lon", "25", "--time", "2026-12-10"}, "does not rise", -1, -1,
         720.0 - 100.0 + 60.0 - 7.0, -22.9, 7.0},
        {"midnight sun", {"--lat", "-78", "--lon", "166", "--tz", "12", "--time", "2026-12-21"}, "does not set", -1,
         -1, 720.0 - 664.0 + 720.0 - 2.2, -23.44, 2.2},
        // Zurich in summer: the wall clock runs an hour ahead of standard time;
        // hour angle acos(-tan 47.37 tan 23.44) = 118.09 deg = 472.4 min.
        {"a zone's wall clock", {"--lat", "47.37", "--lon", "8.54", "--tz", "Europe/Zurich", "--time", "2026-06-21"},
         "rises and sets", 807.6 - 472.4, 807.6 + 472.4, 720.0 - 34.16 + 120.0 + 1.8, 23.44, -1.8},
    };
    for (const day_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--events", "--csv"});
        const tool_run run = run_tool(KESTRUM_TOOL, args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
                  "date,sunrise,sunset,solar_noon,day_length_h,equation_of_time_min,declination_deg,sun");
        const auto rows = csv_rows(run.out);
        ASSERT_EQ(rows.size(), 1u) << run.out;
        const auto& row = rows[0];
        ASSERT_EQ(row.size(), 8u) << run.out;
        EXPECT_EQ(row[7], c.sun);
        if (c.sunrise_minutes < 0) {
            EXPECT_EQ(row[1], "");
            EXPECT_EQ(row[2], "");
            EXPECT_EQ(std::strtod(row[4].c_str(), nullptr), std::string(c.sun) == "does not set" ? 24.0 : 0.0);
        } else {
            EXPECT_NEAR(minutes_of(row[1]), c.sunrise_minutes, 1.5);
            EXPECT_NEAR(minutes_of(row[2]), c.sunset_minutes, 1.5);
            EXPECT_NEAR(std::strtod(row[4].c_str(), nullptr) * 60.0, c.sunset_minutes - c.sunrise_minutes, 2.0);
        }
        EXPECT_NEAR(minutes_of(row[3]), c.noon_minutes, 1.5);
        EXPECT_NEAR(std::strtod(row[6].c_str(), nullptr), c.declination, 0.1);
        EXPECT_NEAR(std::strtod(row[5].c_str(), nullptr), c.equation_of_time, 0.4);
    }
}

TEST(SolarEvents, ARangeHasOneRowPerDayInOrderOnAnyThreadCount) {
    const std::vector<std::string> year = {"--events", "--lat", "78.2", "--lon", "15.6", "--from", "2026-01-01",
                                           "--to", "2026-12-31"};
    std::vector<std::string> one = year;
    one.insert(one.end(), {"--threads", "1"});
    std::vector<std::string> many = year;
    many.insert(many.end(), {"--threads", "6"});
    const tool_run single = run_tool(KESTRUM_TOOL, one);
    const tool_run parallel = run_tool(KESTRUM_TOOL, many);
    ASSERT_EQ(single.exit_code, 0) << single.err;
    EXPECT_TRUE(single.out == parallel.out);
    const auto rows = csv_rows(single.out);
    ASSERT_EQ(rows.size(), 365u);
    EXPECT_EQ(rows.front()[0], "2026-01-01");
    EXPECT_EQ(rows.back()[0], "2026-12-31");
    // Svalbard: polar night in midwinter, midnight sun in midsummer.
    EXPECT_EQ(rows[0][7], "does not rise");
    EXPECT_EQ(rows[171][7], "does not set");
    EXPECT_EQ(rows[79][7], "rises and sets");

    const tool_run summary = run_tool(KESTRUM_TOOL, {"--events", "--lat", "78.2", "--time", "2026-12-21", "--summary"});
    EXPECT_NE(summary.out.find("does not rise"), std::string::npos) << summary.out;
    const tool_run json = run_tool(KESTRUM_TOOL, {"--events", "--time", "2026-06-21", "--json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["sun"], "rises and sets");
    const tool_run stepped = run_tool(KESTRUM_TOOL, {"--events", "--from", "2026-01-01", "--to", "2026-01-02",
                                                     "--step", "1h"});
    EXPECT_EQ(stepped.exit_code, 2);
}

struct held_case {
    const char* time;
    int far_below;  // the sun more than 9 degrees below the horizon
};

TEST(SolarEvents, ASunFarBelowTheHorizonIsFlagged) {
    // Midsummer at 43.61 N: at midnight the sun is about 23 degrees down; at
    // 21:00 (sunset 20:24) about 5; at 22:30 about 14; at 13:00 high up.
    const held_case cases[] = {
        {"2026-06-21T00:00", 1}, {"2026-06-21T13:00", 0}, {"2026-06-21T21:00", 0}, {"2026-06-21T22:30", 1}};
    for (const held_case& c : cases) {
        SCOPED_TRACE(c.time);
        const tool_run csv = run_tool(KESTRUM_TOOL, {"--time", c.time, "--csv"});
        ASSERT_EQ(csv.exit_code, 0) << csv.err;
        EXPECT_EQ(csv_rows(csv.out)[0][6], std::to_string(c.far_below));
        const tool_run json = run_tool(KESTRUM_TOOL, {"--time", c.time, "--json"});
        EXPECT_EQ(nlohmann::json::parse(json.out)["sun_far_below"].get<bool>(), c.far_below == 1);
        const tool_run summary = run_tool(MARLUX_TOOL, {"--time", c.time, "--summary"});
        EXPECT_EQ(summary.out.find("not its true position") != std::string::npos, c.far_below == 1) << summary.out;
    }
}

}  // namespace
