// The few lines --summary writes for a series or a weather file, in place of
// its rows: what was computed, the totals of the whole period on the surface,
// its average photon energy and daily light integral and, with a response,
// its response-weighted total and (with a reference) its mismatch factor, all
// of the period's light together (ratios of its sums, as the daily table
// gives them for each day).
//
//   Weather file site.epw at 40.42 N, 3.70 W, UTC+1: 365 days, 8760 hours
//     surface tilted 30 deg facing 180 deg
//   Totals (kWh/m2): global on the surface 2093.41, diffuse on the surface 391.12, ...
//   Average photon energy, 0.3-4.0 um: 1.4897 eV
//   Daily light integral: 47.31 mol/m2 per day on average
//   Spectral mismatch factor of the period's light: 0.975186
#pragma once

#include <string>

#include "irradiance_run.h"

namespace tools {

// `what` names the source ("Weather file site.epw", "Series"), `detail`
// follows the site (" from ... to ... (73 instants at 1h)").
std::string period_summary(const std::string& what, const std::string& detail, const irradiance_settings& settings,
                           const irradiance_gathered& gathered);

}  // namespace tools
