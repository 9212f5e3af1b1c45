// spectral_defaults: Angstrom exponent 1.14, asymmetry 0.65, ozone, aerosol
// depth and water vapour -1 (the last two must be supplied), and the built-in
// reflectance pairs. Nothing else is touched.
#include "spectral_record.h"

void spectral_defaults(spectral_record* record) {
    record->angstrom_exponent = 1.14f;
    record->asymmetry = 0.65f;
    record->ozone = -1.0f;
    record->aerosol_depth = -1.0f;
    record->water_vapour = -1.0f;
    for (int i = 0; i < REFLECTANCE_POINTS; ++i) {
        record->reflectance_wavelength[i] = default_reflectance_wavelength[i];
        record->reflectance[i] = default_reflectance[i];
    }
}
