// The band table's columns, laid out from its rows at compile time.
#include "band_table.h"

#include "band_rows.h"

namespace {

constexpr band_columns columns_from_rows() {
    band_columns columns{};
    for (int i = 0; i < BAND_COUNT; ++i) {
        columns.wavelength[i] = band_rows[i].wavelength;
        columns.extraterrestrial_irradiance[i] = band_rows[i].extraterrestrial_irradiance;
        columns.water_coefficient[i] = band_rows[i].water_coefficient;
        columns.ozone_coefficient[i] = band_rows[i].ozone_coefficient;
        columns.mixed_gas_coefficient[i] = band_rows[i].mixed_gas_coefficient;
    }
    return columns;
}

}  // namespace

constexpr band_columns band_table = columns_from_rows();
