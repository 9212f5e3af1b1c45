// The average photon energy against closed forms, and a period's mismatch
// factor as the light-weighted mean of its instants' factors.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "products/photon_measures.h"
#include "products/spectral_mismatch.h"

namespace {

constexpr double h = 6.62607015e-34;
constexpr double c = 299792458.0;
constexpr double e = 1.602176634e-19;

// A spectrum E(lambda) = a + b lambda on a grid that a range's ends fall
// between: the trapezoid rule is exact for E and, the photon weight lambda
// being linear too, for E lambda only up to the curvature of a + b lambda^2,
// which a fine grid makes small. By calculus, over l0..l1:
//   energy  = a (l1 - l0) + b (l1^2 - l0^2) / 2
//   photons = (a (l1^2 - l0^2) / 2 + b (l1^3 - l0^3) / 3) x 1e-6 / (h c)
TEST(PhotonMeasures, AveragePhotonEnergyIsEnergyOverPhotons) {
    std::vector<float> x, y;
    for (int i = 0; i <= 3700; ++i) x.push_back(static_cast<float>(0.3 + 0.001 * i));
    const struct {
        double a, b, from, to;
    } cases[] = {{1000.0, 0.0, 0.3, 4.0}, {1500.0, -300.0, 0.35, 1.05}, {10.0, 200.0, 0.4005, 0.7005}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.from);
        y.clear();
        for (float w : x) y.push_back(static_cast<float>(k.a + k.b * w));
        const auto got = products::integrate_photons(x.data(), y.data(), static_cast<int>(x.size()), {k.from, k.to});
        const double l0 = k.from, l1 = k.to;
        const double energy = k.a * (l1 - l0) + k.b * (l1 * l1 - l0 * l0) / 2;
        const double photons = (k.a * (l1 * l1 - l0 * l0) / 2 + k.b * (l1 * l1 * l1 - l0 * l0 * l0) / 3) * 1e-6 / (h * c);
        EXPECT_NEAR(got.energy / energy, 1.0, 1e-6);
        EXPECT_NEAR(products::average_photon_energy(got) / (energy / photons / e), 1.0, 1e-6);
    }
    EXPECT_TRUE(std::isnan(products::average_photon_energy(0.0, 0.0)));
}

TEST(PhotonMeasures, RangesAreReadAndChecked) {
    std::string why;
    const auto range = products::parse_photon_range("0.35:1.05", why);
    ASSERT_TRUE(range) << why;
    EXPECT_EQ(range->first, 0.35);
    EXPECT_EQ(range->last, 1.05);
    for (const char* bad : {"0.35", "0.2:1", "1:0.5", "0.3:4.5", "a:b", "0.4:0.4"}) {
        EXPECT_FALSE(products::parse_photon_range(bad, why)) << bad;
        EXPECT_NE(why.find(bad), std::string::npos) << why;
    }
}

// Two instants with factors 0.9 and 1.2, the second with three times the
// light and weighted double: M = (0.9 x 1 x 1 + 1.2 x 3 x 2) / (1 x 1 + 3 x 2).
TEST(MismatchPeriod, IsTheFactorsMeanWeightedByLight) {
    products::mismatch_result dim, bright;
    dim.reference = bright.reference = 4.0;
    dim.reference_response = bright.reference_response = 2.0;
    dim.spectrum = 1.0;
    dim.spectrum_response = 0.9 * dim.spectrum * 2.0 / 4.0;  // M = (ER / ErefR) (Eref / E)
    bright.spectrum = 3.0;
    bright.spectrum_response = 1.2 * bright.spectrum * 2.0 / 4.0;
    products::mismatch_period period;
    period.add(dim, 1.0);
    period.add(bright, 2.0);
    EXPECT_NEAR(period.factor(), (0.9 * 1.0 + 1.2 * 6.0) / 7.0, 1e-15);
    EXPECT_TRUE(std::isnan(products::mismatch_period{}.factor()));
}

}  // namespace
