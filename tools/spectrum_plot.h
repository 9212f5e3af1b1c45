// A picture of the four spectra against wavelength, drawn with cairo as PNG
// or SVG according to the file's ending.
#pragma once

#include <string>

#include "spectrum_request.h"

namespace tools {

enum class plot_format { png, svg, unknown };

// By the file's ending, ignoring case: .png or .svg.
plot_format plot_format_of(const std::string& path);

// Draws the energy-unit spectra of `energy` with a title stating the site,
// instant and atmosphere of `request`. Returns false with `why` filled in when
// the file could not be written. Call it once per process: it releases the
// font caches when done.
bool write_spectrum_plot(const std::string& path, const spectrum_request& request, const spectrum_result& energy,
                         std::string& why);

}  // namespace tools
