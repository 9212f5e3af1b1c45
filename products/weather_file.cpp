/*
 * Reads hourly weather from an EPW file or a plain CSV with named columns. parse_weather tells the
 * format by the first line that is not blank and maps either one to the same table of field
 * positions, so that read_hour differs between them only in wording, missing-value codes and
 * units. A bad header ends the reading; a bad hour is noted in data.problems and the reading goes
 * on. The hours are all read first and then pass one by one through hour_order, which compares
 * each with those already kept.
 */
#include "products/weather_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "products/civil_time.h"
#include "products/number_text.h"
#include "products/text_lines.h"
#include "text_file.h"

namespace products {

namespace {

// NaN is unequal even to itself, so test for it with std::isnan, not with ==.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Hyphens become underscores too, so Aerosol-Depth matches aerosol_depth. The lambda takes
// unsigned char because tolower is undefined for the negative values that a plain char may hold.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::replace(text.begin(), text.end(), '-', '_');
    return text;
}

bool read_number(const std::string& text, double& value) { return read_decimal(text, value); }

bool read_whole(const std::string& text, int& value) {
    double number = 0.0;
    // NaN fails the comparison with its floor and infinity the bound, so the conversion to int
    // below is defined. `value` keeps its old content on failure.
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
    // Compared with the number as the file gives it, before the division.
    double missing_from;
    // Used for EPW only: a pressure of 101325 divided by 100 becomes 1013.25.
    double divisor;  // to the unit used here
    // Both ends belong to the range. A number outside it leaves the quantity missing and does not
    // make the line a problem.
    double low, high;
    double weather_hour::*member;
    // Receives half a unit of the last written digit, as half_last_digit finds it.
    double weather_hour::*resolution;  // or null
};

// The order of the rows sets the slots in `index`: row k is found at index[4 + k].
const quantity quantities[] = {
    {7, "dry-bulb temperature", "temperature", 99.9, 1.0, -100.0, 100.0, &weather_hour::temperature, nullptr},
    {10, "station pressure", "pressure", 999999.0, 100.0, 0.0, 2000.0, &weather_hour::pressure, nullptr},
    {29, "precipitable water", "water", 999.0, 10.0, 0.0, 100.0, &weather_hour::water, nullptr},
    {30, "aerosol optical depth", "aod", 0.999, 1.0, 0.0, 10.0, &weather_hour::aerosol_depth, nullptr},
    {33, "albedo", "albedo", 999.0, 1.0, 0.0, 1.0, &weather_hour::albedo, nullptr},
    {14, "global horizontal irradiance", "ghi", 9999.0, 1.0, 0.0, 2000.0, &weather_hour::global_horizontal,
     &weather_hour::global_resolution},
    {15, "direct normal irradiance", "dni", 9999.0, 1.0, 0.0, 2000.0, &weather_hour::direct_normal,
     &weather_hour::direct_resolution},
    {16, "diffuse horizontal irradiance", "dhi", 9999.0, 1.0, 0.0, 2000.0, &weather_hour::diffuse_horizontal,
     &weather_hour::diffuse_resolution},
};

// Unlike a quantity, a date field has to be there: one that is absent, not whole or out of range
// makes the hour a problem.
struct date_field {
    int field;
    const char* name;
    int low, high;
    int weather_hour::*member;
};

// The rows fill slots 0 to 3 of `index` in this order. The names double as the column names of the
// plain CSV.
const date_field date_fields[] = {
    {1, "year", -10000, 10000, &weather_hour::year},
    {2, "month", 1, 12, &weather_hour::month},
    {3, "day", 1, 31, &weather_hour::day},
    {4, "hour", 1, 24, &weather_hour::hour},
};

// The plain CSV's columns, its aliases folded to the names above.
std::string column_name(const std::string& header) {
    // An unknown name comes back in lower case for parse_weather to refuse. Because aliases are
    // folded, ghi and global_horizontal in one header count as a repeated column.
    const std::string name = lower(header);
    if (name == "aerosol_depth" || name == "aerosol_optical_depth") return "aod";
    if (name == "precipitable_water") return "water";
    if (name == "reflectance" || name == "ground_reflectance") return "albedo";
    if (name == "global_horizontal") return "ghi";
    if (name == "direct_normal") return "dni";
    if (name == "diffuse_horizontal") return "dhi";
    return name;
}

// Half a unit of the last digit of a number as written ("512" 0.5, "512.25"
// 0.005, "5.1e2" 5): how far the value it stands for may lie from it.
double half_last_digit(const std::string& text) {
    // Without an exponent this is npos, and substr then takes the whole text as the mantissa.
    const std::size_t exponent_at = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, exponent_at);
    int exponent = 0;
    if (exponent_at != std::string::npos) {
        double e = 0.0;
        // The bound keeps the conversion to int defined; an exponent that cannot be read counts as
        // 0.
        if (read_decimal(text.substr(exponent_at + 1), e) && std::fabs(e) < 400.0) exponent = static_cast<int>(e);
    }
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    // "5.1e2" has one decimal and exponent 2, so the result is 0.5 times 10 to the power 1, which
    // is 5.
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// Reads the fields of one hour; `index[k]` is the position of date field k
// (0..3) and then of quantity k - 4, or -1 where the file has none.
bool read_hour(const std::vector<std::string>& fields, const std::vector<int>& index, bool epw,
               const std::string& where, weather_hour& hour, std::string& why) {
    // Names the place in the terms of the format: a field number for EPW, a column name for the
    // plain CSV.
    const auto label = [epw](int field, const char* name, const char* column) {
        return epw ? "field " + std::to_string(field) + " (" + name + ")" : std::string("column ") + column;
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const date_field& d = date_fields[k];
        const int at = index[k];
        int value = 0;
        // The order of the tests matters: the position is checked before fields[at] is read, and
        // the number is read before it is compared.
        if (at < 0 || at >= static_cast<int>(fields.size()) || !read_whole(fields[at], value) || value < d.low ||
            value > d.high) {
            const std::string text = at >= 0 && at < static_cast<int>(fields.size()) ? quoted_prefix(fields[at]) : "";
            why = where + label(d.field, d.name, d.name) + " '" + text + "' is not a " + d.name + " (" +
                  std::to_string(d.low) + ".." + std::to_string(d.high) + ")";
            return false;
        }
        hour.*d.member = value;
    }
    // February 29 passes here in any year, since a year set by the caller may replace the one in
    // the file; parse_weather decides about it once it knows the year.
    if (hour.day > days_in_month(hour.year, hour.month) && !(hour.month == 2 && hour.day == 29)) {
        why = where + label(3, "day", "day") + " '" + std::to_string(hour.day) + "': month " +
              std::to_string(hour.month) + " has no such day";
        return false;
    }
    for (std::size_t k = 0; k < std::size(quantities); ++k) {
        const quantity& q = quantities[k];
        const int at = index[4 + k];
        // Set before any `continue`, so that a quantity which is absent, empty, coded as missing
        // or out of range ends up as NaN with resolution 0.
        hour.*q.member = missing;
        if (q.resolution != nullptr) hour.*q.resolution = 0.0;
        if (at < 0 || at >= static_cast<int>(fields.size()) || fields[at].empty()) continue;
        double value = 0.0;
        if (!read_number(fields[at], value)) {
            why = where + label(q.field, q.name, q.column) + " '" + quoted_prefix(fields[at]) + "' is not a number";
            return false;
        }
        // Only EPW has such codes; in the plain CSV an empty field marks a missing value, and 9999
        // is merely out of range.
        if (epw && value >= q.missing_from) continue;  // the format's code for a missing value
        if (epw) value /= q.divisor;  // the plain CSV is in the units used here
        if (value >= q.low && value <= q.high) {
            hour.*q.member = value;
            // Taken from the text, because the number no longer shows its trailing zeros: "512.0"
            // gives 0.05, "512" 0.5. The divisor is not applied, which holds as long as it is 1
            // for the quantities that have a resolution.
            if (q.resolution != nullptr) hour.*q.resolution = half_last_digit(std::string(trim_blanks(fields[at])));
        }
    }
    return true;
}

}  // namespace

// 0 for a month outside 1..12. Century years are leap years only when 400 divides them: February
// has 28 days in 1900 and 29 in 2000.
int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

// Hours count from 1 and are named by their end: hour 1 runs from 00:00 to 01:00 and gives 00:30,
// hour 24 gives 23:30. The year comes from the caller, so that it can replace the one in the file.
hour_middle middle_of_hour(int year, const weather_hour& hour) {
    return {year, hour.month, hour.day, hour.hour - 1, 30};
}

// Values and resolutions are listed in the same order: global, direct, diffuse.
measured_irradiance measured_of(const weather_hour& hour) {
    return {hour.global_horizontal,  hour.direct_normal,     hour.diffuse_horizontal,
            hour.global_resolution, hour.direct_resolution, hour.diffuse_resolution};
}

namespace {

std::string date_text(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// The hours kept so far, to refuse one that does not come after them.
class hour_order {
public:
    // A fixed year of 0 means that each hour keeps its own year.
    explicit hour_order(int fixed_year) : fixed_year_(fixed_year) {}

    // Empty when `hour` may follow the hours before it; otherwise what is
    // wrong, naming the line that comes first.
    std::string check(const weather_hour& hour) const {
        // The first hour has nothing before it and may be any.
        if (!last_) return {};
        const int year = year_of(hour);
        const int last_year = year_of(*last_);
        const long key = order_key(hour);
        const long last_key = order_key(*last_);
        const std::string what =
            "hour " + std::to_string(hour.hour) + " of " + date_text(year, hour.month, hour.day);
        if (year == last_year && key == last_key) {
            return what + " again: line " + std::to_string(last_->line) + " has it already (one line per hour)";
        }
        // The next hour of the same year, or of a typical year whose months
        // come from other years, or the start of the next year of a file of
        // several years.
        const bool follows = key > last_key || year > last_year;
        // January 31 of 1999 followed by February 1 of 1987 passes by the month, December 31 of
        // 2019 followed by January 1 of 2020 by the year.
        if (!follows) {
            return what + " comes after hour " + std::to_string(last_->hour) + " of " +
                   date_text(last_year, last_->month, last_->day) + " (line " + std::to_string(last_->line) +
                   "): the hours must follow each other in time";
        }
        // Comparing with the last hour alone lets some repeats through: 2000-05-01, 2001-03-01 and
        // 2000-05-01 again pass by year and then by month. The map of days already begun catches
        // the third.
        const long date = date_key(hour);
        if (date != date_key(*last_)) {
            const auto seen = days_.find(date);
            if (seen != days_.end()) {
                return "the day " + date_text(year, hour.month, hour.day) + " comes again (line " +
                       std::to_string(seen->second) + " starts it): the hours must follow each other in time";
            }
        }
        return {};
    }

    // Call it only for an hour that check has passed, so that a refused hour does not become the
    // one the next is compared with. emplace leaves an existing entry alone, which keeps the day's
    // first line.
    void keep(const weather_hour& hour) {
        last_ = hour;
        days_.emplace(date_key(hour), hour.line);
    }

private:
    int year_of(const weather_hour& hour) const { return fixed_year_ != 0 ? fixed_year_ : hour.year; }
    // Leaves the year out, so typical years can be compared by date alone: hour 7 of March 15
    // gives 31507.
    static long order_key(const weather_hour& hour) { return (hour.month * 100L + hour.day) * 100L + hour.hour; }
    // Uses the fixed year where there is one: March 15 of 2005 gives 20050315.
    long date_key(const weather_hour& hour) const {
        return (year_of(hour) * 100L + hour.month) * 100L + hour.day;
    }

    int fixed_year_;
    std::optional<weather_hour> last_;
    std::map<long, std::int64_t> days_;  // each day's first line
};

}  // namespace

// `source` serves only to name the file in messages. `why` is set when nothing is returned; a
// returned result can still hold problems, even without a single hour, so look at both lists.
std::optional<weather_data> parse_weather(const std::string& text, const std::string& source, std::string& why,
                                          const weather_reading& reading) {
    weather_data data;
    // `lines` and `raw` are views into `text`, which has to stay unchanged while they are in use.
    text_lines lines(text);
    std::string_view raw;
    std::int64_t number = 0;
    const auto at_line = [&source](std::int64_t line) { return source + ":" + std::to_string(line) + ": "; };
    // The first line that is not blank tells the format.
    bool found = false;
    while (lines.next(raw, number)) {
        if (!trim_blanks(raw).empty()) {
            found = true;
            break;
        }
    }
    std::vector<std::string> head;
    if (!found) {
        why = source + ": the file is empty";
        return std::nullopt;
    }
    if (!split_fields(raw, head)) {
        why = at_line(number) + "the line has an unclosed quote";
        return std::nullopt;
    }
    // split_fields gives at least one field, so head[0] exists.
    const bool epw = lower(head[0]) == "location";
    // Four date slots, then one for each quantity; -1 marks what the file does not have.
    std::vector<int> index(4 + std::size(quantities), -1);
    if (epw) {
        // The elevation is read from field 10 below, so a shorter line must stop here.
        if (head.size() < 10) {
            why = at_line(number) + "the LOCATION line has " + std::to_string(head.size()) +
                  " fields, not 10 (LOCATION, city, region, country, source, station, latitude, longitude, "
                  "time zone, elevation)";
            return std::nullopt;
        }
        data.site.given = true;
        data.site.place = head[1];
        if (!head[2].empty() && head[2] != "-") data.site.place += ", " + head[2];
        if (!head[3].empty() && head[3] != "-") data.site.place += ", " + head[3];
        const struct {
            int field;
            const char* name;
            double low, high;
            double* out;
        } site_fields[] = {{7, "latitude", -90.0, 90.0, &data.site.latitude},
                           {8, "longitude", -180.0, 180.0, &data.site.longitude},
                           {9, "time zone", -products::max_offset_minutes / 60.0, products::max_offset_minutes / 60.0,
                            &data.site.time_zone},
                           {10, "elevation", -1000.0, 9999.9, &data.site.elevation}};
        // The numbers are written straight into data.site, field numbers counting from 1. A bad
        // field returns nullopt, so a half-filled site is not handed out.
        for (const auto& f : site_fields) {
            double value = 0.0;
            if (!read_number(head[f.field - 1], value) || value < f.low || value > f.high) {
                why = at_line(number) + "LOCATION field " + std::to_string(f.field) + " (" + f.name + ") '" +
                      quoted_prefix(head[f.field - 1]) + "' is not a " + f.name;
                return std::nullopt;
            }
            *f.out = value;
        }
        // The other header lines (design conditions to data periods).
        for (int k = 0; k < 7; ++k) {
            // At the end of the text next leaves `number` alone, so the message names the last
            // line there is. Blank lines count among the seven.
            if (!lines.next(raw, number)) {
                why = source + ": the file ends at line " + std::to_string(number) +
                      ", inside its header of eight lines";
                return std::nullopt;
            }
        }
        // EPW fields have fixed places, so the slots come from the tables, turned from counting
        // from 1 to counting from 0.
        for (std::size_t k = 0; k < 4; ++k) index[k] = date_fields[k].field - 1;
        for (std::size_t k = 0; k < std::size(quantities); ++k) index[4 + k] = quantities[k].field - 1;
    } else {
        std::vector<std::string> names;
        for (std::size_t c = 0; c < head.size(); ++c) {
            const std::string name = column_name(head[c]);
            names.push_back(name);
            bool known = false;
            for (std::size_t k = 0; k < 4; ++k) {
                // A repeated column overwrites the slot here, but the check for repeated names
                // below then refuses the file.
                if (name == date_fields[k].name) index[k] = static_cast<int>(c), known = true;
            }
            for (std::size_t k = 0; k < std::size(quantities); ++k) {
                if (name == quantities[k].column) index[4 + k] = static_cast<int>(c), known = true;
            }
            if (!known) {
                why = at_line(number) + "column '" + quoted_prefix(head[c]) +
                      "' is none of year, month, day, hour, pressure, temperature, water, aod, albedo, ghi, dni "
                      "and dhi "
                      "(a weather file in the EPW format starts with a LOCATION line)";
                return std::nullopt;
            }
        }
        const int repeated = repeated_name(names);
        if (repeated >= 0) {
            const auto first = std::find(names.begin(), names.end(), names[static_cast<std::size_t>(repeated)]);
            // Shows both headers as written, since two aliases of one quantity may look nothing
            // alike.
            why = at_line(number) + "column '" + head[static_cast<std::size_t>(repeated)] + "' names the same as '" +
                  head[static_cast<std::size_t>(first - names.begin())] + "': each quantity in one column";
            return std::nullopt;
        }
        // Only the date columns are required; a quantity without a column stays missing in every
        // hour.
        for (std::size_t k = 0; k < 4; ++k) {
            if (index[k] < 0) {
                why = at_line(number) + "the header has no column '" + date_fields[k].name + "'";
                return std::nullopt;
            }
        }
    }
    const std::size_t expected = epw ? 35 : head.size();
    std::vector<std::string> columns;
    // Left empty for EPW, so field_count_problem speaks of a field number in place of a column
    // name.
    if (!epw) columns = head;
    std::vector<weather_hour> read;
    std::vector<std::string> fields;
    while (lines.next(raw, number)) {
        if (trim_blanks(raw).empty()) continue;
        std::string problem;
        if (!split_fields(raw, fields)) {
            problem = at_line(number) + "the line has an unclosed quote";
        } else if (fields.size() != expected) {
            problem = at_line(number) + field_count_problem(fields, expected, columns);
        } else {
            weather_hour hour;
            hour.line = number;
            if (read_hour(fields, index, epw, at_line(number), hour, problem)) {
                read.push_back(hour);
                continue;
            }
        }
        // Reached only by a line that was not kept, as a good one has gone on to the next above.
        data.problems.push_back({number, problem});
    }
    // The hours in time, each once; February 29 of a common year left out.
    hour_order order(reading.year);
    for (const weather_hour& hour : read) {
        const int year = reading.year != 0 ? reading.year : hour.year;
        // With the year set to 2001, the February 29 of a file from 2000 is dropped here, before
        // the order check, and noted in left_out. Without this option the hour stays in, dated
        // February 29.
        if (reading.leave_out_missing_days && hour.month == 2 && hour.day == 29 && days_in_month(year, 2) == 28) {
            data.left_out.push_back(
                {hour.line, at_line(hour.line) + "February 29 left out: " + std::to_string(year) + " is a common year"});
            continue;
        }
        const std::string problem = order.check(hour);
        if (!problem.empty()) {
            data.problems.push_back({hour.line, at_line(hour.line) + problem});
            continue;
        }
        data.hours.push_back(hour);
        order.keep(hour);
    }
    // The problems come in two runs, from reading the lines and from ordering the hours, and are
    // merged here by line number.
    std::stable_sort(data.problems.begin(), data.problems.end(),
              [](const weather_problem& a, const weather_problem& b) { return a.line < b.line; });
    // Problems and left-out days are a result too, so only a file with none of the three lists
    // filled is refused.
    if (data.hours.empty() && data.problems.empty() && data.left_out.empty()) {
        why = source + ": the file holds no hours";
        return std::nullopt;
    }
    return data;
}

// The path also serves as the source named in front of each message.
std::optional<weather_data> read_weather(const std::string& path, std::string& why, const weather_reading& reading) {
    std::string text, reason;
    if (!read_text_file(path, text, reason)) {
        why = path + ": cannot be read (" + reason + ")";
        return std::nullopt;
    }
    return parse_weather(text, path, why, reading);
}

}  // namespace products
