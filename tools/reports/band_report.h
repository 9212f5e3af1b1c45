// The band integrals of one spectrum as the marlux command reports them: a
// table in the summary and an object in the JSON document.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "products/spectral_response.h"
#include "spectrum_request.h"

namespace tools {

// From an energy-unit result; `tilted` names diffuse and global as on the surface.
std::string band_summary(const spectrum_result& energy, bool tilted,
                         const std::optional<products::spectral_response>& response);

// {"direct_normal": {"uv_W_m2": ..., "visible_W_m2": ..., "par_umol_m2_s": ...,
// "near_infrared_W_m2": ..., "response_weighted": ...}, "diffuse": ..., "global": ...}
// One spectrum's entry of band_json: {"uv_W_m2": ..., ..., "response_weighted": ...}.
nlohmann::ordered_json band_entry_json(const float* axis, const float* energy_spectrum,
                                       const std::optional<products::spectral_response>& response);

nlohmann::ordered_json band_json(const spectrum_result& energy,
                                 const std::optional<products::spectral_response>& response);

}  // namespace tools
