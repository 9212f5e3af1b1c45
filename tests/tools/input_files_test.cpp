// The users' files through the commands: an output never replaces an input
// of its job, a file's faults are refused with their line before they can
// shift or double a value, an endless input is refused with a message, and
// the mismatch factor's undefined cases are named by their cause.
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.h"

namespace {

// Writes small input files, runs the commands on them as processes, and checks the exit code, the
// error text and what is left on disk. The constants below are sound files; a test damages one, or
// points an output at one, and expects the command to say so. Argument lists are put together with
// joined, and in_directory fills in the scratch directory where it is known only inside a loop.
// Exit code 2 stands for a refused job and 1 for one whose sound lines were still computed. Files
// are written in binary mode so that byte-order marks and line ends reach the command unchanged.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string weather_csv = "year,month,day,hour,pressure,water,aod\n2001,6,21,12,1013,1.5,0.1\n2001,6,21,13,1013,1.5,0.1\n";
// This response ends at 1.2 um and the reference below spans 0.3 to 4.0 um, so the pair overlaps
// and gives a defined mismatch factor.
const std::string response_csv = "wavelength_um,response\n0.3,0.1\n1.1,1\n1.2,0\n";
const std::string reference_csv = "wavelength_um,irradiance\n0.3,500\n4.0,10\n";
const std::string batch_csv = "latitude,longitude,time\n47,8,2026-06-21T12:00\n";
const std::vector<std::string> site = {"--lat", "47", "--lon", "8", "--tz", "1"};

// "DIR/" at the start of an argument stands for the case's directory.
std::vector<std::string> in_directory(std::vector<std::string> args, const std::string& dir) {
    // Works on the by-value copy, so the table of cases keeps its placeholders.
    for (std::string& a : args) {
        // rfind with position 0 matches a prefix and nothing further on. The four characters
        // "DIR/" are dropped, slash included, so dir must end in a slash itself.
        if (a.rfind("DIR/", 0) == 0) a = dir + a.substr(4);
    }
    return args;
}

// The first list is a copy, so shared pieces such as site can be reused.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct overwrite_case {
    const char* tool;
    std::vector<std::string> args;
    const char* input;     // the file that must stay as it was
    const char* message;   // a piece of the refusal
};

TEST(InputFiles, AnOutputNeverReplacesAnInput) {
    // The paths hold placeholders because each case gets its own directory later, in the loop.
    const std::vector<std::string> weather = joined({"--weather", "DIR/w.csv"}, site);
    const std::vector<std::string> mismatch = joined(
        {"--time", "2026-06-21T12:00", "--response", "DIR/r.csv", "--reference", "DIR/ref.csv"}, site);
    const std::vector<std::string> series =
        joined({"--from", "2026-06-21T10:00", "--to", "2026-06-21T12:00", "--step", "1h", "--response", "DIR/r.csv"},
               site);
    // The same input is reached by its plain path, by a path with "./" in it, by a hard link and
    // by a symbolic link on either side. Comparing the names as text would catch just the first of
    // these.
    const overwrite_case cases[] = {
        {MARLUX_TOOL, joined(weather, {"--output", "DIR/w.csv"}), "w.csv", "--output"},
        {MARLUX_TOOL, joined(weather, {"--output", "DIR/./w.csv"}), "w.csv", "--weather"},
        {MARLUX_TOOL, joined(weather, {"--spectra", "DIR/w.csv"}), "w.csv", "--spectra"},
        {MARLUX_TOOL, joined(weather, {"--plot", "DIR/hard.png"}), "w.csv", "--plot"},
        {MARLUX_TOOL, joined(weather, {"--output", "DIR/link.csv"}), "w.csv", "--weather"},
        {MARLUX_TOOL, joined(mismatch, {"--output", "DIR/r.csv"}), "r.csv", "--response"},
        {MARLUX_TOOL, joined(mismatch, {"--plot", "DIR/ref.svg"}), "ref.csv", "--reference"},
        {MARLUX_TOOL, joined(series, {"--output", "DIR/r.csv"}), "r.csv", "--response"},
        {MARLUX_TOOL, {"--input", "DIR/b.csv", "--output", "DIR/b.csv"}, "b.csv", "--input"},
        {KESTRUM_TOOL, {"--input", "DIR/b.csv", "--output", "DIR/b.csv"}, "b.csv", "--input"},
        {KESTRUM_TOOL, {"--input", "DIR/b-link.csv", "--output", "DIR/b.csv"}, "b.csv", "--input"},
    };
    for (const overwrite_case& c : cases) {
        // A new directory for each case, so an input overwritten by one case cannot disturb the
        // next.
        scratch_directory dir;
        write_file(dir.path + "w.csv", weather_csv);
        write_file(dir.path + "r.csv", response_csv);
        write_file(dir.path + "ref.csv", reference_csv);
        write_file(dir.path + "b.csv", batch_csv);
        // A hard link is a second name for the same file. The names end in .png and .svg so that
        // the plot option accepts the ending and the refusal comes from the file's identity.
        ASSERT_EQ(link((dir.path + "w.csv").c_str(), (dir.path + "hard.png").c_str()), 0);
        ASSERT_EQ(link((dir.path + "ref.csv").c_str(), (dir.path + "ref.svg").c_str()), 0);
        // The link's target is relative and is resolved from the directory that holds the link.
        ASSERT_EQ(symlink("w.csv", (dir.path + "link.csv").c_str()), 0);
        ASSERT_EQ(symlink("b.csv", (dir.path + "b-link.csv").c_str()), 0);
        // Taken before the run, to be compared byte for byte after it.
        const std::string before = read_file(dir.path + c.input);
        const std::vector<std::string> args = in_directory(c.args, dir.path);
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(c.tool, args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find("which this job reads"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(read_file(dir.path + c.input), before);
        // Catches a hidden file, such as a temporary one, left beside the inputs after the
        // refusal.
        for (const std::string& name : directory_entries(dir.path)) EXPECT_NE(name[0], '.') << name;
    }
}

// Each fault of a weather file is its line's problem: the other hours are
// computed, none is shifted or counted twice, and the exit code says so.
TEST(InputFiles, WeatherFileFaultsNeitherShiftNorDoubleAValue) {
    scratch_directory dir;
    const std::string path = dir.path + "w.csv";
    write_file(path,
               "\xEF\xBB\xBFyear,month,day,hour,pressure,water,aod\r\n"
               "2001,6,21,12,1013,1.5,0.1\r\n"
               "2001,6,21,13,1013,25,1.5,0.1\r\n"  // a decimal comma: one field too many
               "2001,6,21,12,1013,1.5,0.1\r\n"     // the same hour again
               "2001,6,21,14,1013,1.5,0.1\r\n");
    const tool_run rows = run_tool(MARLUX_TOOL, joined({"--weather", path}, site));
    // Code 1, not 2: rows are written, but some lines were left out.
    EXPECT_EQ(rows.exit_code, 1) << rows.err;
    const auto lines = csv_rows(rows.out);
    ASSERT_EQ(lines.size(), 2u) << rows.out;
    // Hour 12 covers 11:00 to 12:00 and its row carries the middle, 11:30. Hour 14 must still say
    // 13:30, which shows that the refused hour 13 leaves a gap and moves nothing.
    EXPECT_EQ(lines[0][0].substr(0, 16), "2001-06-21T11:30");
    EXPECT_EQ(lines[1][0].substr(0, 16), "2001-06-21T13:30");
    // The comma in "1013,25" splits the pressure in two, so seven values become eight and the
    // last, 0.1, is field 8.
    EXPECT_NE(rows.err.find(path + ":3: the line has 8 fields, its header 7 (field 8, '0.1'"), std::string::npos)
        << rows.err;
    EXPECT_NE(rows.err.find(path + ":4: hour 12 of 2001-06-21 again: line 2"), std::string::npos) << rows.err;

    const tool_run daily = run_tool(MARLUX_TOOL, joined({"--weather", path, "--daily"}, site));
    EXPECT_EQ(daily.exit_code, 1) << daily.err;
    const std::string header = daily.out.substr(0, daily.out.find('\n'));
    const auto days = csv_rows(daily.out);
    ASSERT_EQ(days.size(), 2u) << daily.out;  // the day and the total
    EXPECT_EQ(days[0].at(0), "2001-06-21");
    std::size_t column = 0;
    // The number of commas before a name in the header is the index of its column.
    for (std::size_t at = 0; at < header.find("hours_covered"); ++at) column += header[at] == ',';
    // Hours 12 and 14 are counted; 3 would mean that the repeated hour 12 had been added again.
    EXPECT_EQ(days[0].at(column), "2");
}

TEST(InputFiles, AnEndlessInputIsRefusedWithAMessage) {
    // /dev/zero gives bytes without end and without a line break, so a reader that waits for
    // either would not return. The three cases cover the weather, batch and response readers.
    for (const auto& [tool, args] :
         {std::pair{MARLUX_TOOL, joined({"--weather", "/dev/zero"}, site)},
          std::pair{KESTRUM_TOOL, std::vector<std::string>{"--input", "/dev/zero"}},
          std::pair{MARLUX_TOOL, joined({"--time", "2026-06-21T12:00", "--response", "/dev/zero"}, site)}}) {
        SCOPED_TRACE(label_of(args));
        const tool_run run = run_tool(tool, args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find("longer than 1 MiB"), std::string::npos) << run.err;
        // The message must stay short and must not echo the input.
        EXPECT_LT(run.err.size(), 1000u);
    }
}

TEST(InputFiles, BatchFilesOfEveryLineEndAndTheirFaults) {
    scratch_directory dir;
    const std::string rows = "47,8,2026-06-21T12:00{END}46,7,2026-06-21T13:00{END}";
    // Line feed, carriage return with line feed, and carriage return alone.
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        std::string text = "\xEF\xBB\xBFlatitude,longitude,time" + end + rows;
        // Replaces one five-character mark at a time and stops when find reports none. It ends
        // because no line end contains the mark.
        for (std::size_t at; (at = text.find("{END}")) != std::string::npos;) text.replace(at, 5, end);
        write_file(dir.path + "b.csv", text);
        const tool_run run = run_tool(KESTRUM_TOOL, {"--input", dir.path + "b.csv"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(csv_rows(run.out).size(), 2u) << run.out;
    }
    // A number of 100000 digits is far beyond the range of a double, and too long to be quoted in
    // full.
    const std::string huge(100000, '7');
    struct refused {
        std::string text;
        const char* message;
    };
    const refused cases[] = {
        {"latitude,longitude,time\n47,8\n", "line 2 has 2 fields, the header 3: column 'time' is missing"},
        {"latitude,longitude,time\n47,8,2026-06-21T12:00,1\n", "line 2 has 4 fields, the header 3"},
        {"latitude,longitude\n47," + huge + "\n", "is not a number"},
    };
    for (const refused& c : cases) {
        write_file(dir.path + "b.csv", c.text);
        const tool_run run = run_tool(KESTRUM_TOOL, {"--input", dir.path + "b.csv"});
        // Any code but 0 will do here; the text of the message is what is checked.
        EXPECT_NE(run.exit_code, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 300);
        EXPECT_LT(run.err.size(), 1000u) << "a huge field is quoted whole";
    }
}

TEST(InputFiles, AnUndefinedMismatchFactorNamesItsCause) {
    struct cause {
        std::string response;
        std::string reference;
        const char* message;
    };
    // In the third case each curve is positive somewhere, but the response is 0 from 0.51 um and
    // the reference is 0 up to 0.6 um, so their product is 0 throughout. In the fourth the
    // response ends at 1.2 um and the reference starts at 2. In the last the values look like
    // nanometres but the header names no unit.
    const cause cases[] = {
        // Positive only between two band wavelengths.
        {"wavelength_um,response\n0.41,0\n0.4105,1\n0.411,0\n", reference_csv, "the response is zero at every"},
        {response_csv, "wavelength_um,irradiance\n0.3,0\n4.0,0\n", "the reference spectrum integrates to zero"},
        {"wavelength_um,response\n0.3,1\n0.5,1\n0.51,0\n4,0\n", "wavelength_um,irradiance\n0.3,0\n0.6,0\n0.7,5\n4,5\n",
         "weighted by the response integrates to zero"},
        {response_csv, "wavelength_um,irradiance\n2,1\n4,1\n", "share no range of wavelengths"},
        {response_csv, "wavelength,irradiance\n300,1\n4000,1\n", "nanometres need a header"},
    };
    scratch_directory dir;
    for (const cause& c : cases) {
        SCOPED_TRACE(c.message);
        write_file(dir.path + "r.csv", c.response);
        write_file(dir.path + "ref.csv", c.reference);
        // One instant and a series must give the same refusal.
        for (const std::vector<std::string>& when :
             {std::vector<std::string>{"--time", "2026-06-21T12:00"},
              std::vector<std::string>{"--from", "2026-06-21T10:00", "--to", "2026-06-21T12:00", "--step", "1h"}}) {
            const tool_run run = run_tool(
                MARLUX_TOOL, joined(joined(when, {"--response", dir.path + "r.csv", "--reference", dir.path + "ref.csv"}),
                                    site));
            EXPECT_EQ(run.exit_code, 2) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            // The sun is up at these times, so lack of light must not be given as the cause.
            EXPECT_EQ(run.err.find("no light"), std::string::npos) << run.err;
        }
    }
    // A response that meets the reference gives a factor at noon.
    write_file(dir.path + "r.csv", response_csv);
    write_file(dir.path + "ref.csv", reference_csv);
    const tool_run lit = run_tool(MARLUX_TOOL, joined({"--time", "2026-06-21T12:00", "--summary", "--response",
                                                       dir.path + "r.csv", "--reference", dir.path + "ref.csv"},
                                                      site));
    EXPECT_EQ(lit.exit_code, 0) << lit.err;
    // The digit before the point fixes the factor below 1 without tying the test to its decimals.
    EXPECT_NE(lit.out.find("Spectral mismatch factor: 0."), std::string::npos) << lit.out;

    write_file(dir.path + "b.csv", batch_csv);
    // The response file is sound here, so the refusal is about using it with a batch.
    const tool_run batch = run_tool(MARLUX_TOOL, {"--input", dir.path + "b.csv", "--response", dir.path + "r.csv"});
    EXPECT_EQ(batch.exit_code, 2);
    EXPECT_NE(batch.err.find("--response applies to one instant"), std::string::npos) << batch.err;
}

}  // namespace
