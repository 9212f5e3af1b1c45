// A picture of one clear-sky spectrum in the unit system of the result: the
// direct normal, diffuse and global spectra (and the extraterrestrial one in
// energy units, where it shares their unit) against wavelength or photon
// energy, from the first band to the last, each with its broadband total in
// the legend; optionally on a logarithmic irradiance axis. PNG or SVG by the
// file's ending.
#pragma once

#include <cstdint>
#include <string>

#include "marlux.h"
#include "plot_page.h"
#include "spectrum_request.h"

namespace tools {

struct spectrum_plot_options {
    int32_t units = MARLUX_UNITS_ENERGY;  // the unit system `result` is in
    bool log_scale = false;               // logarithmic irradiance axis
};

// Draws `result` with a title stating the site, instant, surface and
// atmosphere of `request`. Returns false with `why` filled in when the file
// could not be written.
bool write_spectrum_plot(const std::string& path, const spectrum_request& request, const spectrum_result& result,
                         std::string& why, const spectrum_plot_options& options = {});

}  // namespace tools
