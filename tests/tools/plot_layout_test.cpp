// What a reader of the commands' plots sees, read from the text of their SVG
// files: the legend lies under the plot and never over a curve, the numbers
// of an axis are short in every unit system, and a long series is labelled
// at the first of each month.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.h"

namespace {

// One text of a picture, where it is drawn: x from the left and y from the
// bottom of the page, in pixels (PLplot's SVG files flip their y axis).
struct placed_text {
    double x = 0.0;
    double y = 0.0;
    std::string text;  // its pieces (a superscript is one) joined, in UTF-8
};

std::vector<placed_text> texts_of(const std::string& svg) {
    std::vector<placed_text> out;
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const std::size_t end = svg.find("</text>", at);
        const std::string element = svg.substr(at, end - at);
        placed_text t;
        const std::size_t matrix = element.find("matrix(");
        double a = 0, b = 0, c = 0, d = 0;
        if (matrix == std::string::npos ||
            std::sscanf(element.c_str() + matrix, "matrix(%lf %lf %lf %lf %lf %lf)", &a, &b, &c, &d, &t.x, &t.y) != 6) {
            ADD_FAILURE() << "a text without its place: " << element;
            continue;
        }
        // The characters of every tspan, as character references.
        for (std::size_t ref = element.find("&#x"); ref != std::string::npos; ref = element.find("&#x", ref + 1)) {
            append_utf8(t.text, std::strtoul(element.c_str() + ref + 3, nullptr, 16));
        }
        out.push_back(t);
    }
    return out;
}

std::vector<placed_text> starting_with(const std::vector<placed_text>& texts, const std::string& start) {
    std::vector<placed_text> out;
    for (const placed_text& t : texts) {
        if (t.text.rfind(start, 0) == 0) out.push_back(t);
    }
    return out;
}

bool is_number(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// A year of hourly weather on the first of its columns only.
std::string write_weather_year(const std::string& dir) {
    const std::string path = dir + "year.csv";
    std::ofstream file(path);
    file << "year,month,day,hour,pressure\n";
    const int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= days_in[month - 1]; ++day) {
            for (int hour = 1; hour <= 24; ++hour) file << "2026," << month << ',' << day << ',' << hour << ",1012\n";
        }
    }
    return path;
}

TEST(PlotLayout, TheLegendLiesUnderTheAxisTitleBelowEveryCurve) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const std::string weather = write_weather_year(dir);
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* axis_title;  // the horizontal axis's
        std::vector<const char*> entries;
    } cases[] = {
        {"a day on a tilted surface",
         {"--from", "2026-06-21T00:00", "--to", "2026-06-22T00:00", "--step", "10min", "--tilt", "30"},
         "Local standard time",
         {"Extraterrestrial horizontal", "Direct normal", "Diffuse horizontal", "Global horizontal",
          "Global on the surface"}},
        {"the daily totals of a weather year",
         {"--weather", weather, "--latitude", "43.61", "--longitude", "3.88", "--time-zone", "1"},
         "Local standard time",
         {"Extraterrestrial horizontal", "Direct normal", "Diffuse horizontal", "Global horizontal"}},
        {"a spectrum", {"--csv"}, "Wavelength", {"Extraterrestrial", "Direct normal", "Global horizontal"}},
        {"a spectrum in photons on a log axis",
         {"--csv", "--units", "photons", "--log-scale", "--time", "2026-06-21T08:00"},
         "Wavelength",
         {"Direct normal", "Diffuse horizontal", "Global horizontal"}},
        {"a spectrum against photon energy", {"--csv", "--units", "photon-energy", "--tilt", "40"}, "Photon energy",
         {"Direct normal", "Diffuse on the surface", "Global on the surface"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--plot", dir + "plot.svg"});
        const tool_run run = run_tool(MARLUX_TOOL, args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::vector<placed_text> texts = texts_of(read_file(dir + "plot.svg"));
        const std::vector<placed_text> titles = starting_with(texts, c.axis_title);
        ASSERT_EQ(titles.size(), 1u);
        for (const char* entry : c.entries) {
            const std::vector<placed_text> labels = starting_with(texts, std::string(entry) + "  ");
            ASSERT_EQ(labels.size(), 1u) << entry;
            EXPECT_LT(labels[0].y, titles[0].y) << labels[0].text << " is not under the plot";
        }
    }
}

TEST(PlotLayout, AxisNumbersAreShortInEveryUnitSystem) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const struct {
        std::vector<std::string> args;
        const char* axis_title;  // the irradiance axis's, as far as it must read
    } cases[] = {
        {{}, "Spectral irradiance (W m⁻² µm⁻¹)"},
        // Photon fluxes are some 10^17: the power of ten belongs to the unit.
        {{"--units", "photons"}, "Spectral photon flux (1017 photons cm⁻² s⁻¹ µm⁻¹)"},
        {{"--units", "photon-energy"}, "Spectral photon flux (1017 photons cm⁻² s⁻¹ eV⁻¹)"},
        {{"--units", "photons", "--time", "2026-12-21T11:00", "--latitude", "60", "--aerosol-depth", "4"},
         "Spectral photon flux (1015 photons cm⁻² s⁻¹ µm⁻¹)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(label_of(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--csv", "--plot", dir + "plot.svg"});
        const tool_run run = run_tool(MARLUX_TOOL, args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::vector<placed_text> texts = texts_of(read_file(dir + "plot.svg"));
        EXPECT_EQ(starting_with(texts, c.axis_title).size(), 1u);
        int numbers = 0;
        for (const placed_text& t : texts) {
            EXPECT_EQ(t.text.find("x10"), std::string::npos) << t.text;
            if (is_number(t.text)) {
                ++numbers;
                EXPECT_LE(t.text.size(), 4u) << t.text;
            }
        }
        EXPECT_GE(numbers, 6) << "the axes have lost their numbers";
    }
}

TEST(PlotLayout, ALongSeriesIsLabelledAtTheFirstOfEachMonth) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    const tool_run run = run_tool(MARLUX_TOOL, {"--from", "2026-01-01T00:00", "--to", "2027-01-01T00:00", "--step",
                                                "1h", "--plot", dir + "year.svg", "--plot-spectra", dir + "map.svg"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (const char* file : {"year.svg", "map.svg"}) {
        SCOPED_TRACE(file);
        const std::vector<placed_text> texts = texts_of(read_file(dir + file));
        // The months labelled, every one or every other, at their first day:
        // the distance between two labels is that of their dates.
        std::vector<std::pair<int, double>> months;  // month, x
        for (int month = 1; month <= 12; ++month) {
            char label[16];
            std::snprintf(label, sizeof label, "2026-%02d", month);
            const std::vector<placed_text> found = starting_with(texts, label);
            ASSERT_LE(found.size(), 1u) << label;
            if (!found.empty()) months.emplace_back(month, found[0].x);
        }
        ASSERT_GE(months.size(), 5u);
        const double step = months[1].first - months[0].first;
        double days_to_first = 0.0;
        for (int m = months[0].first; m < months[1].first; ++m) days_to_first += days_in[m - 1];
        const double pixels_per_day = (months[1].second - months[0].second) / days_to_first;
        for (std::size_t i = 1; i < months.size(); ++i) {
            EXPECT_EQ(months[i].first - months[i - 1].first, step);
            double days = 0.0;
            for (int m = months[i - 1].first; m < months[i].first; ++m) days += days_in[m - 1];
            EXPECT_NEAR(months[i].second - months[i - 1].second, days * pixels_per_day, 0.6) << months[i].first;
        }
    }
}

}  // namespace
