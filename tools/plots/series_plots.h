// The pictures of a marlux series, drawn with PLplot into PNG or SVG files:
// the course of the broadband components over the series, and the global
// spectrum on the surface as a wavelength-by-time picture.
#pragma once

#include <string>

#include "irradiance_run.h"
#include "spectrum_request.h"

namespace tools {

// Extraterrestrial on the horizontal, direct normal, diffuse and global
// horizontal, and global on the surface when it is tilted, against local
// standard time; the legend gives each component's total over the series.
bool write_day_course_plot(const std::string& path, const irradiance_settings& settings,
                           const irradiance_gathered& gathered, std::string& why);

// The global spectrum on the surface (W/m2/um) against local standard time
// and wavelength, in colour, with its colour scale.
bool write_spectral_map_plot(const std::string& path, const irradiance_settings& settings,
                             const irradiance_gathered& gathered, std::string& why);

}  // namespace tools
