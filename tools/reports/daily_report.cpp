/*
 * Turns the gathered day totals of a series into CSV, one row per day and a last row for the whole
 * period. daily_columns decides the order of the totals, and hidden columns carry sums that are
 * needed for derived measures but are not printed. append_day writes both kinds of row, converting
 * the visible totals to display units while day_measures works on the unconverted ones. The header
 * and the rows test the same settings in the same order, which keeps names and cells aligned.
 */
#include "daily_report.h"

#include <cmath>
#include <cstdio>

#include "number_format.h"
#include "products/number_text.h"
#include "products/photon_measures.h"

namespace tools {

namespace {

// Where a hidden sum lies among the totals, or -1.
int column_of(const std::vector<daily_column>& columns, const char* name) {
    // A visible column of the same name does not match. The index found is valid for
    // day_total::totals, which runs parallel to the columns.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].hidden && columns[c].name == name) return static_cast<int>(c);
    }
    return -1;
}

void append_measure(std::string& out, double value, bool full) {
    out += ',';
    // The comma is already written, so returning here leaves an empty cell and later cells keep
    // their place.
    if (!std::isfinite(value)) return;  // no light that day
    if (full) {
        products::append_shortest(out, value);
    } else {
        append_float(out, static_cast<float>(value));
    }
}

void append_day(std::string& out, const std::string& label, const irradiance_settings& settings,
                const std::vector<daily_column>& columns, const products::mismatch_result& reference,
                const products::day_total& day, bool kilo) {
    out += label;
    out += ',';
    // Seconds to hours: 86400 covered seconds print as 24.
    append_float(out, static_cast<float>(day.covered_seconds / 3600.0));
    const std::vector<double> values = to_day_units(settings, day.totals, kilo);
    for (std::size_t c = 0; c < values.size() && c < columns.size(); ++c) {
        // Must skip the same columns as the header loop in daily_csv, or values land under the
        // wrong names.
        if (columns[c].hidden) continue;
        out += ',';
        append_float(out, static_cast<float>(values[c]));
    }
    const period_measures measures = day_measures(columns, reference, day);
    if (settings.photon_range) append_measure(out, measures.average_photon_energy, false);
    if (settings.response && settings.reference) append_measure(out, measures.mismatch, true);
    out += '\n';
}

std::string date_text(const products::civil_time& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year), static_cast<int>(date.month),
                  static_cast<int>(date.day));
    return text;
}

}  // namespace

// Both measures are ratios of sums over the period, not averages of shorter ratios, so the same
// code serves a day and the whole series. A measure whose hidden columns are absent keeps its NaN
// default.
period_measures day_measures(const std::vector<daily_column>& columns, const products::mismatch_result& reference,
                             const products::day_total& day) {
    period_measures out;
    const int energy = column_of(columns, "photon_energy");
    const int count = column_of(columns, "photon_count");
    if (energy >= 0 && count >= 0) {
        out.average_photon_energy = products::average_photon_energy(day.totals[static_cast<std::size_t>(energy)],
                                                                    day.totals[static_cast<std::size_t>(count)]);
    }
    const int response = column_of(columns, "mismatch_spectrum_response");
    const int spectrum = column_of(columns, "mismatch_spectrum");
    if (response >= 0 && spectrum >= 0) {
        products::mismatch_period period;
        period.spectrum_response = day.totals[static_cast<std::size_t>(response)];
        period.spectrum = day.totals[static_cast<std::size_t>(spectrum)];
        period.reference = reference.reference;
        period.reference_response = reference.reference_response;
        out.mismatch = period.factor();
    }
    return out;
}

std::string daily_csv(const irradiance_settings& settings, const irradiance_gathered& gathered, bool kilo) {
    const std::vector<daily_column> columns = daily_columns(settings, kilo);
    std::string out = "date,hours_covered";
    for (const daily_column& column : columns) {
        if (!column.hidden) out += "," + column.name;
    }
    if (settings.photon_range) out += ",average_photon_energy_eV";
    if (settings.response && settings.reference) out += ",mismatch_factor";
    out += '\n';
    // The reference's integrals do not depend on the day, so they are computed once and shared by
    // all rows.
    const products::mismatch_result reference = reference_integrals(settings);
    for (const products::day_total& day : gathered.days) {
        append_day(out, date_text(day.date), settings, columns, reference, day, kilo);
    }
    // The whole period is itself a day_total, so its measures come from its own sums rather than
    // from the rows above.
    append_day(out, "total", settings, columns, reference, gathered.whole, kilo);
    return out;
}

}  // namespace tools
