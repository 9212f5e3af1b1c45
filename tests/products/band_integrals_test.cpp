// Band integrals and the response-weighted irradiance: partial bands at the
// limits, responses narrower than a band, the photon flux of the visible band,
// and the bands adding up to the broadband total.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "products/band_integrals.h"
#include "products/broadband.h"
#include "marlux.h"

namespace {

struct spectra {
    float axis[MARLUX_BANDS];
    float global[MARLUX_BANDS];
};

// The 122 band wavelengths and the global spectrum of a summer noon.
spectra summer_noon() {
    float location[3] = {43.61f, 3.88f, 1.0f};
    int32_t date_time[6] = {2026, 6, 21, 13, 0, 0};
    float weather[2] = {1012.0f, 25.0f};
    float surface[2] = {0.0f, 180.0f};
    float atmosphere[5] = {1.14f, 0.65f, -1.0f, 0.08f, 2.0f};
    float ground[12] = {-1.0f};
    spectra s;
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS];
    float sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    EXPECT_EQ(marlux(MARLUX_UNITS_ENERGY, location, date_time, weather, surface, atmosphere, ground, diffuse, direct,
                     extraterrestrial, s.global, s.axis, sun_angles, air_masses, day_numbers, shadowband),
              0);
    return s;
}

// hc N_A in J m / mol, from the SI defining constants.
constexpr double molar_photon_energy = 6.62607015e-34 * 299792458.0 * 6.02214076e23;

// A spectrum a + b wavelength on the band wavelengths: straight between
// bands, so every integral of it has a closed form.
TEST(BandIntegrals, PartialBandsOfAStraightSpectrumAreExact) {
    const spectra bands = summer_noon();
    const double a = 900.0;
    const double b = -150.0;
    float line[MARLUX_BANDS];
    for (int i = 0; i < MARLUX_BANDS; ++i) line[i] = static_cast<float>(a + b * bands.axis[i]);
    auto exact = [&](double from, double to) {
        from = std::max(from, 0.3);
        to = std::min(to, 4.0);
        return a * (to - from) + 0.5 * b * (to * to - from * from);
    };
    const struct {
        const char* name;
        double from, to;
    } cases[] = {
        {"ultraviolet, both limits on bands", 0.3, 0.4},
        {"visible, 0.7 between the bands at 0.69 and 0.71", 0.4, 0.7},
        {"near infrared", 0.7, 4.0},
        {"both limits between bands", 0.352, 0.7071},
        {"within one band interval", 0.702, 0.708},
        {"starting below the first band: counted from 0.3", 0.2, 0.35},
        {"ending beyond the last band: counted to 4.0", 3.9, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double got = products::band_integral(bands.axis, line, MARLUX_BANDS, c.from, c.to);
        EXPECT_NEAR(got, exact(c.from, c.to), 1e-6 * std::abs(exact(c.from, c.to)) + 1e-9);
    }
    EXPECT_EQ(products::band_integral(bands.axis, line, MARLUX_BANDS, 4.1, 5.0), 0.0);
}

TEST(BandIntegrals, NamedBandsAddUpToTheBroadbandTotal) {
    const spectra s = summer_noon();
    const products::named_bands named = products::integrate_named_bands(s.axis, s.global, MARLUX_BANDS);
    const double total = products::broadband_total(s.axis, s.global, MARLUX_BANDS);
    EXPECT_NEAR(named.ultraviolet + named.visible + named.near_infrared, total, 1e-9 * total);
    // Sunlight at the ground: a few percent ultraviolet, some 40 to 45 percent visible.
    EXPECT_GT(named.ultraviolet / total, 0.02);
    EXPECT_LT(named.ultraviolet / total, 0.08);
    EXPECT_GT(named.visible / total, 0.38);
    EXPECT_LT(named.visible / total, 0.50);
}

TEST(BandIntegrals, VisiblePhotonFluxFollowsFromTheWavelength) {
    const spectra bands = summer_noon();
    // A flat spectrum of 1000 W/m2/um: 300 W/m2 between 0.4 and 0.7 um and
    // the integral of 1000 x wavelength / (h c N_A) in photons.
    float flat[MARLUX_BANDS];
    for (float& v : flat) v = 1000.0f;
    const products::named_bands named = products::integrate_named_bands(bands.axis, flat, MARLUX_BANDS);
    EXPECT_NEAR(named.visible, 300.0, 1e-9);
    const double umol = 1000.0 * 0.5 * (0.7 * 0.7 - 0.4 * 0.4) / molar_photon_energy;  // um * 1e-6 m * 1e6 umol
    EXPECT_NEAR(named.visible_photons, umol, 1e-9 * umol);
    // About 4.6 umol/s per W of daylight in the visible band.
    const spectra s = summer_noon();
    const products::named_bands day = products::integrate_named_bands(s.axis, s.global, MARLUX_BANDS);
    EXPECT_GT(day.visible_photons / day.visible, 4.4);
    EXPECT_LT(day.visible_photons / day.visible, 4.8);
}

TEST(BandIntegrals, ResponseWeightingUsesTheResponsePointsAsNodes) {
    const spectra bands = summer_noon();
    float line[MARLUX_BANDS];
    for (int i = 0; i < MARLUX_BANDS; ++i) line[i] = static_cast<float>(500.0 + 200.0 * bands.axis[i]);
    auto at = [](double wl) { return 500.0 + 200.0 * wl; };
    const struct {
        const char* name;
        products::weight_curve response;
        double expected;
    } cases[] = {
        // A triangle 6 nm wide between the bands at 0.69 and 0.71 um: no band
        // wavelength falls inside it, yet it sees the spectrum at 0.705 um.
        {"narrow filter between two bands", {{0.702, 0.705, 0.708}, {0.0, 1.0, 0.0}}, 0.003 * at(0.705)},
        // Constant 0.5 from 0.1 to 0.35 um: zero outside the bands, so 0.3..0.35 counts.
        {"response starting below the bands", {{0.1, 0.35}, {0.5, 0.5}}, 0.5 * (at(0.3) + at(0.35)) / 2 * 0.05},
        {"response beyond the bands", {{4.2, 5.0}, {1.0, 1.0}}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(products::weighted_integral(bands.axis, line, MARLUX_BANDS, c.response), c.expected,
                    1e-6 * c.expected + 1e-9);
    }
}

}  // namespace

// The extraterrestrial total on a horizontal plane: the normal total times
// the cosine of the zenith angle, nothing with the sun at or below the
// horizon (or an undefined zenith angle).
TEST(HorizontalExtraterrestrial, CosineOfTheZenithAboveTheHorizonOnly) {
    struct sun_case {
        float zenith;
        double expected;  // times the normal total
    };
    const sun_case cases[] = {{0.0f, 1.0}, {60.0f, 0.5}, {89.0f, 0.017452406437283512},
                              {90.0f, 0.0}, {98.9f, 0.0}, {NAN, 0.0}};
    for (const sun_case& c : cases) {
        EXPECT_NEAR(products::horizontal_extraterrestrial(1360.0, c.zenith), 1360.0 * c.expected, 1e-9) << c.zenith;
    }
}
