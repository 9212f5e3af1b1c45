// The marlux command run as a process: its bands are the library's, option by
// option; its plots are real images; a rejected input gets a message and
// nothing else.
#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "marlux.h"
#include "run_tool.h"

namespace {

// Checks the command at MARLUX_TOOL against marlux() called in this process. A marlux_call holds
// the export's inputs in its own array layout, call_marlux turns it into a marlux_output, and
// expect_csv_equals compares that with the CSV the command printed. An option_case pairs
// command-line words with the call they should produce, so a value that lands in the wrong slot
// shows up as different numbers. The other tests look at the JSON, the summary, the pictures
// decoded with cairo, and the messages for the arguments in rejection_case.
struct marlux_call {
    int32_t units;
    float location[3];
    int32_t date_time[6];
    float weather[2];
    // Tilt, then aspect, in degrees. The table below expects --track to arrive as a tilt of -1.
    float surface[2];
    float atmosphere[5];  // Angstrom exponent, asymmetry, ozone, aerosol depth, water
    // Six wavelengths followed by their six reflectances. A first element of -1 asks for the
    // built-in reflectance; aggregate initialisation then sets the other eleven to zero.
    float ground[12];
};

// Index i means the same band in all five spectra, and axis[i] is that band's place on the
// wavelength or photon-energy axis.
struct marlux_output {
    int32_t status;
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS],
        axis[MARLUX_BANDS];
    float sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
};

// The call is taken by value, so whatever the export does with its arrays cannot change
// documented_default or a table entry that is used again.
marlux_output call_marlux(marlux_call in) {
    marlux_output out{};
    out.status = marlux(in.units, in.location, in.date_time, in.weather, in.surface, in.atmosphere, in.ground,
                        out.diffuse, out.direct, out.extraterrestrial, out.global, out.axis, out.sun_angles,
                        out.air_masses, out.day_numbers, out.shadowband);
    return out;
}

// The defaults the command documents: 43.61 N, 3.88 E, UTC+1, 2026-06-21
// 13:00:00, 1012 mbar, 25 C, horizontal, aerosol depth 0.08, Angstrom 1.14,
// asymmetry 0.65, ozone estimated, water 2 cm, built-in reflectance, energy.
constexpr marlux_call documented_default = {
    1, {43.61f, 3.88f, 1.0f}, {2026, 6, 21, 13, 0, 0}, {1012.0f, 25.0f}, {0.0f, 180.0f},
    {1.14f, 0.65f, -1.0f, 0.08f, 2.0f}, {-1.0f}};

// Every CSV field is the library's float, exactly.
void expect_csv_equals(const std::string& csv, const marlux_output& expected) {
    const auto rows = csv_rows(csv);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(MARLUX_BANDS));
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        ASSERT_EQ(rows[i].size(), 5u) << "band " << i + 1;
        // The order of the CSV columns, which is not the order of the fields in marlux_output:
        // axis, extraterrestrial, direct, diffuse, global. A new or moved column has to be changed
        // here and in the header the default test expects.
        const float want[5] = {expected.axis[i], expected.extraterrestrial[i], expected.direct[i],
                               expected.diffuse[i], expected.global[i]};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(std::strtof(rows[i][c].c_str(), nullptr), want[c]) << "band " << i + 1 << ", column " << c;
        }
    }
}

TEST(MarluxCommand, DefaultRunGivesTheLibrarysSpectraAsCsv) {
    const tool_run run = run_tool(MARLUX_TOOL, {});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Standard error must stay empty, so a warning on a default run would fail the test.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "wavelength_um,extraterrestrial_W_m2_um,direct_normal_W_m2_um,diffuse_W_m2_um,global_W_m2_um");
    const marlux_output expected = call_marlux(documented_default);
    ASSERT_EQ(expected.status, 0);
    expect_csv_equals(run.out, expected);
}

// The call is the hand-written translation of args. An option left out of args must appear in it
// with its documented default, as the pressure of 1012 does in the second case.
struct option_case {
    const char* name;
    std::vector<std::string> args;
    marlux_call call;
};

// Each option family reaches its own slot of the export's arrays.
TEST(MarluxCommand, OptionsReachTheExportUnchanged) {
    // The slots do not follow the order of the options: --aod 0.15 belongs in atmosphere[3] and
    // --angstrom 1.4 in atmosphere[0]. Pairs such as 0.3=0.05 are split, the wavelength to
    // ground[0] and the reflectance to ground[6], while a single 0.25 is repeated for all six
    // wavelengths. In the last case 24:00:00 must arrive as hour 24 of the same day, and an
    // Angstrom exponent of 0 as a given value, not as an absent one. That case also uses the long
    // option names.
    const option_case cases[] = {
        {"tilted plane, photon-energy units, explicit ozone, six reflectance pairs",
         {"--lat", "-33.92", "--lon", "18.42", "--tz", "2", "--time", "2026-12-21T10:15:30", "--pressure", "1005",
          "--temperature", "18", "--tilt", "30", "--aspect", "0", "--aod", "0.15", "--angstrom", "1.4",
          "--asymmetry", "0.7", "--ozone", "0.29", "--water", "1.2", "--reflectance",
          "0.3=0.05,0.7=0.08,0.8=0.3,1.3=0.35,2.5=0.2,4.0=0.1", "--units", "photon-energy", "--csv"},
         {3, {-33.92f, 18.42f, 2.0f}, {2026, 12, 21, 10, 15, 30}, {1005.0f, 18.0f}, {30.0f, 0.0f},
          {1.4f, 0.7f, 0.29f, 0.15f, 1.2f}, {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, 0.05f, 0.08f, 0.3f, 0.35f, 0.2f, 0.1f}}},
        {"sun-following surface, photon units, one reflectance for all wavelengths",
         {"--lat", "60.2", "--lon", "24.9", "--tz", "2", "--time", "2030-03-20T08:00", "--track", "--units",
          "photons", "--reflectance", "0.25", "--format", "csv"},
         {2, {60.2f, 24.9f, 2.0f}, {2030, 3, 20, 8, 0, 0}, {1012.0f, 25.0f}, {-1.0f, 180.0f},
          {1.14f, 0.65f, -1.0f, 0.08f, 2.0f}, {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}}},
        {"west of Greenwich, end of the day as 24:00:00, Angstrom exponent 0",
         {"--latitude", "35.1", "--longitude", "-106.6", "--time-zone", "-7", "--time", "2027-09-01T24:00:00",
          "--angstrom", "0", "--aerosol-depth", "0.3", "--tilt", "45", "--aspect", "270"},
         {1, {35.1f, -106.6f, -7.0f}, {2027, 9, 1, 24, 0, 0}, {1012.0f, 25.0f}, {45.0f, 270.0f},
          {0.0f, 0.65f, -1.0f, 0.3f, 2.0f}, {-1.0f}}},
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_run run = run_tool(MARLUX_TOOL, c.args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const marlux_output expected = call_marlux(c.call);
        // A call the library refused would leave nothing meaningful to compare, so its status is
        // asserted before the bands.
        ASSERT_EQ(expected.status, 0);
        expect_csv_equals(run.out, expected);
    }
}

TEST(MarluxCommand, JsonCarriesTheBandsAndTheSunExactly) {
    const tool_run run = run_tool(MARLUX_TOOL, {"--format", "json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    const marlux_output expected = call_marlux(documented_default);
    ASSERT_EQ(document["bands"]["global"].size(), static_cast<std::size_t>(MARLUX_BANDS));
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        // The JSON number is parsed as a double and narrowed to float here, so equality requires
        // the command to write enough digits to recover the float.
        EXPECT_EQ(document["bands"]["global"][i].get<float>(), expected.global[i]) << "band " << i + 1;
        EXPECT_EQ(document["bands"]["wavelength_um"][i].get<float>(), expected.axis[i]) << "band " << i + 1;
    }
    EXPECT_EQ(document["sun"]["zenith_deg"].get<float>(), expected.sun_angles[0]);
    EXPECT_EQ(document["sun"]["day_of_year"].get<int>(), 172);  // 21 June of a common year
}

TEST(MarluxCommand, SummaryGivesBroadbandTotalsAndSaysWhenTheSunIsDown) {
    const tool_run day = run_tool(MARLUX_TOOL, {"--summary"});
    ASSERT_EQ(day.exit_code, 0) << day.err;
    EXPECT_NE(day.out.find("day of year 172"), std::string::npos) << day.out;
    // The phrase must be missing by day as well as present at night; a summary that printed it at
    // all times would pass the night check below.
    EXPECT_EQ(day.out.find("below the horizon"), std::string::npos) << day.out;
    // 0.3 to 4.0 um holds about 97% of the solar constant, 1361 W/m2, and the
    // sun is about 3% farther than on average at midsummer: roughly 1290 W/m2.
    const std::size_t at = day.out.find("extraterrestrial");
    ASSERT_NE(at, std::string::npos) << day.out;
    // "extraterrestrial" has 16 letters, so the number is read right behind the word; strtod skips
    // the blanks in between. The summary must therefore keep this total next to the first use of
    // the word.
    const double extraterrestrial = std::strtod(day.out.c_str() + at + 16, nullptr);
    // The limits lie 40 W/m2 on either side of the estimate of 1290, wide enough for the rounding
    // in that estimate.
    EXPECT_GT(extraterrestrial, 1250.0);
    EXPECT_LT(extraterrestrial, 1330.0);

    const tool_run night = run_tool(MARLUX_TOOL, {"--summary", "--time", "2026-06-21T23:30:00"});
    ASSERT_EQ(night.exit_code, 0) << night.err;
    EXPECT_NE(night.out.find("The sun is below the horizon"), std::string::npos) << night.out;
}

TEST(MarluxCommand, PlotIsAValidPngOrSvg) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const tool_run png_run = run_tool(MARLUX_TOOL, {"--plot", dir + "spectrum.png", "--csv"});
    ASSERT_EQ(png_run.exit_code, 0) << png_run.err;
    // Cairo returns a surface object even when the file is missing or damaged, so the status, not
    // the pointer, tells whether the PNG could be decoded.
    cairo_surface_t* image = cairo_image_surface_create_from_png((dir + "spectrum.png").c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 960);
    EXPECT_EQ(cairo_image_surface_get_height(image), 600);
    // Not a blank canvas: some pixels are neither white nor the same colour.
    cairo_surface_flush(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    // Rows are addressed by the stride because cairo may pad them; it is a count of bytes, not of
    // pixels.
    const int stride = cairo_image_surface_get_stride(image);
    int dark = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 960; ++x) {
            // A pixel takes four bytes, and on a little-endian machine byte 1 is green. With a
            // stride of 3840, the pixel at x = 10, y = 2 is tested at byte 2 * 3840 + 40 + 1 =
            // 7721.
            if (pixels[y * stride + 4 * x + 1] < 128) ++dark;
        }
    }
    // More than 1000 of the 576000 pixels must be dark, which a white canvas or a stray mark
    // cannot reach.
    EXPECT_GT(dark, 1000);
    cairo_surface_destroy(image);

    const tool_run svg_run = run_tool(MARLUX_TOOL, {"--plot", dir + "spectrum.svg", "--csv"});
    ASSERT_EQ(svg_run.exit_code, 0) << svg_run.err;
    const std::string svg = read_file(dir + "spectrum.svg");
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The closing quote is left out on purpose of the search, so a unit such as pt may follow the
    // number.
    EXPECT_NE(svg.find("width=\"960"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// In this table exit code 1 stands for a value outside its range and 2 for arguments that cannot
// be read or combined.
struct rejection_case {
    std::vector<std::string> args;
    int exit_code;
    std::vector<const char*> message;  // pieces the message must contain
};

// A rejected input: exit code, a message naming the input and its range,
// nothing on standard output, no files written.
TEST(MarluxCommand, RejectedInputsGetAMessageAndNoOutput) {
    // Many values lie just past a limit, such as a longitude of -180.5. An asymmetry of exactly 1
    // is refused because that range excludes its ends. Latitude 95 with pressure -1 must name
    // both, so checking cannot stop at the first bad value. 2026 has no 29 February, and 24:30 is
    // refused although 24:00:00 is accepted above.
    const rejection_case cases[] = {
        {{"--lat", "95"}, 1, {"latitude", "95", "-90..90"}},
        {{"--lon", "-180.5"}, 1, {"longitude", "-180..180"}},
        {{"--tz", "14.5"}, 1, {"time zone", "14.5", "-14..14"}},
        {{"--time", "1949-12-31T12:00:00"}, 1, {"year", "1949", "1950..2050"}},
        {{"--pressure", "2000.5"}, 1, {"pressure", "0..2000"}},
        {{"--temperature", "-101"}, 1, {"temperature", "-100..100"}},
        {{"--tilt", "181"}, 1, {"tilt", "-180..180"}},
        {{"--aspect", "-361"}, 1, {"aspect", "-360..360"}},
        {{"--aod", "10.5"}, 1, {"aerosol optical depth", "0..10"}},
        {{"--water", "-0.1"}, 1, {"precipitable water", "0..100"}},
        {{"--asymmetry", "1"}, 1, {"asymmetry", "between 0 and 1"}},
        {{"--lat", "95", "--pressure", "-1"}, 1, {"latitude", "pressure"}},
        // Malformed arguments: a message and the usage line.
        {{"--lat", "north"}, 2, {"'north' is not a number", "usage: marlux"}},
        {{"--time", "2026-02-29T12:00"}, 2, {"does not exist", "usage: marlux"}},
        {{"--time", "2026-13-01T12:00"}, 2, {"does not exist", "usage: marlux"}},
        {{"--time", "2026-06-21T24:30:00"}, 2, {"does not exist", "usage: marlux"}},
        {{"--time", "21/06/2026"}, 2, {"YYYY-MM-DDTHH:MM[:SS]", "usage: marlux"}},
        {{"--pressure"}, 2, {"--pressure", "usage: marlux"}},
        {{"--units", "watts"}, 2, {"watts", "energy, photons, photon-energy"}},
        {{"--ozone", "lots"}, 2, {"--ozone", "estimate"}},
        {{"--reflectance", "0.3=0.1,0.7=0.1"}, 2, {"--reflectance", "six"}},
        {{"--reflectance", "1.5"}, 2, {"--reflectance", "0..1"}},
        {{"--track", "--tilt", "20"}, 2, {"usage: marlux"}},
        {{"--frobnicate"}, 2, {"frobnicate", "usage: marlux"}},
    };
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    for (const rejection_case& c : cases) {
        SCOPED_TRACE(label_of(c.args));
        std::vector<std::string> args = c.args;
        // Both outputs are requested in every case, so there are files whose absence can be
        // checked. They also follow a bare --pressure, which then has another option behind it
        // instead of a number.
        args.insert(args.end(), {"--plot", dir + "rejected.png", "--output", dir + "rejected.csv"});
        const tool_run run = run_tool(MARLUX_TOOL, args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_EQ(run.out, "");
        for (const char* piece : c.message) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
        struct stat info;
        // stat returns 0 when the path exists, so a non-zero result means that no file was
        // created. The directory is shared by all cases, and a file left by one would also fail
        // the later ones.
        EXPECT_NE(stat((dir + "rejected.png").c_str(), &info), 0) << "a plot was written";
        EXPECT_NE(stat((dir + "rejected.csv").c_str(), &info), 0) << "a CSV file was written";
    }
}

}  // namespace
