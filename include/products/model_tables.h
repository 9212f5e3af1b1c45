// What the spectral model holds apart from any call: the bands' spectral
// axis, the wavelengths of its built-in ground reflectance, and its estimate
// of the ozone column.
#pragma once

#include <cstdint>

#include "marlux.h"

namespace products {

// The spectral axis marlux writes in `units` (MARLUX_UNITS_*): the bands'
// wavelengths in um, or their photon energies in eV for photon-energy; the
// same bits as the export's, without computing a spectrum. False, leaving
// `axis` alone, for another unit system.
bool band_axis(int32_t units, float axis[MARLUX_BANDS]);

// The six wavelengths (um) of the built-in ground reflectance table.
const float* reflectance_table_wavelengths();

// The ozone column (atm-cm) the model estimates at a site on `day_of_year`,
// as it does when it is given a negative ozone.
float estimated_ozone(float latitude, float longitude, int32_t day_of_year);

}  // namespace products
