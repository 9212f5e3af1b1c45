// Hourly weather files: the EnergyPlus weather format (EPW) and a plain CSV
// with a header naming the same quantities.
//
// EPW: eight header lines, the first of them LOCATION with the site
// (latitude north positive, longitude east positive, the standard time zone
// in hours east of Greenwich, the elevation in metres); then one line of 35
// fields per hour: year, month, day, hour (1..24), minute, the source flags,
// then the quantities. Read are the dry-bulb temperature (field 7, deg C),
// the station pressure (field 10, Pa), the precipitable water (field 29, mm),
// the aerosol optical depth (field 30) and the albedo (field 33), and the
// measured sky: the global horizontal (field 14), direct normal (15) and
// diffuse horizontal (16) irradiance, each the hour's energy in Wh/m2, that
// is its mean irradiance in W/m2. Each has its code for a missing value
// (99.9, 999999, 999, 0.999 or 999, 999; 9999 for the irradiances); a
// missing value, or one outside what the model takes, is left out (NaN) for
// the caller to fill from its options.
//
// Plain CSV: a header with the columns year, month, day, hour (1..24, as in
// EPW) and any of pressure (mbar), temperature (deg C), water (precipitable
// water, cm), aod (or aerosol_depth), albedo and the measured irradiances
// ghi, dni and dhi (W/m2, the hour's means); an empty field is missing.
// It carries no site: the caller gives it.
//
// The hours end at their labelled time: hour 1 covers 00:00 to 01:00 of the
// file's standard time, and its middle, 00:30, is the instant computed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "products/measured_sky.h"

namespace products {

struct weather_site {
    bool given = false;  // an EPW header; a plain CSV has none
    std::string place;   // the city, region and country of the header
    double latitude = 0.0;
    double longitude = 0.0;
    double time_zone = 0.0;  // hours east of Greenwich, standard time
    double elevation = 0.0;  // m
};

struct weather_hour {
    std::int64_t line = 0;  // in the file, from 1
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;           // 1..24: the hour that ends then
    // NaN where the file leaves the value out.
    double pressure = 0.0;     // mbar
    double temperature = 0.0;  // deg C
    double water = 0.0;        // precipitable water, cm
    double aerosol_depth = 0.0;
    double albedo = 0.0;       // 0..1
    // The measured sky, W/m2, the hour's means: NaN where missing (or
    // outside 0..2000 W/m2). `*_resolution` is half a unit of the last digit
    // written (0.5 for the whole Wh/m2 of EPW): how far the value may lie
    // from what it rounds.
    double global_horizontal = 0.0;
    double direct_normal = 0.0;
    double diffuse_horizontal = 0.0;
    double global_resolution = 0.0;
    double direct_resolution = 0.0;
    double diffuse_resolution = 0.0;
};

// A line the reader skipped, with its number and what is wrong, naming the
// field: "weather.epw:20: field 10 (station pressure) 'x' is not a number".
struct weather_problem {
    std::int64_t line = 0;
    std::string message;
};

struct weather_data {
    weather_site site;
    std::vector<weather_hour> hours;
    std::vector<weather_problem> problems;  // bad lines, in file order
    // Hours that read well but have no place on the calendar they are
    // computed on: February 29 of a common year. Not a fault of the file
    // (a typical year may take that day from a leap year).
    std::vector<weather_problem> left_out;
};

// How the hours are placed on the calendar they are computed on: in the
// year of each line (0), or all in one year. With `leave_out_missing_days`,
// February 29 of a common year goes to `left_out`; without it, it is kept
// for the caller to place.
struct weather_reading {
    int year = 0;
    bool leave_out_missing_days = false;
};

// Reads the text of a weather file, EPW or plain CSV by its first line. The
// hours that read well are kept and each bad one gives a problem; nothing
// with `why` when the file cannot be read at all (no LOCATION line or a bad
// one, no header, a header that repeats a column, no hours). `source` names
// the file in messages.
//
// A line is a problem when it has more or fewer fields than its header (35
// in EPW), when a field does not read, and when its hour, on the calendar
// of `reading`, does not come after the hour before it: an hour given twice
// (a half-hourly file), or a day that comes again after another, is never
// counted twice. The hours of a typical year, whose months come from
// different years, follow each other by their months; a file of several
// years by its years.
std::optional<weather_data> parse_weather(const std::string& text, const std::string& source, std::string& why,
                                          const weather_reading& reading = {});
std::optional<weather_data> read_weather(const std::string& path, std::string& why,
                                         const weather_reading& reading = {});

// The days a month has in `year` of the Gregorian calendar.
int days_in_month(int year, int month);

// The middle of the hour: the labelled hour's start, plus 30 minutes, as a
// date and time (hour 24 of a day starts at 23:00 of that same day).
struct hour_middle {
    int year, month, day, hour, minute;
};
hour_middle middle_of_hour(int year, const weather_hour& hour);

// The hour's measured sky as measured_sky.h takes it.
measured_irradiance measured_of(const weather_hour& hour);

}  // namespace products
