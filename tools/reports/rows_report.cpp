/*
 * Computes the spectra on the front and rear of rows of modules and reports them as extra CSV
 * columns, JSON or text. compute_rows runs the model, front_of_rows puts the front's light into
 * the ordinary spectrum results, and rear_outcome_of reduces the spectra to broadband figures. The
 * JSON and text writers need that outcome as well as the spectra, while rows_csv extends spectrum
 * text that is already written. Broadband and band figures come from the energy arrays; the
 * per-band columns use the rear arrays of the row spectra.
 */
#include "rows_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <fmt/format.h>

#include "band_report.h"
#include "irradiance_series.h"
#include "number_format.h"
#include "products/band_integrals.h"
#include "products/broadband.h"

namespace tools {

namespace {

// Rounds to single precision first, so a double total is written with no more digits than a float
// carries.
double json_value(double value) { return json_number(static_cast<float>(value)); }

// JSON has no NaN or infinity, so a ratio without a value becomes null and its key stays in the
// document.
nlohmann::ordered_json json_or_null(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(json_value(value)) : nlohmann::ordered_json();
}

// View factors go in as they are, without the rounding of json_value.
nlohmann::ordered_json view_json(const products::row_side_view& view) {
    return {{"sky", view.sky},
            {"ground", view.ground},
            {"ground_lit", view.ground_lit},
            {"ground_shaded", view.ground_shaded},
            {"row", view.row},
            {"beam_unshaded", view.beam_unshaded}};
}

// Reads exactly MARLUX_BANDS values, so the array must be at least that long.
nlohmann::ordered_json json_array(const float* values) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (int i = 0; i < MARLUX_BANDS; ++i) array.push_back(json_number(values[i]));
    return array;
}

}  // namespace

products::row_spectra compute_rows(const spectrum_request& request, const products::bifacial_rows& rows,
                                   int32_t units) {
    products::spectral_inputs inputs;
    inputs.units = units;
    inputs.position = request.site.library_inputs();
    // The position in this array is the meaning: the values are copied by index into
    // inputs.atmosphere, so the order must stay the one the library reads.
    const float atmosphere[5] = {request.angstrom_exponent, request.asymmetry, request.ozone,
                                 request.aerosol_depth, request.water_vapour};
    std::copy(std::begin(atmosphere), std::end(atmosphere), std::begin(inputs.atmosphere));
    products::row_spectra result;
    products::row_sky sky;
    // The request keeps ownership of the horizon profile; the bare pointer is handed on for the
    // length of this call.
    sky.horizon = request.horizon.get();
    products::rows_spectra(rows, inputs, request.ground_reflectance.data(), result, sky);
    return result;
}

// Overwrites diffuse and global in both results and leaves their other spectra, such as direct, as
// they were. result takes the front arrays in the unit the rows were computed in, while energy is
// summed again from the stored parts in energy units, so the two agree even when the run used
// another unit.
void front_of_rows(const products::row_spectra& rows, spectrum_result& result, spectrum_result& energy) {
    std::copy(std::begin(rows.front_diffuse), std::end(rows.front_diffuse), std::begin(result.diffuse));
    std::copy(std::begin(rows.front_global), std::end(rows.front_global), std::begin(result.global));
    float diffuse[MARLUX_BANDS];
    float global[MARLUX_BANDS];
    products::sum_on_plane(rows.front_parts.parts, MARLUX_UNITS_ENERGY, diffuse, global);
    std::copy(std::begin(diffuse), std::end(diffuse), std::begin(energy.diffuse));
    std::copy(std::begin(global), std::end(global), std::begin(energy.global));
}

// Integrates the energy arrays, so energy_axis must be the axis of an energy-unit result.
// effective stays empty without a bifaciality and mismatch stays empty unless both response and
// reference are given; the writers use that to leave those items out.
rear_outcome rear_outcome_of(const products::row_spectra& rows, const float* energy_axis,
                             std::optional<double> bifaciality,
                             const std::optional<products::spectral_response>& response,
                             const std::optional<products::sampled_curve>& reference) {
    rear_outcome outcome;
    outcome.front_total = products::broadband_total(energy_axis, rows.front_energy, MARLUX_BANDS);
    outcome.rear_total = products::broadband_total(energy_axis, rows.rear_energy, MARLUX_BANDS);
    // May be non-finite when the front gets no light; the JSON then writes null and the summary
    // says so in words.
    outcome.gain = products::bifacial_gain(outcome.front_total, outcome.rear_total);
    if (bifaciality) outcome.effective = products::effective_total(outcome.front_total, outcome.rear_total, *bifaciality);
    if (response && reference) {
        const products::sampled_curve curve{response->curve.wavelength, response->curve.value};
        outcome.mismatch = model_mismatch(energy_axis, rows.rear_energy, curve, *reference);
    }
    return outcome;
}

std::string rows_csv(const std::string& spectrum_csv_text, const products::row_spectra& rows) {
    std::string out;
    size_t start = 0;
    int line = 0;
    while (start < spectrum_csv_text.size()) {
        size_t end = spectrum_csv_text.find('\n', start);
        // A last line without a line feed still counts, and it gains one in the output.
        if (end == std::string::npos) end = spectrum_csv_text.size();
        const std::string text = spectrum_csv_text.substr(start, end - start);
        out += text;
        if (line == 0) {
            // The unit of the last column, global_<unit>, names the rear's.
            const size_t at = text.rfind(",global_");
            // 8 is the length of ",global_". A header ending in ",global_W_m2_um" yields
            // "W_m2_um", hence the new names rear_W_m2_um and rear_ground_W_m2_um.
            const std::string unit = at == std::string::npos ? "W_m2_um" : text.substr(at + 8);
            out += ",rear_" + unit + ",rear_ground_" + unit;
        } else if (line <= MARLUX_BANDS) {
            out += ',';
            append_float(out, rows.rear[line - 1]);
            out += ',';
            append_float(out, rows.rear_ground[line - 1]);
        }
        out += '\n';
        // Steps over the line feed. After an unterminated last line this is one past the size,
        // which ends the loop.
        start = end + 1;
        ++line;
    }
    return out;
}

// Optional items are treated in two ways: the mismatch, effective total and horizon blocks are
// missing when they do not apply, while a gain or factor that was computed but has no finite value
// is present as null.
nlohmann::ordered_json rows_json(const products::bifacial_rows& settings, const products::row_spectra& rows,
                                 const rear_outcome& outcome, const float* energy_axis,
                                 const std::optional<products::spectral_response>& response) {
    nlohmann::ordered_json rear = {{"broadband_W_m2", json_value(outcome.rear_total)},
                                   {"band_integrals", band_entry_json(energy_axis, rows.rear_energy, response)}};
    if (outcome.mismatch) {
        rear["spectral_mismatch"] = {{"factor", json_or_null(outcome.mismatch->factor)},
                                     {"from_um", outcome.mismatch->first},
                                     {"to_um", outcome.mismatch->last},
                                     {"rule", "trapezoid"}};
    }
    // These arrays follow the unit given to compute_rows, unlike the broadband and band integrals
    // above, which come from rear_energy.
    rear["bands"] = json_array(rows.rear);
    rear["ground_bands"] = json_array(rows.rear_ground);
    nlohmann::ordered_json document = {
        {"layout",
         {{"width_m", settings.layout.width},
          {"ground_coverage", settings.layout.ground_coverage},
          {"axis_height_m", settings.layout.axis_height},
          {"pitch_m", rows.section.pitch},
          {"front_ground", settings.front_sees_rows ? "rows" : "plane"}}},
        {"rotation_deg", json_number(rows.rotation)},
        {"rear_surface", {{"tilt_deg", json_number(rows.rear_tilt)}, {"aspect_deg", json_number(rows.rear_aspect)}}},
        {"ground", {{"shaded_fraction", rows.section.shaded_fraction}, {"sky_view", rows.section.ground_sky}}},
        {"view_factors", {{"front", view_json(rows.section.front)}, {"rear", view_json(rows.section.rear)}}},
        {"front_broadband_W_m2", json_value(outcome.front_total)},
        {"rear", rear},
        {"bifacial_gain", json_or_null(outcome.gain)}};
    if (outcome.effective) document["effective_W_m2"] = json_value(*outcome.effective);
    // Without a horizon profile the whole block is left out, so a reader can tell that case from a
    // profile that blocks nothing.
    if (rows.under_horizon) {
        document["horizon_profile"] = {{"sun_blocked", rows.horizon_blocked},
                                       {"front_sky_view", rows.front_sky_view},
                                       {"rear_sky_view", rows.rear_sky_view},
                                       {"ground_sky_view", rows.ground_sky_view}};
    }
    return document;
}

// Mirrors rows_json in prose and tables, with fixed decimals instead of float rounding. The
// figures in W/m2 come from the energy arrays, so energy_axis must be the same one that
// rear_outcome_of was given.
std::string rows_summary(const products::bifacial_rows& settings, const products::row_spectra& rows,
                         const rear_outcome& outcome, const float* energy_axis,
                         const std::optional<products::spectral_response>& response) {
    const products::row_section& s = rows.section;
    std::string text = "\nBifacial rows: " + format_fixed(settings.layout.width, 3) + " m wide, ground coverage " +
                       format_fixed(settings.layout.ground_coverage, 3) + " (pitch " + format_fixed(s.pitch, 3) +
                       " m), axis " + format_fixed(settings.layout.axis_height, 3) + " m above the ground";
    text += settings.front_sees_rows ? "; the front sees the ground between the rows\n"
                                     : "; the front's ground as a lone plane's\n";
    text += "  rear surface tilted " + format_float(rows.rear_tilt) + " deg facing " + format_float(rows.rear_aspect) +
            " deg from north; ground shaded " + format_fixed(s.shaded_fraction, 4) + ", its sky view " +
            format_fixed(s.ground_sky, 4) + "\n";
    char line[200];
    // Uses the same column widths as the row format below. The ground is shown as its lit and
    // shaded shares; the combined ground factor appears in the JSON alone.
    std::snprintf(line, sizeof line, "  %-6s %8s %11s %13s %8s %14s\n", "", "sky", "ground lit", "ground shaded",
                  "row", "beam unshaded");
    text += line;
    // The first element is spelled out as std::pair because it fixes the list's type; the braces
    // of the second rely on it. The views are pointers into rows.section, so nothing is copied.
    for (const auto& [name, view] : {std::pair{"front", &s.front}, {"rear", &s.rear}}) {
        std::snprintf(line, sizeof line, "  %-6s %8.4f %11.4f %13.4f %8.4f %14.4f\n", name, view->sky,
                      view->ground_lit, view->ground_shaded, view->row, view->beam_unshaded);
        text += line;
    }
    if (rows.under_horizon) {
        text += std::string("  under the horizon profile: ") +
                (rows.horizon_blocked ? "no beam on either side or the ground" : "the sun above it") +
                "; isotropic sky kept " + format_fixed(rows.front_sky_view, 4) + " front, " +
                format_fixed(rows.rear_sky_view, 4) + " rear, " + format_fixed(rows.ground_sky_view, 4) +
                " ground\n";
    }
    text += "  rear broadband " + format_fixed(outcome.rear_total, 2) + " W/m2, front " +
            format_fixed(outcome.front_total, 2) + " W/m2, bifacial gain " +
            (std::isfinite(outcome.gain) ? format_fixed(outcome.gain, 4) : std::string("none (no light in front)")) +
            "\n";
    if (outcome.effective) text += "  effective total " + format_fixed(*outcome.effective, 2) + " W/m2\n";
    const products::named_bands bands = products::integrate_named_bands(energy_axis, rows.rear_energy, MARLUX_BANDS);
    std::snprintf(line, sizeof line, "  rear bands: UV %.1f, visible %.1f W/m2 (%.1f umol/m2/s), near IR %.1f W/m2",
                  bands.ultraviolet, bands.visible, bands.visible_photons, bands.near_infrared);
    text += line;
    if (response) {
        // Four significant digits rather than fixed decimals, because the response's scale is the
        // user's and a small weighted value would otherwise round to zero.
        std::snprintf(line, sizeof line, ", response-weighted %.4g",
                      products::weighted_integral(energy_axis, rows.rear_energy, MARLUX_BANDS, response->curve));
        text += line;
    }
    text += "\n";
    // Two levels of absence: no line at all when no mismatch was asked for, and "none" when it was
    // but the factor is not finite.
    if (outcome.mismatch) {
        text += std::isfinite(outcome.mismatch->factor)
                    ? "  rear spectral mismatch factor: " + fmt::format("{:.6f}", outcome.mismatch->factor) + " (" +
                          products::mismatch_rule(*outcome.mismatch) + ")\n"
                    : "  rear spectral mismatch factor: none (no light on the rear)\n";
    }
    return text;
}

}  // namespace tools
