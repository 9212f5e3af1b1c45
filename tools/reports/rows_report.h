// What the marlux command writes about bifacial rows: the rear side's
// spectrum beside the front's, its totals, band integrals and mismatch
// factor, the view factors and the bifacial gain.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "products/bifacial_rows.h"
#include "products/spectral_mismatch.h"
#include "products/spectral_response.h"
#include "spectrum_request.h"

namespace tools {

// The rows' spectra for the request's site, instant, weather and
// atmosphere (the surface comes from the rows), under its horizon profile.
products::row_spectra compute_rows(const spectrum_request& request, const products::bifacial_rows& rows,
                                   int32_t units);

// The front as the rows give it (with --front-ground rows, the ground
// term they see), written into `result` and `energy` in place of the
// export's plane; unchanged otherwise.
void front_of_rows(const products::row_spectra& rows, spectrum_result& result, spectrum_result& energy);

// What is derived from the rear spectrum.
struct rear_outcome {
    double front_total = 0.0;  // W/m2
    double rear_total = 0.0;
    double gain = 0.0;         // rear over front; NaN with no light on the front
    std::optional<double> effective;  // front + bifaciality x rear, with --bifaciality
    std::optional<products::mismatch_result> mismatch;
};
rear_outcome rear_outcome_of(const products::row_spectra& rows, const float* energy_axis,
                             std::optional<double> bifaciality,
                             const std::optional<products::spectral_response>& response,
                             const std::optional<products::sampled_curve>& reference);

// The spectrum's CSV with the rear's columns added: rear_<unit> (all the
// rear receives) and rear_ground_<unit> (the ground's part of it).
std::string rows_csv(const std::string& spectrum_csv_text, const products::row_spectra& rows);

// {"layout": ..., "rotation_deg": ..., "rear_surface": ..., "ground": ...,
// "view_factors": {"front": ..., "rear": ...}, "rear": {totals, band
// integrals, mismatch, bands}, "bifacial_gain": ..., "effective_W_m2": ...,
// "horizon_profile": {sun_blocked, the sky view ratios} under a skyline}
nlohmann::ordered_json rows_json(const products::bifacial_rows& settings, const products::row_spectra& rows,
                                 const rear_outcome& outcome, const float* energy_axis,
                                 const std::optional<products::spectral_response>& response);

std::string rows_summary(const products::bifacial_rows& settings, const products::row_spectra& rows,
                         const rear_outcome& outcome, const float* energy_axis,
                         const std::optional<products::spectral_response>& response);

}  // namespace tools
