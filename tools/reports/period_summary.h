// The few lines --summary writes for a series or a weather file, in place of
// its rows: what was computed, the totals of the whole period on the surface,
// its average photon energy and daily light integral and, with a response,
// its response-weighted total and (with a reference) its mismatch factor, all
// of the period's light together (ratios of its sums, as the daily table
// gives them for each day).
//
//   Weather file hours.csv at 43.61 N, 3.88 E, UTC+1: 2 days, 48 hours
//     surface tilted 20 deg, facing 180 deg from north
//   Totals (kWh/m2): global on the surface 17.28, diffuse on the surface 2.30, global horizontal 17.31, ...
//   Average photon energy, 0.3-4.0 um: 1.4856 eV
//   Daily light integral: 63.30 mol/m2 per day on average
//   Response-weighted global on the surface: 7.07 kWh/m2 (times the response's unit)
//   Spectral mismatch factor of the period's light: 0.977425
#pragma once

#include <string>

#include "irradiance_run.h"

namespace tools {

// `what` names the source ("Weather file site.epw", "Series"), `detail`
// follows the site (" from ... to ... (73 instants at 1h)").
std::string period_summary(const std::string& what, const std::string& detail, const irradiance_settings& settings,
                           const irradiance_gathered& gathered);

}  // namespace tools
