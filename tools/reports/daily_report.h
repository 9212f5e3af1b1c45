// The daily table of a marlux series: one row per day that the series
// covers, then one row "total" for the whole series.
//
//   date,hours_covered,extraterrestrial_horizontal_Wh_m2,direct_normal_Wh_m2,...
//   2026-06-21,24,10923.3,8874.61,...
//   total,24,10923.3,8874.61,...
//
// Energies in Wh/m2 (or kWh/m2), the visible photon flux in mol/m2; each
// rounded to single precision and written as the shortest decimal that reads
// back as that float.
#pragma once

#include <string>

#include "irradiance_run.h"

namespace tools {

std::string daily_csv(const irradiance_settings& settings, const irradiance_gathered& gathered, bool kilo);

}  // namespace tools
