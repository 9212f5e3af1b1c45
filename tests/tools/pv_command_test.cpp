// The marlux command's trackers, weather files and mismatch factor, run as a
// process: an hour of a weather file is the single-instant command given the
// same inputs by hand, a tracker's rows are fixed planes at the tilt and
// aspect they show, and a spectrum measured against itself has a factor of 1.
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <netcdf.h>
#include <nlohmann/json.hpp>

#include "run_tool.h"

namespace {

// Runs the marlux executable as a child process and judges it by exit code, output text and the
// files it leaves behind. Where a test needs files, it writes them into a scratch directory,
// passes their paths as options and reads the results back through the CSV helpers, looking up
// most columns by name. Most expected numbers come from a second run of the same tool with
// equivalent options, so the tests prove that two ways of asking agree, not that the physics is
// right. The exit codes keep outcomes apart: 0 for success, 1 when some input lines were bad, 2
// for refused options or an unusable input, 3 for an output that cannot be written.
const std::string marlux_tool = MARLUX_TOOL;

// The stream is a temporary destroyed at the end of the statement, so the text is flushed and the
// file closed before a test starts the tool on it. Binary mode keeps the line endings exactly as
// given.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string column(const std::vector<std::string>& row, const std::vector<std::string>& header,
                   const std::string& name) {
    // The loop stops at the shorter of the two, so a row with fewer cells than the header never
    // causes a read past its end. A missing name then ends in the failure below.
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) {
        if (header[i] == name) return row[i];
    }
    // This failure does not stop the test: the caller goes on with an empty string. A caller that
    // passes the result to std::stod then also gets an exception.
    ADD_FAILURE() << "no column " << name;
    return "";
}

// One EPW hour with the five quantities the command reads at their fields
// (7, 10, 29, 30, 33); every other field 0.
std::string epw_hour(int month, int day, int hour, const std::string& temperature, const std::string& pressure,
                     const std::string& water, const std::string& aod, const std::string& albedo,
                     int year = 2001) {
    // Indices count from 0 while the field numbers above count from 1: field 7 is fields[6] and
    // field 33 is fields[32]. All 35 fields are present, so a line counts as short only when a
    // test cuts it.
    std::vector<std::string> fields(35, "0");
    fields[0] = std::to_string(year);
    fields[1] = std::to_string(month);
    fields[2] = std::to_string(day);
    fields[3] = std::to_string(hour);
    fields[4] = "60";
    fields[5] = "A7A7";
    fields[6] = temperature;
    fields[9] = pressure;
    fields[28] = water;
    fields[29] = aod;
    fields[32] = albedo;
    std::string line;
    // An empty line marks the first field, which gets no comma before it. This works because the
    // year is never an empty string.
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + f;
    return line + "\n";
}

const std::string epw_header =
    "LOCATION,Testville,Region,Country,Made here,000001,-33.95,18.60,2.0,42.0\n"
    "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
    "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,test\nCOMMENTS 2,\n"
    "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";

// The site and the hour's inputs as options, by hand: the hour ending at
// 13:00 is computed at 12:30 of UTC+2; 101100 Pa, 21 mm of water.
const std::vector<std::string> by_hand = {"--lat", "-33.95", "--lon", "18.6", "--tz", "2", "--pressure", "1011",
                                          "--temperature", "24.5", "--water", "2.1", "--aod", "0.123",
                                          "--reflectance", "0.18"};

TEST(WeatherCommand, AnHourIsTheSingleInstantCommandWithItsInputs) {
    scratch_directory dir;
    const std::string epw = dir.path + "site.epw";
    // The hours ending at 12, 13 and 14 become rows 0, 1 and 2. Row 1 is compared with the values
    // given by hand, which are in the options' units: 101100 in the file against --pressure 1011,
    // and 21 against --water 2.1. The last hour holds the markers for missing values in all five
    // quantities.
    write_file(epw, epw_header + epw_hour(1, 15, 12, "24.5", "101100", "21", "0.123", "0.18") +
                        epw_hour(1, 15, 13, "24.5", "101100", "21", "0.123", "0.18") +
                        epw_hour(1, 15, 14, "99.9", "999999", "999", "0.999", "999"));
    const tool_run weather = run_tool(marlux_tool, {"--weather", epw, "--spectra", dir.path + "spectra.csv"});
    ASSERT_EQ(weather.exit_code, 0) << weather.err;
    const auto rows = csv_rows(weather.out);
    const auto header = header_of(weather.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(header.back(), "from_file");
    EXPECT_EQ(column(rows[1], header, "local_standard_time"), "2001-01-15T12:30:00");
    EXPECT_EQ(rows[1].back(), "pressure+temperature+water+aod+albedo");

    // The row against a series of that one instant.
    std::vector<std::string> series = by_hand;
    // Equal start and end give a series of exactly one instant, whose row can be compared cell by
    // cell with the row of the weather file.
    series.insert(series.end(), {"--from", "2001-01-15T12:30", "--to", "2001-01-15T12:30"});
    const tool_run one = run_tool(marlux_tool, series);
    ASSERT_EQ(one.exit_code, 0) << one.err;
    std::vector<std::string> expected = csv_rows(one.out).at(0);
    // The series has no from_file column, so its value is added by hand before the comparison. The
    // header check below confirms that this is the only extra column.
    expected.push_back(rows[1].back());
    EXPECT_EQ(rows[1], expected);
    EXPECT_EQ(header_of(one.out).size() + 1, header.size());

    // Its spectrum against the single-instant command's bands, bit for bit.
    std::vector<std::string> instant = by_hand;
    instant.insert(instant.end(), {"--time", "2001-01-15T12:30", "--csv"});
    const tool_run bands = run_tool(marlux_tool, instant);
    ASSERT_EQ(bands.exit_code, 0) << bands.err;
    const auto band_rows = csv_rows(bands.out);
    std::vector<std::vector<std::string>> hour_rows;
    // The spectra file holds the bands of every hour, each row led by its time. Keeping one hour
    // and dropping that first cell leaves rows of the same shape as those --csv prints for a
    // single instant.
    for (auto& row : csv_rows(read_file(dir.path + "spectra.csv"))) {
        if (row.at(0) != "2001-01-15T12:30:00") continue;
        row.erase(row.begin());
        hour_rows.push_back(row);
    }
    // Checked before the comparison, so that a time that matches no row is reported as such: one
    // spectrum has 122 wavelengths.
    ASSERT_EQ(hour_rows.size(), 122u);
    EXPECT_EQ(hour_rows, band_rows);

    // Missing values fall back to the options: the hour with none is the
    // series given the same options and the station's standard pressure.
    EXPECT_EQ(rows[2].back(), "none");
    // No pressure is given here, only the station's elevation from the header, so the row can
    // match only if the weather run also derives its pressure from 42 m.
    const tool_run fallback = run_tool(marlux_tool, {"--lat", "-33.95", "--lon", "18.6", "--tz", "2", "--elevation",
                                                    "42", "--from", "2001-01-15T13:30", "--to", "2001-01-15T13:30"});
    ASSERT_EQ(fallback.exit_code, 0) << fallback.err;
    std::vector<std::string> fallback_row = csv_rows(fallback.out).at(0);
    fallback_row.push_back("none");
    EXPECT_EQ(rows[2], fallback_row);
}

// The spectra of a weather file as NetCDF: every hour computed, in file
// order, the same floats as the CSV spectra.
TEST(WeatherCommand, NetcdfSpectraAreTheCsvSpectra) {
    scratch_directory dir;
    const std::string epw = dir.path + "site.epw";
    std::string hours;
    // Six hours, 9 to 14, with the same weather; only the sun's position differs, so hours written
    // in the wrong order would show up as different values.
    for (int hour = 9; hour <= 14; ++hour) hours += epw_hour(1, 15, hour, "24.5", "101100", "21", "0.123", "0.18");
    write_file(epw, epw_header + hours);
    ASSERT_EQ(run_tool(marlux_tool, {"--weather", epw, "--spectra", dir.path + "s.nc"}).exit_code, 0);
    ASSERT_EQ(run_tool(marlux_tool, {"--weather", epw, "--spectra", dir.path + "s.csv"}).exit_code, 0);
    int file = -1;
    ASSERT_EQ(nc_open((dir.path + "s.nc").c_str(), NC_NOWRITE, &file), NC_NOERR);
    int dim = -1, var = -1;
    size_t length = 0;
    ASSERT_EQ(nc_inq_dimid(file, "time", &dim), NC_NOERR);
    ASSERT_EQ(nc_inq_dimlen(file, dim, &length), NC_NOERR);
    ASSERT_EQ(length, 6u);
    // One float for each hour and wavelength, 6 x 122 = 732. The length of the time dimension is
    // asserted above, before this buffer is filled.
    std::vector<float> global(6 * 122);
    ASSERT_EQ(nc_inq_varid(file, "global", &var), NC_NOERR);
    ASSERT_EQ(nc_get_var_float(file, var, global.data()), NC_NOERR);
    nc_close(file);
    const auto rows = csv_rows(read_file(dir.path + "s.csv"));
    ASSERT_EQ(rows.size(), 6u * 122u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Both sides run through the wavelengths of one hour before the next: k = 122 is the first
        // wavelength of the second hour. Cell 5 is the global column, one further than in --csv
        // output because the time comes first. The CSV text must read back as the very same float,
        // with no tolerance.
        ASSERT_EQ(global[k], std::strtof(rows[k].at(5).c_str(), nullptr)) << k;
    }
}

TEST(WeatherCommand, BadLinesAreNamedAndTheOthersGoOn) {
    scratch_directory dir;
    const std::string epw = dir.path + "bad.epw";
    std::string cut = epw_hour(3, 1, 10, "10", "100000", "10", "0.1", "0.2");
    // Forty characters reach just past field 13, so the pressure in field 10 is still there but
    // the water, aerosol and albedo fields are not. The cut also removes the line break, which is
    // put back so that the next hour keeps its own line.
    cut = cut.substr(0, 40) + "\n";
    write_file(epw, epw_header + epw_hour(3, 1, 9, "10", "100000", "10", "0.1", "0.2") + cut +
                        epw_hour(3, 1, 11, "ten", "100000", "10", "0.1", "0.2") +
                        epw_hour(3, 1, 12, "10", "100000", "10", "0.1", "0.2") +
                        epw_hour(3, 1, 13, "10", "100000", "10", "0.1", "0.2", 1900) +
                        epw_hour(2, 29, 12, "10", "100000", "10", "0.1", "0.2", 2004));
    const tool_run run = run_tool(marlux_tool, {"--weather", epw});
    EXPECT_EQ(run.exit_code, 1);
    const auto rows = csv_rows(run.out);
    ASSERT_EQ(rows.size(), 3u);  // hours 9 and 12 of March 1, and February 29 of a leap year
    EXPECT_EQ(rows[0][0], "2001-03-01T08:30:00");
    EXPECT_EQ(rows[1][0], "2001-03-01T11:30:00");
    EXPECT_EQ(rows[2][0], "2004-02-29T11:30:00");
    for (const std::string& expected :
         {epw + ":10: the line ends after", epw + ":11: field 7 (dry-bulb temperature) 'ten' is not a number",
          epw + ":13: "}) {
        // Each message must name the file and its line number, which is how a user finds the hour
        // that was dropped.
        EXPECT_NE(run.err.find(expected), std::string::npos) << expected << "\n" << run.err;
    }
    EXPECT_NE(run.err.find("1900"), std::string::npos) << run.err;

    // In one common year February 29 is left out, and said so.
    const tool_run common = run_tool(marlux_tool, {"--weather", epw, "--year", "2026"});
    EXPECT_EQ(csv_rows(common.out).size(), 3u);  // the year 1900 row now computes in 2026
    EXPECT_NE(common.err.find("1 hour of February 29 left out: 2026 is a common year"), std::string::npos)
        << common.err;

    // A file that cannot be read at all is a usage error.
    write_file(dir.path + "empty.epw", "");
    EXPECT_EQ(run_tool(marlux_tool, {"--weather", dir.path + "empty.epw"}).exit_code, 2);
    // An EPW file already states its site in the LOCATION line, so a latitude option beside it is
    // refused instead of one silently overriding the other.
    EXPECT_EQ(run_tool(marlux_tool, {"--weather", epw, "--lat", "10"}).exit_code, 2);
}

// A plain CSV takes its site from the options; each hour of --daily counts
// for its whole hour, and a day's total is the sum of its hours' rows.
TEST(WeatherCommand, PlainCsvAndDailySums) {
    scratch_directory dir;
    const std::string path = dir.path + "hours.csv";
    // The second hour leaves all five quantities empty and the third only its albedo, which gives
    // the three kinds of from_file entry checked below: all, none and some.
    write_file(path,
               "year,month,day,hour,pressure,temperature,water,aod,albedo\n"
               "2026,6,21,11,1005,28,1.5,0.1,0.25\n"
               "2026,6,21,12,,,,,\n"
               "2026,6,21,13,1004,29,1.6,0.12,\n"
               "2026,6,22,12,1004,29,1.6,0.12,0.3\n");
    const std::vector<std::string> site = {"--weather", path, "--lat", "43.61", "--lon", "3.88", "--tz", "1"};
    const tool_run rows = run_tool(marlux_tool, site);
    ASSERT_EQ(rows.exit_code, 0) << rows.err;
    const auto header = header_of(rows.out);
    const auto table = csv_rows(rows.out);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].back(), "pressure+temperature+water+aod+albedo");
    EXPECT_EQ(table[1].back(), "none");
    EXPECT_EQ(table[2].back(), "pressure+temperature+water+aod");
    std::vector<std::string> daily_args = site;
    daily_args.push_back("--daily");
    const tool_run daily = run_tool(marlux_tool, daily_args);
    ASSERT_EQ(daily.exit_code, 0) << daily.err;
    const auto days = csv_rows(daily.out);
    const auto day_header = header_of(daily.out);
    ASSERT_EQ(days.size(), 3u);  // two days and the total
    EXPECT_EQ(days[0][0], "2026-06-21");
    EXPECT_EQ(column(days[0], day_header, "hours_covered"), "3");
    double sum = 0.0;
    // The first three rows are the hours of June 21. Each stands for one hour, so its W/m2 counts
    // as the same number of Wh/m2 and a plain sum gives the day. The relative tolerance of 1e-6
    // leaves room for the rounding of printed values.
    for (int k = 0; k < 3; ++k) sum += std::stod(column(table[k], header, "global_horizontal_W_m2"));
    EXPECT_NEAR(std::stod(column(days[0], day_header, "global_horizontal_Wh_m2")), sum, sum * 1e-6);
    EXPECT_EQ(days[2][0], "total");
    // Three hours of June 21 and one of June 22.
    EXPECT_EQ(column(days[2], day_header, "hours_covered"), "4");

    // The plots of the hours: PNG files, written whole.
    std::vector<std::string> plots = site;
    plots.insert(plots.end(), {"--plot", dir.path + "course.png", "--plot-spectra", dir.path + "map.png", "-o",
                               dir.path + "rows.csv"});
    const tool_run drawn = run_tool(marlux_tool, plots);
    ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
    for (const char* name : {"course.png", "map.png"}) {
        // The first eight bytes are the signature that every PNG file begins with.
        EXPECT_EQ(read_file(dir.path + name).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
    }
    // The whole directory is compared, not just the expected names, so a temporary file left
    // behind fails the test too.
    EXPECT_EQ(directory_entries(dir.path), (std::vector<std::string>{"course.png", "hours.csv", "map.png", "rows.csv"}));
}

// "DIR/" at the start of an argument stands for the case's directory.
std::vector<std::string> in_directory(std::vector<std::string> args, const std::string& dir) {
    // The arguments are a copy, so the table of cases stays unchanged for other runs. The
    // directory's path already ends in a slash, which is why all four characters of "DIR/" are
    // dropped: DIR/./p.png keeps its "./".
    for (std::string& a : args) {
        if (a.rfind("DIR/", 0) == 0) a = dir + a.substr(4);
    }
    return args;
}

// The hours' outputs are one job: two of them on one file are refused before
// any hour is computed, with both options named, and nothing is written.
TEST(WeatherCommand, TwoOutputsOnOneFileAreRefused) {
    // The pairs differ in how they hide the clash: the same text, another spelling of one path,
    // and a symbolic link. p.png and s.nc do not exist when the tool starts, so the check must
    // also work for files not yet created.
    const std::vector<std::vector<std::string>> cases = {
        {"--output", "DIR/a.csv", "--spectra", "DIR/a.csv"},
        {"--plot", "DIR/p.png", "--plot-spectra", "DIR/./p.png"},
        {"--spectra", "DIR/s.nc", "--output", "DIR/s.nc"},
        {"--daily", "--output", "DIR/link.csv", "--spectra", "DIR/a.csv"},  // link.csv -> a.csv
    };
    for (const std::vector<std::string>& options : cases) {
        scratch_directory dir;
        const std::string epw = dir.path + "site.epw";
        write_file(epw, epw_header + epw_hour(1, 15, 12, "24.5", "101100", "21", "0.123", "0.18") +
                            epw_hour(1, 15, 13, "24.5", "101100", "21", "0.123", "0.18"));
        write_file(dir.path + "a.csv", "old\n");
        ASSERT_EQ(symlink((dir.path + "a.csv").c_str(), (dir.path + "link.csv").c_str()), 0);
        const std::vector<std::string> before = directory_entries(dir.path);
        std::vector<std::string> args = {"--weather", epw};
        for (const std::string& a : in_directory(options, dir.path)) args.push_back(a);
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(marlux_tool, args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        // Starts at 2 to skip --weather and its file, which are not part of the clash. A value
        // that begins with the directory belongs to the option just before it, so the message must
        // contain, for instance, "--plot" followed by that path. A flag without a value, such as
        // --daily, is passed over.
        for (std::size_t i = 2; i + 1 < args.size(); ++i) {
            if (args[i + 1].rfind(dir.path, 0) == 0) {
                EXPECT_NE(run.err.find(args[i] + " " + args[i + 1]), std::string::npos) << run.err;
            }
        }
        EXPECT_NE(run.err.find("the same file as"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(directory_entries(dir.path), before);
        EXPECT_EQ(read_file(dir.path + "a.csv"), "old\n");
    }
    // Standard output redirected to the file that --spectra names.
    scratch_directory dir;
    const std::string epw = dir.path + "site.epw";
    write_file(epw, epw_header + epw_hour(1, 15, 12, "24.5", "101100", "21", "0.123", "0.18"));
    // The third argument sends the tool's standard output to that file. The redirection itself
    // creates it, so it is expected to exist afterwards, but empty.
    const tool_run run = run_tool(marlux_tool, {"--weather", epw, "--spectra", dir.path + "s.csv"}, dir.path + "s.csv");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("standard output: the same file as --spectra"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir.path + "s.csv"), "");
    EXPECT_EQ(directory_entries(dir.path), (std::vector<std::string>{"s.csv", "site.epw"}));
}

// An output that cannot be written (a read-only file) fails the job before
// any hour is computed: every other file of the job keeps its old content,
// nothing reaches standard output, and no temporary file is left.
TEST(WeatherCommand, AnOutputThatCannotBeWrittenKeepsEveryOtherOutput) {
    const struct {
        std::vector<std::string> options;
        const char* read_only;  // of the files the options name, in DIR
    } cases[] = {
        {{"--output", "DIR/rows.csv", "--spectra", "DIR/s.nc", "--plot", "DIR/ro.png"}, "ro.png"},
        {{"--spectra", "DIR/s.csv", "--plot-spectra", "DIR/ro.svg"}, "ro.svg"},
        {{"--daily", "--output", "DIR/rows.csv", "--plot", "DIR/p.png", "--spectra", "DIR/ro.csv"}, "ro.csv"},
        {{"--output", "DIR/ro.csv", "--plot", "DIR/p.png", "--plot-spectra", "DIR/m.png"}, "ro.csv"},
    };
    for (const auto& c : cases) {
        scratch_directory dir;
        const std::string epw = dir.path + "site.epw";
        write_file(epw, epw_header + epw_hour(1, 15, 12, "24.5", "101100", "21", "0.123", "0.18") +
                            epw_hour(1, 15, 13, "24.5", "101100", "21", "0.123", "0.18"));
        std::vector<std::string> args = {"--weather", epw};
        std::vector<std::string> old_files;
        for (const std::string& a : in_directory(c.options, dir.path)) {
            args.push_back(a);
            // Only values inside the directory are output files; option names are passed on
            // without a file being made for them.
            if (a.rfind(dir.path, 0) != 0) continue;
            write_file(a, "old\n");
            old_files.push_back(a);
        }
        // Done after the old content is written, because the mode would stop an ordinary user's
        // write_file as well.
        ASSERT_EQ(chmod((dir.path + c.read_only).c_str(), 0444), 0);
        const std::vector<std::string> before = directory_entries(dir.path);
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(marlux_tool, args);
        EXPECT_EQ(run.exit_code, 3) << run.err;
        EXPECT_NE(run.err.find("cannot write " + dir.path + c.read_only + ": the file is read-only"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        // Includes the read-only file itself. Together with the unchanged directory listing this
        // shows that nothing was replaced, added or removed.
        for (const std::string& file : old_files) EXPECT_EQ(read_file(file), "old\n") << file;
        EXPECT_EQ(directory_entries(dir.path), before);
    }
}

// Each row of a tracker run is computed again as a fixed plane, using the tilt and aspect exactly
// as printed. The tracker therefore has to compute with the angles it shows: if it used finer ones
// internally, the irradiances could differ in their last digits.
TEST(TrackerCommand, RowsAreFixedPlanesAtTheOrientationShown) {
    const std::vector<std::string> day = {"--from", "2026-03-20T06:30", "--to", "2026-03-20T18:00", "--step", "90min",
                                          "--lat", "30", "--lon", "15", "--tz", "1"};
    std::vector<std::string> args = day;
    args.insert(args.end(), {"--single-axis", "--gcr", "0.45", "--axis-tilt", "5"});
    const tool_run run = run_tool(marlux_tool, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto header = header_of(run.out);
    const auto rows = csv_rows(run.out);
    // Steps of 90 minutes from 06:30 give eight instants, the last at 17:00, since 18:30 lies past
    // the end. The bound accepts seven.
    ASSERT_GE(rows.size(), 7u);
    for (const auto& row : rows) {
        // Cuts 2026-03-20T06:30:00 down to 2026-03-20T06:30, the form in which the time options
        // are given here.
        const std::string time = row[0].substr(0, 16);
        const tool_run plane =
            run_tool(marlux_tool, {"--from", time, "--to", time, "--lat", "30", "--lon", "15", "--tz", "1", "--tilt",
                                   column(row, header, "surface_tilt_deg"), "--aspect",
                                   column(row, header, "surface_aspect_deg")});
        ASSERT_EQ(plane.exit_code, 0) << plane.err;
        const auto plane_header = header_of(plane.out);
        const auto plane_row = csv_rows(plane.out).at(0);
        SCOPED_TRACE(time);
        if (column(row, header, "surface_tilt_deg") == "0") continue;  // horizontal: no surface columns
        for (const char* name : {"global_surface_W_m2", "diffuse_surface_W_m2", "global_horizontal_W_m2"}) {
            // Compared as text and by column name, because the tracker rows have columns that the
            // fixed plane's rows lack.
            EXPECT_EQ(column(row, header, name), column(plane_row, plane_header, name)) << name;
        }
    }
    // One instant's JSON turns the rows as the series does.
    const auto& late = rows.back();
    const tool_run one = run_tool(marlux_tool, {"--time", late[0].substr(0, 16), "--lat", "30", "--lon", "15", "--tz",
                                                "1", "--single-axis", "--gcr", "0.45", "--axis-tilt", "5", "--json"});
    ASSERT_EQ(one.exit_code, 0) << one.err;
    const auto document = nlohmann::json::parse(one.out);
    // Both sides are read as float, so the JSON and the CSV may print different numbers of digits
    // as long as they mean the same single-precision value.
    EXPECT_EQ(document.at("single_axis_tracker").at("rotation_deg").get<float>(),
              std::strtof(column(late, header, "tracker_rotation_deg").c_str(), nullptr));
    EXPECT_EQ(document.at("inputs").at("surface").at("tilt_deg").get<float>(),
              std::strtof(column(late, header, "surface_tilt_deg").c_str(), nullptr));
    // Without --single-axis the rows have no tracker columns.
    EXPECT_EQ(header_of(run_tool(marlux_tool, day).out)[3], "extraterrestrial_W_m2");
}

// Each message is only a part of what must appear on standard error, so the rest of the wording
// may change. The values lie on or just past the limits where these are known: a ratio of 0 is
// refused because its range is open at 0, and 91 is one degree beyond the largest rotation limit.
TEST(TrackerCommand, SettingsThatCannotBeAreRefused) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--single-axis", "--tilt", "20"}, "--tilt excludes --single-axis"},
        {{"--single-axis", "--aspect", "200"}, "excludes"},
        {{"--single-axis", "--track"}, "excludes"},
        {{"--single-axis", "--gcr", "0"}, "--gcr 0: the ground coverage ratio lies outside (0, 1]"},
        {{"--single-axis", "--gcr", "1.5"}, "--gcr 1.5"},
        {{"--single-axis", "--max-angle", "91"}, "--max-angle 91: the rotation limit lies outside 0..90 degrees"},
        {{"--single-axis", "--axis-tilt", "-5"}, "--axis-tilt -5"},
        {{"--single-axis", "--stow-angle", "70"}, "--stow-angle 70: the stow angle lies beyond"},
        {{"--gcr", "0.4"}, "--gcr requires --single-axis"},
    };
    for (const auto& c : cases) {
        const tool_run run = run_tool(marlux_tool, c.args);
        EXPECT_EQ(run.exit_code, 2) << label_of(c.args);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << label_of(c.args) << "\n" << run.err;
    }
}

// The tool's own global spectrum at 10:00 is written out and handed back as the reference. With
// measured and reference spectrum equal, the two sides of the factor cancel and it must be 1
// whatever the response curve looks like.
TEST(MismatchCommand, TheOwnSpectrumAsReferenceGivesOne) {
    scratch_directory dir;
    const tool_run bands = run_tool(marlux_tool, {"--time", "2026-06-21T10:00", "--csv"});
    ASSERT_EQ(bands.exit_code, 0) << bands.err;
    std::string reference = "wavelength_um,global\n";
    // Cell 0 is the wavelength and cell 4 the global irradiance. The text is copied unchanged, so
    // no digits are lost on the way into the reference file.
    for (const auto& row : csv_rows(bands.out)) reference += row.at(0) + "," + row.at(4) + "\n";
    write_file(dir.path + "reference.csv", reference);
    write_file(dir.path + "response.csv", "wavelength_um,response\n0.3,0\n0.6,0.5\n0.9,1\n1.15,0\n");
    const tool_run run = run_tool(marlux_tool, {"--from", "2026-06-21T09:00", "--to", "2026-06-21T11:00", "--step",
                                                "1h", "--response", dir.path + "response.csv", "--reference",
                                                dir.path + "reference.csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto header = header_of(run.out);
    const auto rows = csv_rows(run.out);
    ASSERT_EQ(rows.size(), 3u);
    // Row 1 is 10:00, the instant the reference was taken from; the rows before and after it are
    // an hour away.
    EXPECT_EQ(column(rows[1], header, "mismatch_factor"), "1");
    EXPECT_NE(column(rows[0], header, "mismatch_factor"), "1");  // another hour, another spectrum
    // The range used is that of the response file, whose first and last wavelengths are 0.3 and
    // 1.15.
    EXPECT_EQ(column(rows[1], header, "mismatch_from_um"), "0.3");
    EXPECT_EQ(column(rows[1], header, "mismatch_to_um"), "1.15");
    // One instant: its JSON states the factor, the range and the rule.
    const tool_run one = run_tool(marlux_tool, {"--time", "2026-06-21T10:00", "--json", "--response",
                                                dir.path + "response.csv", "--reference", dir.path + "reference.csv"});
    ASSERT_EQ(one.exit_code, 0) << one.err;
    const auto document = nlohmann::json::parse(one.out);
    const auto& m = document.at("spectral_mismatch");
    // Exact equality is intended: identical spectra have to give identical integrals, so not even
    // a rounding difference may remain.
    EXPECT_EQ(m.at("factor").get<double>(), 1.0);
    EXPECT_EQ(m.at("from_um").get<double>(), 0.3);
    EXPECT_EQ(m.at("to_um").get<double>(), 1.15);
    EXPECT_EQ(m.at("rule").get<std::string>(), "trapezoid");
    EXPECT_EQ(run_tool(marlux_tool, {"--reference", dir.path + "reference.csv"}).exit_code, 2);  // needs --response
}

}  // namespace
