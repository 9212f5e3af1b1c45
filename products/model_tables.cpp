/*
 * Hands out the model's own tables and ozone estimate, so that callers work on the same
 * wavelengths as the model.
 */
#include "products/model_tables.h"

#include "band_constants.h"
#include "spectral.h"

namespace products {

static_assert(MARLUX_BANDS == BAND_COUNT, "the export's band count");

bool band_axis(int32_t units, float axis[MARLUX_BANDS]) {
    // Unknown units are refused before anything is written, so axis then keeps its old contents.
    if (units != MARLUX_UNITS_ENERGY && units != MARLUX_UNITS_PHOTONS && units != MARLUX_UNITS_PHOTON_ENERGY) {
        return false;
    }
    const float* source =
        units == MARLUX_UNITS_PHOTON_ENERGY ? band_constants_table().photon_energy : band_table.wavelength;
    for (int i = 0; i < MARLUX_BANDS; ++i) axis[i] = source[i];
    return true;
}

const float* reflectance_table_wavelengths() { return default_reflectance_wavelength; }

float estimated_ozone(float latitude, float longitude, int32_t day_of_year) {
    return ozone_estimate(latitude, longitude, day_of_year);
}

}  // namespace products
