// Inputs that the model does not check and that make NaN outputs: whatever
// sign and payload the arithmetic gives a NaN, the export writes the one
// quiet NaN 0x7fc00000, in every output array.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "float_bits.h"
#include "spectral_fixtures.h"

namespace {

using spectral_test::marlux_call;

// Sign bit clear, exponent bits all set, and of the fraction only the top bit, which marks a NaN
// as quiet.
constexpr uint32_t QUIET_NAN = 0x7fc00000u;
const float infinity = std::numeric_limits<float>::infinity();


// The caller's reflectance table: six ascending wavelengths and their values.
void given_reflectance(marlux_call& c) {
    // ground[6 + i] is the reflectance at wavelength ground[i]; the cases below rely on this
    // pairing. The first wavelength 0.3 is no sentinel and the first reflectance 0.05 is not
    // negative, so neither the export nor the model swaps in default pairs.
    const float ground[12] = {0.3f, 0.5f, 0.9f, 1.5f, 2.5f, 4.0f, 0.05f, 0.1f, 0.3f, 0.35f, 0.2f, 0.1f};
    std::memcpy(c.ground, ground, sizeof ground);
}

struct nan_case {
    const char* what;
    void (*set)(marlux_call&);
};

// Each case must pass the input checks, since the test requires status 0, and must still lead to
// at least one NaN output.
const nan_case nan_cases[] = {
    {"ozone +inf", [](marlux_call& c) { c.atmosphere[2] = infinity; }},
    {"ozone NaN with the sign bit and a payload", [](marlux_call& c) { c.atmosphere[2] = float_of(0xffc12345u); }},
    {"ozone signalling NaN", [](marlux_call& c) { c.atmosphere[2] = float_of(0x7f800001u); }},
    {"Angstrom exponent +inf without aerosol: (2 wl)^-inf times 0",
     [](marlux_call& c) {
         // At 0.3 um the power is 0.6^-inf = inf, and inf times 0 is NaN; at 4.0 um it is 8^-inf =
         // 0, which stays 0. Being positive, the exponent is not replaced by 1.14.
         c.atmosphere[0] = infinity;
         c.atmosphere[3] = 0.0f;
     }},
    {"Angstrom exponent NaN", [](marlux_call& c) { c.atmosphere[0] = float_of(0xffc00000u); }},
    {"reflectance +inf",
     [](marlux_call& c) {
         given_reflectance(c);
         c.ground[8] = infinity;
     }},
    {"reflectance -inf on a tilted plane",
     [](marlux_call& c) {
         given_reflectance(c);
         c.ground[9] = -infinity;
         c.surface[0] = 40.0f;
     }},
    {"huge reflectance",
     [](marlux_call& c) {
         given_reflectance(c);
         // The input is finite, so a NaN can arise only after the arithmetic overflows.
         c.ground[7] = std::numeric_limits<float>::max();
     }},
    {"repeated reflectance wavelengths",
     [](marlux_call& c) {
         given_reflectance(c);
         c.ground[2] = c.ground[1];
         // With equal reflectances as well, the slope between the two points is 0 / 0, a NaN at
         // once. The next case repeats only the wavelength: 0.05 / 0 is infinite first.
         c.ground[8] = c.ground[7];
     }},
    {"repeated reflectance wavelengths, sun-following plane, photon energy units",
     [](marlux_call& c) {
         given_reflectance(c);
         c.ground[3] = c.ground[2];
         c.surface[0] = -1.0f;
         c.units = UNITS_PHOTON_ENERGY;
     }},
};

TEST(MarluxNaNOutputs, EveryNaNWrittenIsTheOneQuietNaN) {
    for (const nan_case& edge : nan_cases) {
        marlux_call c;
        edge.set(c);
        ASSERT_EQ(c.run(), 0) << edge.what;
        const std::pair<const float*, int> outputs[] = {
            {c.diffuse, BAND_COUNT}, {c.direct, BAND_COUNT},  {c.extraterrestrial, BAND_COUNT},
            {c.global, BAND_COUNT},  {c.axis, BAND_COUNT},    {c.sun_angles, 2},
            {c.air_masses, 2},       {c.surface, 2},          {c.shadowband, 3}};
        int nans = 0, other_nans = 0;
        for (const auto& [values, count] : outputs) {
            for (int i = 0; i < count; ++i) {
                // Only a NaN differs from itself, so ordinary values and infinities are skipped
                // here.
                if (values[i] == values[i]) continue;
                ++nans;
                // == cannot identify a NaN, so its bit pattern is compared.
                if (bits_of(values[i]) != QUIET_NAN) ++other_nans;
            }
        }
        // A case without NaN outputs would prove nothing.
        EXPECT_GT(nans, 0) << edge.what;
        EXPECT_EQ(other_nans, 0) << edge.what << ": " << other_nans << " of " << nans << " NaNs";
    }
}

}  // namespace
