/*
 * Reads hourly weather from text in either of two formats, EPW or a plain CSV with named columns,
 * told apart by the first line that is not blank. Both are reduced to one list of field positions,
 * so a single routine reads the hours of either. A fault in the header ends the reading with a
 * message, while a faulty data line is recorded with its line number and the next one is read. A
 * quantity that is absent or not usable is NaN in its hour, so consumers must test for it.
 */
#include "products/weather_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "text_file.h"

namespace products {

namespace {

// NaN compares unequal to everything, itself included, so test for it with std::isnan.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Keeps empty fields, the last one too: "a,,b," gives four. An empty line gives one empty field,
// not none.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        fields.push_back(trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Hyphens become underscores, so "Aerosol-Depth" matches aerosol_depth.
    std::replace(text.begin(), text.end(), '-', '_');
    return text;
}

bool read_number(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    if (*begin == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // std::from_chars accepts "inf" and "nan", which the finite test turns away. Text left over
    // after the number fails as well.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool read_whole(const std::string& text, int& value) {
    double number = 0.0;
    // "7.0" is accepted as 7 and "7.5" is not. The limit on size keeps the conversion to int
    // defined.
    if (!read_number(text, number) || number != std::floor(number) || std::fabs(number) > 1e6) return false;
    value = static_cast<int>(number);
    return true;
}

// One quantity of an hour: where it is, what it is called, its missing-value
// code (a value at or beyond it is missing), the factor to the unit used
// here and the range the model takes.
struct quantity {
    int field;  // EPW, from 1
    const char* name;
    const char* column;  // plain CSV
    // Compared with the number as written in the file, before it is divided, and for EPW alone.
    double missing_from;
    double divisor;  // to the unit used here
    double low, high;
    // A pointer to the member to fill, which lets one loop store the quantities.
    double weather_hour::*member;
};

// EPW pressure is in pascals, so 101325 is divided by 100 to give 1013.25 mbar; precipitable water
// goes from millimetres to centimetres. The range at the end of a row applies after the division.
const quantity quantities[] = {
    {7, "dry-bulb temperature", "temperature", 99.9, 1.0, -100.0, 100.0, &weather_hour::temperature},
    {10, "station pressure", "pressure", 999999.0, 100.0, 0.0, 2000.0, &weather_hour::pressure},
    {29, "precipitable water", "water", 999.0, 10.0, 0.0, 100.0, &weather_hour::water},
    {30, "aerosol optical depth", "aod", 0.999, 1.0, 0.0, 10.0, &weather_hour::aerosol_depth},
    {33, "albedo", "albedo", 999.0, 1.0, 0.0, 1.0, &weather_hour::albedo},
};

struct date_field {
    int field;
    const char* name;
    int low, high;
    int weather_hour::*member;
};

// The rows' order fixes slots 0 to 3 of the position list. The loops and the offset of the
// quantities use the number 4 directly, so a new row means changing those too.
const date_field date_fields[] = {
    {1, "year", -10000, 10000, &weather_hour::year},
    {2, "month", 1, 12, &weather_hour::month},
    {3, "day", 1, 31, &weather_hour::day},
    {4, "hour", 1, 24, &weather_hour::hour},
};

// The plain CSV's columns, its aliases folded to the names above.
std::string column_name(const std::string& header) {
    const std::string name = lower(header);
    if (name == "aerosol_depth" || name == "aerosol_optical_depth") return "aod";
    if (name == "precipitable_water") return "water";
    if (name == "reflectance" || name == "ground_reflectance") return "albedo";
    return name;
}

// Reads the fields of one hour; `index[k]` is the position of date field k
// (0..3) and then of quantity k - 4, or -1 where the file has none.
bool read_hour(const std::vector<std::string>& fields, const std::vector<int>& index, bool epw,
               const std::string& where, weather_hour& hour, std::string& why) {
    // EPW has no column names, so its messages give the field's number; the CSV's give the
    // column's name.
    const auto label = [epw](int field, const char* name, const char* column) {
        return epw ? "field " + std::to_string(field) + " (" + name + ")" : std::string("column ") + column;
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const date_field& d = date_fields[k];
        const int at = index[k];
        int value = 0;
        // The position is tested before it is used, so a short line ends in a message and not in a
        // read past the end. A date field that is absent or out of range fails the whole hour.
        if (at < 0 || at >= static_cast<int>(fields.size()) || !read_whole(fields[at], value) || value < d.low ||
            value > d.high) {
            const std::string text = at >= 0 && at < static_cast<int>(fields.size()) ? fields[at] : "";
            why = where + label(d.field, d.name, d.name) + " '" + text + "' is not a " + d.name + " (" +
                  std::to_string(d.low) + ".." + std::to_string(d.high) + ")";
            return false;
        }
        hour.*d.member = value;
    }
    // 29 February passes in any year, leap or not, while 31 April is refused. The month is known
    // to be 1 to 12 by now.
    if (hour.day > days_in_month(hour.year, hour.month) && !(hour.month == 2 && hour.day == 29)) {
        why = where + label(3, "day", "day") + " '" + std::to_string(hour.day) + "': month " +
              std::to_string(hour.month) + " has no such day";
        return false;
    }
    for (std::size_t k = 0; k < std::size(quantities); ++k) {
        const quantity& q = quantities[k];
        const int at = index[4 + k];
        // Set first, so that each way of skipping the value below leaves it missing.
        hour.*q.member = missing;
        if (at < 0 || at >= static_cast<int>(fields.size()) || fields[at].empty()) continue;
        double value = 0.0;
        // Text that is not a number fails the hour, unlike an empty field or a number out of
        // range, which costs this one quantity.
        if (!read_number(fields[at], value)) {
            why = where + label(q.field, q.name, q.column) + " '" + fields[at] + "' is not a number";
            return false;
        }
        // The CSV has no such codes: a temperature of 99.9 there is a real reading, but missing in
        // EPW.
        if (epw && value >= q.missing_from) continue;  // the format's code for a missing value
        if (epw) value /= q.divisor;  // the plain CSV is in the units used here
        // Out of range means missing, with no message: an EPW pressure of 250000 becomes 2500
        // mbar, above 2000, and is dropped.
        if (value >= q.low && value <= q.high) hour.*q.member = value;
    }
    return true;
}

}  // namespace

// A month outside 1..12 gives 0, so no day fits it. Century years are leap years when divisible by
// 400: February has 29 days in 2000 and 28 in 1900.
int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

hour_middle middle_of_hour(int year, const weather_hour& hour) {
    // Hours are numbered by their end, 1 to 24: hour 1 gives 00:30 and hour 24 gives 23:30. The
    // year is the caller's, and the one stored in the hour is not used.
    return {year, hour.month, hour.day, hour.hour - 1, 30};
}

std::optional<weather_data> parse_weather(const std::string& text, const std::string& source, std::string& why) {
    weather_data data;
    std::istringstream lines(text);
    std::string raw;
    std::int64_t number = 0;
    const auto at_line = [&source](std::int64_t line) { return source + ":" + std::to_string(line) + ": "; };
    // The first line that is not blank tells the format.
    while (std::getline(lines, raw)) {
        ++number;
        if (!trim(raw).empty()) break;
    }
    std::vector<std::string> head = split(raw);
    // A blank line still splits into one empty field, so the raw text is tested as well.
    if (head.empty() || trim(raw).empty()) {
        why = source + ": the file is empty";
        return std::nullopt;
    }
    const bool epw = lower(head[0]) == "location";
    // Starts as -1, meaning the file lacks the field; the header fills in what it has.
    std::vector<int> index(4 + std::size(quantities), -1);
    if (epw) {
        if (head.size() < 10) {
            why = at_line(number) + "the LOCATION line has " + std::to_string(head.size()) +
                  " fields, not 10 (LOCATION, city, region, country, source, station, latitude, longitude, "
                  "time zone, elevation)";
            return std::nullopt;
        }
        data.site.given = true;
        data.site.place = head[1];
        // A field of "-" stands for nothing and is left out of the place name, as an empty one is.
        if (!head[2].empty() && head[2] != "-") data.site.place += ", " + head[2];
        if (!head[3].empty() && head[3] != "-") data.site.place += ", " + head[3];
        const struct {
            int field;
            const char* name;
            double low, high;
            double* out;
        } site_fields[] = {{7, "latitude", -90.0, 90.0, &data.site.latitude},
                           {8, "longitude", -180.0, 180.0, &data.site.longitude},
                           {9, "time zone", -12.0, 14.0, &data.site.time_zone},
                           {10, "elevation", -1000.0, 9999.9, &data.site.elevation}};
        for (const auto& f : site_fields) {
            double value = 0.0;
            // Field numbers count from 1 and the vector from 0. Both ends of a range are accepted.
            if (!read_number(head[f.field - 1], value) || value < f.low || value > f.high) {
                why = at_line(number) + "LOCATION field " + std::to_string(f.field) + " (" + f.name + ") '" +
                      head[f.field - 1] + "' is not a " + f.name;
                return std::nullopt;
            }
            *f.out = value;
        }
        // The other header lines (design conditions to data periods).
        for (int k = 0; k < 7; ++k) {
            // The remaining seven header lines are counted but not interpreted, and a blank one
            // counts as well. `number` still holds the last line that was read, which is where the
            // file ends.
            if (!std::getline(lines, raw)) {
                why = source + ": the file ends at line " + std::to_string(number) +
                      ", inside its header of eight lines";
                return std::nullopt;
            }
            ++number;
        }
        for (std::size_t k = 0; k < 4; ++k) index[k] = date_fields[k].field - 1;
        for (std::size_t k = 0; k < std::size(quantities); ++k) index[4 + k] = quantities[k].field - 1;
    } else {
        for (std::size_t c = 0; c < head.size(); ++c) {
            const std::string name = column_name(head[c]);
            bool known = false;
            for (std::size_t k = 0; k < 4; ++k) {
                // If a name occurs twice, the later column replaces the earlier one. The comma
                // keeps both assignments under the if.
                if (name == date_fields[k].name) index[k] = static_cast<int>(c), known = true;
            }
            for (std::size_t k = 0; k < std::size(quantities); ++k) {
                if (name == quantities[k].column) index[4 + k] = static_cast<int>(c), known = true;
            }
            // One unknown column refuses the whole file, so a misspelt name is not silently read
            // as missing data.
            if (!known) {
                why = at_line(number) + "column '" + head[c] +
                      "' is none of year, month, day, hour, pressure, temperature, water, aod and albedo "
                      "(a weather file in the EPW format starts with a LOCATION line)";
                return std::nullopt;
            }
        }
        // The four date columns are required; a quantity may lack a column and is then missing in
        // each hour.
        for (std::size_t k = 0; k < 4; ++k) {
            if (index[k] < 0) {
                why = at_line(number) + "the header has no column '" + date_fields[k].name + "'";
                return std::nullopt;
            }
        }
    }
    // A line may have more fields than this but not fewer. For EPW 35 lies beyond the highest
    // field used, 33.
    const std::size_t expected = epw ? 35 : head.size();
    while (std::getline(lines, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty()) continue;
        const std::vector<std::string> fields = split(line);
        std::string problem;
        if (fields.size() < expected) {
            // The line is shorter than expected, so this number is at most `expected`, and for the
            // CSV the header has a name at that place.
            const std::size_t missing_field = fields.size() + 1;
            problem = at_line(number) + "the line ends after " + std::to_string(fields.size()) + " of its " +
                      std::to_string(expected) + " fields" +
                      (epw ? " (field " + std::to_string(missing_field) + " is missing)"
                           : " (column '" + head[missing_field - 1] + "' is missing)");
        } else {
            weather_hour hour;
            hour.line = number;
            if (read_hour(fields, index, epw, at_line(number), hour, problem)) {
                data.hours.push_back(hour);
                continue;
            }
        }
        data.problems.push_back({number, problem});
    }
    // A file whose data lines all failed is still returned, with its problems, so that the caller
    // can report them. Just a file without data lines is refused.
    if (data.hours.empty() && data.problems.empty()) {
        why = source + ": the file holds no hours";
        return std::nullopt;
    }
    return data;
}

std::optional<weather_data> read_weather(const std::string& path, std::string& why) {
    std::string text, reason;
    if (!read_text_file(path, text, reason)) {
        why = path + ": cannot be read (" + reason + ")";
        return std::nullopt;
    }
    return parse_weather(text, path, why);
}

}  // namespace products
