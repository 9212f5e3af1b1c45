// --horizon through both commands, run as processes: a skyline that hides
// nothing leaves every value as it was; a high one takes the beam and leaves
// the horizontal plane cos^2 h of its isotropic sky; a series flags exactly
// the rows whose sun lies below the skyline at its azimuth; the file is read
// strictly and the option refused where it has no meaning.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_tool.h"

namespace {

// Runs the two commands as child processes on small skyline files and checks their exit code,
// their output and their messages. Each test writes its files into its own scratch directory,
// builds an argument list with with(), and reads the output back through csv_rows and header_of.
// The expected values come from a second run without the option, from a closed formula, or from
// skyline(), which repeats one of the files as arrays. Columns that may move are found by name
// through index_of.
const std::string marlux_tool = MARLUX_TOOL;
const std::string kestrum_tool = KESTRUM_TOOL;

// Binary mode keeps the carriage returns of the hills file as written. The stream is a temporary,
// so it is flushed and closed at the end of the statement, before a command is started on the
// file.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The first match wins. A missing column is recorded as a failure and 0 is returned, because the
// ASSERT macros cannot be used in a function that returns a value; the caller goes on with column
// 0 and the test still fails.
std::size_t index_of(const std::vector<std::string>& header, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// The list is taken by value, so the caller's arguments stay as they were and calls can be nested:
// with(with(site, surface), more) gives site, surface, more in that order.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::vector<std::string> site = {"--lat", "47.5", "--lon", "8.75", "--tz", "1"};

TEST(HorizonCommand, ASkylineThatHidesNothingChangesNoValue) {
    scratch_directory dir;
    const std::string flat = dir.path + "flat.csv";
    // The middle point lies below the horizontal, so this also shows that negative elevations are
    // accepted. Between the points the line runs from 0 to -1.5 and back, nowhere above 0.
    write_file(flat, "azimuth,elevation\n0,0\n120,-1.5\n240,0\n");
    // The empty entry adds no option and leaves the command's own surface; the others are a fixed
    // tilt, a surface that follows the sun, and rows on a single axis.
    const std::vector<std::vector<std::string>> surfaces = {
        {}, {"--tilt", "35", "--aspect", "160"}, {"--track"}, {"--single-axis", "--gcr", "0.35"}};
    for (const auto& surface : surfaces) {
        for (const char* time : {"2026-06-21T06:00", "2026-03-20T12:30", "2026-12-21T16:10"}) {
            for (const char* units : {"energy", "photon-energy"}) {
                const auto args = with(with(site, surface), {"--time", time, "--units", units, "--format", "csv"});
                const tool_run plain = run_tool(marlux_tool, args);
                // The second list is the first plus the option, so a difference between the
                // outputs can come from nothing else.
                const tool_run under = run_tool(marlux_tool, with(args, {"--horizon", flat}));
                // Both codes are checked before the texts are compared, since two failed runs with
                // empty output would compare equal.
                ASSERT_EQ(plain.exit_code, 0) << plain.err;
                ASSERT_EQ(under.exit_code, 0) << under.err;
                EXPECT_EQ(under.out, plain.out) << label_of(args);
            }
        }
        // A series: the same rows, with a column of zeros before the last.
        const auto series = with(with(site, surface), {"--from", "2026-06-21T03:00", "--to", "2026-06-21T22:00",
                                                       "--step", "20min", "--bands"});
        // Steps of 20 minutes from 03:00 to 22:00 give 58 instants, with low sun at both ends,
        // where a skyline would show first.
        const tool_run plain = run_tool(marlux_tool, series);
        const tool_run under = run_tool(marlux_tool, with(series, {"--horizon", flat}));
        ASSERT_EQ(under.exit_code, 0) << under.err;
        const auto plain_rows = csv_rows(plain.out);
        const auto under_rows = csv_rows(under.out);
        const auto header = header_of(under.out);
        // The flag must stand second from the end, because the loop below removes it by that
        // position.
        ASSERT_EQ(header[header.size() - 2], "horizon_blocked");
        // Equal row counts make it valid to use r as an index into plain_rows.
        ASSERT_EQ(under_rows.size(), plain_rows.size());
        for (std::size_t r = 0; r < under_rows.size(); ++r) {
            std::vector<std::string> row = under_rows[r];
            EXPECT_EQ(row[row.size() - 2], "0");
            // With the flag gone, the rest of the row must match the plain row text for text, not
            // just within a tolerance.
            row.erase(row.end() - 2);
            EXPECT_EQ(row, plain_rows[r]) << label_of(series) << " row " << r;
        }
    }
}

TEST(HorizonCommand, AHighSkylineTakesTheBeamAndMostOfTheSky) {
    scratch_directory dir;
    const std::string high = dir.path + "high.csv";
    // A single point without a header line: the same elevation then holds at every azimuth, which
    // is what makes the closed formula for the sky view below apply.
    write_file(high, "0,70\n");
    // At 47.5 N the June sun climbs to about 90 - 47.5 + 23.4 = 65.9 degrees, under the skyline of
    // 70, so it is blocked all day and not just at this instant.
    const auto args = with(site, {"--time", "2026-06-21T12:00", "--horizon", high});
    const tool_run csv = run_tool(marlux_tool, with(args, {"--format", "csv"}));
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    for (const auto& band : csv_rows(csv.out)) {
        // The columns are taken by position: 0 is the band, 2 the direct normal, 3 the diffuse and
        // 4 the global light.
        EXPECT_EQ(band[2], "0") << "direct normal at " << band[0];
        EXPECT_EQ(band[4], band[3]) << "global is the diffuse light alone at " << band[0];
    }
    const tool_run json = run_tool(marlux_tool, with(args, {"--format", "json"}));
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    const auto& h = document.at("horizon_profile");
    EXPECT_TRUE(h.at("sun_blocked").get<bool>());
    // cos 70 degrees is 0.34202, so the expected share of the sky is its square, about 0.11698.
    const double c = std::cos(70.0 * 3.14159265358979323846 / 180.0);
    EXPECT_NEAR(h.at("sky_view").get<double>(), c * c, 1e-6);
    // The sun stays under 70 degrees all day, so there is no rise or set over the skyline and both
    // are null, while the astronomical sunrise is still given.
    EXPECT_TRUE(h.at("sunrise").is_null());
    EXPECT_TRUE(h.at("sunset").is_null());
    EXPECT_FALSE(h.at("astronomical_sunrise").is_null());
}

// The skyline of the file, straight between its points, wrapping at 360.
double skyline(double azimuth) {
    // The same five points as hills.csv in the test below; the two must be changed together. The
    // azimuths must rise for the search to work.
    const double az[] = {40, 100, 180, 260, 300}, el[] = {3, 25, 8, 30, 2};
    const int n = 5;
    for (int i = 0; i + 1 < n; ++i) {
        if (azimuth >= az[i] && azimuth < az[i + 1]) {
            // At azimuth 140, between 100 and 180, this gives 25 + (8 - 25) * 40 / 80 = 16.5
            // degrees. The test above is closed at the lower end and open at the upper, so a point
            // belongs to the stretch that starts at it.
            return el[i] + (el[i + 1] - el[i]) * (azimuth - az[i]) / (az[i + 1] - az[i]);
        }
    }
    // What is left is the stretch from 300 through north to 40, which is 100 degrees wide. Azimuth
    // 350 lies 50 along it and azimuth 10 lies 70 along it, giving 2.5 and 2.7 degrees.
    const double along = azimuth >= az[n - 1] ? azimuth - az[n - 1] : azimuth + 360.0 - az[n - 1];
    return el[n - 1] + (el[0] - el[n - 1]) * along / (az[0] + 360.0 - az[n - 1]);
}

TEST(HorizonCommand, ASeriesFlagsTheRowsWhoseSunIsBehindTheSkyline) {
    scratch_directory dir;
    const std::string hills = dir.path + "hills.csv";
    // A comment line and carriage returns before the line feeds, so the reader must accept both.
    write_file(hills, "# azimuth,elevation of the ridge\r\n40,3\r\n100,25\r\n180,8\r\n260,30\r\n300,2\r\n");
    // Five-minute steps over 17 hours give 205 rows, enough to pass the ridge several times on
    // both sides.
    const auto args = with(site, {"--from", "2026-05-01T04:00", "--to", "2026-05-01T21:00", "--step", "5min",
                                  "--tilt", "25", "--horizon", hills});
    const tool_run run = run_tool(marlux_tool, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto header = header_of(run.out);
    const std::size_t zenith = index_of(header, "zenith_deg"), azimuth = index_of(header, "azimuth_deg"),
                      flag = index_of(header, "horizon_blocked"), direct = index_of(header, "direct_normal_W_m2");
    int blocked = 0, clear = 0;
    for (const auto& row : csv_rows(run.out)) {
        const double z = std::stod(row[zenith]), a = std::stod(row[azimuth]);
        // Degrees of the sun's centre over the skyline. At zenith 70 and azimuth 140 it is 20 -
        // 16.5 = 3.5, a clear row.
        const double above = (90.0 - z) - skyline(a);
        // So close to the line, rounding in the printed angles could put the command and this test
        // on different sides.
        if (std::fabs(above) < 1e-6) continue;  // on the line itself
        // A sun below the astronomical horizon is not flagged, although it is under the skyline
        // too; such rows are counted as clear.
        const bool behind = z < 90.0 && above < 0.0;
        EXPECT_EQ(row[flag], behind ? "1" : "0") << row[0];
        if (behind) {
            EXPECT_EQ(row[direct], "0") << row[0];
        }
        (behind ? blocked : clear) += 1;
    }
    // Both counts must be well above zero, or the loop could pass with one kind of row hardly
    // seen.
    EXPECT_GT(blocked, 10);
    EXPECT_GT(clear, 10);
}

// One EPW hour at noon's fields the command reads (temperature, pressure,
// water, aerosol depth, albedo); every other field 0.
std::string epw_hour(int month, int day, int hour) {
    // All 35 fields are present because the reader finds them by position. Pressure is in pascals
    // and water in millimetres, so these are 1013 mbar and 1.5 cm.
    std::vector<std::string> fields(35, "0");
    fields[0] = "2001";
    fields[1] = std::to_string(month);
    fields[2] = std::to_string(day);
    fields[3] = std::to_string(hour);
    fields[4] = "60";
    fields[5] = "A7A7";
    fields[6] = "20";
    fields[9] = "101300";
    fields[28] = "15";
    fields[29] = "0.1";
    fields[32] = "0.2";
    std::string line;
    // The comma goes before each field but the first, which is recognised by the line still being
    // empty.
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + f;
    return line + "\n";
}

TEST(HorizonCommand, AWeatherFileFlagsItsHoursBehindTheSkyline) {
    scratch_directory dir;
    // Eight header lines come before the hours. The LOCATION line carries latitude, longitude and
    // the UTC offset, which is why the runs below pass no site options.
    std::string epw =
        "LOCATION,Testville,Region,Country,Made here,000001,-33.95,18.60,2.0,42.0\n"
        "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
        "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,test\nCOMMENTS 2,\n"
        "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";
    for (int hour = 1; hour <= 24; ++hour) epw += epw_hour(1, 15, hour);
    const std::string weather = dir.path + "site.epw", wall = dir.path + "wall.csv", flat = dir.path + "flat.csv";
    write_file(weather, epw);
    // In mid-January at 33.95 S the noon sun stands about 77 degrees high, so a wall of 85 hides
    // it in each hour it is up.
    write_file(wall, "0,85\n");
    write_file(flat, "0,0\n");
    // The run without a skyline is the baseline for the one with the flat skyline.
    const tool_run plain = run_tool(marlux_tool, {"--weather", weather, "--tilt", "20", "--aspect", "0"});
    const tool_run walled = run_tool(marlux_tool, {"--weather", weather, "--tilt", "20", "--aspect", "0", "--horizon", wall});
    const tool_run open = run_tool(marlux_tool, {"--weather", weather, "--tilt", "20", "--aspect", "0", "--horizon", flat});
    ASSERT_EQ(walled.exit_code, 0) << walled.err;
    ASSERT_EQ(open.exit_code, 0) << open.err;
    const auto header = header_of(walled.out);
    const std::size_t flag = index_of(header, "horizon_blocked"), zenith = index_of(header, "zenith_deg"),
                      direct = index_of(header, "direct_normal_W_m2");
    const auto plain_rows = csv_rows(plain.out), open_rows = csv_rows(open.out);
    int lit = 0;
    for (const auto& row : csv_rows(walled.out)) {
        const bool up = std::stod(row[zenith]) < 90.0;
        EXPECT_EQ(row[flag], up ? "1" : "0") << row[0];
        // Zero in each row: the wall takes the beam by day, and at night there is none.
        EXPECT_EQ(row[direct], "0") << row[0];
        lit += up;
    }
    EXPECT_GT(lit, 8);
    ASSERT_EQ(open_rows.size(), plain_rows.size());
    for (std::size_t r = 0; r < open_rows.size(); ++r) {
        std::vector<std::string> row = open_rows[r];
        // The index comes from the walled run's header; it fits here because both runs were given
        // the option and so have the same columns.
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(flag));
        EXPECT_EQ(row, plain_rows[r]);
    }
}

TEST(HorizonCommand, FileAndPlaceAreChecked) {
    scratch_directory dir;
    const std::string bad = dir.path + "bad.csv", good = dir.path + "good.csv";
    write_file(bad, "azimuth,elevation\n0,4\n90,4;5\n");
    write_file(good, "0,4\n");
    const struct {
        const std::string program;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {marlux_tool, {"--horizon", bad}, "--horizon: " + bad + " line 3, field 2 (elevation): '4;5' is not a decimal number"},
        {marlux_tool, {"--horizon", dir.path + "missing.csv"}, "--horizon: cannot read the horizon profile " + dir.path + "missing.csv"},
        {marlux_tool, {"--horizon", good, "--input", good}, "--horizon applies to one instant, a series or a weather file, not to a batch"},
        {kestrum_tool, {"--horizon", good}, "--horizon applies to --events"},
        {kestrum_tool, {"--events", "--horizon", bad}, "--horizon: " + bad + " line 3, field 2 (elevation)"},
    };
    for (const auto& c : cases) {
        const tool_run run = run_tool(c.program, c.args);
        EXPECT_EQ(run.exit_code, 2) << label_of(c.args);
        // The message needs only to occur somewhere in the error text. It contains the scratch
        // path, so the cases are built after the directory exists.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << label_of(c.args) << ": " << run.err;
        // An empty output shows that the refusal came before any result was written.
        EXPECT_EQ(run.out, "");
    }
}

TEST(HorizonCommand, EventsGiveSunriseOverTheSkylineBesideTheAstronomical) {
    scratch_directory dir;
    const std::string ridge = dir.path + "ridge.csv";
    // The skyline climbs from 0 in the north to 12 in the east, sinks back to 0 in the west and
    // stays there to north. Near the equinox the sun rises close to due east and sets close to due
    // west.
    write_file(ridge, "0,0\n90,12\n270,0\n");
    const tool_run run = run_tool(kestrum_tool, with(site, {"--events", "--from", "2026-03-18", "--to", "2026-03-22",
                                                            "--horizon", ridge}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto header = header_of(run.out);
    const std::size_t rise = index_of(header, "sunrise"), over = index_of(header, "horizon_sunrise"),
                      set = index_of(header, "sunset"), over_set = index_of(header, "horizon_sunset");
    // Reads "HH:MM:SS" by character position: "06:30:15" becomes 390.25. The differences below
    // assume both times fall on the same day.
    const auto minutes = [](const std::string& clock) {
        return std::stoi(clock.substr(0, 2)) * 60.0 + std::stoi(clock.substr(3, 2)) + std::stoi(clock.substr(6, 2)) / 60.0;
    };
    const auto rows = csv_rows(run.out);
    // Both end dates are included: 18 to 22 March is five rows.
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows) {
        // The sun rises in the east behind a ridge of about 12 degrees there,
        // climbing some 0.15 degrees a minute: more than an hour late. It sets
        // in the west over a flat skyline, a little after the centre reaches
        // the horizon without refraction.
        EXPECT_GT(minutes(row[over]) - minutes(row[rise]), 50.0) << row[0];
        // 12 degrees at 0.15 degrees a minute is 80 minutes; the bounds of 50 and 110 leave room
        // for the slant of the sun's path and the falling ridge.
        EXPECT_LT(minutes(row[over]) - minutes(row[rise]), 110.0) << row[0];
        EXPECT_GT(minutes(row[over_set]) - minutes(row[set]), 0.0) << row[0];
        EXPECT_LT(minutes(row[over_set]) - minutes(row[set]), 8.0) << row[0];
        EXPECT_EQ(row.back(), "rises and sets over the horizon profile");
    }
}

}  // namespace
