// Bifacial rows through the marlux command: the front untouched unless asked,
// the rear's columns and document, and the settings refused.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_tool.h"

namespace {

// MARLUX_TOOL is a macro the build has to define as a string. run_tool hands it to posix_spawn,
// which does not search PATH, so it must be a path to the program.
const std::string marlux_tool = MARLUX_TOOL;

// args is taken by value, so a caller's base list stays as it was and can be extended several
// ways. The order is kept, with more at the end.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The first `count` fields of each row, as text.
std::vector<std::string> leading_fields(const std::string& csv, int count) {
    std::vector<std::string> out;
    for (const auto& row : csv_rows(csv)) {
        std::string text;
        // The comma after each field keeps the boundaries: fields 1 and 23 give "1,23,", fields 12
        // and 3 give "12,3,". A row shorter than count makes at() throw, which fails the test.
        for (int i = 0; i < count; ++i) text += row.at(static_cast<size_t>(i)) + ",";
        out.push_back(text);
    }
    return out;
}

// The index of a column in a CSV header, or -1.
int column_of(const std::string& header, const std::string& name) {
    // Walks the header field by field, with start on a field's first character and index its
    // number. In "a,bc" looking for bc, the first pass compares "a" and moves start to 2, and the
    // second compares up to the end and returns 1.
    int index = 0;
    for (size_t start = 0;; ++index) {
        const size_t end = header.find(',', start);
        // Whole fields are compared, so rear_W_m2 is not found in rear_W_m2_um. The last field has
        // no comma after it, so its length is npos, the rest of the string; header must therefore
        // be one line without its newline.
        if (header.compare(start, end == std::string::npos ? std::string::npos : end - start, name) == 0) {
            return index;
        }
        // Callers that cast the result to size_t for at() turn -1 into a huge index, which throws,
        // so a missing column fails the test.
        if (end == std::string::npos) return -1;
        start = end + 1;
    }
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Compares the band CSV of one instant with and without --rows, for a fixed surface and a turning
// one. The first five columns are the wavelength, extraterrestrial, direct, diffuse and global
// values, and asking for rows must not move them.
TEST(RowsCommand, FrontColumnsAreTheSurfacesOwnWithoutTheRowsGround) {
    const std::vector<std::string> surfaces[] = {
        {"--tilt", "25", "--aspect", "170"},
        {"--single-axis", "--gcr", "0.35"},
    };
    for (const auto& surface : surfaces) {
        SCOPED_TRACE(label_of(surface));
        const auto base = with({"--time", "2026-06-21T10:00", "--csv"}, surface);
        const tool_run plain = run_tool(marlux_tool, base);
        const tool_run rows = run_tool(marlux_tool, with(base, {"--rows"}));
        ASSERT_EQ(plain.exit_code, 0) << plain.err;
        ASSERT_EQ(rows.exit_code, 0) << rows.err;
        EXPECT_EQ(leading_fields(rows.out, 5), leading_fields(plain.out, 5));
        EXPECT_EQ(rows.out.substr(0, rows.out.find('\n')),
                  plain.out.substr(0, plain.out.find('\n')) + ",rear_W_m2_um,rear_ground_W_m2_um");
        // The front seeing the rows' ground: the sun's columns stay, the surface's change.
        const tool_run seen = run_tool(marlux_tool, with(base, {"--rows", "--front-ground", "rows"}));
        ASSERT_EQ(seen.exit_code, 0) << seen.err;
        // Three fields take in wavelength, extraterrestrial and direct, which do not depend on the
        // ground; five add diffuse and global, which must differ in at least one band.
        EXPECT_EQ(leading_fields(seen.out, 3), leading_fields(plain.out, 3));
        EXPECT_NE(leading_fields(seen.out, 5), leading_fields(plain.out, 5));
    }
}

// The document's numbers hang together: view factors of a side sum to one,
// the gain is rear over front, the effective total front + factor x rear.
TEST(RowsCommand, DocumentOfTheRear) {
    // The 0.7 given here is used again by hand in the check of effective_W_m2; the two have to
    // change together.
    const tool_run run = run_tool(marlux_tool, {"--time", "2026-06-21T16:00", "--single-axis", "--gcr", "0.4",
                                                "--rows", "--bifaciality", "0.7", "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto rows = nlohmann::json::parse(run.out).at("bifacial_rows");
    for (const char* side : {"front", "rear"}) {
        const auto& view = rows.at("view_factors").at(side);
        EXPECT_NEAR(view.at("sky").get<double>() + view.at("ground").get<double>() + view.at("row").get<double>(),
                    1.0, 1e-12)
            << side;
    }
    const double front = rows.at("front_broadband_W_m2");
    const double rear = rows.at("rear").at("broadband_W_m2");
    // Asked before the ratio: with a rear of zero, the next check would compare 0 with 0 and pass
    // without showing anything.
    EXPECT_GT(rear, 0.0);
    // The tolerance is a share of the expected value: for a rear of 80 and a front of 800 the gain
    // is 0.1 and may be off by 1e-7.
    EXPECT_NEAR(rows.at("bifacial_gain").get<double>(), rear / front, 1e-6 * rear / front);
    EXPECT_NEAR(rows.at("effective_W_m2").get<double>(), front + 0.7 * rear, 1e-5 * front);
    EXPECT_EQ(rows.at("rear").at("bands").size(), 122u);
}

// A series' rear column is the one instant's rear total, hour by hour, and
// its front the instant's front (with --front-ground rows, as the rows see
// the ground).
TEST(RowsCommand, SeriesRowsAreTheInstantsRears) {
  for (const char* front_ground : {"plane", "rows"}) {
    SCOPED_TRACE(front_ground);
    const std::vector<std::string> rows = {"--single-axis", "--gcr", "0.4", "--rows", "--bifaciality", "0.8",
                                           "--front-ground", front_ground};
    // Both ends are included, so 07:00 to 17:00 in steps of 5h makes the three instants listed in
    // times below.
    const tool_run series = run_tool(marlux_tool, with({"--from", "2026-06-21T07:00", "--to", "2026-06-21T17:00",
                                                        "--step", "5h", "--bands"},
                                                       rows));
    ASSERT_EQ(series.exit_code, 0) << series.err;
    const std::string header = series.out.substr(0, series.out.find('\n'));
    EXPECT_NE(header.find(",rear_W_m2,bifacial_gain,effective_W_m2,rear_uv_W_m2,rear_visible_W_m2"),
              std::string::npos)
        << header;
    const auto lines = csv_rows(series.out);
    ASSERT_EQ(lines.size(), 3u);
    int rear_at = 0;
    // Field number i + 1 begins after comma number i, counted from 0: in "time,a,rear_W_m2,b" the
    // match follows comma 1 and gives rear_at 2. The ten characters compared include the closing
    // comma, so a longer name that starts the same way does not match. The first column is not
    // looked at, which leaves 0 free to mean not found.
    for (size_t at = 0, i = 0; (at = header.find(',', at)) != std::string::npos; ++at, ++i) {
        if (header.compare(at + 1, 10, "rear_W_m2,") == 0) rear_at = static_cast<int>(i) + 1;
    }
    ASSERT_GT(rear_at, 0);
    const int front_at = column_of(header, "global_surface_W_m2");
    const char* times[] = {"2026-06-21T07:00", "2026-06-21T12:00", "2026-06-21T17:00"};
    for (int i = 0; i < 3; ++i) {
        const tool_run one = run_tool(marlux_tool, with({"--time", times[i], "--json"}, rows));
        ASSERT_EQ(one.exit_code, 0) << one.err;
        const auto document = nlohmann::json::parse(one.out).at("bifacial_rows");
        const double rear = document.at("rear").at("broadband_W_m2");
        const double front = document.at("front_broadband_W_m2");
        const auto& line = lines[static_cast<size_t>(i)];
        // Both numbers are narrowed to float before an exact comparison, so the CSV and the JSON
        // have to agree to about seven significant digits and may differ beyond that.
        EXPECT_EQ(static_cast<float>(std::stod(line.at(static_cast<size_t>(rear_at)))), static_cast<float>(rear))
            << times[i];
        EXPECT_EQ(static_cast<float>(std::stod(line.at(static_cast<size_t>(front_at)))), static_cast<float>(front))
            << times[i];
    }
  }
}

// A series' long CSV of spectra carries the rear and its ground part of each
// instant, band by band the text of that instant's own band CSV, in the unit
// system asked.
TEST(RowsCommand, SeriesSpectraFileCarriesTheInstantsRears) {
    const scratch_directory dir;
    const std::vector<std::string> rows = {"--single-axis", "--gcr", "0.4", "--rows", "--units", "photons"};
    const std::string spectra = dir.path + "spectra.csv";
    const tool_run series = run_tool(marlux_tool, with({"--from", "2026-06-21T07:00", "--to", "2026-06-21T17:00",
                                                        "--step", "5h", "--spectra", spectra, "-o",
                                                        dir.path + "rows.csv"},
                                                       rows));
    ASSERT_EQ(series.exit_code, 0) << series.err;
    const std::string text = read_file(spectra);
    EXPECT_EQ(first_line(text),
              "local_standard_time,wavelength_um,extraterrestrial_W_m2_um,direct_normal_photons_cm2_s_um,"
              "diffuse_photons_cm2_s_um,global_photons_cm2_s_um,rear_photons_cm2_s_um,"
              "rear_ground_photons_cm2_s_um");
    const auto lines = csv_rows(text);
    ASSERT_EQ(lines.size(), 3u * 122u);
    const char* times[] = {"2026-06-21T07:00", "2026-06-21T12:00", "2026-06-21T17:00"};
    for (size_t i = 0; i < 3; ++i) {
        const tool_run one = run_tool(marlux_tool, with({"--time", times[i], "--csv"}, rows));
        ASSERT_EQ(one.exit_code, 0) << one.err;
        const auto bands = csv_rows(one.out);
        ASSERT_EQ(bands.size(), 122u);
        for (size_t b = 0; b < 122; ++b) {
            // The file runs through the bands of one instant before the next, so instant 1, band 5
            // is row 127.
            const auto& line = lines[i * 122 + b];
            // One time column and the seven of the instant's CSV; begin() + 1 below drops the
            // time.
            ASSERT_EQ(line.size(), 8u);
            // The instant's band CSV: axis, extraterrestrial, direct, diffuse,
            // global, rear, rear ground.
            EXPECT_EQ(std::vector<std::string>(line.begin() + 1, line.end()), bands[b]) << times[i] << " band " << b;
        }
    }
    const tool_run plain = run_tool(marlux_tool, {"--from", "2026-06-21T07:00", "--to", "2026-06-21T17:00", "--step",
                                                  "5h", "--spectra", dir.path + "plain.csv", "-o", dir.path + "p.csv"});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(first_line(read_file(dir.path + "plain.csv")).find("rear"), std::string::npos);
}

// Each case adds its arguments to a run that has an instant, and expects exit code 2 and the
// message on standard error. The message is sought as a part of the text, so what the tool prints
// around it is free.
TEST(RowsCommand, SettingsThatCannotBeAreRefused) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--rows", "--track"}, "--rows: rows stand fixed or turn with --single-axis"},
        {{"--rows", "--single-axis", "--axis-tilt", "5"}, "--axis-tilt 5: rows are worked out across a horizontal axis"},
        {{"--rows", "--tilt", "95"}, "--tilt 95: the tilt of rows lies outside 0..90 degrees"},
        {{"--rows", "--gcr", "1"}, "--gcr 1: the ground coverage ratio of rows lies outside (0, 1)"},
        {{"--rows", "--row-height", "0.8", "--single-axis"}, "--row-height 0.8: the rows reach the ground"},
        {{"--rows", "--row-width", "wide"}, "--row-width: 'wide' is not a decimal number"},
        {{"--rows", "--bifaciality", "1.5"}, "--bifaciality 1.5: the factor lies outside 0..1"},
        {{"--rows", "--front-ground", "sky"}, "--front-ground sky: the front's ground is 'plane' or 'rows'"},
        {{"--row-width", "2"}, "--row-width requires --rows"},
        {{"--gcr", "0.4"}, "--gcr requires --single-axis or --rows"},
    };
    for (const auto& c : cases) {
        const tool_run run = run_tool(marlux_tool, with({"--time", "2026-06-21T10:00"}, c.args));
        // A tool that fails to start leaves exit_code at -1 and one killed by a signal gives more
        // than 128, so neither passes for a refusal.
        EXPECT_EQ(run.exit_code, 2) << label_of(c.args);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << label_of(c.args) << "\n" << run.err;
    }
}

// A skyline that hides nothing leaves every column of the rows as it is,
// for one instant and a series, fixed and turning rows, either front's
// ground; the series only gains horizon_blocked.
TEST(RowsCommand, SkylineThatHidesNothingLeavesTheRowsByteForByte) {
    const scratch_directory dir;
    const std::string flat = dir.path + "flat.csv";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the tool reads it. Both elevations are at or below the horizontal, which is why the
    // skyline hides nothing.
    std::ofstream(flat) << "azimuth,elevation\n0,0\n200,-2\n";
    const std::vector<std::string> layouts[] = {
        {"--tilt", "25", "--aspect", "170", "--rows"},
        {"--single-axis", "--gcr", "0.35", "--rows", "--front-ground", "rows", "--bifaciality", "0.7"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(label_of(layout));
        for (const char* format : {"--csv", "--json"}) {
            const auto base = with({"--time", "2026-06-21T10:00", format}, layout);
            const tool_run open = run_tool(marlux_tool, base);
            const tool_run under = run_tool(marlux_tool, with(base, {"--horizon", flat}));
            ASSERT_EQ(under.exit_code, 0) << under.err;
            if (std::string(format) == "--csv") {
                // The whole output is compared, header included: for one instant the CSV gains no
                // column under a skyline.
                EXPECT_EQ(under.out, open.out);
            } else {
                auto rows = nlohmann::json::parse(under.out).at("bifacial_rows");
                EXPECT_EQ(rows.at("horizon_profile"),
                          nlohmann::json::parse(R"({"sun_blocked": false, "front_sky_view": 1.0,
                                                    "rear_sky_view": 1.0, "ground_sky_view": 1.0})"));
                // Taken out of the parsed copy because the open run is not expected to have such
                // an entry; what is left must be equal in full.
                rows.erase("horizon_profile");
                EXPECT_EQ(rows, nlohmann::json::parse(open.out).at("bifacial_rows"));
            }
        }
        const auto series = with({"--from", "2026-06-21T04:00", "--to", "2026-06-21T20:00", "--step", "2h",
                                  "--bands"},
                                 layout);
        const tool_run open = run_tool(marlux_tool, series);
        const tool_run under = run_tool(marlux_tool, with(series, {"--horizon", flat}));
        ASSERT_EQ(under.exit_code, 0) << under.err;
        const auto open_rows = csv_rows(open.out);
        const auto under_rows = csv_rows(under.out);
        const int blocked = column_of(first_line(under.out), "horizon_blocked");
        // An index of -1 would send the erase below before the start of the row, so the test has
        // to stop here if the column is missing.
        ASSERT_GT(blocked, 0);
        ASSERT_EQ(under_rows.size(), open_rows.size());
        for (size_t r = 0; r < under_rows.size(); ++r) {
            std::vector<std::string> row = under_rows[r];
            EXPECT_EQ(row.at(static_cast<size_t>(blocked)), "0");
            // With the added field gone, the later fields move back by one and line up with the
            // open run's row.
            row.erase(row.begin() + blocked);
            EXPECT_EQ(row, open_rows[r]) << r;
        }
    }
}

// Behind a skyline the rows' rear loses the beam and the ground's lit part:
// a day's series against one without it, hour by hour where the sun is up
// and hidden.
TEST(RowsCommand, SkylineThatHidesTheSunDarkensTheRear) {
    const scratch_directory dir;
    const std::string ridge = dir.path + "ridge.csv";
    // One point and no header line, in the azimuth, elevation order of the other skyline files.
    // The height of 40 has to leave the sun hidden at some hours of the day and seen at others, as
    // the two counts at the end ask.
    std::ofstream(ridge) << "0,40\n";
    const std::vector<std::string> series = {"--from", "2026-06-21T05:00", "--to", "2026-06-21T19:00", "--step",
                                             "1h", "--single-axis", "--gcr", "0.35", "--rows"};
    const tool_run open = run_tool(marlux_tool, series);
    const tool_run under = run_tool(marlux_tool, with(series, {"--horizon", ridge}));
    ASSERT_EQ(under.exit_code, 0) << under.err;
    // The index comes from the run under the ridge and is used on the open run's rows too, which
    // holds as long as horizon_blocked stands after rear_W_m2.
    const int rear = column_of(first_line(under.out), "rear_W_m2");
    const int blocked = column_of(first_line(under.out), "horizon_blocked");
    const auto open_rows = csv_rows(open.out);
    const auto under_rows = csv_rows(under.out);
    ASSERT_EQ(open_rows.size(), under_rows.size());
    int hidden = 0, seen = 0;
    for (size_t r = 0; r < under_rows.size(); ++r) {
        const double with_ridge = std::stod(under_rows[r].at(static_cast<size_t>(rear)));
        const double without = std::stod(open_rows[r].at(static_cast<size_t>(rear)));
        // Hours with no light on the rear are skipped, since 0 < 0 would fail the strict
        // comparison and they belong to neither count.
        if (without == 0.0) continue;
        // The ridge hides part of every surface's sky, and behind it the beam.
        EXPECT_LT(with_ridge, without) << r;
        if (under_rows[r].at(static_cast<size_t>(blocked)) == "1") {
            ++hidden;
            // Losing the beam must cost more than 40 percent: a rear of 50 without the ridge has
            // to fall below 30.
            EXPECT_LT(with_ridge, 0.6 * without) << r;
        } else {
            ++seen;
        }
    }
    // Without these counts the test could pass with the sun hidden at no hour, or at all of them.
    EXPECT_GT(hidden, 2);
    EXPECT_GT(seen, 2);
}

// A weather file whose measured sky is the clear sky (the clear rows'
// broadband components written as its ghi, dni, dhi) gives the clear rows:
// rear, front (seeing the rows' ground) and effective within a millionth;
// under a skyline too, where the file's sky is the open site's and the
// skyline acts once on both.
TEST(RowsCommand, MeasuredClearSkyGivesTheClearRows) {
    const scratch_directory dir;
    std::string hours = "year,month,day,hour\n";
    for (int hour = 1; hour <= 24; ++hour) hours += "2026,6,21," + std::to_string(hour) + "\n";
    std::ofstream(dir.path + "plain.csv") << hours;
    std::ofstream(dir.path + "wall.csv") << "azimuth,elevation\n0,20\n90,35\n180,15\n270,30\n";
    const std::vector<std::string> rows = {"--lat", "38.7", "--lon", "-9.1", "--tz", "0", "--single-axis", "--gcr",
                                           "0.4", "--rows", "--front-ground", "rows", "--bifaciality", "0.75",
                                           "--bands"};
    // The plain file has no irradiance columns, so the tool works out the clear sky itself; its
    // printed components become the measured file.
    const tool_run open = run_tool(marlux_tool, with({"--weather", dir.path + "plain.csv", "--sky", "clear"}, rows));
    ASSERT_EQ(open.exit_code, 0) << open.err;
    const auto open_rows = csv_rows(open.out);
    ASSERT_EQ(open_rows.size(), 24u);
    const std::string open_header = first_line(open.out);
    std::string measured = "year,month,day,hour,ghi,dni,dhi\n";
    for (int hour = 1; hour <= 24; ++hour) {
        const auto& row = open_rows[static_cast<size_t>(hour - 1)];
        const auto field = [&](const char* name) { return row.at(static_cast<size_t>(column_of(open_header, name))); };
        measured += "2026,6,21," + std::to_string(hour) + "," + field("global_horizontal_W_m2") + "," +
                    field("direct_normal_W_m2") + "," + field("diffuse_horizontal_W_m2") + "\n";
    }
    std::ofstream(dir.path + "measured.csv") << measured;
    // The measured file is made once, from the open site, and serves both passes; taking it from a
    // run under the wall would apply the skyline twice.
    for (const std::vector<std::string>& skyline : {std::vector<std::string>{},
                                                    std::vector<std::string>{"--horizon", dir.path + "wall.csv"}}) {
        SCOPED_TRACE(skyline.empty() ? "open" : "under a skyline");
        const std::vector<std::string> asked = with(rows, skyline);
        const tool_run clear = run_tool(marlux_tool, with({"--weather", dir.path + "plain.csv", "--sky", "clear"}, asked));
        ASSERT_EQ(clear.exit_code, 0) << clear.err;
        const std::string header = first_line(clear.out);
        const auto clear_rows = csv_rows(clear.out);
        ASSERT_EQ(clear_rows.size(), 24u);
        const auto field = [&](const std::vector<std::string>& row, const char* name) {
            return row.at(static_cast<size_t>(column_of(header, name)));
        };
        const tool_run run =
            run_tool(marlux_tool, with({"--weather", dir.path + "measured.csv", "--sky", "measured"}, asked));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // The field lambda looks columns up in the clear run's header, so it can read the measured
        // rows only if both headers are the same.
        ASSERT_EQ(first_line(run.out), header);
        const auto measured_rows = csv_rows(run.out);
        ASSERT_EQ(measured_rows.size(), clear_rows.size());
        int lit = 0, blocked = 0;
        for (size_t r = 0; r < measured_rows.size(); ++r) {
            for (const char* name : {"global_surface_W_m2", "rear_W_m2", "effective_W_m2", "rear_visible_W_m2",
                                     "rear_near_infrared_W_m2"}) {
                const double expected = std::stod(field(clear_rows[r], name));
                // The tolerance is relative: 500 may be off by 0.0005, and where 0 is expected, as
                // in the dark, exactly 0 is required.
                EXPECT_NEAR(std::stod(field(measured_rows[r], name)), expected, 1e-6 * expected) << r << " " << name;
            }
            if (std::stod(field(clear_rows[r], "rear_W_m2")) > 0.0) {
                ++lit;
                EXPECT_EQ(field(measured_rows[r], "sky"), "measured") << r;
                if (!skyline.empty() && field(clear_rows[r], "horizon_blocked") == "1") ++blocked;
            }
        }
        // Zeros agree with zeros trivially, so a minimum of lit hours, and of blocked ones under
        // the wall, shows that real values were compared.
        EXPECT_GT(lit, 10);
        if (!skyline.empty()) {
            EXPECT_GT(blocked, 1);
        }
    }
}

}  // namespace
