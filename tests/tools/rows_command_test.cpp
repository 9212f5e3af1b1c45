// Bifacial rows through the marlux command: the front untouched unless asked,
// the rear's columns and document, and the settings refused.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_tool.h"

namespace {

const std::string marlux_tool = MARLUX_TOOL;

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The first `count` fields of each row, as text.
std::vector<std::string> leading_fields(const std::string& csv, int count) {
    std::vector<std::string> out;
    for (const auto& row : csv_rows(csv)) {
        std::string text;
        for (int i = 0; i < count; ++i) text += row.at(static_cast<size_t>(i)) + ",";
        out.push_back(text);
    }
    return out;
}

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
        EXPECT_EQ(leading_fields(seen.out, 3), leading_fields(plain.out, 3));
        EXPECT_NE(leading_fields(seen.out, 5), leading_fields(plain.out, 5));
    }
}

// The document's numbers hang together: view factors of a side sum to one,
// the gain is rear over front, the effective total front + factor x rear.
TEST(RowsCommand, DocumentOfTheRear) {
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
    EXPECT_GT(rear, 0.0);
    EXPECT_NEAR(rows.at("bifacial_gain").get<double>(), rear / front, 1e-6 * rear / front);
    EXPECT_NEAR(rows.at("effective_W_m2").get<double>(), front + 0.7 * rear, 1e-5 * front);
    EXPECT_EQ(rows.at("rear").at("bands").size(), 122u);
}

// A series' rear column is the one instant's rear total, hour by hour.
TEST(RowsCommand, SeriesRowsAreTheInstantsRears) {
    const std::vector<std::string> rows = {"--single-axis", "--gcr", "0.4", "--rows", "--bifaciality", "0.8"};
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
    for (size_t at = 0, i = 0; (at = header.find(',', at)) != std::string::npos; ++at, ++i) {
        if (header.compare(at + 1, 10, "rear_W_m2,") == 0) rear_at = static_cast<int>(i) + 1;
    }
    ASSERT_GT(rear_at, 0);
    const char* times[] = {"2026-06-21T07:00", "2026-06-21T12:00", "2026-06-21T17:00"};
    for (int i = 0; i < 3; ++i) {
        const tool_run one = run_tool(marlux_tool, with({"--time", times[i], "--json"}, rows));
        ASSERT_EQ(one.exit_code, 0) << one.err;
        const double rear = nlohmann::json::parse(one.out).at("bifacial_rows").at("rear").at("broadband_W_m2");
        EXPECT_EQ(static_cast<float>(std::stod(lines[static_cast<size_t>(i)].at(static_cast<size_t>(rear_at)))),
                  static_cast<float>(rear))
            << times[i];
    }
}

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
        {{"--rows", "--from", "2026-06-21T00:00", "--to", "2026-06-22T00:00", "--front-ground", "rows"},
         "--front-ground rows applies to one instant"},
    };
    for (const auto& c : cases) {
        const bool series = c.args.size() > 1 && c.args[1] == "--from";
        const tool_run run = run_tool(marlux_tool, series ? c.args : with({"--time", "2026-06-21T10:00"}, c.args));
        EXPECT_EQ(run.exit_code, 2) << label_of(c.args);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << label_of(c.args) << "\n" << run.err;
    }
}

}  // namespace
