// Daily totals from each day's own nodes, against a 10-second reference; and
// the measures of a period (the average photon energy, the daily light
// integral, the mismatch factor of a day and of the whole series), against
// sums computed here from the spectra the command writes.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.h"

namespace {

// Each row's fields by column name.
std::vector<std::map<std::string, std::string>> named_rows(const std::string& csv) {
    const std::vector<std::string> header = header_of(csv);
    std::vector<std::map<std::string, std::string>> out;
    for (const std::vector<std::string>& row : csv_rows(csv)) {
        std::map<std::string, std::string> named;
        for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) named[header[i]] = row[i];
        out.push_back(named);
    }
    return out;
}

double number(const std::map<std::string, std::string>& row, const std::string& name) {
    const auto it = row.find(name);
    EXPECT_NE(it, row.end()) << name;
    return it == row.end() ? std::nan("") : std::strtod(it->second.c_str(), nullptr);
}

// The response and reference curves both period tests read.
void write_curves(const std::string& response, const std::string& reference) {
    std::FILE* f = std::fopen(response.c_str(), "w");
    std::fputs("wavelength_um,response\n0.30,0.0\n0.60,0.5\n0.90,0.9\n1.10,0.3\n1.20,0.0\n", f);
    std::fclose(f);
    f = std::fopen(reference.c_str(), "w");
    std::fputs("wavelength_um,irradiance\n0.30,400\n0.50,1600\n0.80,1300\n1.20,900\n", f);
    std::fclose(f);
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A day's (or a part of a day's) totals at hourly steps by the daylight rule
// lie within 0.05 % of the rows' trapezoid rule at 10-second steps, the
// limit: short winter days, the midnight sun, a south-facing plane with the
// sun behind it for hours, a zone's 25-hour day, a series that starts and
// ends within the day, a skyline that hides the sun for part of the morning
// and the evening (the beam stops there, a kink of its own). Where the sun
// does not rise both rules give nothing.
TEST(DailyTotalsByDaylight, HourlyStepsAgreeWithTenSecondSteps) {
    const scratch_directory dir;
    const std::string skyline = dir.path + "skyline.csv";
    {
        std::FILE* f = std::fopen(skyline.c_str(), "w");
        std::fputs("azimuth,elevation\n0,0\n90,20\n180,5\n270,25\n", f);
        std::fclose(f);
    }
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"Madrid, December", {"--lat", "40.42", "--lon", "-3.7", "--tz", "1", "--from", "2026-12-15T00:00", "--to",
                              "2026-12-16T00:00"}},
        {"southern summer", {"--lat", "-45", "--lon", "170", "--tz", "12", "--from", "2026-01-15T00:00", "--to",
                             "2026-01-16T00:00"}},
        {"midnight sun", {"--lat", "70", "--lon", "20", "--tz", "1", "--from", "2026-06-15T00:00", "--to",
                          "2026-06-16T00:00"}},
        {"a plane facing away from the sun", {"--lat", "-30", "--lon", "20", "--tz", "2", "--from",
                                              "2026-07-15T00:00", "--to", "2026-07-16T00:00", "--tilt", "30",
                                              "--bands"}},
        {"a zone's 25-hour day", {"--lat", "47.37", "--lon", "8.54", "--tz", "Europe/Zurich", "--from",
                                  "2026-10-25T00:00", "--to", "2026-10-26T00:00", "--track"}},
        {"part of a day", {"--lat", "60", "--lon", "25", "--tz", "2", "--from", "2026-03-15T09:00", "--to",
                           "2026-03-15T15:00", "--single-axis", "--gcr", "0.4"}},
        {"behind a skyline", {"--lat", "40.42", "--lon", "-3.7", "--tz", "1", "--from", "2026-06-15T00:00", "--to",
                              "2026-06-16T00:00", "--tilt", "30", "--aspect", "200", "--horizon", skyline}},
        {"polar night", {"--lat", "70", "--lon", "20", "--tz", "1", "--from", "2026-12-15T00:00", "--to",
                         "2026-12-16T00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_run hourly = run_tool(MARLUX_TOOL, joined(c.args, {"--step", "1h", "--daily"}));
        const tool_run fine =
            run_tool(MARLUX_TOOL, joined(c.args, {"--step", "10s", "--daily", "--daily-rule", "rows"}));
        ASSERT_EQ(hourly.exit_code, 0) << hourly.err;
        ASSERT_EQ(fine.exit_code, 0) << fine.err;
        const auto test = named_rows(hourly.out);
        const auto reference = named_rows(fine.out);
        ASSERT_EQ(test.size(), reference.size()) << hourly.out << fine.out;
        ASSERT_EQ(test.size(), 2u) << hourly.out;  // the day and the total
        EXPECT_EQ(test[0].at("date"), reference[0].at("date"));
        EXPECT_EQ(test[0].at("hours_covered"), reference[0].at("hours_covered"));
        const bool dark = std::string(c.name) == "polar night";
        int compared = 0;
        for (const auto& [name, text] : reference[0]) {
            if (name == "date" || name == "hours_covered") continue;
            const double limit = std::strtod(text.c_str(), nullptr);
            const double value = number(test[0], name);
            if (dark) {
                EXPECT_EQ(value, 0.0) << name;
                EXPECT_EQ(limit, 0.0) << name;
                continue;
            }
            ASSERT_GT(limit, 0.1) << name;
            EXPECT_NEAR(value / limit, 1.0, 5e-4) << name << ": " << value << " against " << limit;
            ++compared;
        }
        EXPECT_TRUE(dark || compared >= 5);
    }
}

// The totals come from the day's nodes, never from the rows: any step that
// covers the same time gives them bit for bit, on any number of threads.
TEST(DailyTotalsByDaylight, AreTheSameAtAnyStep) {
    const std::vector<std::string> days = {"--lat", "52.5", "--lon", "13.4", "--tz", "1", "--from",
                                           "2026-03-28T00:00", "--to", "2026-03-31T00:00", "--tilt", "35",
                                           "--daily"};
    const tool_run hourly = run_tool(MARLUX_TOOL, joined(days, {"--step", "1h"}));
    ASSERT_EQ(hourly.exit_code, 0) << hourly.err;
    EXPECT_EQ(named_rows(hourly.out).size(), 4u) << hourly.out;
    for (const char* step : {"20min", "3h", "1d"}) {
        const tool_run other = run_tool(MARLUX_TOOL, joined(days, {"--step", step, "--threads", "2"}));
        ASSERT_EQ(other.exit_code, 0) << other.err;
        EXPECT_EQ(other.out, hourly.out) << step;
        EXPECT_EQ(other.err, "") << step;
    }
}

// One instant's integrals over the band wavelengths, from the spectrum the
// command wrote: the trapezoid rule, with `curve` read as a straight line
// between its points at each band wavelength.
struct curve {
    std::vector<double> x, y;
    double at(double w) const {
        if (w <= x.front()) return y.front();
        for (std::size_t i = 1; i < x.size(); ++i) {
            if (w <= x[i]) return y[i - 1] + (y[i] - y[i - 1]) * (w - x[i - 1]) / (x[i] - x[i - 1]);
        }
        return y.back();
    }
};

struct instant_sums {
    double energy = 0.0;         // W/m2, 0.3-4.0 um
    double photons = 0.0;        // photons/m2/s, 0.3-4.0 um
    double par = 0.0;            // photons/m2/s, 0.4-0.7 um
    double weighted = 0.0;       // integral of E R, 0.3-1.2 um
    double in_range = 0.0;       // integral of E, 0.3-1.2 um
};

constexpr double planck = 6.62607015e-34;
constexpr double light_speed = 299792458.0;
constexpr double charge = 1.602176634e-19;
constexpr double avogadro = 6.02214076e23;

instant_sums integrate(const std::vector<double>& w, const std::vector<double>& e, const curve& response) {
    instant_sums s;
    const auto photon = [](double wavelength, double energy) { return energy * wavelength * 1e-6 / (planck * light_speed); };
    for (std::size_t i = 1; i < w.size(); ++i) {
        const double dw = w[i] - w[i - 1];
        s.energy += 0.5 * dw * (e[i] + e[i - 1]);
        s.photons += 0.5 * dw * (photon(w[i], e[i]) + photon(w[i - 1], e[i - 1]));
        if (w[i] <= 1.2) {
            s.weighted += 0.5 * dw * (e[i] * response.at(w[i]) + e[i - 1] * response.at(w[i - 1]));
            s.in_range += 0.5 * dw * (e[i] + e[i - 1]);
        }
    }
    // 0.4-0.7 um: 0.4 is a band wavelength, 0.7 lies halfway between 0.69 and 0.71.
    std::vector<std::pair<double, double>> par;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] >= 0.4 && w[i] < 0.7) par.push_back({w[i], e[i]});
        if (w[i] == 0.71) par.push_back({0.7, 0.5 * (e[i - 1] + e[i])});
    }
    for (std::size_t i = 1; i < par.size(); ++i) {
        s.par += 0.5 * (par[i].first - par[i - 1].first) *
                 (photon(par[i].first, par[i].second) + photon(par[i - 1].first, par[i - 1].second));
    }
    return s;
}

// Two days at hourly steps on the rows' trapezoid rule, whose weights in time
// are plain (an hour for each row, half an hour at the midnights, where it is
// dark): each day's and the whole series' average photon energy, daily light
// integral and mismatch factor are ratios and sums of the hours' integrals.
TEST(PeriodMeasures, AreRatiosOfTheHoursSums) {
    const scratch_directory dir;
    const std::string response = dir.path + "response.csv";
    const std::string reference = dir.path + "reference.csv";
    write_curves(response, reference);
    const curve r{{0.3, 0.6, 0.9, 1.1, 1.2}, {0.0, 0.5, 0.9, 0.3, 0.0}};
    const curve ref{{0.3, 0.5, 0.8, 1.2}, {400, 1600, 1300, 900}};
    const tool_run run = run_tool(
        MARLUX_TOOL, {"--lat", "48", "--lon", "11", "--tz", "1", "--from", "2026-03-20T00:00", "--to",
                      "2026-03-22T00:00", "--step", "1h", "--tilt", "30", "--daily", "--daily-rule", "rows",
                      "--ape", "--response", response, "--reference", reference, "--output",
                      dir.path + "rows.csv", "--spectra", dir.path + "spectra.csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // The hours' integrals, from their spectra on the surface.
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> spectra;
    for (const auto& row : named_rows(read_file(dir.path + "spectra.csv"))) {
        auto& s = spectra[row.at("local_standard_time")];
        s.first.push_back(number(row, "wavelength_um"));
        s.second.push_back(number(row, "global_W_m2_um"));
    }
    // The reference's integrals on the same nodes (0.3 and 1.2 are band wavelengths).
    instant_sums of_reference;
    {
        std::vector<double> w, e;
        for (double x : spectra.begin()->second.first) {
            if (x <= 1.2) w.push_back(x), e.push_back(ref.at(x));
        }
        of_reference = integrate(w, e, r);
    }
    const auto rows = named_rows(read_file(dir.path + "rows.csv"));
    ASSERT_EQ(rows.size(), 49u);
    ASSERT_EQ(spectra.size(), 49u);
    std::map<std::string, instant_sums> days;  // the day's sums, weighted by seconds
    double plain_mean = 0.0;
    int lit_hours = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string time = rows[k].at("local_standard_time");
        const auto& s = spectra.at(time);
        const instant_sums hour = integrate(s.first, s.second, r);
        if (hour.energy > 0.0) {
            // Each row's own value, from its own spectrum.
            EXPECT_NEAR(number(rows[k], "average_photon_energy_eV"), hour.energy / hour.photons / charge, 2e-7)
                << time;
            plain_mean += number(rows[k], "mismatch_factor");
            ++lit_hours;
        } else {
            EXPECT_EQ(rows[k].at("average_photon_energy_eV"), "") << time;
        }
        // The trapezoid rule in time: half an hour at each end of a day.
        const bool midnight = time.substr(11) == "00:00:00";
        const double weight = midnight ? 1800.0 : 3600.0;
        std::vector<std::string> on_days = {time.substr(0, 10)};
        if (midnight) on_days.push_back(k == 0 ? "" : rows[k - 1].at("local_standard_time").substr(0, 10));
        for (const std::string& day : on_days) {
            if (day.empty() || day == "2026-03-22") continue;
            for (instant_sums* sums : {&days[day], &days["total"]}) {
                sums->energy += weight * hour.energy;
                sums->photons += weight * hour.photons;
                sums->par += weight * hour.par;
                sums->weighted += weight * hour.weighted;
                sums->in_range += weight * hour.in_range;
            }
        }
    }
    const auto table = named_rows(run.out);
    ASSERT_EQ(table.size(), 3u) << run.out;
    for (const auto& day : table) {
        const std::string label = day.at("date");
        SCOPED_TRACE(label);
        const instant_sums& s = days.at(label);
        EXPECT_NEAR(number(day, "average_photon_energy_eV"), s.energy / s.photons / charge, 2e-7);
        EXPECT_NEAR(number(day, "daily_light_integral_mol_m2") / (s.par / avogadro), 1.0, 2e-7);
        const double factor = (s.weighted / of_reference.weighted) * (of_reference.in_range / s.in_range);
        EXPECT_NEAR(number(day, "mismatch_factor"), factor, 1e-12);
    }
    // Not the plain mean of the hours' factors, which weighs a dim hour as
    // much as a bright one.
    EXPECT_GT(std::fabs(plain_mean / lit_hours - number(table[2], "mismatch_factor")), 1e-4);
}

}  // namespace

namespace {

// The number after `label` in `text`, or NaN.
double after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// --summary says in a few lines what the daily table's total row says, for
// a series and for a weather file; it takes standard output alone.
TEST(PeriodSummary, GivesTheWholePeriodsFigures) {
    const scratch_directory dir;
    const std::string response = dir.path + "response.csv";
    const std::string reference = dir.path + "reference.csv";
    const std::string weather = dir.path + "hours.csv";
    write_curves(response, reference);
    {
        std::FILE* f = std::fopen(weather.c_str(), "w");
        std::fputs("year,month,day,hour,temperature,water\n", f);
        for (int d = 1; d <= 2; ++d) {
            for (int h = 1; h <= 24; ++h) std::fprintf(f, "2026,9,%d,%d,18,%.1f\n", d, h, 1.0 + 0.1 * h);
        }
        std::fclose(f);
    }
    const std::vector<std::string> curves = {"--tilt", "25", "--ape-range", "0.35:1.05", "--response", response,
                                             "--reference", reference};
    const std::vector<std::vector<std::string>> sources = {
        {"--from", "2026-09-01T00:00", "--to", "2026-09-03T00:00"}, {"--weather", weather}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source[0]);
        const tool_run summary = run_tool(MARLUX_TOOL, joined(joined(source, curves), {"--summary"}));
        const tool_run daily = run_tool(MARLUX_TOOL, joined(joined(source, curves), {"--daily", "--daily-unit", "kWh"}));
        ASSERT_EQ(summary.exit_code, 0) << summary.err;
        ASSERT_EQ(daily.exit_code, 0) << daily.err;
        const auto total = named_rows(daily.out).back();
        ASSERT_EQ(total.at("date"), "total");
        EXPECT_NE(summary.out.find(": 2 days, 48 hours\n"), std::string::npos) << summary.out;
        for (const auto& [label, column] :
             {std::pair{"global on the surface ", "global_surface_kWh_m2"}, {"direct normal ", "direct_normal_kWh_m2"},
              {"diffuse horizontal ", "diffuse_horizontal_kWh_m2"}}) {
            EXPECT_NEAR(after(summary.out, label), number(total, column), 0.005) << label;
        }
        EXPECT_NEAR(after(summary.out, "Average photon energy, 0.35-1.05 um: "),
                    number(total, "average_photon_energy_eV"), 5e-5);
        EXPECT_NEAR(after(summary.out, "Daily light integral: "), number(total, "daily_light_integral_mol_m2") / 2,
                    0.005);
        EXPECT_NEAR(after(summary.out, "mismatch factor of the period's light: "), number(total, "mismatch_factor"),
                    5e-7);
    }
    const tool_run both = run_tool(MARLUX_TOOL, joined(sources[0], {"--summary", "--daily"}));
    EXPECT_EQ(both.exit_code, 2);
    EXPECT_NE(both.err.find("--summary and --daily"), std::string::npos) << both.err;
    EXPECT_EQ(both.out, "");
}

}  // namespace
