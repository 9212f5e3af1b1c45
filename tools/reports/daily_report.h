// The daily table of a marlux series: one row per day that the series
// covers, then one row "total" for the whole series.
//
//   date,hours_covered,extraterrestrial_horizontal_Wh_m2,direct_normal_Wh_m2,...
//   2026-06-21,24,10923.3,8874.61,...
//   total,24,10923.3,8874.61,...
//
// Energies in Wh/m2 (or kWh/m2), the visible photon flux in mol/m2; each
// rounded to single precision and written as the shortest decimal that reads
// back as that float. With daily totals the daily light integral (the
// photon flux 400-700 nm on the surface, mol/m2) is always there; then, when
// asked for, the day's average photon energy (its energy over its photons,
// eV, single precision) and its mismatch factor (a ratio of the day's sums,
// spectral_mismatch.h, in full double precision), empty for a day without
// light.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "irradiance_run.h"

namespace tools {

// The measures of a period derived from its totals: NaN where not asked for,
// or without light.
struct period_measures {
    double average_photon_energy = std::nan("");
    double mismatch = std::nan("");
};
period_measures day_measures(const std::vector<daily_column>& columns, const products::mismatch_result& reference,
                             const products::day_total& day);

std::string daily_csv(const irradiance_settings& settings, const irradiance_gathered& gathered, bool kilo);

}  // namespace tools
