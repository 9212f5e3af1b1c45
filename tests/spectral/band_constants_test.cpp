// The band-only quantities computed once, and the gas terms skipped where a
// coefficient is zero: each must be what its definition gives, and a skipped
// call must be one whose result is exactly 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "band_constants.h"
#include "band_constants_expected.h"
#include "elementary_functions.h"
#include "spectral_fixtures.h"

namespace {

using spectral_test::morning_context;
using spectral_test::noon_record;

// A value the compiler cannot fold.
float at_run_time(const float& value) {
    volatile float v = value;
    return v;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The entries made with exp, log and pow against their definitions evaluated
// outside the code (band_constants_expected.py, every operation rounded to
// nearest from its exact value); the photon factors, plain products and
// quotients of floats, against their formulas.
TEST(BandConstants, EveryEntryIsItsDefinition) {
    const band_constants& table = band_constants_table();
    const float energy_factor = photon_energy_factor();
    for (int i = 0; i < BAND_COUNT; ++i) {
        const float wl = at_run_time(band_table.wavelength[i]);
        const float flux = PHOTON_FLUX_FACTOR * wl;
        const float energy = energy_factor / wl;
        const float energy_flux = flux * (wl / energy);

        EXPECT_TRUE(same_bits(table.scattering_albedo[i], EXPECTED_OMEGA[i])) << "band " << i + 1;
        EXPECT_TRUE(same_bits(table.rayleigh_divisor[i], EXPECTED_DIVISOR[i])) << "band " << i + 1;
        EXPECT_TRUE(same_bits(table.rayleigh_transmittance_18[i], EXPECTED_T18[i])) << "band " << i + 1;
        EXPECT_TRUE(same_bits(table.mixed_gas_transmittance_18[i], EXPECTED_MIX18[i])) << "band " << i + 1;
        EXPECT_TRUE(same_bits(table.short_wave_factor[i], EXPECTED_SHORT_WAVE[i])) << "band " << i + 1;
        EXPECT_TRUE(same_bits(table.photon_flux_factor[i], flux)) << "band " << i + 1;
        EXPECT_TRUE(same_bits(table.photon_energy[i], energy)) << "band " << i + 1;
        EXPECT_TRUE(same_bits(table.photon_energy_flux_factor[i], energy_flux)) << "band " << i + 1;
    }
    // Fixed points of the definitions: omega at 0.4 um; Fsw below 1 at 0.3 um, 1 from band 22 on.
    EXPECT_EQ(table.scattering_albedo[15], SCATTERING_ALBEDO_REF);
    EXPECT_LT(table.short_wave_factor[0], 1.0f);
    EXPECT_EQ(table.short_wave_factor[21], 1.0f);
}

// Filled again on another thread, the table holds the same bits.
TEST(BandConstants, AFillOnAnotherThreadGivesTheSameTable) {
    band_constants* again = new band_constants;
    std::memset(again, 0xa5, sizeof *again);
    std::thread([again] { fill_band_constants(again); }).join();
    EXPECT_EQ(std::memcmp(again, &band_constants_table(), sizeof *again), 0);
    delete again;
}

// A zero coefficient makes each gas term exactly 1 for every finite value of
// the other factors, extremes and signed zeros included, and (2 wl)^-alpha is
// exactly 1 at 0.5 um for every alpha: the skipped calls, made with the
// model's own functions, give exactly what exp(+-0) = 1 and pow(1, y) = 1
// define, so skipping them changes no bit.
TEST(ZeroCoefficientTerms, AreExactlyOneForEveryFiniteFactor) {
    const float finite[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 1.0f, 1.8f, 38.0f, 1.0e30f,
                            std::numeric_limits<float>::max(), -1.0f};
    const float zero = at_run_time(0.0f);
    const double zero_d = zero;
    for (float a : finite) {
        for (float b : finite) {
            const double x = a, y = b;
            const float ozone = static_cast<float>(elementary::exp(-static_cast<double>(zero * a * b)));
            const float water = static_cast<float>(elementary::exp(
                -0.2385 * zero_d * x * y / elementary::pow(1.0 + 20.07 * zero_d * x * y, 0.45)));
            const float water18 = static_cast<float>(
                elementary::exp(-0.4293 * zero_d * x / elementary::pow(1.0 + 36.126 * zero_d * x, 0.45)));
            const float mixed = static_cast<float>(
                elementary::exp(-1.41 * zero_d * x / elementary::pow(1.0 + 118.3 * zero_d * x, 0.45)));
            EXPECT_TRUE(same_bits(ozone, 1.0f) && same_bits(water, 1.0f) && same_bits(water18, 1.0f) &&
                        same_bits(mixed, 1.0f))
                << a << ' ' << b;
        }
    }
    const double one = 2.0 * static_cast<double>(at_run_time(band_table.wavelength[25]));
    ASSERT_EQ(one, 1.0);
    const double exponents[] = {0.0, -0.0, 1.14, -4.0, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double alpha : exponents) EXPECT_TRUE(same_bits(elementary::pow(one, -alpha), 1.0)) << alpha;
}

// An infinite or NaN ozone amount is not skipped: 0 times it is NaN, so the
// bands without ozone absorption get a NaN beam, while in the bands with it
// exp(-inf) is 0.
TEST(ZeroCoefficientTerms, NonFiniteOzoneStillMakesItsNaN) {
    for (float ozone : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        spectral_record record = noon_record();
        band_context context = morning_context();
        context.ozone_used = ozone;
        spectral_test::evaluate_all_bands(context, &record);
        for (int i = 0; i < BAND_COUNT; ++i) {
            const bool absorbs = band_table.ozone_coefficient[i] != 0.0f;
            if (!absorbs || std::isnan(ozone)) {
                EXPECT_TRUE(std::isnan(record.direct[i])) << "band " << i + 1 << " ozone " << ozone;
            } else {
                EXPECT_EQ(record.direct[i], 0.0f) << "band " << i + 1;
            }
        }
    }
}

}  // namespace
