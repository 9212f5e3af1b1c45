// The marlux series run as a process: its rows are the library's numbers,
// its output does not depend on the thread count, its daily totals agree with
// an integration of its own rows, and its files and plots are what they say.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <netcdf.h>
#include <nlohmann/json.hpp>

#include "marlux.h"
#include "run_tool.h"

namespace {

// Compares what the marlux command prints, stores and draws with numbers obtained independently.
// call_marlux runs the library in this process with the command's default inputs and returns this
// struct; trapezoid turns its spectra into broadband totals, and field reads the matching cell of
// a row. Most numbers are compared as exact floats, so the inputs in call_marlux must stay equal
// to the command's defaults. For daily totals, the command's own rows are integrated by hand with
// the help of seconds_of. Further tests check refused options, failed writes, and plots decoded
// from PNG and SVG.
struct spectra {
    int32_t status;
    // One value per band, in the order of axis. The axis holds wavelengths, or photon energies
    // when that unit system is asked for.
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS],
        axis[MARLUX_BANDS];
    // Zenith angle, then azimuth, both in degrees.
    float sun_angles[2];
};

// The command's defaults (43.61 N, 3.88 E, UTC+1, 1012 mbar, 25 C, aerosol
// 0.08, Angstrom 1.14, asymmetry 0.65, ozone estimated, water 2 cm) at a
// given instant, latitude and surface.
spectra call_marlux(int32_t units, const int32_t date_time[6], float latitude, float longitude, float tilt,
                    float aspect) {
    // Starts with all values zero, so nothing in the result is left unset if the call returns
    // early with an error status.
    spectra s{};
    float location[3] = {latitude, longitude, 1.0f};
    int32_t when[6];
    // A local copy keeps the caller's date and time apart from anything the call does to its
    // arrays.
    std::copy(date_time, date_time + 6, when);
    float weather[2] = {1012.0f, 25.0f};
    float surface[2] = {tilt, aspect};
    // The order is Angstrom exponent, asymmetry, ozone, aerosol depth, water; -1 for ozone asks
    // for the estimate.
    float atmosphere[5] = {1.14f, 0.65f, -1.0f, 0.08f, 2.0f};
    // The first value is -1 and the language sets the other eleven to 0.
    float ground[12] = {-1.0f};
    float air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    // Air masses, day numbers and the shadow band results have to be given room but are dropped
    // here.
    s.status = marlux(units, location, when, weather, surface, atmosphere, ground, s.diffuse, s.direct,
                      s.extraterrestrial, s.global, s.axis, s.sun_angles, air_masses, day_numbers, shadowband);
    return s;
}

// The broadband total the command documents: the trapezoid rule on the band
// wavelengths, in double precision.
double trapezoid(const float* x, const float* y) {
    // Each step adds the interval's width times the mean of its two ends: 500 at 0.30 and 700 at
    // 0.31 add 0.5 * 0.01 * 1200 = 6. The floats are widened before the subtraction so that close
    // wavelengths lose no digits. Callers round the sum once to float to compare it with a printed
    // value.
    double total = 0.0;
    for (int i = 1; i < MARLUX_BANDS; ++i) {
        total += 0.5 * (static_cast<double>(x[i]) - static_cast<double>(x[i - 1])) *
                 (static_cast<double>(y[i]) + static_cast<double>(y[i - 1]));
    }
    return total;
}

// "2026-06-21T10:20:00" into the six date-time values.
void read_instant(const std::string& text, int32_t out[6]) {
    // The text must have its seconds: where it ends early, sscanf leaves the remaining values of
    // out as they were.
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]);
}

// strtof returns the float nearest to the printed text, so a value printed with enough digits
// comes back exactly and can be compared with EXPECT_EQ. A missing column is recorded as a failure
// and gives NAN, which is equal to nothing, so the comparison fails as well.
float field(const std::vector<std::string>& row, const std::vector<std::string>& header, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) return std::strtof(row.at(i).c_str(), nullptr);
    }
    ADD_FAILURE() << "no column " << name;
    return NAN;
}

struct series_case {
    const char* name;
    std::vector<std::string> args;
    // A tilt of -1 is passed to the library for a surface that follows the sun and goes with
    // --track in the arguments; 0 is the horizontal.
    float latitude, tilt, aspect;  // the surface the rows are compared with
};

TEST(MarluxSeries, RowsAreTheLibrarysNumbers) {
    // The arguments and the three numbers after them describe the same surface twice, once for the
    // command and once for the library. The longitude is the default 3.88 in all cases, as the
    // calls below assume.
    const series_case cases[] = {
        {"horizontal, midnight to noon", {"--from", "2026-06-21T00:00", "--to", "2026-06-21T12:00", "--step", "20min"},
         43.61f, 0.0f, 180.0f},
        {"tilted 35 deg facing south-west, winter",
         {"--from", "2026-12-21T07:00", "--to", "2026-12-21T17:00", "--step", "30min", "--tilt", "35", "--aspect",
          "225"},
         43.61f, 35.0f, 225.0f},
        {"sun-following surface in the Arctic summer: the sun never sets",
         {"--lat", "78.2", "--from", "2026-06-20T22:00", "--to", "2026-06-21T02:00", "--step", "1h", "--track"},
         78.2f, -1.0f, 180.0f},
    };
    for (const series_case& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_run run = run_tool(MARLUX_TOOL, c.args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // A sound series must not produce a warning either.
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> header = header_of(run.out);
        const bool tilted = c.tilt != 0.0f;
        // A surface that is not horizontal adds two columns, its diffuse and its global light.
        EXPECT_EQ(header.size(), tilted ? 11u : 9u);
        EXPECT_EQ(header.back(), "sun_far_below");
        const auto rows = csv_rows(run.out);
        // The shortest case, 22:00 to 02:00 by the hour, has exactly five rows; without this check
        // an empty table would pass.
        ASSERT_GE(rows.size(), 5u);
        for (const auto& row : rows) {
            SCOPED_TRACE(row[0]);
            int32_t when[6];
            read_instant(row[0], when);
            // The sun's position and the horizontal columns do not depend on the surface, so they
            // are compared with a horizontal call even when the case is tilted.
            const spectra flat = call_marlux(MARLUX_UNITS_ENERGY, when, c.latitude, 3.88f, 0.0f, 180.0f);
            ASSERT_EQ(flat.status, 0);
            EXPECT_EQ(field(row, header, "zenith_deg"), flat.sun_angles[0]);
            // Midnight in June at 43.6 N: the sun is some 23 degrees down,
            // where the libraries hold it at 9 degrees below.
            if (c.latitude < 50.0f && row[0] == "2026-06-21T00:00:00") {
                EXPECT_EQ(row.back(), "1");
            }
            // Just one direction is checked: a sun above the horizon must not be flagged. Rows
            // between the horizon and the limit are left alone.
            if (flat.sun_angles[0] < 90.0f) {
                EXPECT_EQ(row.back(), "0");
            }
            EXPECT_EQ(field(row, header, "azimuth_deg"), flat.sun_angles[1]);
            // The sum is made in double and rounded once at the end, the same way the command's
            // value is expected to be made, so the two must agree to the last bit.
            EXPECT_EQ(field(row, header, "extraterrestrial_W_m2"),
                      static_cast<float>(trapezoid(flat.axis, flat.extraterrestrial)));
            EXPECT_EQ(field(row, header, "direct_normal_W_m2"), static_cast<float>(trapezoid(flat.axis, flat.direct)));
            EXPECT_EQ(field(row, header, "diffuse_horizontal_W_m2"),
                      static_cast<float>(trapezoid(flat.axis, flat.diffuse)));
            EXPECT_EQ(field(row, header, "global_horizontal_W_m2"),
                      static_cast<float>(trapezoid(flat.axis, flat.global)));
            // Extraterrestrial on the horizontal: times the cosine of the zenith angle, zero at night.
            const double cosine = std::cos(flat.sun_angles[0] * M_PI / 180.0);
            // A zenith angle of 60 degrees halves the value. Below the horizon the cosine is
            // negative, so the night is set to 0 instead of multiplied.
            const double horizontal = flat.sun_angles[0] < 90.0f ? trapezoid(flat.axis, flat.extraterrestrial) * cosine : 0.0;
            // A tolerance is used here because the cosine is taken from a zenith angle already
            // rounded to float.
            EXPECT_NEAR(field(row, header, "extraterrestrial_horizontal_W_m2"), horizontal, 1e-3);
            if (tilted) {
                // The second call differs from the first in tilt and aspect alone, so it supplies
                // the two surface columns.
                const spectra plane = call_marlux(MARLUX_UNITS_ENERGY, when, c.latitude, 3.88f, c.tilt, c.aspect);
                ASSERT_EQ(plane.status, 0);
                EXPECT_EQ(field(row, header, "diffuse_surface_W_m2"),
                          static_cast<float>(trapezoid(plane.axis, plane.diffuse)));
                EXPECT_EQ(field(row, header, "global_surface_W_m2"),
                          static_cast<float>(trapezoid(plane.axis, plane.global)));
            }
        }
    }
}

// Both commands read a series' clock the same way: the marlux rows have the
// instants, the sun's position and the far-below flag of the kestrum rows.
TEST(MarluxSeries, ClocksAreReadAsKestrumReadsThem) {
    // In the last case the local clock crosses the new year while UTC, 13 hours behind, stays on
    // 31 December from 05:00 to 19:00. Mixing up the two dates would show in the sun's position.
    const std::vector<std::vector<std::string>> cases = {
        {"--utc", "--from", "2026-06-21T03:00", "--to", "2026-06-21T09:00", "--step", "30min"},
        // The clocks go back at 03:00 summer time: 02:00 to 03:00 comes twice.
        {"--tz", "Europe/Zurich", "--lat", "47.4", "--lon", "8.5", "--from", "2026-10-25T00:00", "--to",
         "2026-10-25T09:00", "--step", "20min"},
        {"--tz", "13", "--lat", "-21.1", "--lon", "-175.2", "--from", "2026-12-31T18:00", "--to", "2027-01-01T08:00",
         "--step", "1h"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args[1]);
        // One argument list serves both commands, so they must share these option names and their
        // meaning.
        const tool_run sun = run_tool(KESTRUM_TOOL, args);
        const tool_run sky = run_tool(MARLUX_TOOL, args);
        ASSERT_EQ(sun.exit_code, 0) << sun.err;
        ASSERT_EQ(sky.exit_code, 0) << sky.err;
        const std::vector<std::string> sun_header = header_of(sun.out);
        const std::vector<std::string> sky_header = header_of(sky.out);
        // The name of the first column tells which clock its times are on, so both commands must
        // choose the same one.
        EXPECT_EQ(sky_header.front(), sun_header.front());
        const auto sun_rows = csv_rows(sun.out);
        const auto sky_rows = csv_rows(sky.out);
        // Rows are paired by position below; a repeated or skipped hour in one command would show
        // here first.
        ASSERT_EQ(sky_rows.size(), sun_rows.size());
        for (std::size_t r = 0; r < sky_rows.size(); ++r) {
            EXPECT_EQ(sky_rows[r][0], sun_rows[r][0]);
            for (const char* name : {"zenith_deg", "azimuth_deg"}) {
                EXPECT_EQ(field(sky_rows[r], sky_header, name), field(sun_rows[r], sun_header, name))
                    << sky_rows[r][0] << " " << name;
            }
            // The far-below flag is the last column of both tables.
            EXPECT_EQ(sky_rows[r].back(), sun_rows[r].back()) << sky_rows[r][0];
        }
    }
}

TEST(MarluxSeries, OutputIsTheSameForOneAndManyThreads) {
    // Five days in steps of 10 minutes are 720 rows. Seven threads cannot share them evenly, so
    // blocks of unequal size have to be joined in the right order.
    const std::vector<std::string> base = {"--from", "2026-03-18T00:00", "--to", "2026-03-22T23:50", "--step",
                                           "10min", "--tilt", "30", "--bands"};
    // Run once for the rows and once for the daily table, where sums could also depend on how the
    // work is divided.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"--daily"}}) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> one = args;
        one.insert(one.end(), {"--threads", "1"});
        std::vector<std::string> many = args;
        many.insert(many.end(), {"--threads", "7"});
        const tool_run a = run_tool(MARLUX_TOOL, one);
        const tool_run b = run_tool(MARLUX_TOOL, many);
        ASSERT_EQ(a.exit_code, 0) << a.err;
        ASSERT_EQ(b.exit_code, 0) << b.err;
        // Two empty outputs would be equal, so the first must have some length.
        EXPECT_GT(a.out.size(), 500u);
        // Compared as a plain condition so that a failure prints one line, not two whole tables.
        EXPECT_TRUE(a.out == b.out) << "1 and 7 threads differ" << (extra.empty() ? "" : " with --daily");
    }
}

// Seconds since 1970 of a row's local standard time.
double seconds_of(const std::string& text) {
    int32_t t[6];
    read_instant(text, t);
    // Days since 1970-01-01 of the proleptic Gregorian calendar.
    const int y = t[0] - (t[1] <= 2 ? 1 : 0);
    // The year is counted from March, so a leap day falls at its end, and January and February
    // belong to the year before. An era is 400 years, or 146097 days.
    const int era = y / 400;
    const int year_of_era = y - era * 400;
    // Days since 1 March. For 21 June the month index is 3: (153 * 3 + 2) / 5 is 92 in whole
    // numbers, and 92 + 21 - 1 = 112.
    const int day_of_year = (153 * (t[1] + (t[1] > 2 ? -3 : 9)) + 2) / 5 + t[2] - 1;
    // For 2026-06-21: 5 * 146097 + 26 * 365 + 6 - 0 + 112 - 719468 = 20625 days. The subtracted
    // constant moves the zero to 1970-01-01.
    const long days = era * 146097L + year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year - 719468;
    return static_cast<double>(days) * 86400.0 + t[3] * 3600.0 + t[4] * 60.0 + t[5];
}

TEST(MarluxSeries, DailyTotalsAgreeWithAnIntegrationOfTheRows) {
    // In the Arctic summer the sun shines at midnight, and a step of 7 minutes
    // does not land on it: each day's total must split the interval there.
    const std::vector<std::string> series = {"--lat", "78.2", "--lon", "15.6", "--from", "2026-06-20T09:00",
                                             "--to", "2026-06-22T15:00", "--step", "7min", "--tilt", "60"};
    // The rows rule integrates the printed rows, which is what the hand calculation below does. It
    // has to be named, because the default rule works differently and its totals would not match.
    const std::vector<std::string> rows_rule = {"--daily", "--daily-rule", "rows"};
    const tool_run rows_run = run_tool(MARLUX_TOOL, series);
    ASSERT_EQ(rows_run.exit_code, 0) << rows_run.err;
    std::vector<std::string> daily_args = series;
    daily_args.insert(daily_args.end(), rows_rule.begin(), rows_rule.end());
    const tool_run daily_run = run_tool(MARLUX_TOOL, daily_args);
    ASSERT_EQ(daily_run.exit_code, 0) << daily_run.err;
    // The same job once more in the other unit, to be compared with the second run.
    daily_args.insert(daily_args.end(), {"--daily-unit", "kWh"});
    const tool_run kilo_run = run_tool(MARLUX_TOOL, daily_args);
    ASSERT_EQ(kilo_run.exit_code, 0) << kilo_run.err;

    // The integral by hand: the straight line between rows, cut at midnight.
    const std::vector<std::string> header = header_of(rows_run.out);
    const auto rows = csv_rows(rows_run.out);
    const std::vector<std::string> components = {"direct_normal", "diffuse_horizontal", "global_horizontal",
                                                 "global_surface"};
    std::map<long, std::map<std::string, double>> by_day;  // day number -> component -> Wh/m2
    std::map<long, double> hours;
    // Takes the rows in pairs, so the first row alone adds nothing.
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const double t0 = seconds_of(rows[k - 1][0]);
        const double t1 = seconds_of(rows[k][0]);
        // The first midnight after t0. A row exactly at midnight gets the next one, so its
        // interval counts for the day that is starting.
        const double midnight = std::floor(t0 / 86400.0) * 86400.0 + 86400.0;
        for (const std::string& name : components) {
            const double v0 = field(rows[k - 1], header, name + "_W_m2");
            const double v1 = field(rows[k], header, name + "_W_m2");
            const long day0 = static_cast<long>(std::floor(t0 / 86400.0));
            // An interval that ends exactly at midnight still belongs wholly to the day before.
            if (t1 <= midnight) {
                by_day[day0][name] += 0.5 * (v0 + v1) * (t1 - t0) / 3600.0;
            } else {
                // The value at midnight on the straight line between the two rows. The first
                // crossing is from 23:56 to 00:03: with 100 and 107 W/m2 there, vm is 100 + 7 * 4
                // / 7 = 104, and the two days receive 6.8 and 5.275 Wh/m2. A step of 7 minutes
                // cannot cross two midnights, so one cut is enough.
                const double vm = v0 + (v1 - v0) * (midnight - t0) / (t1 - t0);
                by_day[day0][name] += 0.5 * (v0 + vm) * (midnight - t0) / 3600.0;
                by_day[day0 + 1][name] += 0.5 * (vm + v1) * (t1 - midnight) / 3600.0;
            }
        }
        const long day0 = static_cast<long>(std::floor(t0 / 86400.0));
        if (t1 <= midnight) {
            // The hours are added outside the loop over the components; inside it each interval
            // would be counted four times.
            hours[day0] += (t1 - t0) / 3600.0;
        } else {
            hours[day0] += (midnight - t0) / 3600.0;
            hours[day0 + 1] += (t1 - midnight) / 3600.0;
        }
    }

    const std::vector<std::string> daily_header = header_of(daily_run.out);
    const auto days = csv_rows(daily_run.out);
    const auto kilo_days = csv_rows(kilo_run.out);
    ASSERT_EQ(days.size(), 4u) << daily_run.out;  // 20, 21 and 22 June, then the total
    // From 09:00 on the 20th to the last row on the 22nd (a 7-minute step
    // does not land on 15:00).
    const double last_hours = std::fmod(seconds_of(rows.back()[0]), 86400.0) / 3600.0;
    // The series lasts 3240 minutes and the last multiple of 7 in it is 3234, so the last row is
    // at 14:54 and the third day covers 14.9 hours.
    const std::vector<double> expected_hours = {15.0, 24.0, last_hours};
    std::map<std::string, double> whole;
    // The day number used as key in by_day, moved on together with d. For 20 June it is 20624.
    long day = static_cast<long>(std::floor(seconds_of("2026-06-20T00:00:00") / 86400.0));
    for (std::size_t d = 0; d < 3; ++d, ++day) {
        SCOPED_TRACE(days[d][0]);
        // d is 0 to 2, which gives the dates 20, 21 and 22 June.
        EXPECT_EQ(days[d][0], "2026-06-2" + std::to_string(d));
        // The printed hours are read back as a float, hence a wider tolerance than for the hours
        // summed here in double on the next line.
        EXPECT_NEAR(field(days[d], daily_header, "hours_covered"), expected_hours[d], 1e-4);
        EXPECT_NEAR(hours[day], expected_hours[d], 1e-9);
        for (const std::string& name : components) {
            const double wh = field(days[d], daily_header, name + "_Wh_m2");
            // The relative part allows for values rounded in the printed rows; the small fixed
            // part keeps the check meaningful when a total is 0.
            EXPECT_NEAR(wh, by_day[day][name], 1e-5 * by_day[day][name] + 1e-6) << name;
            const std::vector<std::string> kilo_header = header_of(kilo_run.out);
            EXPECT_NEAR(field(kilo_days[d], kilo_header, name + "_kWh_m2") * 1000.0, wh, 1e-5 * wh + 1e-6) << name;
            // Adds up the hand-made integrals, not the command's daily figures, so the total row
            // is checked independently of the day rows.
            whole[name] += by_day[day][name];
        }
        // Midnight sun: some light on every day, none of it negative.
        EXPECT_GT(field(days[d], daily_header, "global_horizontal_Wh_m2"), 1000.0);
    }
    EXPECT_EQ(days[3][0], "total");
    // 15 and 24 hours for the first two days plus the 14.9 of the last make 53.9.
    EXPECT_NEAR(field(days[3], daily_header, "hours_covered"), 39.0 + last_hours, 1e-4);
    for (const std::string& name : components) {
        EXPECT_NEAR(field(days[3], daily_header, name + "_Wh_m2"), whole[name], 1e-5 * whole[name]) << name;
    }
}

// Daily steps see only midnights, where every irradiance is zero: the rows'
// trapezoid rule writes its totals with a warning, and a fine step gets none;
// the daylight rule needs no warning, its totals being those of any step.
TEST(MarluxSeries, StepsTooCoarseForDailyTotalsAreWarnedOf) {
    const std::vector<std::string> days = {"--from", "2026-06-01T00:00", "--to", "2026-06-03T00:00", "--daily"};
    // Puts the common arguments first and returns the whole run, so each case below states just
    // its step and its rule.
    const auto run = [&days](std::vector<std::string> extra) {
        extra.insert(extra.begin(), days.begin(), days.end());
        return run_tool(MARLUX_TOOL, extra);
    };
    const tool_run coarse = run({"--step", "1d", "--daily-rule", "rows"});
    EXPECT_EQ(coarse.exit_code, 0) << coarse.err;
    EXPECT_NE(coarse.err.find("warning: a step of 1d"), std::string::npos) << coarse.err;
    // Two days and the total. The series ends at 00:00 on 3 June, and that instant alone makes no
    // third day.
    EXPECT_EQ(csv_rows(coarse.out).size(), 3u);
    const tool_run fine = run({"--step", "1h", "--daily-rule", "rows"});
    EXPECT_EQ(fine.exit_code, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
    // No rule is named here, so this run uses the default one.
    const tool_run daylight = run({"--step", "1d"});
    EXPECT_EQ(daylight.exit_code, 0) << daylight.err;
    EXPECT_EQ(daylight.err, "");
}

TEST(MarluxSeries, SpectraOfEveryInstantAreTheLibrarysInTheChosenUnits) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    // Three instants, 08:00, 08:30 and 09:00, on a tilted surface and in photon units.
    const tool_run run = run_tool(MARLUX_TOOL, {"--from", "2026-06-21T08:00", "--to", "2026-06-21T09:00", "--step",
                                                "30min", "--tilt", "20", "--units", "photons", "--spectra",
                                                dir + "spectra.csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string text = read_file(dir + "spectra.csv");
    // The extraterrestrial column keeps its energy unit while the other three are in photons.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "local_standard_time,wavelength_um,extraterrestrial_W_m2_um,direct_normal_photons_cm2_s_um,"
              "diffuse_photons_cm2_s_um,global_photons_cm2_s_um");
    const auto rows = csv_rows(text);
    // One line for each band of each instant; the modulo below relies on this count.
    ASSERT_EQ(rows.size(), 3u * MARLUX_BANDS);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int32_t when[6];
        read_instant(rows[r][0], when);
        const spectra s = call_marlux(MARLUX_UNITS_PHOTONS, when, 43.61f, 3.88f, 20.0f, 180.0f);
        // The file goes through all bands of one instant before the next, so the remainder of the
        // row number is the band.
        const int band = static_cast<int>(r % MARLUX_BANDS);
        // In the order of the file's columns after the time, which is why the loop reads cell c +
        // 1.
        const float want[5] = {s.axis[band], s.extraterrestrial[band], s.direct[band], s.diffuse[band],
                               s.global[band]};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(std::strtof(rows[r][c + 1].c_str(), nullptr), want[c]) << rows[r][0] << " band " << band + 1;
        }
    }
}

TEST(MarluxSeries, SpectraAsNetcdfHoldTheLibrarysFloats) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    // The ending is in capitals on purpose: the netCDF format must be chosen whatever the case of
    // the letters.
    const std::string path = dir + "spectra.NC";
    const tool_run run = run_tool(MARLUX_TOOL, {"--from", "2026-06-21T08:00", "--to", "2026-06-21T09:00", "--step",
                                                "30min", "--tilt", "20", "--units", "photon-energy", "--spectra", path});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    int file = -1;
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &file), NC_NOERR);
    // A missing dimension is recorded as a failure and has length 0, so the assertions on it stop
    // the test.
    const auto dimension = [file](const char* name) {
        int id = -1;
        size_t length = 0;
        EXPECT_EQ(nc_inq_dimid(file, name, &id), NC_NOERR) << name;
        EXPECT_EQ(nc_inq_dimlen(file, id, &length), NC_NOERR) << name;
        return length;
    };
    // Both lengths are asserted before any data is read, because nc_get_var_float and
    // nc_get_var_double write the whole variable into the fixed arrays below without knowing their
    // size.
    ASSERT_EQ(dimension("time"), 3u);
    ASSERT_EQ(dimension("photon_energy"), static_cast<size_t>(MARLUX_BANDS));
    const auto variable = [file](const char* name) {
        int id = -1;
        EXPECT_EQ(nc_inq_varid(file, name, &id), NC_NOERR) << name;
        return id;
    };
    // The length is asked for first because a netCDF text attribute need not end in a zero byte. A
    // missing attribute gives an empty text, which fails the comparison with the expected unit.
    const auto text = [file](int var, const char* name) {
        size_t length = 0;
        if (nc_inq_attlen(file, var, name, &length) != NC_NOERR) return std::string();
        std::string value(length, '\0');
        nc_get_att_text(file, var, name, value.data());
        return value;
    };
    EXPECT_EQ(text(variable("global"), "units"), "photons cm-2 s-1 eV-1");
    EXPECT_EQ(text(variable("extraterrestrial"), "units"), "W m-2 um-1");
    EXPECT_EQ(text(variable("time"), "units"), "seconds since 1970-01-01 00:00:00");
    EXPECT_EQ(text(variable("photon_energy"), "units"), "eV");

    // 08:00 at UTC+1 is 07:00 UTC.
    double times[3];
    ASSERT_EQ(nc_get_var_double(file, variable("time"), times), NC_NOERR);
    EXPECT_EQ(times[0], seconds_of("2026-06-21T07:00:00"));
    // From 08:00 to 09:00 is one hour, in the seconds that the units attribute names.
    EXPECT_EQ(times[2] - times[0], 3600.0);
    float axis[MARLUX_BANDS];
    // One row for each spectrum; within it the time varies slowest, so band i of instant t is at t
    // * MARLUX_BANDS + i.
    float values[4][3 * MARLUX_BANDS];
    float zenith[3];
    ASSERT_EQ(nc_get_var_float(file, variable("photon_energy"), axis), NC_NOERR);
    ASSERT_EQ(nc_get_var_float(file, variable("zenith"), zenith), NC_NOERR);
    // The order must be that of want below, since both are indexed by v.
    const char* names[4] = {"extraterrestrial", "direct_normal", "diffuse", "global"};
    for (int v = 0; v < 4; ++v) ASSERT_EQ(nc_get_var_float(file, variable(names[v]), values[v]), NC_NOERR);
    // All data has been copied into the arrays, so the file can be closed before the comparison.
    nc_close(file);
    const char* instants[3] = {"2026-06-21T08:00:00", "2026-06-21T08:30:00", "2026-06-21T09:00:00"};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(instants[t]);
        int32_t when[6];
        read_instant(instants[t], when);
        const spectra s = call_marlux(MARLUX_UNITS_PHOTON_ENERGY, when, 43.61f, 3.88f, 20.0f, 180.0f);
        // The sun's position is compared with a horizontal call, as for the rows of the series.
        const spectra flat = call_marlux(MARLUX_UNITS_ENERGY, when, 43.61f, 3.88f, 0.0f, 180.0f);
        EXPECT_EQ(zenith[t], flat.sun_angles[0]);
        const float* want[4] = {s.extraterrestrial, s.direct, s.diffuse, s.global};
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            EXPECT_EQ(axis[i], s.axis[i]) << "band " << i + 1;
            // Exact equality: the file stores floats, so no digits are lost in a text form on the
            // way.
            for (int v = 0; v < 4; ++v) EXPECT_EQ(values[v][t * MARLUX_BANDS + i], want[v][i]) << names[v] << i + 1;
        }
    }
}

TEST(MarluxSeries, BandColumnsAndResponseWeighting) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    // A response of 1 over 0.4..0.7 um (in nanometres, as its header says) is the visible band.
    std::ofstream(dir + "visible.csv") << "wavelength_nm,response\n400,1\n700,1\n";
    // The seven instants from 06:00 to 18:00 in June all have the sun up. At night the visible
    // light would be 0 and the strict comparisons at the end of the loop could not hold.
    const tool_run run = run_tool(MARLUX_TOOL, {"--from", "2026-06-21T06:00", "--to", "2026-06-21T18:00", "--step",
                                                "2h", "--tilt", "25", "--bands", "--response", dir + "visible.csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> header = header_of(run.out);
    for (const auto& row : csv_rows(run.out)) {
        SCOPED_TRACE(row[0]);
        const double uv = field(row, header, "global_uv_W_m2");
        const double visible = field(row, header, "global_visible_W_m2");
        const double infrared = field(row, header, "global_near_infrared_W_m2");
        const double global = field(row, header, "global_surface_W_m2");
        // The three bands must meet without gap or overlap, so that together they give the whole
        // global light on the surface.
        EXPECT_NEAR(uv + visible + infrared, global, 1e-5 * global + 1e-4);
        // The response file has no points outside 400 to 700 nm. Agreement with the visible band
        // shows that the response counts as zero there and that its nanometres were converted.
        EXPECT_NEAR(field(row, header, "global_response_weighted"), visible, 1e-5 * visible);
        // Visible daylight carries some 4.2 to 4.7 umol of photons per joule
        // (fewer when the blue sky light dominates, at a low sun).
        const double par = field(row, header, "global_par_umol_m2_s");
        EXPECT_GT(par, 4.0 * visible);
        EXPECT_LT(par, 5.0 * visible);
    }
}

TEST(MarluxCommand, OneSpectrumReportsItsBandIntegrals) {
    // No other option is given, so this is the spectrum of the command's default instant and site.
    const tool_run json_run = run_tool(MARLUX_TOOL, {"--json"});
    ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
    const nlohmann::json document = nlohmann::json::parse(json_run.out);
    const auto& global = document["band_integrals"]["global"];
    const double sum = global["uv_W_m2"].get<double>() + global["visible_W_m2"].get<double>() +
                       global["near_infrared_W_m2"].get<double>();
    const double total = document["broadband_W_m2"]["global"].get<double>();
    // The same rule for one spectrum as for the series: the bands must add up to the broadband
    // value, which stands in another part of the document.
    EXPECT_NEAR(sum, total, 1e-4 * total) << json_run.out.substr(0, 400);
    const tool_run summary = run_tool(MARLUX_TOOL, {"--summary"});
    EXPECT_NE(summary.out.find("Band integrals"), std::string::npos) << summary.out;
}

struct rejection_case {
    std::vector<std::string> args;
    int exit_code;
    // Each of these pieces must occur in the error text, in any order.
    std::vector<const char*> message;
};

TEST(MarluxSeries, BadSeriesOptionsAreNamedAndNothingIsWritten) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    std::ofstream(dir + "falling.csv") << "0.5,1\n0.4,1\n";
    const std::vector<std::string> day = {"--from", "2026-06-21T00:00", "--to", "2026-06-22T00:00"};
    // Puts the day before the extra arguments, so a --step or another option in a case comes after
    // it.
    auto with = [&day](std::vector<std::string> more) {
        more.insert(more.begin(), day.begin(), day.end());
        return more;
    };
    // The messages are given as short pieces, usually the option and the reason, so the wording
    // around them may change. Refused options give code 2 and values out of range give 1; the last
    // case has two bad values, and both must be named in one run.
    const rejection_case cases[] = {
        {{"--from", "2026-06-22T00:00", "--to", "2026-06-21T00:00"}, 2, {"lies before --from"}},
        {with({"--json"}), 2, {"CSV only"}},
        {with({"--output", dir + "rows.json"}), 2, {"CSV only"}},
        {with({"--daily", "--output", "-"}), 2, {"--daily", "--output -"}},
        {with({"--step", "10 parsecs"}), 2, {"--step"}},
        {with({"--daily-unit", "kWh"}), 2, {"--daily-unit", "--daily"}},
        {with({"--daily", "--daily-unit", "MJ"}), 2, {"MJ"}},
        {with({"--spectra", ""}), 2, {"--spectra", "file name"}},
        {with({"--plot-spectra", dir + "map.gif"}), 2, {"--plot-spectra", ".png or .svg"}},
        {with({"--log-scale"}), 2, {"--log-scale"}},
        {with({"--response", dir + "missing.csv"}), 2, {"--response", "missing.csv", "No such file"}},
        {with({"--response", dir + "falling.csv"}), 2, {"falling.csv line 2", "must rise"}},
        {{"--from", "2026-06-21T12:00", "--to", "2026-06-21T12:05", "--step", "10min"}, 2, {"--plot", "two instants"}},
        {{"--daily"}, 2, {"--daily", "--from"}},
        {{"--bands", "--csv"}, 2, {"--bands", "--from"}},
        {{"--time", "2026-06-21T12:00", "--from", "2026-06-21T00:00", "--to", "2026-06-21T06:00"}, 2, {"--time"}},
        // The ends are checked before any row is written, and named.
        {{"--from", "1949-12-31T00:00", "--to", "1950-01-02T00:00"}, 1, {"--from 1949-12-31T00:00", "1950..2050"}},
        {with({"--aod", "11", "--lat", "95"}), 1, {"aerosol", "latitude"}},
    };
    for (const rejection_case& c : cases) {
        std::string label;
        // An empty argument is shown as two quotes, or it could not be seen in the trace.
        for (const std::string& a : c.args) label += (a.empty() ? "''" : a) + " ";
        SCOPED_TRACE(label);
        std::vector<std::string> args = c.args;
        // Each case also asks for a plot, so a refusal that came too late would leave a picture
        // behind. The case with a single instant depends on this: it is the plot that needs two.
        args.insert(args.end(), {"--plot", dir + "course.png"});
        // Cases that test --output bring their own value; the others get a file, so that there too
        // a row file could be left behind.
        if (std::find(args.begin(), args.end(), "--output") == args.end()) {
            args.insert(args.end(), {"--output", dir + "rows.csv"});
        }
        const tool_run run = run_tool(MARLUX_TOOL, args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_EQ(run.out, "");
        for (const char* piece : c.message) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
        std::vector<std::string> left = directory_entries(dir);
        // The input written at the start is all that may be in the directory.
        EXPECT_EQ(left, (std::vector<std::string>{"falling.csv"})) << "files were written";
    }
}

struct output_case {
    std::vector<std::string> args;  // "DIR/" stands for the scratch directory
    // With a path, the command's standard output goes to that file or device instead of being
    // captured.
    const char* standard_output;    // a path, or "" to capture it
    int exit_code;
    std::vector<const char*> message;
    // The whole list is compared, so it must be in the order in which directory_entries returns
    // the names.
    std::vector<std::string> files_left;
};

// Every output of a series is checked, and its files appear together, whole,
// or not at all.
TEST(MarluxSeries, FailedOutputsLeaveNoFilesBehind) {
    const std::vector<std::string> day = {"--from", "2026-06-21T00:00", "--to", "2026-06-22T00:00", "--step", "10min"};
    auto with = [&day](std::vector<std::string> more) {
        more.insert(more.begin(), day.begin(), day.end());
        return more;
    };
    // Writing to /dev/full fails with a full-disk error, and a path through a directory that does
    // not exist cannot be opened. In each failing case with several outputs the others are sound,
    // yet none of them may remain. The last case asks for four files and gets them all, one with
    // its ending in mixed case.
    const output_case cases[] = {
        {with({}), "/dev/full", 3, {"standard output", "No space left on device"}, {}},
        {with({"--daily"}), "/dev/full", 3, {"standard output", "No space left on device"}, {}},
        {with({"--daily", "--output", "DIR/rows.csv", "--plot", "DIR/day.png", "--spectra", "DIR/spectra.csv"}),
         "/dev/full", 3, {"standard output"}, {}},
        {with({"--output", "DIR/no/such/rows.csv", "--plot", "DIR/day.svg"}), "", 3,
         {"no/such/rows.csv", "No such file or directory"}, {}},
        {with({"--spectra", "DIR/spectra.csv", "--plot-spectra", "DIR/no/such/map.png"}), "", 3, {"map.png"}, {}},
        {with({"--spectra", "DIR/no/such/spectra.nc"}), "", 3, {"no/such/spectra.nc"}, {}},
        {with({"--spectra", "DIR/spectra.nc", "--plot", "DIR/no/such/day.png"}), "", 3, {"day.png"}, {}},
        {with({"--daily", "--output", "DIR/rows.csv", "--plot", "DIR/Day.SVG", "--plot-spectra", "DIR/map.png",
               "--spectra", "DIR/spectra.csv"}),
         "", 0, {}, {"Day.SVG", "map.png", "rows.csv", "spectra.csv"}},
    };
    for (const output_case& c : cases) {
        // A new directory for each case, so the list of files afterwards is that of this run
        // alone.
        const scratch_directory scratch;
        const std::string& dir = scratch.path;
        std::vector<std::string> args = c.args;
        std::string label;
        for (std::string& a : args) {
            // Replaces the leading "DIR/" by the directory, which ends in a slash itself. The
            // label is built afterwards, so the trace shows the real paths.
            if (a.rfind("DIR/", 0) == 0) a = dir + a.substr(4);
            label += a + " ";
        }
        SCOPED_TRACE(label);
        // The third argument decides where the standard output goes.
        const tool_run run = run_tool(MARLUX_TOOL, args, c.standard_output);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        for (const char* piece : c.message) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
        // For a failed job the expected list is empty, so a partly written or temporary file would
        // be noticed too.
        EXPECT_EQ(directory_entries(dir), c.files_left);
    }
}

// Decodes a PNG and counts the pixels that are clearly not white.
int drawn_pixels(const std::string& path, int& width, int& height) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns a surface in an error state, not a null pointer, so the status has
    // to be asked for and the surface still destroyed. The -1 fails the caller's minimum, and
    // width and height stay as the caller set them.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return -1;
    }
    // cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(image);
    width = cairo_image_surface_get_width(image);
    height = cairo_image_surface_get_height(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    // A row of pixels may be padded, so lines are reached by the stride and not by 4 * width.
    const int stride = cairo_image_surface_get_stride(image);
    int drawn = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each pixel takes four bytes, and offset 1 is the green one on a little-endian
            // machine. White has 255 there; values from 200 up count as background, which leaves
            // out very pale lines and soft edges.
            if (pixels[y * stride + 4 * x + 1] < 200) ++drawn;
        }
    }
    cairo_surface_destroy(image);
    return drawn;
}

// The SVG with its character references (&#x30;) decoded to UTF-8.
std::string svg_text(const std::string& svg) {
    std::string out;
    for (std::size_t i = 0; i < svg.size(); ++i) {
        // Other characters are copied one by one, so the text around the references stays as it
        // is.
        if (svg.compare(i, 3, "&#x") == 0) {
            const std::size_t end = svg.find(';', i);
            // Skips the three characters of the opening and reads the hexadecimal digits up to the
            // semicolon: with i = 0 and end = 5 the length is 2, and the digits 30 become the
            // character 0.
            append_utf8(out, std::strtoul(svg.substr(i + 3, end - i - 3).c_str(), nullptr, 16));
            // Stands on the semicolon; the loop's own step then moves past it.
            i = end;
        } else {
            out += svg[i];
        }
    }
    return out;
}

TEST(MarluxPlots, SeriesAndSpectrumPlotsAreImagesWithTheirTextKept) {
    const scratch_directory scratch;
    const std::string& dir = scratch.path;
    // One day with --daily, so the standard output holds the totals that the legend is compared
    // with below.
    const std::vector<std::string> day = {"--from", "2026-06-21T00:00", "--to", "2026-06-22T00:00", "--step", "15min",
                                          "--tilt", "30", "--daily"};
    std::vector<std::string> png_args = day;
    png_args.insert(png_args.end(), {"--plot", dir + "course.png", "--plot-spectra", dir + "map.png"});
    const tool_run png = run_tool(MARLUX_TOOL, png_args);
    ASSERT_EQ(png.exit_code, 0) << png.err;
    EXPECT_EQ(png.err, "");
    for (const char* name : {"course.png", "map.png"}) {
        SCOPED_TRACE(name);
        int width = 0;
        int height = 0;
        const int drawn = drawn_pixels(dir + name, width, height);
        EXPECT_EQ(width, 960);
        EXPECT_EQ(height, 600);
        // The picture has 576000 pixels, so this asks for slightly under one percent drawn, enough
        // to tell a chart from a blank page.
        EXPECT_GT(drawn, 5000);
    }

    std::vector<std::string> svg_args = day;
    svg_args.insert(svg_args.end(), {"--plot", dir + "course.svg", "--plot-spectra", dir + "map.svg"});
    const tool_run svg = run_tool(MARLUX_TOOL, svg_args);
    ASSERT_EQ(svg.exit_code, 0) << svg.err;
    // The daily table's global on the surface, in kWh/m2 with two decimals, is in the legend.
    const auto days = csv_rows(svg.out);
    const std::vector<std::string> header = header_of(svg.out);
    char total[32];
    // The last row is the total, in Wh/m2: 7654 would become "7.65 kWh/m". The text stops before
    // the exponent, so the search does not depend on how the legend writes it.
    std::snprintf(total, sizeof total, "%.2f kWh/m", field(days.back(), header, "global_surface_Wh_m2") / 1000.0);
    const struct {
        const char* file;
        std::vector<std::string> texts;
    } pictures[] = {
        {"course.svg", {"Local standard time (UTC+1)", "Global on the surface", total, "12:00"}},
        {"map.svg", {"Wavelength", "Global spectrum on the surface", "2026-06-21"}},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        const std::string text = svg_text(read_file(dir + p.file));
        // rfind at position 0 checks that the file begins with the XML declaration; the closing
        // tag on the next line shows that it was written to its end.
        EXPECT_EQ(text.rfind("<?xml", 0), 0u);
        EXPECT_NE(text.find("</svg>"), std::string::npos);
        for (const std::string& piece : p.texts) EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }

    // More than a week: the totals of the whole days.
    const tool_run weeks = run_tool(MARLUX_TOOL, {"--from", "2026-06-01T00:00", "--to", "2026-06-20T00:00", "--step",
                                                  "30min", "--plot", dir + "weeks.svg"});
    ASSERT_EQ(weeks.exit_code, 0) << weeks.err;
    // Over 19 days the plot must change from the course of the day to one total for each day, and
    // its axis title shows that it did.
    EXPECT_NE(svg_text(read_file(dir + "weeks.svg")).find("Daily total (kWh/m²)"), std::string::npos);

    // One spectrum: the unit system chosen, totals in the legend, a log axis on request.
    const struct {
        std::vector<std::string> args;
        std::vector<const char*> present;
        // Texts that must not appear, such as the name of another clock than the one chosen.
        std::vector<const char*> absent;
    } spectra_cases[] = {
        {{}, {"Extraterrestrial", "984.6 W/m²", "Wavelength (µm)"}, {}},
        {{"--units", "photon-energy"}, {"Photon energy (eV)", "photons cm⁻² s⁻¹"}, {"Extraterrestrial  "}},
        {{"--log-scale"}, {"Global horizontal"}, {}},
        // The title names the clock of the instant.
        {{}, {"local standard time"}, {}},
        {{"--utc"}, {"13:00:00 UTC"}, {"local standard time"}},
        {{"--tz", "Europe/Zurich"}, {"local time (Europe/Zurich)"}, {"local standard time"}},
    };
    for (const auto& c : spectra_cases) {
        std::vector<std::string> args = c.args;
        // Each case writes the same file name again, so the picture is read back before the next
        // run replaces it.
        args.insert(args.end(), {"--plot", dir + "one.svg", "--csv"});
        const tool_run run = run_tool(MARLUX_TOOL, args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::string text = svg_text(read_file(dir + "one.svg"));
        for (const char* piece : c.present) EXPECT_NE(text.find(piece), std::string::npos) << piece;
        for (const char* piece : c.absent) EXPECT_EQ(text.find(piece), std::string::npos) << piece;
    }
}

}  // namespace
