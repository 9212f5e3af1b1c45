/*
 * Condenses a whole gathered period into a few lines of text. The totals are converted once to
 * kilo units and then looked up by column name, while the derived measures come from day_measures
 * in daily_report, fed with the unconverted sums. Lines on photon energy, daily light, response
 * and mismatch appear when the settings ask for them, and a measure without light is said in words
 * instead of printed as NaN.
 */
#include "period_summary.h"

#include <cmath>
#include <cstdio>

#include "daily_report.h"
#include "spectrum_report.h"

namespace tools {

namespace {

// The daily light integral's total, mol/m2.
double total_of_light(const std::vector<daily_column>& columns, const std::vector<double>& totals) {
    // Needs totals parallel to columns; NaN tells the caller that the column is absent.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].name == "daily_light_integral_mol_m2") return totals[c];
    }
    return std::nan("");
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "0.3", "4.0", "1.05"
std::string wavelength(double um) {
    char text[32];
    // %g drops trailing zeros, so 4.0 comes out as "4" and gets its ".0" back below, while 1.05
    // already has a point and stays as it is.
    std::snprintf(text, sizeof text, "%g", um);
    std::string out = text;
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

}  // namespace

std::string period_summary(const std::string& what, const std::string& detail, const irradiance_settings& settings,
                           const irradiance_gathered& gathered) {
    const products::day_total& whole = gathered.whole;
    // The kilo flag must be true here and in to_day_units alike: total_of looks for names ending
    // in "_kWh_m2", and the values have to match that unit.
    const std::vector<daily_column> columns = daily_columns(settings, true);
    const std::vector<double> totals = to_day_units(settings, whole.totals, true);
    const std::size_t days = gathered.days.size();
    const double hours = whole.covered_seconds / 3600.0;
    // Whole hours print without decimals, others with two: 48 gives "48", 36.5 gives "36.50".
    std::string out = what + " at " + describe_site(settings.request.site) + detail + ": " + std::to_string(days) +
                      (days == 1 ? " day, " : " days, ") + fixed(hours, hours == std::floor(hours) ? 0 : 2) +
                      " hours\n";
    out += "  " + describe_surface(settings.request) + "\n";
    // The totals on the surface first, then the horizontal ones.
    const auto total_of = [&](const std::string& name) {
        // Takes the name without its unit, so "direct_normal" finds "direct_normal_kWh_m2". A
        // column that was not computed gives NaN.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].name == name + "_kWh_m2") return totals[c];
        }
        return std::nan("");
    };
    const bool tilted = surface_is_tilted(settings.request);
    std::string line;
    const auto add = [&line](const std::string& label, double value) {
        // Drops totals that total_of did not find, so the line lists just what exists, and the
        // comma logic still holds because nothing was added.
        if (!std::isfinite(value)) return;
        line += (line.empty() ? "" : ", ") + label + " " + fixed(value, 2);
    };
    if (tilted) {
        add("global on the surface", total_of("global_surface"));
        add("diffuse on the surface", total_of("diffuse_surface"));
    }
    add("global horizontal", total_of("global_horizontal"));
    add("diffuse horizontal", total_of("diffuse_horizontal"));
    add("direct normal", total_of("direct_normal"));
    out += "Totals (kWh/m2): " + line + "\n";
    // Passes the period's raw sums, not the converted totals; columns serves here to locate the
    // hidden sums by name.
    const period_measures measures = day_measures(columns, reference_integrals(settings), whole);
    if (settings.photon_range) {
        out += "Average photon energy, " + wavelength(settings.photon_range->first) + "-" +
               wavelength(settings.photon_range->last) + " um: " +
               (std::isfinite(measures.average_photon_energy) ? fixed(measures.average_photon_energy, 4) + " eV"
                                                              : std::string("none (no light on the surface)")) +
               "\n";
    }
    // The test on days also guards the division below. A period total of 126.6 mol/m2 over 2 days
    // prints 63.30.
    if (settings.light_integral && days > 0) {
        out += "Daily light integral: " + fixed(total_of_light(columns, totals) / static_cast<double>(days), 2) +
               " mol/m2 per day on average\n";
    }
    if (settings.response) {
        out += "Response-weighted global on the surface: " + fixed(total_of("global_response_weighted"), 2) +
               " kWh/m2 (times the response's unit)\n";
    }
    if (settings.response && settings.reference) {
        out += "Spectral mismatch factor of the period's light: " +
               (std::isfinite(measures.mismatch) ? fixed(measures.mismatch, 6)
                                                 : std::string("none (no light on the surface)")) +
               "\n";
    }
    return out;
}

}  // namespace tools
