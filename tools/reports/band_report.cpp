/*
 * Integrates the direct, diffuse and global spectra of one energy-unit result over the named bands
 * and reports the figures as a text table or as JSON. Both forms walk a short table of component
 * rows, each pairing a label with an array inside the caller's result. band_entry_json builds the
 * entry for a single spectrum, so other reports can use it on arrays of their own. A response adds
 * one weighted figure per spectrum; without one, that column or key is left out.
 */
#include "band_report.h"

#include <cstdio>
#include <cstdlib>

#include "products/band_integrals.h"
#include "number_format.h"

namespace tools {

namespace {

// Both pointers are borrowed, values from the spectrum_result, so a table of these must not
// outlive the result it was built from.
struct component {
    const char* name;
    const float* values;
};

// Each value rounded to single precision, as the CSV and JSON outputs carry
// the library's floats.
double json_value(double value) { return json_number(static_cast<float>(value)); }

}  // namespace

std::string band_summary(const spectrum_result& energy, bool tilted,
                         const std::optional<products::spectral_response>& response) {
    // tilted changes the labels and not the numbers. The longest label, "diffuse (surface)", has
    // 17 characters and just fits the 18-wide first column.
    const component components[] = {{"direct normal", energy.direct},
                                    {tilted ? "diffuse (surface)" : "diffuse", energy.diffuse},
                                    {tilted ? "global (surface)" : "global", energy.global}};
    std::string out = "\nBand integrals (W/m2; visible also in umol/m2/s):\n";
    char line[200];
    // The two header lines and the rows below share the widths 18, 10, 10, 12 and 10; change them
    // together or the columns drift apart.
    std::snprintf(line, sizeof line, "  %-18s %10s %10s %12s %10s", "", "UV", "visible", "visible", "near IR");
    out += line;
    // Eleven characters, the same as the space and ten-wide number of " %10.4g" below.
    if (response) out += "   response";
    out += "\n";
    std::snprintf(line, sizeof line, "  %-18s %10s %10s %12s %10s", "", "0.3-0.4", "0.4-0.7", "umol/m2/s",
                  "0.7-4.0");
    out += line;
    if (response) out += "   weighted";
    out += "\n";
    for (const component& c : components) {
        const products::named_bands bands = products::integrate_named_bands(energy.axis, c.values, MARLUX_BANDS);
        std::snprintf(line, sizeof line, "  %-18s %10.1f %10.1f %12.1f %10.1f", c.name, bands.ultraviolet,
                      bands.visible, bands.visible_photons, bands.near_infrared);
        out += line;
        if (response) {
            std::snprintf(line, sizeof line, " %10.4g",
                          products::weighted_integral(energy.axis, c.values, MARLUX_BANDS, response->curve));
            out += line;
        }
        out += "\n";
    }
    if (response) out += "  (response: " + response->name + ")\n";
    return out;
}

nlohmann::ordered_json band_entry_json(const float* axis, const float* energy_spectrum,
                                       const std::optional<products::spectral_response>& response) {
    const products::named_bands bands = products::integrate_named_bands(axis, energy_spectrum, MARLUX_BANDS);
    nlohmann::ordered_json entry = {{"uv_W_m2", json_value(bands.ultraviolet)},
                                    {"visible_W_m2", json_value(bands.visible)},
                                    {"par_umol_m2_s", json_value(bands.visible_photons)},
                                    {"near_infrared_W_m2", json_value(bands.near_infrared)}};
    if (response) {
        entry["response_weighted"] =
            json_value(products::weighted_integral(axis, energy_spectrum, MARLUX_BANDS, response->curve));
    }
    return entry;
}

nlohmann::ordered_json band_json(const spectrum_result& energy,
                                 const std::optional<products::spectral_response>& response) {
    const component components[] = {
        {"direct_normal", energy.direct}, {"diffuse", energy.diffuse}, {"global", energy.global}};
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    // The component name becomes the JSON key, so renaming one changes the document's format.
    for (const component& c : components) document[c.name] = band_entry_json(energy.axis, c.values, response);
    return document;
}

}  // namespace tools
