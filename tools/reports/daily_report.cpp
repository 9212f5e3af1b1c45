#include "daily_report.h"

#include <cstdio>

#include "number_format.h"

namespace tools {

namespace {

void append_day(std::string& out, const std::string& label, const irradiance_settings& settings,
                const products::day_total& day, bool kilo) {
    out += label;
    out += ',';
    append_float(out, static_cast<float>(day.covered_seconds / 3600.0));
    for (double value : to_day_units(settings, day.totals, kilo)) {
        out += ',';
        append_float(out, static_cast<float>(value));
    }
    out += '\n';
}

std::string date_text(const products::civil_time& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year), static_cast<int>(date.month),
                  static_cast<int>(date.day));
    return text;
}

}  // namespace

std::string daily_csv(const irradiance_settings& settings, const irradiance_gathered& gathered, bool kilo) {
    std::string out = "date,hours_covered";
    for (const daily_column& column : daily_columns(settings, kilo)) out += "," + column.name;
    out += '\n';
    for (const products::day_total& day : gathered.days) append_day(out, date_text(day.date), settings, day, kilo);
    append_day(out, "total", settings, gathered.whole, kilo);
    return out;
}

}  // namespace tools
