// Batch files (--input): one output row per input row, in order, each the
// libraries' values for that row's case; bad rows named by number while the
// others go on.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrum.h"
#include "marlux.h"
#include "run_tool.h"

namespace {

// Runs the command-line tools on small CSV files written to a scratch directory, then checks the
// exit code, the rows and the error messages. Expected numbers come from calling kestrum() or
// marlux() directly with the values a row should resolve to. The exit code is 0 when the rows
// succeed, 1 when some rows fail and 2 when the file is refused as a whole. write_text() closes
// its temporary stream at the end of the statement, so the tool started afterwards sees the
// complete text; an existing file of that name is replaced.
std::string write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct position {
    float sun_angles[2], air_masses[2];
    int32_t day_numbers[2];
};

// The vector t must hold six values, year to second, because they are read without a length check.
// A failing status is recorded in the test, but the position is still returned.
position call_kestrum(float latitude, float longitude, float zone, std::vector<int32_t> t, float pressure,
                      float temperature) {
    const float location[3] = {latitude, longitude, zone};
    const int32_t date_time[6] = {t[0], t[1], t[2], t[3], t[4], t[5]};
    const float weather[2] = {pressure, temperature};
    position p{};
    float surface[2], shadowband[3];
    EXPECT_EQ(kestrum(location, date_time, weather, p.sun_angles, p.air_masses, p.day_numbers, surface, shadowband),
              0);
    return p;
}

TEST(BatchInput, EachRowIsItsOwnCaseAndBadRowsAreNamed) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    // No longitude column: every row takes --lon from the command line.
    const std::string input = write_text(dir + "cases.csv",
                                         "Latitude,tz,TIME,pressure,elevation\n"
                                         "43.61,1,2026-06-21T13:00,,\n"
                                         "-33.92,2,2026-12-21T10:15:30,1005,\n"
                                         "95,1,2026-06-21T13:00,,\n"
                                         "\n"
                                         "10,1,2026-02-30T00:00,,\n"
                                         "60.2,,2026-03-20T08:00,1000,500\n"
                                         "\"47.37\",Europe/Zurich,2026-06-21T14:00,,1500\n");
    const tool_run run = run_tool(KESTRUM_TOOL, {"--input", input, "--lon", "18.42", "--temperature", "12"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "row,time,zenith_deg,azimuth_deg,air_mass,air_mass_pressure_corrected,day_of_year,sun_far_below");
    const auto rows = csv_rows(run.out);
    // Bad rows keep their place in the output, so six rows come back although three failed.
    ASSERT_EQ(rows.size(), 6u) << run.out;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], std::to_string(i + 1));

    // The standard atmosphere at 1500 m, about 845.6 hPa, stands in for the pressure that row 6
    // leaves empty.
    const float zurich_pressure = static_cast<float>(1013.25 * std::pow(1.0 - 2.25577e-5 * 1500.0, 5.25588));
    // Row 1 gives neither pressure nor elevation and falls back to 1012. Row 6 is 14:00 in Zurich,
    // which is at +02:00 in June; the library gets the same instant as 13:00 in zone 1, while the
    // time column keeps the local clock.
    const position expected[] = {
        call_kestrum(43.61f, 18.42f, 1.0f, {2026, 6, 21, 13, 0, 0}, 1012.0f, 12.0f),
        call_kestrum(-33.92f, 18.42f, 2.0f, {2026, 12, 21, 10, 15, 30}, 1005.0f, 12.0f),
        call_kestrum(47.37f, 18.42f, 1.0f, {2026, 6, 21, 13, 0, 0}, zurich_pressure, 12.0f),
    };
    const std::size_t good[] = {0, 1, 5};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& row = rows[good[k]];
        ASSERT_EQ(row.size(), 8u);
        // Exact equality after parsing requires the tool to print enough digits for a float to
        // survive the trip through text.
        EXPECT_EQ(std::strtof(row[2].c_str(), nullptr), expected[k].sun_angles[0]) << row[0];
        EXPECT_EQ(std::strtof(row[3].c_str(), nullptr), expected[k].sun_angles[1]) << row[0];
        EXPECT_EQ(std::strtof(row[4].c_str(), nullptr), expected[k].air_masses[0]) << row[0];
        EXPECT_EQ(std::atoi(row[6].c_str()), expected[k].day_numbers[0]) << row[0];
    }
    EXPECT_EQ(rows[5][1], "2026-06-21T14:00:00+02:00");
    // A bad row carries its number but an empty time.
    for (const std::size_t bad : {2u, 3u, 4u}) {
        EXPECT_EQ(rows[bad][1], "") << rows[bad][0];
    }
    for (const char* piece : {"row 3 (line 4): latitude", "95", "row 4 (line 6): time", "does not exist",
                              "row 5 (line 7): give pressure or elevation"}) {
        EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
    }
}

TEST(BatchInput, OutputIsTheSameOnOneOrManyThreads) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    std::string text = "latitude,longitude,time\n";
    for (int i = 0; i < 600; ++i) {
        char line[96];
        // The remainders keep the values valid: latitude runs from -89.5 to 89.5, longitude from
        // -179.25 to 179.25, and the day stops at 28 so that it exists in any month.
        std::snprintf(line, sizeof line, "%d.5,%d.25,2026-%02d-%02dT%02d:%02d\n", i % 179 - 89, i % 359 - 179,
                      1 + i % 12, 1 + i % 28, i % 24, i % 60);
        text += line;
    }
    const std::string input = write_text(dir + "many.csv", text);
    const tool_run one = run_tool(KESTRUM_TOOL, {"--input", input, "--threads", "1"});
    const tool_run many = run_tool(KESTRUM_TOOL, {"--input", input, "--threads", "7"});
    ASSERT_EQ(one.exit_code, 0) << one.err;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both complete outputs.
    EXPECT_TRUE(one.out == many.out);
    EXPECT_EQ(csv_rows(one.out).size(), 600u);
    const tool_run spectra_one = run_tool(MARLUX_TOOL, {"--input", input, "--threads", "1"});
    const tool_run spectra_many = run_tool(MARLUX_TOOL, {"--input", input, "--threads", "5"});
    ASSERT_EQ(spectra_one.exit_code, 0) << spectra_one.err;
    EXPECT_TRUE(spectra_one.out == spectra_many.out);
}

// The trapezoid rule over the band wavelengths, written out here.
double trapezoid(const float* wavelength, const float* values) {
    double total = 0.0;
    for (int i = 0; i + 1 < MARLUX_BANDS; ++i) {
        // Widening to double before subtracting and adding avoids float rounding, which would
        // exceed the 1e-9 tolerance used below. Wavelengths 0.50 and 0.51 with values 100 and 200
        // add 0.01 * 300 / 2 = 1.5.
        total += (static_cast<double>(wavelength[i + 1]) - wavelength[i]) *
                 (static_cast<double>(values[i]) + values[i + 1]) / 2.0;
    }
    return total;
}

TEST(BatchInput, SpectrumRowsHoldTheSunAndTheBroadbandTotals) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    // The reflectance list contains commas and so has to be quoted to remain one field. The second
    // row differs by an aerosol depth of 11, which is rejected.
    const std::string input = write_text(dir + "sky.csv",
                                         "time,tilt,aspect,aod,ozone,reflectance\n"
                                         "2026-06-21T10:00,30,180,0.2,0.3,\"0.3=0.05,0.7=0.08,0.8=0.3,1.3=0.35,2.5=0.2,4.0=0.1\"\n"
                                         "2026-06-21T10:00,30,180,11,,\n");
    const tool_run run = run_tool(MARLUX_TOOL, {"--input", input, "--water", "1.5"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const auto rows = csv_rows(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    ASSERT_EQ(rows[0].size(), 9u);

    // Neither the file nor the command line gives a site, pressure or temperature, so these
    // values, like the 1.14 and 0.65 in atmosphere, must equal the tool's defaults.
    const float location[3] = {43.61f, 3.88f, 1.0f};
    const int32_t date_time[6] = {2026, 6, 21, 10, 0, 0};
    const float weather[2] = {1012.0f, 25.0f};
    float surface[2] = {30.0f, 180.0f};
    const float atmosphere[5] = {1.14f, 0.65f, 0.3f, 0.2f, 1.5f};
    // The library takes six wavelengths followed by six reflectances, while the file pairs them:
    // 0.3=0.05 becomes ground[0] and ground[6].
    const float ground[12] = {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, 0.05f, 0.08f, 0.3f, 0.35f, 0.2f, 0.1f};
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS],
        axis[MARLUX_BANDS], sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    ASSERT_EQ(marlux(MARLUX_UNITS_ENERGY, location, date_time, weather, surface, atmosphere, ground, diffuse, direct,
                     extraterrestrial, global, axis, sun_angles, air_masses, day_numbers, shadowband),
              0);
    EXPECT_EQ(std::strtof(rows[0][2].c_str(), nullptr), sun_angles[0]);
    // The order follows output columns 4 to 7: extraterrestrial, direct, diffuse, global.
    const double totals[4] = {trapezoid(axis, extraterrestrial), trapezoid(axis, direct), trapezoid(axis, diffuse),
                              trapezoid(axis, global)};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(std::strtod(rows[0][4 + c].c_str(), nullptr), totals[c], 1e-9 * totals[c]);
    EXPECT_EQ(rows[1][1], "");
    EXPECT_NE(run.err.find("row 2 (line 3): aerosol optical depth"), std::string::npos) << run.err;
}

// The text is the complete file, and each piece of message must appear in the error output.
struct file_case {
    const char* text;
    std::vector<const char*> message;
};

TEST(BatchInput, AFileThatCannotBeReadAsCasesIsRefusedBeforeAnyOutput) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const file_case cases[] = {
        {"latitude,colour\n1,red\n", {"column 'colour' names no option"}},
        {"lat,latitude\n1,2\n", {"column 'latitude' names an option that another column names already"}},
        {"latitude,time\n1,2026-06-21T12:00,3\n", {"line 2 has 3 fields, the header 2"}},
        {"latitude,time\n\"1,2026-06-21T12:00\n", {"line 2 has an unclosed quote"}},
        {"", {"no header line"}},
        {"tilt\n30\n", {"column 'tilt' names no option"}},  // kestrum has no surface
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases reuse one file name, each overwriting the last.
        const tool_run run = run_tool(KESTRUM_TOOL, {"--input", write_text(dir + "bad.csv", c.text)});
        EXPECT_EQ(run.exit_code, 2) << run.err;
        // Even the header row must be absent, so the file has to be checked before anything is
        // printed.
        EXPECT_EQ(run.out, "");
        for (const char* piece : c.message) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
    }
    // This file was never written; the text expected is the system's own message for a missing
    // file.
    const tool_run missing = run_tool(KESTRUM_TOOL, {"--input", dir + "none.csv"});
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
}

}  // namespace
