// Both commands under bad input and failing outputs: every write is checked,
// a file appears whole or not at all, and every bad input is named.
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.h"

namespace {

// "DIR/" in an argument stands for the case's scratch directory.
std::vector<std::string> in_directory(std::vector<std::string> args, const std::string& dir) {
    // The arguments were taken by value, so the caller's table keeps its "DIR/" and can be
    // expanded again for another directory.
    for (std::string& a : args) {
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test. The slash is dropped together with "DIR", so dir must end in one: "DIR/rows.csv"
        // becomes dir followed by "rows.csv".
        if (a.rfind("DIR/", 0) == 0) a = dir + a.substr(4);
    }
    return args;
}

// One run of a command with its expected exit code, pieces of its error text and remaining files.
// The names in files_left are compared as an ordered list, so they have to stand in the order
// directory_entries returns, which is alphabetical in these tables.
struct output_case {
    const char* tool;
    std::vector<std::string> args;
    const char* standard_output;  // a path, or "" to capture it
    int exit_code;
    std::vector<const char*> message;
    std::vector<std::string> files_left;  // what the scratch directory holds afterwards
};

// Writing to /dev/full fails with "No space left on device", which gives a full disk without
// needing one. Exit code 3 means that an output failed. The cases with two or three outputs let
// one of them fail and then look for remains of the others.
TEST(ToolOutput, EveryWriteIsCheckedAndFilesAppearWholeOrNotAtAll) {
    // Ten days by the minute with both ends included, 10 x 1440 = 14400 rows, so the output is far
    // larger than a usual stream buffer.
    const std::vector<std::string> year_series = {"--from", "2026-01-01T00:00", "--to", "2026-01-10T23:59", "--step",
                                                  "1min"};
    std::vector<std::string> series_to_file = year_series;
    series_to_file.insert(series_to_file.end(), {"--output", "DIR/rows.csv"});
    const output_case cases[] = {
        {MARLUX_TOOL, {"--csv"}, "/dev/full", 3, {"standard output", "No space left on device"}, {}},
        {MARLUX_TOOL, {"--summary"}, "/dev/full", 3, {"standard output"}, {}},
        {KESTRUM_TOOL, {"--json"}, "/dev/full", 3, {"standard output", "No space left on device"}, {}},
        {KESTRUM_TOOL, year_series, "/dev/full", 3, {"standard output", "No space left on device"}, {}},
        // A failed output leaves none of the others behind, nor a temporary file.
        {MARLUX_TOOL, {"--plot", "DIR/sky.png", "--output", "DIR/bands.csv", "--csv"}, "/dev/full", 3,
         {"standard output"}, {}},
        {MARLUX_TOOL, {"--plot", "DIR/sky.svg", "--output", "DIR/no/such/bands.csv"}, "", 3,
         {"DIR/no/such/bands.csv", "No such file or directory"}, {}},
        {MARLUX_TOOL, {"--output", "DIR/bands.csv", "--plot", "DIR/no/such/sky.png"}, "", 3, {"sky.png"}, {}},
        // Success: the files under their own names, endings in any case.
        {MARLUX_TOOL, {"--output", "DIR/BANDS.JSON", "--plot", "DIR/Sky.SVG", "--csv"}, "", 0, {},
         {"BANDS.JSON", "Sky.SVG"}},
        {KESTRUM_TOOL, series_to_file, "", 0, {}, {"rows.csv"}},
    };
    for (const output_case& c : cases) {
        // A fresh directory for each case, so that files_left describes this run alone and no file
        // of an earlier case can hide a missing one.
        const scratch_directory scratch;
        const std::string& dir = scratch.path;
        const std::vector<std::string> args = in_directory(c.args, dir);
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(c.tool, args, c.standard_output);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        // Each piece is copied into a string because the expected messages use "DIR/" too, and the
        // real path is known only once the scratch directory exists.
        for (std::string piece : c.message) {
            if (piece.rfind("DIR/", 0) == 0) piece = dir + piece.substr(4);
            EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
        }
        // The whole list is compared instead of looking up the expected names, so an unexpected
        // entry fails the case as well.
        EXPECT_EQ(directory_entries(dir), c.files_left);
    }
}

// The same results are asked for by different routes and the bytes compared: a file against
// standard output, and "-" against no --output at all.
TEST(ToolOutput, FilesHoldWhatStandardOutputWouldAndDashIsStandardOutput) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const tool_run csv = run_tool(MARLUX_TOOL, {"--csv"});
    const tool_run json = run_tool(MARLUX_TOOL, {"--json"});
    // Neither --json nor --csv is given here, so the format can come only from the file's ending,
    // and the odd capitals show that its case does not matter.
    ASSERT_EQ(run_tool(MARLUX_TOOL, {"--output", dir + "bands.Json"}).exit_code, 0);
    EXPECT_EQ(read_file(dir + "bands.Json"), json.out);
    const tool_run dash = run_tool(MARLUX_TOOL, {"--output", "-"});
    EXPECT_EQ(dash.exit_code, 0) << dash.err;
    // A dash has no ending to go by, and the result has to be the same CSV that --csv prints.
    EXPECT_EQ(dash.out, csv.out);

    // A day in steps of ten minutes, both ends included: 24 x 6 + 1 = 145 rows.
    const std::vector<std::string> series = {"--from", "2026-03-01T00:00", "--to", "2026-03-02T00:00", "--step",
                                             "10min"};
    std::vector<std::string> to_file = series;
    to_file.insert(to_file.end(), {"--output", dir + "rows.csv"});
    const tool_run written = run_tool(KESTRUM_TOOL, to_file);
    ASSERT_EQ(written.exit_code, 0) << written.err;
    // Rows that go to a file must not appear on standard output as well.
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(read_file(dir + "rows.csv"), run_tool(KESTRUM_TOOL, series).out);
}

// A path that names a device is written directly, by the commands and by the
// plot and NetCDF writers alike: no temporary file beside it, nothing renamed.
TEST(ToolOutput, FilesThroughALinkToADeviceAreWrittenDirectly) {
    // One directory serves the four cases, so the listing after the loop covers what any of them
    // left behind.
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const std::vector<std::string> series = {"--from", "2026-06-21T04:00", "--to", "2026-06-21T20:00", "--step",
                                             "1h"};
    // The first member is the name of the link, the second the options that write to it. The two
    // must name the same file, or the command would create an ordinary file beside an unused link.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"sky.png", {"--plot", "DIR/sky.png"}},
        {"rows.csv", {"--output", "DIR/rows.csv"}},
        {"day.svg", {"--plot", "DIR/day.svg"}},
        {"spectra.nc", {"--spectra", "DIR/spectra.nc"}},
    };
    for (const auto& [name, options] : cases) {
        // The link has to exist before the command runs, since the command decides how to write
        // from what it finds at that path.
        ASSERT_EQ(symlink("/dev/null", (dir + name).c_str()), 0);
        std::vector<std::string> args = in_directory(options, dir);
        // The sky plot is made for a single instant, while the other three outputs are given the
        // hourly series from 04:00 to 20:00, which is 17 rows.
        if (std::string(name) != "sky.png") args.insert(args.begin(), series.begin(), series.end());
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(MARLUX_TOOL, args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
    }
    // The four link names and nothing else: a temporary file left by one of the runs would show up
    // as a fifth entry.
    EXPECT_EQ(directory_entries(dir), (std::vector<std::string>{"day.svg", "rows.csv", "sky.png", "spectra.nc"}));
}

// A small file system that fills up: the file being replaced stays as it
// was, and no temporary file is left. Needs a private mount namespace (root
// or user namespaces); skipped where the machine does not give one.
TEST(ToolOutput, AFullFileSystemLeavesTheOldFileAsItWas) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    // The script mounts 64 KiB over the scratch directory, puts an old file there and lets the
    // command replace it. Four days by the minute make 5761 rows, and their 19-character time
    // stamps alone need about 109 kB, so the space must run out. The steps after the mount are
    // joined by semicolons so that they go on after the command fails, and "$?" is read directly
    // after it. "ls -A" lists names that begin with a dot too.
    const std::string script = "mount -t tmpfs -o size=64k tmpfs " + dir + " || exit 99; echo old > " + dir +
                               "rows.csv; " + KESTRUM_TOOL +
                               " --from 2026-01-01T00:00 --to 2026-01-05T00:00 --step 1min --output " + dir +
                               "rows.csv; echo \"exit $?\"; ls -A " + dir + "; cat " + dir + "rows.csv";
    // Mapping the user to root inside new namespaces is what allows the mount without real root
    // rights, and the mount is not seen outside them.
    const tool_run run = run_tool("/usr/bin/unshare", {"--mount", "--map-root-user", "sh", "-c", script});
    // The script's own status is that of its last command, cat, so a failing tool does not cause a
    // skip. A nonzero status or a missing "exit" line means that the mount or unshare itself did
    // not work.
    if (run.exit_code != 0 || run.out.find("exit") == std::string::npos) {
        GTEST_SKIP() << "no private mount namespace here: " << run.err;
    }
    // Three facts in one comparison: the command reported a failed output, rows.csv is the only
    // entry, and its content is still the old one.
    EXPECT_EQ(run.out, "exit 3\nrows.csv\nold\n");
    EXPECT_NE(run.err.find("rows.csv: No space left on device"), std::string::npos) << run.err;
}

// One refused run. The pieces in absent guard against a message that blames an option or value
// that was fine or was never given.
struct input_case {
    const char* tool;
    std::vector<std::string> args;
    int exit_code;
    std::vector<const char*> message;  // pieces the message must contain
    std::vector<const char*> absent;   // pieces it must not
};

// Text that is malformed gives exit code 2 and a number outside its range gives 1: "--lat north"
// is the first kind, "--lat 95" the second. When several inputs are bad, the one run has to name
// them all, so a user need not correct them one at a time.
TEST(ToolInput, EveryBadInputIsNamedAtOnce) {
    const char* reflectance_form = "six wavelength=value pairs";
    // 1e39 is an ordinary double but lies above the largest float, about 3.4e38, so it counts as
    // malformed. An asymmetry of -1 is accepted, which is why that word must be absent beside the
    // bad latitude. The absent piece ") 0 " would betray a message quoting year 0 instead of the
    // year given.
    const input_case cases[] = {
        {MARLUX_TOOL, {"--output", ""}, 2, {"--output needs a file name"}, {}},
        {MARLUX_TOOL, {"--plot", ""}, 2, {"--plot needs a file name"}, {}},
        {MARLUX_TOOL, {"--plot", "-"}, 2, {"--plot needs a file name"}, {}},
        {KESTRUM_TOOL, {"--output", ""}, 2, {"--output needs a file name"}, {}},
        // Decimal notation only, finite, within a float.
        {MARLUX_TOOL, {"--angstrom", "nan"}, 2, {"--angstrom", "'nan' is not a number"}, {}},
        {MARLUX_TOOL, {"--angstrom", "inf"}, 2, {"--angstrom", "'inf'"}, {}},
        {MARLUX_TOOL, {"--angstrom", "1e39"}, 2, {"--angstrom", "'1e39'"}, {}},
        {MARLUX_TOOL, {"--lat", "0x10"}, 2, {"--latitude", "'0x10' is not a number"}, {}},
        {KESTRUM_TOOL, {"--threads", "0x10"}, 2, {"'0x10' is not a number"}, {}},
        // Every malformed value, then every rejected one, each on its line.
        {MARLUX_TOOL, {"--lat", "north", "--pressure", "high", "--ozone", "lots"}, 2,
         {"--latitude: 'north'", "--pressure: 'high'", "--ozone", "usage: marlux"}, {}},
        {MARLUX_TOOL, {"--aod", "11", "--water", "-1", "--asymmetry", "1.5", "--lat", "95", "--tilt", "200",
                       "--aspect", "400", "--temperature", "120"},
         1,
         {"aerosol optical depth", "precipitable water", "asymmetry", "latitude", "tilt", "aspect", "temperature"},
         {}},
        {MARLUX_TOOL, {"--asymmetry", "-1", "--lat", "95"}, 1, {"latitude"}, {"asymmetry"}},
        // The option given and its value, not --time nor a year never given.
        {KESTRUM_TOOL, {"--from", "2050-12-31T22:00", "--to", "2051-01-01T02:00"}, 1,
         {"year (--to 2051-01-01T02:00) 2051", "1950..2050"}, {"--time", "--from"}},
        {KESTRUM_TOOL, {"--from", "1949-12-31T23:00", "--to", "1950-01-01T01:00"}, 1,
         {"year (--from 1949-12-31T23:00) 1949"}, {"--to"}},
        {KESTRUM_TOOL, {"--from", "2026-01-01T00:00", "--to", "2026-1-02T00:00"}, 2, {"--to: '2026-1-02T00:00'"},
         {"--from"}},
        // The days of --events quote their own date.
        {KESTRUM_TOOL, {"--events", "--time", "2051-01-01T00:00"}, 1, {"year (--time 2051-01-01T00:00) 2051"},
         {") 0 "}},
        {KESTRUM_TOOL, {"--events", "--from", "1949-12-30T00:00", "--to", "1950-01-02T00:00"}, 1,
         {"year (--from 1949-12-30T00:00) 1949"}, {"--to", ") 0 "}},
        {MARLUX_TOOL, {"--time", "2026-13-01T12:00"}, 2, {"names a day that does not exist"}, {}},
        {MARLUX_TOOL, {"--time", "2026-06-21"}, 2, {"YYYY-MM-DDTHH:MM[:SS]"}, {}},
        // Each --reflectance mistake says what it is.
        {MARLUX_TOOL, {"--reflectance", "0.3=0.1,0.7=0.1"}, 2, {"2 pairs were given, not six", reflectance_form}, {}},
        {MARLUX_TOOL, {"--reflectance", "0.3=0.1,0.7=0.1,0.8=0.1,1.3=0.1,2.5=0.1,far=0.1"}, 2,
         {"the wavelength 'far' of 'far=0.1' is not a number"}, {}},
        {MARLUX_TOOL, {"--reflectance", "0.3=0.1,0.7=0.1,0.8=0.1,1.3=0.1,2.5=0.1,4.0:0.1"}, 2,
         {"'4.0:0.1' is not a wavelength=value pair"}, {}},
        {MARLUX_TOOL, {"--reflectance", "0.3=0.1,0.8=0.1,0.7=0.1,1.3=0.1,2.5=0.1,4.0=0.1"}, 2,
         {"not in ascending order", "'0.7=0.1' follows '0.8=0.1'"}, {}},
        {MARLUX_TOOL, {"--reflectance", "0.3=0.1,0.7=0.1,0.8=0.1,1.3=1.1,2.5=0.1,4.0=0.1"}, 2,
         {"the reflectance of '1.3=1.1' lies outside 0..1"}, {}},
        {MARLUX_TOOL, {"--reflectance", "dark"}, 2, {"'dark' is not a number", reflectance_form}, {}},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(label_of(c.args));
        const tool_run run = run_tool(c.tool, c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        // A refused run prints nothing on standard output, not even a header, so a program reading
        // it cannot take a fragment for a result.
        EXPECT_EQ(run.out, "");
        for (const char* piece : c.message) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
        for (const char* piece : c.absent) EXPECT_EQ(run.err.find(piece), std::string::npos) << run.err;
    }
}

// The version line must carry the program's own name, and the size announcement must come for a
// huge series but not for an ordinary one.
TEST(ToolInput, VersionAndTheAnnouncementOfAHugeSeries) {
    for (const char* tool : {MARLUX_TOOL, KESTRUM_TOOL}) {
        const tool_run run = run_tool(tool, {"--version"});
        EXPECT_EQ(run.exit_code, 0);
        // The part after the last slash. A path without a slash works too: npos + 1 wraps to 0 and
        // the whole string is taken.
        const std::string name = std::string(tool).substr(std::string(tool).rfind('/') + 1);
        EXPECT_EQ(run.out, name + " " + PROJECT_VERSION + "\n");
    }
    // A hundred years at one second: the row count and size come first.
    const tool_run huge = run_tool(
        KESTRUM_TOOL, {"--from", "1950-01-01T00:00", "--to", "2050-12-31T24:00", "--step", "1s"}, "/dev/full");
    // /dev/full makes the run end at a failed write, so the announcement can be tested without
    // producing the rows.
    EXPECT_EQ(huge.exit_code, 3);
    // 1950 up to the end of 2050 is 101 years with 25 leap days, 36890 days or 3187296000 seconds,
    // and one more row because both ends count. At about 60 bytes a row that makes 191 GB.
    EXPECT_NE(huge.err.find("3187296001 rows, about 191 GB"), std::string::npos) << huge.err;
    const tool_run ordinary = run_tool(KESTRUM_TOOL, {"--from", "2026-01-01T00:00", "--to", "2026-01-02T00:00"});
    // A series of one day has to run without any remark on standard error.
    EXPECT_EQ(ordinary.err, "");
}

}  // namespace
