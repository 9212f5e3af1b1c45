// A weather file's job over more hours than one block of the series runner:
// the NetCDF spectra, written block by block, hold every hour computed in the
// file's order, with none lost or left as a gap where an hour was rejected or
// left out.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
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

std::vector<float> netcdf_floats(int file, const char* name) {
    int var = -1, dims[2] = {-1, -1}, rank = 0;
    EXPECT_EQ(nc_inq_varid(file, name, &var), NC_NOERR) << name;
    nc_inq_varndims(file, var, &rank);
    nc_inq_vardimid(file, var, dims);
    size_t size = 1;
    for (int i = 0; i < rank; ++i) {
        size_t length = 0;
        nc_inq_dimlen(file, dims[i], &length);
        size *= length;
    }
    std::vector<float> values(size);
    EXPECT_EQ(nc_get_var_float(file, var, values.data()), NC_NOERR) << name;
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

}  // namespace
