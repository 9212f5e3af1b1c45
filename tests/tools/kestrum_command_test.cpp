// The kestrum command run as a process: one instant and series are the
// library's values, series rows come in time order whatever the thread count,
// the progress bar is drawn only on a terminal, rejected inputs get messages.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrum.h"
#include "run_tool.h"

namespace {

// Starts the executable named by KESTRUM_TOOL with run_tool and checks its exit code, standard
// output and standard error. For accepted instants, expect_rows_are_library_values turns the time
// text of a CSV row back into integers with read_time, calls kestrum() in this process through
// call_kestrum, and compares the printed numbers with the resulting position. Command and test
// must therefore use the same place, clock and weather. The terminal test runs the same command
// under script(1), and the tables of series_case and rejection_case drive the loops over accepted
// and rejected arguments.
struct position {
    int32_t status;
    float sun_angles[2], air_masses[2];
    int32_t day_numbers[2];
};

// Zeroes the result before the call, so a field the export does not fill reads as 0 instead of
// stack garbage. The arrays surface and shadowband only complete the parameter list and are
// dropped on return.
position call_kestrum(const float location[3], const int32_t date_time[6], const float weather[2]) {
    position p{};
    float surface[2], shadowband[3];
    p.status = kestrum(location, date_time, weather, p.sun_angles, p.air_masses, p.day_numbers, surface, shadowband);
    return p;
}

// Reads "YYYY-MM-DDTHH:MM:SS" into the export's six integers.
void read_time(const std::string& text, int32_t date_time[6]) {
    // The length check keeps the fixed offsets below inside the string: the last field starts at
    // 17 and ends at 17 + 2 = 19. A failed ASSERT_EQ returns without a value, which is why this
    // helper is void and gives its result through the array.
    ASSERT_EQ(text.size(), 19u) << text;
    const int at[6] = {0, 5, 8, 11, 14, 17};
    const int width[6] = {4, 2, 2, 2, 2, 2};
    // For "2040-07-04T07:30:15", i = 3 takes two characters at offset 11, "07", and atoi gives 7.
    // It reads decimal, so the leading zero does not make the field octal.
    for (int i = 0; i < 6; ++i) date_time[i] = std::atoi(text.substr(at[i], width[i]).c_str());
}

// Each row holds what the library gives for that row's instant.
void expect_rows_are_library_values(const std::vector<std::vector<std::string>>& rows, const float location[3],
                                    const float weather[2]) {
    for (const auto& row : rows) {
        // Seven columns as in the header; the size is asserted first because the lines below index
        // up to row[5]. The last column, sun_far_below, is not compared here.
        ASSERT_EQ(row.size(), 7u);
        int32_t date_time[6];
        read_time(row[0], date_time);
        const position p = call_kestrum(location, date_time, weather);
        ASSERT_EQ(p.status, 0) << row[0];
        // Exact equality of floats read back from text holds only if the command prints enough
        // digits, nine significant ones at most for a float. Reading with strtof instead of strtod
        // keeps both sides in single precision.
        EXPECT_EQ(std::strtof(row[1].c_str(), nullptr), p.sun_angles[0]) << row[0];
        EXPECT_EQ(std::strtof(row[2].c_str(), nullptr), p.sun_angles[1]) << row[0];
        EXPECT_EQ(std::strtof(row[3].c_str(), nullptr), p.air_masses[0]) << row[0];
        EXPECT_EQ(std::strtof(row[4].c_str(), nullptr), p.air_masses[1]) << row[0];
        EXPECT_EQ(std::atoi(row[5].c_str()), p.day_numbers[0]) << row[0];
    }
}

// Latitude, longitude and time zone in hours, in the order the export takes them; the weather
// below is pressure, then temperature. They must equal what the command uses when no option is
// given, or the tests that pass only times fail.
const float default_location[3] = {43.61f, 3.88f, 1.0f};
const float default_weather[2] = {1012.0f, 25.0f};

TEST(KestrumCommand, OneInstantIsTheLibrarysPosition) {
    const tool_run run = run_tool(KESTRUM_TOOL, {});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "local_standard_time,zenith_deg,azimuth_deg,air_mass,air_mass_pressure_corrected,day_of_year,"
              "sun_far_below");
    const auto rows = csv_rows(run.out);
    // One instant gives one data row, so the count of 1 holds because csv_rows leaves the header
    // line out.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "2026-06-21T13:00:00");
    expect_rows_are_library_values(rows, default_location, default_weather);

    // Negative values follow their options as separate words, so "-45.87" and "-3" have to be
    // taken as numbers and not as options. The seconds are not zero, which shows that they reach
    // the library too.
    const tool_run south = run_tool(KESTRUM_TOOL, {"--lat", "-45.87", "--lon", "170.5", "--tz", "12", "--time",
                                                   "2040-07-04T07:30:15", "--pressure", "980", "--temperature", "-3"});
    ASSERT_EQ(south.exit_code, 0) << south.err;
    const float location[3] = {-45.87f, 170.5f, 12.0f};
    const float weather[2] = {980.0f, -3.0f};
    expect_rows_are_library_values(csv_rows(south.out), location, weather);
}

// Entry i of times and of days_of_year describes row i, so both lists need the same length; the
// length of times is also the number of rows expected.
struct series_case {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> times;
    std::vector<int> days_of_year;
};

TEST(KestrumCommand, SeriesWalksLocalStandardTime) {
    // A series stops at the last step that does not pass --to: with 25 minutes, 00:50 is kept and
    // 01:15 would lie beyond 01:00. In 2028, 28 February is day 31 + 28 = 59, the leap day 60 and
    // 1 March 61. The end of 2050 stays at 24:00 on day 365, since 00:00 of the next day would
    // belong to 2051, a year the command rejects.
    const series_case cases[] = {
        {"a step that does not land on the end",
         {"--from", "2026-06-21T00:00", "--to", "2026-06-21T01:00", "--step", "25min"},
         {"2026-06-21T00:00:00", "2026-06-21T00:25:00", "2026-06-21T00:50:00"},
         {172, 172, 172}},
        {"into a new year",
         {"--from", "2027-12-31T23:00", "--to", "2028-01-01T01:00", "--step", "30min"},
         {"2027-12-31T23:00:00", "2027-12-31T23:30:00", "2028-01-01T00:00:00", "2028-01-01T00:30:00",
          "2028-01-01T01:00:00"},
         {365, 365, 1, 1, 1}},
        {"over a leap day",
         {"--from", "2028-02-28T12:00:00", "--to", "2028-03-01T12:00:00", "--step", "12h"},
         {"2028-02-28T12:00:00", "2028-02-29T00:00:00", "2028-02-29T12:00:00", "2028-03-01T00:00:00",
          "2028-03-01T12:00:00"},
         {59, 60, 60, 61, 61}},
        {"to the end of 2050, written as 24:00",
         {"--from", "2050-12-31T23:00", "--to", "2050-12-31T24:00", "--step", "30min"},
         {"2050-12-31T23:00:00", "2050-12-31T23:30:00", "2050-12-31T24:00:00"},
         {365, 365, 365}},
        {"a single instant when the ends meet",
         {"--from", "2026-03-20T06:00:07", "--to", "2026-03-20T06:00:07", "--step", "1d"},
         {"2026-03-20T06:00:07"},
         {79}},
    };
    for (const series_case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_run run = run_tool(KESTRUM_TOOL, c.args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const auto rows = csv_rows(run.out);
        // Asserted before the loop, because the loop indexes times and days_of_year with the row
        // number.
        ASSERT_EQ(rows.size(), c.times.size()) << run.out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], c.times[i]);
            EXPECT_EQ(std::atoi(rows[i][5].c_str()), c.days_of_year[i]) << rows[i][0];
        }
        expect_rows_are_library_values(rows, default_location, default_weather);
    }
}

TEST(KestrumCommand, SeriesIsInTimeOrderAndTheSameOnOneOrManyThreads) {
    // Three days at one-minute steps: several blocks of rows, computed on
    // different threads, must still come out in order.
    const std::vector<std::string> day = {"--from", "2026-09-22T00:00", "--to", "2026-09-25T00:00", "--step", "1min"};
    std::vector<std::string> one = day;
    one.insert(one.end(), {"--threads", "1"});
    std::vector<std::string> many = day;
    many.insert(many.end(), {"--threads", "7"});
    const tool_run single = run_tool(KESTRUM_TOOL, one);
    const tool_run parallel = run_tool(KESTRUM_TOOL, many);
    ASSERT_EQ(single.exit_code, 0) << single.err;
    ASSERT_EQ(parallel.exit_code, 0) << parallel.err;
    // Compared with == inside EXPECT_TRUE so that a failure prints one short message and not two
    // outputs of thousands of rows.
    EXPECT_TRUE(single.out == parallel.out) << "the outputs differ";

    const auto rows = csv_rows(parallel.out);
    // Both ends of the series are rows: 3 * 1440 steps and the first instant make 4321.
    ASSERT_EQ(rows.size(), 3u * 24u * 60u + 1u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char expected[64];
        // Row 1500 gives day 22 + 1 = 23, hour 25 % 24 = 1 and minute 0, so "2026-09-23T01:00:00".
        // The last row, 4320, gives 2026-09-25T00:00:00.
        std::snprintf(expected, sizeof expected, "2026-09-%02zuT%02zu:%02zu:00", 22 + i / 1440, (i / 60) % 24, i % 60);
        ASSERT_EQ(rows[i][0], expected) << "row " << i;
    }
    expect_rows_are_library_values(rows, default_location, default_weather);
}

// Runs kestrum under a pseudo-terminal: standard error is the terminal, the
// rows go to `rows_file`. Returns what the terminal showed.
tool_run run_on_terminal(const std::vector<std::string>& args, const std::string& rows_file) {
    // The pieces are joined with plain spaces and parsed by a shell, so arguments and paths given
    // here must not contain spaces or shell characters.
    std::string command = std::string(KESTRUM_TOOL);
    for (const std::string& a : args) command += " " + a;
    command += " > " + rows_file;
    // The -q option drops script's own start and end lines, without which the checks for an empty
    // terminal output could not hold. The recording itself goes to /dev/null.
    return run_tool("/usr/bin/script", {"-qfc", command, "/dev/null"});
}

TEST(KestrumCommand, ProgressBarOnlyOnATerminalAndForALongSeries) {
    // Five months at one-minute steps: long enough for a bar.
    const std::vector<std::string> series = {"--from", "2026-01-01T00:00", "--to", "2026-06-01T00:00", "--step",
                                             "1min", "--threads", "2"};
    const tool_run piped = run_tool(KESTRUM_TOOL, series);
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(piped.err, "");

    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const tool_run terminal = run_on_terminal(series, dir + "rows.csv");
    // 127 is the usual exit code for a program that was not found. GTEST_SKIP leaves the test at
    // once, so the terminal checks below do not run on such a machine.
    if (terminal.exit_code == 127 || terminal.exit_code < 0) GTEST_SKIP() << "no script(1) to make a terminal";
    ASSERT_EQ(terminal.exit_code, 0) << terminal.err;
    EXPECT_NE(terminal.out.find("100%"), std::string::npos) << terminal.out;
    // January to May 2026 has 31 + 28 + 31 + 30 + 31 = 151 days, and 151 * 1440 + 1 = 217441 rows.
    EXPECT_NE(terminal.out.find("217441 / 217441 rows"), std::string::npos) << terminal.out;
    EXPECT_EQ(read_file(dir + "rows.csv"), piped.out) << "the bar must not mix with the rows";

    // Two days take no time: no bar, even on a terminal; nor with --no-progress.
    const std::vector<std::string> short_series = {"--from", "2026-01-01T00:00", "--to", "2026-01-03T00:00",
                                                   "--step", "1min"};
    EXPECT_EQ(run_on_terminal(short_series, dir + "short.csv").out, "");
    std::vector<std::string> quiet = series;
    quiet.push_back("--no-progress");
    EXPECT_EQ(run_on_terminal(quiet, dir + "quiet.csv").out, "");

    // A long batch file has its bar too, and --no-progress takes it away.
    std::string cases = "latitude,longitude,time\n";
    // The remainder keeps the latitudes within 0..89, so a long batch holds no latitude that the
    // command would reject.
    for (int i = 0; i < 3000; ++i) cases += std::to_string(i % 90) + ",10,2026-06-21T12:00\n";
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before the command opens it.
    std::ofstream(dir + "cases.csv") << cases;
    EXPECT_NE(run_on_terminal({"--input", dir + "cases.csv"}, dir + "batch.csv").out.find("100%"), std::string::npos);
    EXPECT_EQ(run_on_terminal({"--input", dir + "cases.csv", "--no-progress"}, dir + "batch.csv").out, "");
}

// Here exit code 1 goes with well-formed values outside the library's range, and 2 with arguments
// the command cannot use as given.
struct rejection_case {
    std::vector<std::string> args;
    int exit_code;
    std::vector<const char*> message;
};

TEST(KestrumCommand, RejectedInputsGetAMessageAndNoOutput) {
    const rejection_case cases[] = {
        {{"--lat", "-90.5"}, 1, {"latitude", "-90..90"}},
        {{"--temperature", "-100.5"}, 1, {"temperature", "-100..100"}},
        {{"--time", "2051-01-01T00:00"}, 1, {"year", "2051", "1950..2050"}},
        // The end of the series leaves the years the library covers.
        {{"--from", "2050-12-31T22:00", "--to", "2051-01-01T02:00", "--step", "1h"}, 1, {"year", "2051"}},
        {{"--from", "2026-01-02T00:00", "--to", "2026-01-01T00:00"}, 2, {"lies before", "usage: kestrum"}},
        {{"--from", "2026-01-01T00:00", "--to", "2026-01-02T00:00", "--step", "0min"}, 2, {"step", "usage: kestrum"}},
        {{"--from", "2026-01-01T00:00", "--to", "2026-01-02T00:00", "--step", "5 parsecs"}, 2, {"step"}},
        {{"--from", "2026-01-01T00:00", "--to", "2026-02-30T00:00"}, 2, {"--to", "does not exist"}},
        {{"--from", "2026-01-01T00:00"}, 2, {"--to", "usage: kestrum"}},
        {{"--time", "2026-01-01T00:00", "--from", "2026-01-01T00:00", "--to", "2026-01-02T00:00"}, 2, {"usage: kestrum"}},
        {{"--from", "2026-01-01T00:00", "--to", "2026-01-02T00:00", "--json"}, 2, {"CSV"}},
        {{"--threads", "many"}, 2, {"'many' is not a number"}},
    };
    for (const rejection_case& c : cases) {
        SCOPED_TRACE(label_of(c.args));
        const tool_run run = run_tool(KESTRUM_TOOL, c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_EQ(run.out, "");
        // Pieces may stand anywhere in the message and in any order, so its wording can change as
        // long as these words stay.
        for (const char* piece : c.message) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
    }
}

}  // namespace
