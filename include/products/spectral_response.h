// A spectral response read from a two-column CSV file: wavelength and
// response, one point per line, wavelengths strictly ascending.
//
//   # optional comment lines and blank lines
//   wavelength_um,response        optional header (wavelength_nm: nanometres)
//   0.30,0.00
//   0.55,0.92
//
// The wavelength is in micrometres unless the header's first column names
// nanometres ("nm" in its name). The response is a non-negative number in
// any unit (A/W, a relative response, a transmittance); the weighted
// irradiance has the unit of W/m2 times that unit. Between points the
// response is a straight line; outside the first and last point it is zero
// (band_integrals.h has the integration rule).
#pragma once

#include <optional>
#include <string>

#include "products/band_integrals.h"

namespace products {

struct spectral_response {
    std::string name;  // the file's base name, for labels
    weight_curve curve;
};

// Reads the text of a response file. On failure returns nothing with `why`
// naming the line and what is wrong; `source` names the file in messages.
std::optional<spectral_response> parse_spectral_response(const std::string& text, const std::string& source,
                                                         std::string& why);

// Reads the file at `path`.
std::optional<spectral_response> read_spectral_response(const std::string& path, std::string& why);

}  // namespace products
