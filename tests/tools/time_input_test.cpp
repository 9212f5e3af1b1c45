// The instants of the command line on other clocks: UTC, zones with daylight
// saving time, offsets beyond +-12 hours. Each row is what the library gives
// for the instant it should receive, worked out here by hand.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrum.h"
#include "run_tool.h"

namespace {

// One call of kestrum as it should have been made: year, month, day, hour, minute and second on a
// clock that runs time_zone hours ahead of UTC. The clock is standard time within +-12 hours, so
// these fields can differ from the time the user typed.
struct received {
    int32_t date_time[6];
    float time_zone;
};

// The vectors shown and library run in parallel: output row i is compared with shown[i] and with
// the angles computed from library[i]. Only the length of shown is asserted against the output, so
// a new case must give library as many entries.
struct clock_case {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> shown;       // the time column
    std::vector<received> library;        // what kestrum must have received
    const char* header;
};

// The tool's own call cannot be observed, so the test makes the expected call itself and compares
// the results. For the summer row, 14:00 at UTC+2 is 12:00 UTC, which is 13:00 at the standard
// offset of 1 hour. For UTC+13.75, two whole hours come off both the clock and the offset: 00:30
// becomes 22:30 the day before, at 11.75.
TEST(TimeInput, EachClockHandsTheLibraryTheSameInstant) {
    const clock_case cases[] = {
        {"UTC", {"--utc", "--time", "2026-06-21T12:00"}, {"2026-06-21T12:00:00"}, {{{2026, 6, 21, 12, 0, 0}, 0.0f}},
         "utc_time"},
        // Summer in Zurich: UTC+2 on the wall, UTC+1 standard time.
        {"a zone in summer", {"--tz", "Europe/Zurich", "--time", "2026-06-21T14:00"}, {"2026-06-21T14:00:00+02:00"},
         {{{2026, 6, 21, 13, 0, 0}, 1.0f}}, "local_time"},
        {"a zone in winter", {"--tz", "Europe/Zurich", "--time", "2026-01-15T09:30"}, {"2026-01-15T09:30:00+01:00"},
         {{{2026, 1, 15, 9, 30, 0}, 1.0f}}, "local_time"},
        // Beyond +-12 h: whole hours move into the range, the instant stays.
        {"UTC+13", {"--tz", "13", "--time", "2026-06-21T14:00"}, {"2026-06-21T14:00:00"},
         {{{2026, 6, 21, 13, 0, 0}, 12.0f}}, "local_standard_time"},
        {"UTC+13.75 into the previous day", {"--tz", "13.75", "--time", "2026-06-21T00:30"}, {"2026-06-21T00:30:00"},
         {{{2026, 6, 20, 22, 30, 0}, 11.75f}}, "local_standard_time"},
        {"UTC-13", {"--tz", "-13", "--time", "2026-06-21T14:00"}, {"2026-06-21T14:00:00"},
         {{{2026, 6, 21, 15, 0, 0}, -12.0f}}, "local_standard_time"},
        {"a zone at UTC+14", {"--tz", "Pacific/Kiritimati", "--lon", "-157.4", "--time", "2026-06-21T14:00"},
         {"2026-06-21T14:00:00+14:00"}, {{{2026, 6, 21, 12, 0, 0}, 12.0f}}, "local_time"},
        // Across the change to summer time the rows step in real time.
        {"a series over the change to summer time",
         {"--tz", "Europe/Zurich", "--from", "2026-03-29T01:00", "--to", "2026-03-29T04:00", "--step", "30min"},
         {"2026-03-29T01:00:00+01:00", "2026-03-29T01:30:00+01:00", "2026-03-29T03:00:00+02:00",
          "2026-03-29T03:30:00+02:00", "2026-03-29T04:00:00+02:00"},
         {{{2026, 3, 29, 1, 0, 0}, 1.0f},
          {{2026, 3, 29, 1, 30, 0}, 1.0f},
          {{2026, 3, 29, 2, 0, 0}, 1.0f},
          {{2026, 3, 29, 2, 30, 0}, 1.0f},
          {{2026, 3, 29, 3, 0, 0}, 1.0f}},
         "local_time"},
        {"a series at UTC+13",
         {"--tz", "13", "--from", "2026-06-21T00:00", "--to", "2026-06-21T01:00", "--step", "1h"},
         {"2026-06-21T00:00:00", "2026-06-21T01:00:00"},
         {{{2026, 6, 20, 23, 0, 0}, 12.0f}, {{2026, 6, 21, 0, 0, 0}, 12.0f}},
         "local_standard_time"},
    };
    for (const clock_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back("--csv");
        const tool_run run = run_tool(KESTRUM_TOOL, args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // The text up to the first comma is the name of the time column, which tells the reader
        // whether the clock is UTC, local time or local standard time.
        EXPECT_EQ(run.out.substr(0, run.out.find(',')), c.header);
        const auto rows = csv_rows(run.out);
        // This has to stop the test, because the loop below uses the row index on shown and
        // library.
        ASSERT_EQ(rows.size(), c.shown.size()) << run.out;
        // The cases give no latitude, pressure or temperature, and only one gives a longitude. The
        // values 43.61, 3.88, 1012 and 25 used here must therefore equal the tool's defaults, or
        // the angles will not match.
        float longitude = 3.88f;
        // Stopping one short of the end guarantees that the argument after "--lon" exists.
        for (std::size_t i = 0; i + 1 < c.args.size(); ++i) {
            if (c.args[i] == "--lon") longitude = std::strtof(c.args[i + 1].c_str(), nullptr);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], c.shown[i]);
            const float location[3] = {43.61f, longitude, c.library[i].time_zone};
            const float weather[2] = {1012.0f, 25.0f};
            float sun_angles[2], air_masses[2], surface[2], shadowband[3];
            int32_t day_numbers[2];
            ASSERT_EQ(kestrum(location, c.library[i].date_time, weather, sun_angles, air_masses, day_numbers, surface,
                              shadowband),
                      0);
            // The comparison is exact, without a tolerance, so the tool has to print enough digits
            // for a float to read back unchanged. Columns 1 and 2 hold the two sun angles, column
            // 5 the first day number.
            EXPECT_EQ(std::strtof(rows[i][1].c_str(), nullptr), sun_angles[0]) << rows[i][0];
            EXPECT_EQ(std::strtof(rows[i][2].c_str(), nullptr), sun_angles[1]) << rows[i][0];
            EXPECT_EQ(std::atoi(rows[i][5].c_str()), day_numbers[0]) << rows[i][0];
        }
    }
}

// For 1500 m the formula gives about 845.6 mbar. Passing that as --pressure must print the same
// output, byte for byte, as passing the elevation.
TEST(TimeInput, ElevationGivesTheStandardAtmospheresPressure) {
    // 1013.25 (1 - 2.25577e-5 h)^5.25588 mbar at 1500 m, rounded to a float.
    const float pressure = static_cast<float>(1013.25 * std::pow(1.0 - 2.25577e-5 * 1500.0, 5.25588));
    char text[32];
    // Nine significant digits are enough for any float to survive the trip through text, so both
    // runs start from the same bits.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(pressure));
    const tool_run by_elevation = run_tool(KESTRUM_TOOL, {"--elevation", "1500", "--time", "2026-06-21T07:00"});
    const tool_run by_pressure = run_tool(KESTRUM_TOOL, {"--pressure", text, "--time", "2026-06-21T07:00"});
    ASSERT_EQ(by_elevation.exit_code, 0) << by_elevation.err;
    EXPECT_EQ(by_elevation.out, by_pressure.out);
    // Without this check the test would also pass if the tool ignored both options and used its
    // default pressure twice.
    EXPECT_NE(by_elevation.out, run_tool(KESTRUM_TOOL, {"--time", "2026-06-21T07:00"}).out);
}

TEST(TimeInput, EstimatedOzoneIsShownInTheSummary) {
    const tool_run run = run_tool(MARLUX_TOOL, {"--summary"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The searched text is 16 characters long, hence the offset of 16 below: the number starts
    // there and strtod stops at the first character that does not belong to it.
    const std::size_t at = run.out.find("ozone estimated ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // Total ozone at mid-latitudes in June: about 0.3 to 0.4 atm-cm.
    const double ozone = std::strtod(run.out.c_str() + at + 16, nullptr);
    EXPECT_GT(ozone, 0.28);
    EXPECT_LT(ozone, 0.42);
    // An ozone value given by the user is shown without the word "estimated".
    EXPECT_NE(run_tool(MARLUX_TOOL, {"--summary", "--ozone", "0.3"}).out.find("ozone 0.3 atm-cm"), std::string::npos);
}

struct refusal_case {
    std::vector<std::string> args;
    int exit_code;
    std::vector<const char*> message;
};

// Exit code 2 stands for input that cannot be read or that conflicts, 1 for a readable value
// outside its range: "0x1" is no number here and gives 2, while 14.5 is one but exceeds 14 and
// gives 1. In Zurich 02:30 is skipped on 29 March 2026 and occurs twice on 25 October.
TEST(TimeInput, ImpossibleClocksAndSitesAreRefusedAndDoubtfulOnesWarned) {
    const refusal_case cases[] = {
        {{"--tz", "Europe/Zurich", "--time", "2026-03-29T02:30"}, 2, {"does not exist in Europe/Zurich"}},
        {{"--tz", "Europe/Zurich", "--time", "2026-10-25T02:30"}, 2, {"happens twice in Europe/Zurich", "--utc"}},
        {{"--tz", "Europe/Zurich", "--from", "2026-10-25T02:30", "--to", "2026-10-26T00:00"}, 2,
         {"--from", "happens twice"}},
        {{"--tz", "Mars/Olympus_Mons"}, 2, {"'Mars/Olympus_Mons'", "time-zone name"}},
        {{"--tz", "0x1"}, 2, {"'0x1'"}},
        {{"--utc", "--tz", "1"}, 2, {"--utc"}},
        {{"--tz", "14.5"}, 1, {"time zone (--time-zone) 14.5", "-14..14"}},
        {{"--elevation", "12000"}, 1, {"elevation (--elevation) 12000", "-500..11000"}},
        {{"--elevation", "100", "--pressure", "1000"}, 2, {"--elevation"}},
        // Accepted, with a warning: a longitude of the western hemisphere in an eastern time zone.
        {{"--lon", "-120", "--tz", "8"}, 0, {"warning", "8.0 hours", "--longitude"}},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(label_of(c.args));
        const tool_run run = run_tool(KESTRUM_TOOL, c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        // The accepted case prints its normal result, so only refusals must leave standard output
        // empty.
        if (c.exit_code != 0) {
            EXPECT_EQ(run.out, "");
        }
        for (const char* piece : c.message) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
    }
    // The counterpart of the warning: a longitude that suits its zone must leave standard error
    // completely empty.
    EXPECT_EQ(run_tool(KESTRUM_TOOL, {"--tz", "Europe/Zurich", "--lon", "8.54"}).err, "");
}

}  // namespace
