// What the marlux command prints: the 122 bands as CSV or JSON, or a short
// summary for a person at a terminal.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "spectrum_request.h"

namespace tools {

// Broadband totals (W/m2) of the four spectra, from an energy-unit result.
struct broadband_totals {
    double extraterrestrial = 0.0;
    double direct = 0.0;
    double diffuse = 0.0;
    double global = 0.0;
};

broadband_totals integrate_spectra(const spectrum_result& energy);

// The sun is at or below the horizon: no direct, diffuse or global light.
bool sun_below_horizon(const spectrum_result& result);

// "horizontal surface", "surface tilted 30 deg facing 180 deg", "sun-following surface"
std::string describe_surface(const spectrum_request& request);

// "aerosol depth 0.08 at 0.5 um, Angstrom exponent 1.14, ..."
std::string describe_atmosphere(const spectrum_request& request);
// The same for the hours of a weather file: the inputs that stay, those the
// file gives hour by hour, and what stands where it gives none.
inline constexpr const char* hourly_weather_inputs =
    "pressure, temperature, water and aerosol depth of each hour from the weather file";
std::string describe_steady_atmosphere(const spectrum_request& request);
std::string describe_hourly_fallbacks(const spectrum_request& request);
std::string describe_hourly_atmosphere(const spectrum_request& request);

std::string spectrum_csv(const spectrum_result& result, int32_t units);
// The JSON document of one spectrum (json_text writes it).
nlohmann::ordered_json spectrum_json(const spectrum_request& request, const spectrum_result& result, int32_t units,
                                     const broadband_totals& totals);
std::string spectrum_summary(const spectrum_request& request, const spectrum_result& result,
                             const broadband_totals& totals);

}  // namespace tools
