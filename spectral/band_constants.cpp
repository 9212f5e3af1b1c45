// The band-only quantities, filled once from the band table.
//
// Each value is formed exactly as the band evaluation would form it from the
// band's row: the same double-precision functions, the same order, the same
// roundings. The band values pass through runtime_value() so that the
// compiler cannot fold exp, log or pow of the constant table at compile time:
// its folding need not give the runtime library's last bit.
#include "band_constants.h"

#include <atomic>
#include <cmath>

#include "elementary_functions.h"
#include "precision.h"
#include "spectral.h"

namespace {

// The value, as far as the compiler knows, is only known at run time.
float runtime_value(float value) {
    __asm__ __volatile__("" : "+m"(value));
    return value;
}

}  // namespace

void fill_band_constants(band_constants* table) {
    const float energy_factor = photon_energy_factor();
    for (int i = 0; i < BAND_COUNT; ++i) {
        const float wl = runtime_value(band_table.wavelength[i]);
        const float km = runtime_value(band_table.mixed_gas_coefficient[i]);
        const double wl_d = widen(wl);
        const double km_d = widen(km);

        table->scattering_albedo[i] = single(elementary::exp(elementary::pow(elementary::log(wl_d / 0.4), 2.0) *
                                                      (-widen(SCATTERING_ALBEDO_DECAY))) *
                                             widen(SCATTERING_ALBEDO_REF));
        const double rayleigh_divisor = (115.6406 - 1.3366 / elementary::pow(wl_d, 2.0)) * elementary::pow(wl_d, 4.0);
        table->rayleigh_divisor[i] = rayleigh_divisor;
        table->rayleigh_transmittance_18[i] = single(elementary::exp(-(1.8 / rayleigh_divisor)));
        table->mixed_gas_transmittance_18[i] =
            single(elementary::exp(-2.538 * km_d / elementary::pow(1.0 + 212.94 * km_d, 0.45)));
        table->short_wave_factor[i] = (wl_d <= 0.45) ? single(elementary::pow(wl_d + 0.55, 1.8)) : 1.0f;

        table->photon_flux_factor[i] = PHOTON_FLUX_FACTOR * wl;
        const float energy = energy_factor / wl;
        table->photon_energy[i] = energy;
        table->photon_energy_flux_factor[i] = (PHOTON_FLUX_FACTOR * wl) * (wl / energy);
    }
}

namespace {

// Written once, by the thread that wins the state from empty to filling, and
// read only once the state says ready. A plain atomic flag rather than a
// function-local static, whose guard would make the library depend on the
// C++ runtime library.
band_constants table;
std::atomic<int> table_state{0};
constexpr int TABLE_EMPTY = 0, TABLE_FILLING = 1, TABLE_READY = 2;

}  // namespace

const band_constants& band_constants_table() {
    if (table_state.load(std::memory_order_acquire) == TABLE_READY) return table;
    int expected = TABLE_EMPTY;
    if (table_state.compare_exchange_strong(expected, TABLE_FILLING, std::memory_order_acquire)) {
        fill_band_constants(&table);
        table_state.store(TABLE_READY, std::memory_order_release);
    } else {
        // Another thread is filling it, for some microseconds.
        while (table_state.load(std::memory_order_acquire) != TABLE_READY) {
        }
    }
    return table;
}
