// A weather file's job over more hours than one block of the series runner:
// the NetCDF spectra, written block by block, hold every hour computed in the
// file's order, with none lost or left as a gap where an hour was rejected or
// left out.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <netcdf.h>

#include "run_tool.h"

namespace {

// A plain CSV weather file of whole days, in spans of days of one month,
// each hour with its own pressure. A span in year 1900 (which the libraries
// reject) stands for a typical year's month taken from a year out of range.
struct day_span {
    int year, month, first_day, days;
};
std::string weather_csv(const std::vector<day_span>& spans) {
    std::string text = "year,month,day,hour,pressure,aod\n";
    int line = 0;
    for (const day_span& span : spans) {
        for (int day = span.first_day; day < span.first_day + span.days; ++day) {
            for (int hour = 1; hour <= 24; ++hour, ++line) {
                text += std::to_string(span.year) + "," + std::to_string(span.month) + "," + std::to_string(day) +
                        "," + std::to_string(hour) + "," + std::to_string(990 + line % 40) + ",0.1\n";
            }
        }
    }
    return text;
}

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SS" on a clock `hours` east of UTC.
double utc_seconds(const std::string& text, int hours) {
    std::tm t{};
    t.tm_year = std::atoi(text.substr(0, 4).c_str()) - 1900;
    t.tm_mon = std::atoi(text.substr(5, 2).c_str()) - 1;
    t.tm_mday = std::atoi(text.substr(8, 2).c_str());
    t.tm_hour = std::atoi(text.substr(11, 2).c_str());
    t.tm_min = std::atoi(text.substr(14, 2).c_str());
    t.tm_sec = std::atoi(text.substr(17, 2).c_str());
    return static_cast<double>(timegm(&t)) - 3600.0 * hours;
}

// A byte or float variable of a NetCDF file, whole; empty when the file has
// no variable of that name.
template <typename T>
std::vector<T> netcdf_values(int file, const char* name) {
    int var = -1;
    if (nc_inq_varid(file, name, &var) != NC_NOERR) return {};
    int rank = 0, dims[2] = {-1, -1};
    nc_inq_varndims(file, var, &rank);
    nc_inq_vardimid(file, var, dims);
    size_t size = 1;
    for (int i = 0; i < rank; ++i) {
        size_t length = 0;
        nc_inq_dimlen(file, dims[i], &length);
        size *= length;
    }
    std::vector<T> values(size);
    if constexpr (std::is_same_v<T, signed char>) {
        EXPECT_EQ(nc_get_var_schar(file, var, values.data()), NC_NOERR) << name;
    } else {
        EXPECT_EQ(nc_get_var_float(file, var, values.data()), NC_NOERR) << name;
    }
    return values;
}

// A float variable the file must have.
std::vector<float> netcdf_floats(int file, const char* name) {
    std::vector<float> values = netcdf_values<float>(file, name);
    EXPECT_FALSE(values.empty()) << name;
    return values;
}

TEST(WeatherSeries, NetcdfOfManyBlocksHoldsEveryComputedHourInOrder) {
    const struct {
        const char* name;
        std::vector<day_span> days;
        std::vector<std::string> more;
        std::size_t hours;  // computed
        int exit_code;
    } cases[] = {
        // Two days of 2003 around three days of 1900, which are rejected.
        {"rejected hours", {{2003, 1, 30, 1}, {1900, 2, 1, 3}, {2003, 3, 1, 1}}, {}, 2 * 24, 1},
        // Eight days of 2004 put in 2026: February 29's 24 hours are left out.
        {"a February 29 left out", {{2004, 2, 24, 6}, {2004, 3, 1, 2}}, {"--year", "2026"}, 7 * 24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const scratch_directory dir;
        std::ofstream(dir.path + "hours.csv") << weather_csv(c.days);
        std::vector<std::string> args = {"--weather", dir.path + "hours.csv", "--lat", "43.6", "--lon", "3.9",
                                         "--tz", "1", "--tilt", "30", "--units", "photons"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        std::vector<std::string> to_netcdf = args;
        to_netcdf.insert(to_netcdf.end(), {"--spectra", dir.path + "s.nc", "--output", dir.path + "rows.csv"});
        std::vector<std::string> to_csv = args;
        to_csv.insert(to_csv.end(), {"--spectra", dir.path + "s.csv", "--output", dir.path + "rows2.csv"});
        ASSERT_EQ(run_tool(MARLUX_TOOL, to_netcdf).exit_code, c.exit_code);
        ASSERT_EQ(run_tool(MARLUX_TOOL, to_csv).exit_code, c.exit_code);

        const auto rows = csv_rows(read_file(dir.path + "rows.csv"));
        const auto spectra = csv_rows(read_file(dir.path + "s.csv"));
        ASSERT_EQ(rows.size(), c.hours);
        ASSERT_EQ(spectra.size(), c.hours * 122);
        int file = -1;
        ASSERT_EQ(nc_open((dir.path + "s.nc").c_str(), NC_NOWRITE, &file), NC_NOERR);
        int dim = -1, time = -1;
        size_t length = 0;
        ASSERT_EQ(nc_inq_dimid(file, "time", &dim), NC_NOERR);
        ASSERT_EQ(nc_inq_dimlen(file, dim, &length), NC_NOERR);
        ASSERT_EQ(length, c.hours);
        std::vector<double> seconds(c.hours);
        ASSERT_EQ(nc_inq_varid(file, "time", &time), NC_NOERR);
        ASSERT_EQ(nc_get_var_double(file, time, seconds.data()), NC_NOERR);
        const std::vector<float> zenith = netcdf_floats(file, "zenith");
        const std::vector<float> direct = netcdf_floats(file, "direct_normal");
        const std::vector<float> global = netcdf_floats(file, "global");
        nc_close(file);
        for (std::size_t k = 0; k < c.hours; ++k) {
            ASSERT_EQ(seconds[k], utc_seconds(rows[k].at(0), 1)) << rows[k].at(0);
            ASSERT_EQ(zenith[k], std::strtof(rows[k].at(1).c_str(), nullptr)) << rows[k].at(0);
        }
        for (std::size_t k = 0; k < spectra.size(); ++k) {
            ASSERT_EQ(direct[k], std::strtof(spectra[k].at(3).c_str(), nullptr)) << k;
            ASSERT_EQ(global[k], std::strtof(spectra[k].at(5).c_str(), nullptr)) << k;
        }
    }
}

// The file's description of a weather job's spectra says which inputs come
// from each hour and what stands where the file has none, never one hour's
// values as if they held for every hour (the last hour's pressure was 1013).
TEST(WeatherSeries, NetcdfAtmosphereNamesTheHourlyInputsNotTheLastHour) {
    const scratch_directory dir;
    std::ofstream(dir.path + "hours.csv") << weather_csv({{2003, 1, 30, 1}});
    ASSERT_EQ(run_tool(MARLUX_TOOL, {"--weather", dir.path + "hours.csv", "--lat", "43.6", "--lon", "3.9", "--tz",
                                     "1", "--pressure", "1000", "--aod", "0.3", "--spectra", dir.path + "s.nc",
                                     "--output", dir.path + "rows.csv"})
                  .exit_code,
              0);
    int file = -1;
    ASSERT_EQ(nc_open((dir.path + "s.nc").c_str(), NC_NOWRITE, &file), NC_NOERR);
    size_t length = 0;
    ASSERT_EQ(nc_inq_attlen(file, NC_GLOBAL, "atmosphere", &length), NC_NOERR);
    std::string atmosphere(length, '\0');
    ASSERT_EQ(nc_get_att_text(file, NC_GLOBAL, "atmosphere", atmosphere.data()), NC_NOERR);
    nc_close(file);
    EXPECT_NE(atmosphere.find("pressure, temperature, water and aerosol depth of each hour from the weather file"),
              std::string::npos)
        << atmosphere;
    EXPECT_NE(atmosphere.find("where the file has none: 1000 mbar"), std::string::npos) << atmosphere;
    EXPECT_NE(atmosphere.find("aerosol depth 0.3"), std::string::npos) << atmosphere;
    EXPECT_EQ(atmosphere.find("1013"), std::string::npos) << atmosphere;
    EXPECT_EQ(atmosphere.find("aerosol depth 0.1"), std::string::npos) << atmosphere;
}

// The hours are computed in blocks on several threads and merged in order:
// every output is the one-thread job's, byte for byte, with a rejected day
// among them (the plots draw every n-th hour computed, so a rejected hour
// moves the ones drawn after it).
TEST(WeatherSeries, EveryOutputIsTheSameOnOneThreadAndOnSeveral) {
    const scratch_directory dir;
    std::ofstream(dir.path + "hours.csv") << weather_csv({{2003, 1, 20, 5}, {1900, 2, 1, 1}, {2003, 3, 1, 15}});
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string tag = std::to_string(run);
        const tool_run result = run_tool(
            MARLUX_TOOL, {"--weather", dir.path + "hours.csv", "--lat", "43.6", "--lon", "3.9", "--tz", "1",
                          "--tilt", "30", "--bands", "--daily", "--output", dir.path + "rows" + tag + ".csv",
                          "--plot", dir.path + "course" + tag + ".svg", "--plot-spectra",
                          dir.path + "map" + tag + ".svg", "--spectra", dir.path + "spectra" + tag + ".csv",
                          "--threads", run == 0 ? "1" : "4"});
        ASSERT_EQ(result.exit_code, 1) << result.err;
        outputs[run] = result.out + result.err;
        for (const char* name : {"rows", "course", "map", "spectra"}) {
            const std::string ending = std::string(name) == "course" || std::string(name) == "map" ? ".svg" : ".csv";
            outputs[run] += read_file(dir.path + name + tag + ending);
        }
    }
    EXPECT_NE(outputs[0].find("1900"), std::string::npos);
    EXPECT_TRUE(outputs[0] == outputs[1]);
}

// The spectra of a weather job, by row: wavelengths and the direct,
// diffuse and global values of each band, as the long CSV of --spectra has
// them (extraterrestrial in column 2).
struct hour_spectra {
    std::vector<double> axis, extraterrestrial, direct, diffuse, global;
};
std::vector<hour_spectra> spectra_by_row(const std::string& text) {
    std::vector<hour_spectra> hours;
    const auto rows = csv_rows(text);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k % 122 == 0) hours.emplace_back();
        hour_spectra& h = hours.back();
        // Each value is a float written as its shortest decimal.
        h.axis.push_back(std::strtof(rows[k].at(1).c_str(), nullptr));
        h.extraterrestrial.push_back(std::strtof(rows[k].at(2).c_str(), nullptr));
        h.direct.push_back(std::strtof(rows[k].at(3).c_str(), nullptr));
        h.diffuse.push_back(std::strtof(rows[k].at(4).c_str(), nullptr));
        h.global.push_back(std::strtof(rows[k].at(5).c_str(), nullptr));
    }
    return hours;
}

// The trapezoid rule over the bands, written out here.
double trapezoid(const std::vector<double>& x, const std::vector<double>& y) {
    double sum = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i) sum += 0.5 * (y[i] + y[i - 1]) * (x[i] - x[i - 1]);
    return sum;
}

// The columns of a row by name, from the header of `text`.
std::vector<std::map<std::string, std::string>> named_rows(const std::string& text) {
    const std::string header = text.substr(0, text.find('\n'));
    std::vector<std::string> names;
    std::size_t from = 0;
    for (std::size_t comma; (comma = header.find(',', from)) != std::string::npos; from = comma + 1) {
        names.push_back(header.substr(from, comma - from));
    }
    names.push_back(header.substr(from));
    std::vector<std::map<std::string, std::string>> rows;
    for (const auto& fields : csv_rows(text)) {
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < names.size(); ++c) row[names[c]] = c < fields.size() ? fields[c] : "";
        rows.push_back(row);
    }
    return rows;
}

// One EPW hour with its measured global, direct and diffuse (texts, 9999 for
// missing) and every other quantity missing.
std::string epw_sky_hour(int month, int day, int hour, const std::string& ghi, const std::string& dni,
                         const std::string& dhi) {
    std::string line = "2003," + std::to_string(month) + "," + std::to_string(day) + "," + std::to_string(hour) +
                       ",60,A7A7";
    for (int field = 7; field <= 35; ++field) {
        line += ',';
        switch (field) {
            case 7: line += "99.9"; break;
            case 10: line += "999999"; break;
            case 14: line += ghi; break;
            case 15: line += dni; break;
            case 16: line += dhi; break;
            case 29: line += "999"; break;
            case 30: line += "0.999"; break;
            case 33: line += "999"; break;
            default: line += "0";
        }
    }
    return line + "\n";
}

const std::string sky_epw_header =
    "LOCATION,Skyville,Region,Country,Made here,000001,38.72,-9.14,0.0,77.0\n"
    "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
    "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,written by the test\nCOMMENTS 2,\n"
    "DATA PERIODS,1,1,Data,Wednesday, 1/ 1,12/31\n";

std::string whole(double value) { return std::to_string(static_cast<long>(std::lround(value))); }

// A year of measured skies (every seventh day, all its hours): clear,
// overcast, broken and hazy hours in turn, their components whole Wh/m2 as
// in EPW, made from the clear sky's own broadband values. Every hour's
// spectra integrate to the file's direct normal and diffuse, an overcast
// hour's diffuse has the clear global's shape, and no hour is flagged.
TEST(WeatherSeries, MeasuredSkyOfAYearCarriesTheFilesComponents) {
    const scratch_directory dir;
    std::string blank = sky_epw_header;
    std::vector<std::pair<int, int>> days;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 3; day <= 28; day += 7) days.push_back({month, day});
    }
    for (const auto& [month, day] : days) {
        for (int hour = 1; hour <= 24; ++hour) blank += epw_sky_hour(month, day, hour, "9999", "9999", "9999");
    }
    std::ofstream(dir.path + "clear.epw") << blank;
    const tool_run clear = run_tool(MARLUX_TOOL, {"--weather", dir.path + "clear.epw", "--spectra",
                                                  dir.path + "clear_spectra.csv", "--output", dir.path + "clear.csv"});
    ASSERT_EQ(clear.exit_code, 0) << clear.err;
    const auto clear_rows = named_rows(read_file(dir.path + "clear.csv"));
    const auto clear_spectra = spectra_by_row(read_file(dir.path + "clear_spectra.csv"));
    ASSERT_EQ(clear_rows.size(), days.size() * 24);
    ASSERT_EQ(clear_spectra.size(), clear_rows.size());

    struct sky {
        double direct_share, diffuse_share;  // of the clear direct and diffuse; an overcast diffuse of the global
    };
    const sky kinds[] = {{1.0, 1.0}, {0.0, 0.35}, {0.5, 1.8}, {0.85, 1.3}};
    std::string measured = sky_epw_header;
    std::vector<double> dni(clear_rows.size()), dhi(clear_rows.size());
    for (std::size_t k = 0; k < clear_rows.size(); ++k) {
        const auto& row = clear_rows[k];
        const double zenith = std::stod(row.at("zenith_deg"));
        const double cz = std::cos(zenith * M_PI / 180.0);
        const sky& s = kinds[k % 4];
        const double clear_dni = std::stod(row.at("direct_normal_W_m2"));
        const double clear_dhi = std::stod(row.at("diffuse_horizontal_W_m2"));
        const double clear_ghi = std::stod(row.at("global_horizontal_W_m2"));
        dni[k] = zenith < 90.0 ? std::round(s.direct_share * clear_dni) : 0.0;
        dhi[k] = zenith < 90.0 ? std::round(s.diffuse_share * (s.direct_share == 0.0 ? clear_ghi : clear_dhi)) : 0.0;
        const double ghi = zenith < 90.0 ? dni[k] * cz + dhi[k] : 0.0;
        measured += epw_sky_hour(days[k / 24].first, days[k / 24].second, static_cast<int>(k % 24) + 1, whole(ghi),
                                 whole(dni[k]), whole(dhi[k]));
    }
    std::ofstream(dir.path + "measured.epw") << measured;
    const tool_run run = run_tool(MARLUX_TOOL, {"--weather", dir.path + "measured.epw", "--sky", "measured",
                                                "--spectra", dir.path + "spectra.csv", "--output", dir.path + "rows.csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto rows = named_rows(read_file(dir.path + "rows.csv"));
    const auto spectra = spectra_by_row(read_file(dir.path + "spectra.csv"));
    ASSERT_EQ(rows.size(), clear_rows.size());
    ASSERT_EQ(spectra.size(), rows.size());
    int overcast_hours = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].at("local_standard_time"));
        EXPECT_EQ(rows[k].at("sky"), "measured");
        EXPECT_EQ(rows[k].at("sky_flags"), "none");
        const hour_spectra& h = spectra[k];
        const double direct = trapezoid(h.axis, h.direct);
        const double diffuse = trapezoid(h.axis, h.diffuse);
        EXPECT_NEAR(direct, dni[k], 1e-6 * dni[k]);
        EXPECT_NEAR(diffuse, dhi[k], 1e-6 * dhi[k]);
        if (kinds[k % 4].direct_share == 0.0 && dhi[k] > 0.0) {
            ++overcast_hours;
            const hour_spectra& c = clear_spectra[k];
            const double scale = dhi[k] / trapezoid(c.axis, c.global);
            for (std::size_t i = 0; i < h.axis.size(); ++i) {
                ASSERT_NEAR(h.diffuse[i], c.global[i] * scale, 1e-6 * c.global[i] * scale + 1e-30) << i;
            }
        }
    }
    EXPECT_GT(overcast_hours, 100);
}

// The clear sky's own components given as measured (every digit of the
// broadband totals of its spectra): the rows and the spectra are the clear
// ones bit for bit on the horizontal, in energy and photon units, and within
// a millionth on a tilted plane; without --sky the rows are as before the
// option.
TEST(WeatherSeries, MeasuredClearSkyIsTheClearSky) {
    const scratch_directory dir;
    std::string hours = "year,month,day,hour,pressure\n";
    for (int day = 20; day <= 21; ++day) {
        for (int hour = 1; hour <= 24; ++hour) hours += "2026,3," + std::to_string(day) + "," + std::to_string(hour) + ",1005\n";
    }
    std::ofstream(dir.path + "plain.csv") << hours;
    const std::vector<std::string> site = {"--lat", "-33.9", "--lon", "18.4", "--tz", "2"};
    const auto run = [&](const std::string& file, std::vector<std::string> more, const std::string& tag) {
        std::vector<std::string> args = {"--weather", dir.path + file};
        args.insert(args.end(), site.begin(), site.end());
        args.insert(args.end(), more.begin(), more.end());
        const std::string out = dir.path + "out_" + tag;
        args.insert(args.end(), {"--spectra", out + "_spectra.csv", "--output", out + ".csv"});
        const tool_run result = run_tool(MARLUX_TOOL, args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return std::pair{read_file(out + ".csv"), read_file(out + "_spectra.csv")};
    };
    const auto [clear_rows, clear_spectra] = run("plain.csv", {"--sky", "clear"}, "clear");
    const auto by_row = spectra_by_row(clear_spectra);
    std::string measured = "year,month,day,hour,pressure,ghi,dni,dhi\n";
    std::size_t k = 0;
    for (int day = 20; day <= 21; ++day) {
        for (int hour = 1; hour <= 24; ++hour, ++k) {
            char values[128];
            std::snprintf(values, sizeof values, ",%.17g,%.17g,%.17g\n", trapezoid(by_row[k].axis, by_row[k].global),
                          trapezoid(by_row[k].axis, by_row[k].direct), trapezoid(by_row[k].axis, by_row[k].diffuse));
            measured += "2026,3," + std::to_string(day) + "," + std::to_string(hour) + ",1005" + values;
        }
    }
    std::ofstream(dir.path + "measured.csv") << measured;
    const auto [rows, spectra] = run("measured.csv", {"--sky", "measured"}, "measured");
    EXPECT_TRUE(spectra == clear_spectra);
    const auto clear_named = named_rows(clear_rows);
    const auto named = named_rows(rows);
    ASSERT_EQ(named.size(), clear_named.size());
    for (std::size_t r = 0; r < named.size(); ++r) {
        for (const char* column : {"direct_normal_W_m2", "diffuse_horizontal_W_m2", "global_horizontal_W_m2"}) {
            EXPECT_EQ(named[r].at(column), clear_named[r].at(column)) << r << " " << column;
        }
        EXPECT_EQ(named[r].at("sky"), "measured");
        EXPECT_EQ(named[r].at("sky_flags"), "none");
    }
    // In photon units the same bits too.
    EXPECT_TRUE(run("measured.csv", {"--sky", "measured", "--units", "photons"}, "photons").second ==
                run("plain.csv", {"--units", "photons"}, "plain_photons").second);
    // On a tilted plane within a millionth.
    const auto tilted = spectra_by_row(run("measured.csv", {"--sky", "measured", "--tilt", "35", "--aspect", "0"}, "t").second);
    const auto tilted_clear = spectra_by_row(run("plain.csv", {"--tilt", "35", "--aspect", "0"}, "tc").second);
    ASSERT_EQ(tilted.size(), tilted_clear.size());
    for (std::size_t r = 0; r < tilted.size(); ++r) {
        for (std::size_t i = 0; i < tilted[r].global.size(); ++i) {
            ASSERT_NEAR(tilted[r].global[i], tilted_clear[r].global[i], 1e-6 * tilted_clear[r].global[i]) << r << " " << i;
            ASSERT_NEAR(tilted[r].diffuse[i], tilted_clear[r].diffuse[i], 1e-6 * tilted_clear[r].diffuse[i]) << r << " " << i;
        }
    }
    // Without --sky the rows have no sky columns and are the clear ones.
    const auto [plain_rows, plain_spectra] = run("measured.csv", {}, "plain");
    EXPECT_TRUE(plain_spectra == clear_spectra);
    EXPECT_EQ(plain_rows.find("sky"), std::string::npos);
}

// Each fault of a file's sky is flagged on its row and counted on standard
// error, and a measured value that is not a number is a bad line.
TEST(WeatherSeries, MeasuredSkyFaultsAreFlaggedAndCounted) {
    const scratch_directory dir;
    const std::string epw = sky_epw_header +
                            epw_sky_hour(6, 21, 4, "15", "0", "15") +       // the sun down at 03:30
                            epw_sky_hour(6, 21, 10, "700", "800", "100") +  // far from 800 cz + 100
                            epw_sky_hour(6, 21, 11, "9999", "700", "9999") + // the direct alone
                            epw_sky_hour(6, 21, 12, "800", "9999", "9999") + // the global alone
                            epw_sky_hour(6, 21, 13, "8x0", "700", "100") +   // not a number
                            epw_sky_hour(6, 21, 14, "-5", "700", "100") +    // out of range: missing
                            epw_sky_hour(6, 21, 23, "0", "0", "0");          // a dark night
    std::ofstream(dir.path + "faults.epw") << epw;
    const tool_run run = run_tool(MARLUX_TOOL, {"--weather", dir.path + "faults.epw", "--sky", "measured"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const auto rows = named_rows(run.out);
    ASSERT_EQ(rows.size(), 6u);
    const struct {
        const char* sky;
        const char* flags;
    } expected[] = {{"clear", "light_sun_down"}, {"measured", "components_disagree"}, {"clear", "missing"},
                    {"measured", "decomposed"},  {"measured", "derived"},            {"measured", "none"}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].at("local_standard_time"));
        EXPECT_EQ(rows[k].at("sky"), expected[k].sky);
        EXPECT_EQ(rows[k].at("sky_flags"), expected[k].flags);
    }
    EXPECT_EQ(rows[0].at("clearness"), "");  // no clearness with the sun down
    EXPECT_EQ(rows[0].at("global_horizontal_W_m2"), "0");
    EXPECT_NE(rows[1].at("clearness"), "");
    EXPECT_NE(run.err.find("faults.epw:13: field 14 (global horizontal irradiance) '8x0' is not a number"),
              std::string::npos)
        << run.err;
    for (const char* count : {"warning: 1 hour with fewer than two measured components",
                              "warning: 1 hour with light measured while the sun",
                              "warning: 1 hour whose measured global differs"}) {
        EXPECT_NE(run.err.find(count), std::string::npos) << count << "\n" << run.err;
    }
    // The NetCDF spectra carry the same sky, clearness and flags per hour.
    ASSERT_EQ(run_tool(MARLUX_TOOL, {"--weather", dir.path + "faults.epw", "--sky", "measured", "--spectra",
                                     dir.path + "s.nc", "--output", dir.path + "rows.csv"})
                  .exit_code,
              1);
    int file = -1, var = -1;
    ASSERT_EQ(nc_open((dir.path + "s.nc").c_str(), NC_NOWRITE, &file), NC_NOERR);
    std::vector<signed char> measured(rows.size());
    std::vector<double> clearness(rows.size());
    std::vector<unsigned> flags(rows.size());
    ASSERT_EQ(nc_inq_varid(file, "measured_sky", &var), NC_NOERR);
    ASSERT_EQ(nc_get_var_schar(file, var, measured.data()), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(file, "clearness", &var), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(file, var, clearness.data()), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(file, "sky_flags", &var), NC_NOERR);
    ASSERT_EQ(nc_get_var_uint(file, var, flags.data()), NC_NOERR);
    nc_close(file);
    const unsigned bits[] = {2, 4, 1, 16, 8, 0};  // missing 1, light_sun_down 2, disagree 4, derived 8, decomposed 16
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(measured[k], std::string(expected[k].sky) == "measured" ? 1 : 0) << k;
        EXPECT_EQ(flags[k], bits[k]) << k;
        if (rows[k].at("clearness").empty()) {
            EXPECT_TRUE(std::isnan(clearness[k])) << k;
        } else {
            EXPECT_EQ(clearness[k], std::strtod(rows[k].at("clearness").c_str(), nullptr)) << k;
        }
    }
    const tool_run wrong = run_tool(MARLUX_TOOL, {"--weather", dir.path + "faults.epw", "--sky", "cloudy"});
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_NE(wrong.err.find("--sky: 'cloudy' is neither clear nor measured"), std::string::npos) << wrong.err;
}

// A measured sky under a horizon profile. A skyline that hides nothing
// leaves every row (but for its horizon_blocked column) and every spectrum as
// without it, on any surface. Under a wall of 30 degrees all around, the
// file's sky is taken as measured in the open: with the sun below the wall
// the direct is 0 and the horizontal plane keeps cos^2 30 of the isotropic
// part of the measured diffuse, with the sun above it the beam and the
// circumsolar part too, all worked out here from the spectra of the run
// without the wall (per band, k = direct / extraterrestrial, circumsolar
// k diffuse, isotropic (1 - k) diffuse). An hour whose clear sky stands
// keeps the clear sky under the same wall.
TEST(WeatherSeries, MeasuredSkyUnderAHorizonProfile) {
    const scratch_directory dir;
    const std::vector<std::pair<int, int>> days = {{6, 20}, {12, 21}};
    std::string blank = sky_epw_header;
    for (const auto& [month, day] : days) {
        for (int hour = 1; hour <= 24; ++hour) blank += epw_sky_hour(month, day, hour, "9999", "9999", "9999");
    }
    std::ofstream(dir.path + "blank.epw") << blank;
    const tool_run clear = run_tool(MARLUX_TOOL, {"--weather", dir.path + "blank.epw"});
    ASSERT_EQ(clear.exit_code, 0) << clear.err;
    const auto clear_rows = named_rows(clear.out);
    ASSERT_EQ(clear_rows.size(), 48u);
    // Passing clouds from the clear sky's values, the global left to be
    // derived; at one noon the direct alone, which leaves the clear sky.
    const double direct_share[] = {1.0, 0.0, 0.4, 0.8}, diffuse_share[] = {1.0, 2.5, 1.7, 1.2};
    const std::size_t lone_direct = 11;
    std::string measured = sky_epw_header;
    for (std::size_t k = 0; k < clear_rows.size(); ++k) {
        const bool up = std::stod(clear_rows[k].at("zenith_deg")) < 90.0;
        const double dni = up ? direct_share[k % 4] * std::stod(clear_rows[k].at("direct_normal_W_m2")) : 0.0;
        const double dhi = up ? diffuse_share[k % 4] * std::stod(clear_rows[k].at("diffuse_horizontal_W_m2")) : 0.0;
        measured += epw_sky_hour(days[k / 24].first, days[k / 24].second, static_cast<int>(k % 24) + 1, "9999",
                                 whole(dni), k == lone_direct ? "9999" : whole(dhi));
    }
    const std::string file = dir.path + "measured.epw", flat = dir.path + "flat.csv", wall = dir.path + "wall.csv";
    std::ofstream(file) << measured;
    std::ofstream(flat) << "azimuth,elevation\n0,0\n90,-3\n200,0\n";
    std::ofstream(wall) << "0,30\n";
    int run_number = 0;
    const auto run = [&](std::vector<std::string> more) {
        const std::string tag = dir.path + std::to_string(run_number++);
        std::vector<std::string> args = {"--weather", file, "--output", tag + ".csv", "--spectra", tag + "_s.csv"};
        args.insert(args.end(), more.begin(), more.end());
        const tool_run result = run_tool(MARLUX_TOOL, args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return std::pair{read_file(tag + ".csv"), read_file(tag + "_s.csv")};
    };

    for (const std::vector<std::string>& surface :
         {std::vector<std::string>{}, {"--tilt", "30", "--aspect", "160", "--units", "photons"}, {"--track"},
          {"--single-axis", "--gcr", "0.4"}}) {
        SCOPED_TRACE(surface.empty() ? "horizontal" : surface.front());
        std::vector<std::string> args = {"--sky", "measured"};
        args.insert(args.end(), surface.begin(), surface.end());
        const auto [open_rows, open_spectra] = run(args);
        args.insert(args.end(), {"--horizon", flat});
        const auto [rows, spectra] = run(args);
        EXPECT_TRUE(spectra == open_spectra);
        const auto open_named = named_rows(open_rows), named = named_rows(rows);
        ASSERT_EQ(named.size(), open_named.size());
        for (std::size_t r = 0; r < named.size(); ++r) {
            auto row = named[r];
            EXPECT_EQ(row.at("horizon_blocked"), "0");
            row.erase("horizon_blocked");
            EXPECT_EQ(row, open_named[r]) << r;
        }
    }

    const auto [open_rows, open_spectra] = run({"--sky", "measured"});
    const auto [rows, spectra] = run({"--sky", "measured", "--horizon", wall});
    const auto [clear_walled, clear_walled_spectra] = run({"--sky", "clear", "--horizon", wall});
    const auto open_named = named_rows(open_rows), named = named_rows(rows), clear_named = named_rows(clear_walled);
    const auto open_by_row = spectra_by_row(open_spectra), by_row = spectra_by_row(spectra),
               clear_by_row = spectra_by_row(clear_walled_spectra);
    ASSERT_EQ(named.size(), 48u);
    ASSERT_EQ(by_row.size(), 48u);
    const double kept = std::cos(30.0 * M_PI / 180.0) * std::cos(30.0 * M_PI / 180.0);
    int behind = 0, above = 0;
    for (std::size_t r = 0; r < named.size(); ++r) {
        const auto& row = named[r];
        SCOPED_TRACE(row.at("local_standard_time"));
        const double zenith = std::stod(row.at("zenith_deg"));
        const bool up = zenith < 90.0, blocked = up && 90.0 - zenith < 30.0;
        EXPECT_EQ(row.at("horizon_blocked"), blocked ? "1" : "0");
        if (r == lone_direct) {
            // The clear sky stands, under the wall as without --sky measured.
            EXPECT_EQ(row.at("sky"), "clear");
            EXPECT_EQ(row.at("sky_flags"), "missing");
            for (const char* column : {"direct_normal_W_m2", "diffuse_horizontal_W_m2", "global_horizontal_W_m2"}) {
                EXPECT_EQ(row.at(column), clear_named[r].at(column)) << column;
            }
            EXPECT_EQ(by_row[r].global, clear_by_row[r].global);
            continue;
        }
        EXPECT_EQ(row.at("sky"), "measured");
        if (!up) continue;
        behind += blocked;
        above += !blocked;
        const hour_spectra& o = open_by_row[r];
        std::vector<double> diffuse(o.axis.size()), global(o.axis.size());
        for (std::size_t i = 0; i < o.axis.size(); ++i) {
            const double k = o.direct[i] / o.extraterrestrial[i];
            diffuse[i] = (blocked ? 0.0 : k * o.diffuse[i]) + (1.0 - k) * o.diffuse[i] * kept;
            global[i] = diffuse[i] + (blocked ? 0.0 : o.direct[i] * std::cos(zenith * M_PI / 180.0));
            EXPECT_EQ(by_row[r].direct[i], blocked ? 0.0 : o.direct[i]) << i;
            EXPECT_NEAR(by_row[r].diffuse[i], diffuse[i], 1e-6 * diffuse[i] + 1e-30) << i;
        }
        if (blocked) {
            EXPECT_EQ(row.at("direct_normal_W_m2"), "0");
        } else {
            EXPECT_EQ(row.at("direct_normal_W_m2"), open_named[r].at("direct_normal_W_m2"));
        }
        const double expected_diffuse = trapezoid(o.axis, diffuse), expected_global = trapezoid(o.axis, global);
        EXPECT_NEAR(std::stod(row.at("diffuse_horizontal_W_m2")), expected_diffuse, 1e-6 * expected_diffuse);
        EXPECT_NEAR(std::stod(row.at("global_horizontal_W_m2")), expected_global, 1e-6 * expected_global);
    }
    EXPECT_GT(behind, 10);
    EXPECT_GT(above, 5);
}


// Under a skyline and on bifacial rows, the NetCDF spectra say for each hour
// whether the sun was behind the skyline, as the rows do, and hold the rear
// side's spectrum, whose integral over the bands is the rows' rear total, and
// its ground-reflected part. Without the options the file has neither.
TEST(WeatherSeries, NetcdfHoldsTheSkylineFlagAndTheRearSpectra) {
    const scratch_directory dir;
    std::ofstream(dir.path + "hours.csv") << weather_csv({{2003, 6, 20, 3}});
    std::ofstream(dir.path + "ridge.csv") << "azimuth,elevation\n40,3\n100,25\n180,8\n260,30\n300,2\n";
    const std::vector<std::string> base = {"--weather", dir.path + "hours.csv", "--lat", "43.6", "--lon", "3.9",
                                           "--tz", "1", "--single-axis", "--gcr", "0.4", "--spectra",
                                           dir.path + "s.nc", "--output", dir.path + "rows.csv"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--horizon", dir.path + "ridge.csv", "--rows"});
    const tool_run run = run_tool(MARLUX_TOOL, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto rows = named_rows(read_file(dir.path + "rows.csv"));
    ASSERT_EQ(rows.size(), 72u);
    int file = -1;
    ASSERT_EQ(nc_open((dir.path + "s.nc").c_str(), NC_NOWRITE, &file), NC_NOERR);
    const std::vector<signed char> blocked = netcdf_values<signed char>(file, "horizon_blocked");
    const std::vector<float> axis = netcdf_values<float>(file, "wavelength");
    const std::vector<float> rear = netcdf_values<float>(file, "rear");
    const std::vector<float> ground = netcdf_values<float>(file, "rear_ground");
    const std::vector<float> global = netcdf_values<float>(file, "global");
    int var = -1;
    char units[32] = {};
    ASSERT_EQ(nc_inq_varid(file, "rear", &var), NC_NOERR);
    ASSERT_EQ(nc_get_att_text(file, var, "units", units), NC_NOERR);
    nc_close(file);
    EXPECT_STREQ(units, "W m-2 um-1");
    ASSERT_EQ(blocked.size(), rows.size());
    ASSERT_EQ(rear.size(), rows.size() * 122);
    ASSERT_EQ(ground.size(), rear.size());
    const std::vector<double> x(axis.begin(), axis.end());
    int behind = 0, lit = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string& when = rows[k].at("local_standard_time");
        EXPECT_EQ(blocked[k], rows[k].at("horizon_blocked") == "1" ? 1 : 0) << when;
        behind += blocked[k];
        const std::vector<double> spectrum(rear.begin() + k * 122, rear.begin() + (k + 1) * 122);
        const std::vector<double> front(global.begin() + k * 122, global.begin() + (k + 1) * 122);
        EXPECT_EQ(static_cast<float>(trapezoid(x, spectrum)), std::strtof(rows[k].at("rear_W_m2").c_str(), nullptr))
            << when;
        EXPECT_EQ(static_cast<float>(trapezoid(x, front)),
                  std::strtof(rows[k].at("global_surface_W_m2").c_str(), nullptr))
            << when;
        for (std::size_t b = k * 122; b < (k + 1) * 122; ++b) {
            ASSERT_TRUE(ground[b] >= 0.0f && ground[b] <= rear[b]) << when << " band " << b % 122;
        }
        lit += ground[k * 122 + 40] > 0.0f ? 1 : 0;
    }
    EXPECT_GT(behind, 0);
    EXPECT_GT(lit, 20);

    ASSERT_EQ(run_tool(MARLUX_TOOL, base).exit_code, 0);
    ASSERT_EQ(nc_open((dir.path + "s.nc").c_str(), NC_NOWRITE, &file), NC_NOERR);
    for (const char* name : {"horizon_blocked", "rear", "rear_ground"}) {
        EXPECT_NE(nc_inq_varid(file, name, &var), NC_NOERR) << name;
    }
    nc_close(file);
}

}  // namespace
