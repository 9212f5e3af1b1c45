// Instants given on a zone's clock or beyond the date line, each against the
// same instant given as local standard time at fixed hours, and against the
// zones' published rules and the almanac.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_tool.h"

namespace {

nlohmann::json json_of(const tool_run& run) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return nlohmann::json::parse(run.out);
}

// The document without the inputs, which name the clock the instant was given on.
nlohmann::json results_of(nlohmann::json document) {
    document.erase("inputs");
    return document;
}

struct standard_case {
    const char* zone;
    const char* wall;      // on the zone's wall clock, saving time in force
    double standard;       // the zone's standard offset, hours (its published rules)
    const char* standard_time;  // the same instant on that standard clock
};

// Saving time of one hour, of half an hour (Lord Howe), in the southern
// summer, and at 45-minute and half-hour standard offsets.
const standard_case standard_cases[] = {
    {"Europe/Paris", "2026-06-21T13:00", 1.0, "2026-06-21T12:00"},
    {"America/New_York", "2026-07-15T12:00", -5.0, "2026-07-15T11:00"},
    {"Australia/Lord_Howe", "2026-01-15T12:00", 10.5, "2026-01-15T11:30"},
    {"Australia/Adelaide", "2026-01-15T12:00", 9.5, "2026-01-15T11:00"},
    {"Pacific/Chatham", "2026-01-15T12:00", 12.75, "2026-01-15T11:00"},
    {"America/St_Johns", "2026-07-15T12:00", -3.5, "2026-07-15T11:00"},
    // Just after midnight in summer: still the previous day on standard time.
    {"Europe/Paris", "2026-06-22T00:30", 1.0, "2026-06-21T23:30"},
};

TEST(TimeFaults, ZoneInSummerTimeHandsTheLibrariesItsStandardOffset) {
    for (const standard_case& c : standard_cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.wall);
        const nlohmann::json zone = json_of(run_tool(MARLUX_TOOL, {"--tz", c.zone, "--time", c.wall, "--json"}));
        EXPECT_EQ(zone["inputs"]["time_zone_h"].get<double>(), c.standard);
        char hours[16];
        std::snprintf(hours, sizeof hours, "%g", c.standard);
        const nlohmann::json fixed =
            json_of(run_tool(MARLUX_TOOL, {"--tz", hours, "--time", c.standard_time, "--json"}));
        // The day of the year, the extraterrestrial spectrum, the sun: all of it.
        EXPECT_EQ(results_of(zone), results_of(fixed));
        const tool_run sun = run_tool(KESTRUM_TOOL, {"--tz", c.zone, "--time", c.wall, "--csv"});
        const tool_run same = run_tool(KESTRUM_TOOL, {"--tz", hours, "--time", c.standard_time, "--csv"});
        ASSERT_EQ(sun.exit_code, 0) << sun.err;
        const auto a = csv_rows(sun.out), b = csv_rows(same.out);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(std::vector<std::string>(a[0].begin() + 1, a[0].end()),
                  std::vector<std::string>(b[0].begin() + 1, b[0].end()));
    }
}

TEST(TimeFaults, AnInstantWithItsOwnOffsetIsThatInstantOnAnyClock) {
    // 2026-06-21T11:00 UTC, written on other clocks.
    const std::vector<std::vector<std::string>> forms = {
        {"--tz", "5", "--time", "2026-06-21T13:00+02:00"},
        {"--tz", "Europe/Paris", "--time", "2026-06-21T11:00Z"},
        {"--tz", "14", "--time", "2026-06-21T06:00-0500"},
        {"--utc", "--time", "2026-06-21T16:30+05:30"},
        {"--tz", "-9.5", "--time", "2026-06-21T12:00+01"},
    };
    const tool_run utc = run_tool(KESTRUM_TOOL, {"--utc", "--time", "2026-06-21T11:00", "--csv"});
    ASSERT_EQ(utc.exit_code, 0) << utc.err;
    const auto expected = csv_rows(utc.out);
    for (const auto& form : forms) {
        SCOPED_TRACE(label_of(form));
        std::vector<std::string> args = form;
        args.push_back("--csv");
        const tool_run run = run_tool(KESTRUM_TOOL, args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const auto rows = csv_rows(run.out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1], expected[0][1]);  // zenith
        EXPECT_EQ(rows[0][2], expected[0][2]);  // azimuth
    }
    const tool_run bad = run_tool(KESTRUM_TOOL, {"--time", "2026-06-21T13:00+25:00"});
    EXPECT_NE(bad.exit_code, 0);
    EXPECT_NE(bad.err.find("offset"), std::string::npos) << bad.err;
}

// A series whose ends carry their own offsets inside an hour that the clocks
// repeat: each end is that instant, and the rows step in real time across
// the change. The wall times and offsets are Python zoneinfo's for the UTC
// instants; the sun's place is that of the same instants given in UTC.
struct repeated_ends_case {
    std::vector<std::string> zone_args;
    std::vector<std::string> utc_args;
    std::vector<const char*> shown;
};

TEST(TimeFaults, SeriesEndsWithTheirOwnOffsetsAreNeverRefusedAsRepeated) {
    const repeated_ends_case cases[] = {
        {{"--tz", "Europe/Paris", "--from", "2026-10-25T00:30Z", "--to", "2026-10-25T01:30Z", "--step", "30min"},
         {"--utc", "--from", "2026-10-25T00:30", "--to", "2026-10-25T01:30", "--step", "30min"},
         {"2026-10-25T02:30:00+02:00", "2026-10-25T02:00:00+01:00", "2026-10-25T02:30:00+01:00"}},
        {{"--tz", "America/New_York", "--from", "2026-11-01T01:30-04:00", "--to", "2026-11-01T01:30-05:00", "--step",
          "30min"},
         {"--utc", "--from", "2026-11-01T05:30", "--to", "2026-11-01T06:30", "--step", "30min"},
         {"2026-11-01T01:30:00-04:00", "2026-11-01T01:00:00-05:00", "2026-11-01T01:30:00-05:00"}},
        // Half an hour of saving: 01:30 to 02:00 comes twice.
        {{"--tz", "Australia/Lord_Howe", "--from", "2026-04-05T01:45+11:00", "--to", "2026-04-05T01:45+10:30",
          "--step", "15min"},
         {"--utc", "--from", "2026-04-04T14:45", "--to", "2026-04-04T15:15", "--step", "15min"},
         {"2026-04-05T01:45:00+11:00", "2026-04-05T01:30:00+10:30", "2026-04-05T01:45:00+10:30"}},
    };
    for (const repeated_ends_case& c : cases) {
        for (const char* tool : {KESTRUM_TOOL, MARLUX_TOOL}) {
            SCOPED_TRACE(std::string(tool) + " " + label_of(c.zone_args));
            const tool_run zone = run_tool(tool, c.zone_args);
            const tool_run utc = run_tool(tool, c.utc_args);
            ASSERT_EQ(zone.exit_code, 0) << zone.err;
            ASSERT_EQ(utc.exit_code, 0) << utc.err;
            const auto rows = csv_rows(zone.out);
            const auto expected = csv_rows(utc.out);
            ASSERT_EQ(rows.size(), c.shown.size());
            ASSERT_EQ(expected.size(), c.shown.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                EXPECT_EQ(rows[r][0], c.shown[r]);
                // The sun's place (the day of the year is that of the clock the libraries get).
                EXPECT_EQ(rows[r][1], expected[r][1]);
                EXPECT_EQ(rows[r][2], expected[r][2]);
            }
        }
    }
    // The second 02:30 before the first: the ends are told apart by their offsets.
    const tool_run backwards =
        run_tool(KESTRUM_TOOL, {"--tz", "Europe/Paris", "--from", "2026-10-25T02:30+01:00", "--to", "2026-10-25T02:30+02:00"});
    EXPECT_EQ(backwards.exit_code, 2);
    EXPECT_NE(backwards.err.find("--to 2026-10-25T02:30:00+02:00 lies before --from 2026-10-25T02:30:00+01:00"),
              std::string::npos)
        << backwards.err;
}

struct days_case {
    const char* name;
    const char* zone;
    const char* from;
    const char* to;
    std::vector<const char*> dates;
    std::vector<double> hours;  // covered: the whole day but for the last, which ends at 23:50
};

TEST(TimeFaults, DailyTotalsOnAZoneClockHaveOneRowPerCalendarDay) {
    const days_case cases[] = {
        {"clocks back in Paris", "Europe/Paris", "2026-10-24T00:00", "2026-10-26T23:50",
         {"2026-10-24", "2026-10-25", "2026-10-26"}, {24.0, 25.0, 23.0 + 50.0 / 60.0}},
        {"clocks forward in Paris", "Europe/Paris", "2026-03-28T00:00", "2026-03-30T23:50",
         {"2026-03-28", "2026-03-29", "2026-03-30"}, {24.0, 23.0, 23.0 + 50.0 / 60.0}},
        // Lord Howe moves its clocks by half an hour, on 5 April 2026.
        {"half an hour back on Lord Howe", "Australia/Lord_Howe", "2026-04-04T00:00", "2026-04-06T23:50",
         {"2026-04-04", "2026-04-05", "2026-04-06"}, {24.0, 24.5, 23.0 + 50.0 / 60.0}},
    };
    for (const days_case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_run run = run_tool(MARLUX_TOOL, {"--lat", "-31.5", "--lon", "159.1", "--tz", c.zone, "--from",
                                                    c.from, "--to", c.to, "--step", "10min", "--daily"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const auto rows = csv_rows(run.out);
        ASSERT_EQ(rows.size(), c.dates.size() + 1) << run.out;  // and the series' total
        double whole = 0.0;
        for (std::size_t d = 0; d < c.dates.size(); ++d) {
            EXPECT_EQ(rows[d][0], c.dates[d]);
            EXPECT_NEAR(std::atof(rows[d][1].c_str()), c.hours[d], 1e-5) << rows[d][0];
            whole += c.hours[d];
        }
        EXPECT_EQ(rows.back()[0], "total");
        EXPECT_NEAR(std::atof(rows.back()[1].c_str()), whole, 1e-4);
    }
}

struct date_line_case {
    const char* name;
    std::vector<std::string> args;
};

// The equation of time of any day lies within about +-17 minutes; about
// 1 January it is some -3 minutes (almanac), so a day too many or too few
// (1440 minutes) shows.
TEST(TimeFaults, EventsBeyondTheDateLineGiveTheDaysOwnEquationOfTime) {
    const date_line_case cases[] = {
        {"Kiritimati by name", {"--tz", "Pacific/Kiritimati", "--lat", "1.87", "--lon", "-157.4"}},
        {"UTC+14", {"--tz", "14", "--lat", "1.87", "--lon", "-157.4"}},
        {"UTC+13 west of the line", {"--tz", "13", "--lat", "-13.8", "--lon", "-171.8"}},
        {"UTC+12 west of the line", {"--tz", "12", "--lat", "-14", "--lon", "-178"}},
        {"UTC-12 east of the line", {"--tz", "-12", "--lat", "0", "--lon", "179"}},
        {"Apia by name", {"--tz", "Pacific/Apia", "--lat", "-13.8", "--lon", "-171.8"}},
    };
    for (const date_line_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--events", "--time", "2026-01-01", "--json"});
        const nlohmann::json day = json_of(run_tool(KESTRUM_TOOL, args));
        const double equation = day["equation_of_time_min"].get<double>();
        EXPECT_LE(std::fabs(equation), 17.0);
        EXPECT_NEAR(equation, -3.3, 1.0);
    }
}

TEST(TimeFaults, EventsOfOneInstantAgreeFromBothSidesOfTheDateLine) {
    // Noon of 1 January at UTC+14 is noon of 31 December at UTC-10.
    const auto events = [](const char* zone, const char* date) {
        return json_of(run_tool(KESTRUM_TOOL, {"--tz", zone, "--lat", "1.87", "--lon", "-157.4", "--events",
                                               "--time", date, "--json"}));
    };
    const nlohmann::json east = events("14", "2026-01-01"), west = events("-10", "2025-12-31");
    EXPECT_NEAR(east["equation_of_time_min"].get<double>(), west["equation_of_time_min"].get<double>(), 1e-3);
    EXPECT_EQ(east["declination_deg"], west["declination_deg"]);
    EXPECT_EQ(east["solar_noon"], west["solar_noon"]);
    EXPECT_EQ(east["sunrise"], west["sunrise"]);
}

}  // namespace
