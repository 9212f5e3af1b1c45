#include <gtest/gtest.h>

#include <cmath>

#include "products/spectral_mismatch.h"

namespace {

using products::sampled_curve;

// A spectrum with some shape on uneven wavelengths.
const double wavelengths[] = {0.3, 0.35, 0.5, 0.62, 0.8, 1.0, 1.25, 1.6, 2.2, 4.0};
const double irradiance[] = {120.0, 640.0, 1710.5, 1520.25, 1080.0, 700.0, 410.0, 240.0, 90.0, 8.0};
constexpr int count = 10;

TEST(SpectralMismatch, ExactlyOneForTheOwnSpectrumAndForAFlatResponse) {
    const sampled_curve own{{std::begin(wavelengths), std::end(wavelengths)},
                            {std::begin(irradiance), std::end(irradiance)}};
    const sampled_curve silicon{{0.3, 0.45, 0.9, 1.1, 1.2}, {0.05, 0.4, 0.95, 0.3, 0.0}};
    const auto self = products::spectral_mismatch(wavelengths, irradiance, count, silicon, own);
    ASSERT_TRUE(self);
    EXPECT_EQ(self->factor, 1.0);

    // A flat response of any height against a reference of another shape.
    const sampled_curve other{{0.28, 0.7, 1.5, 4.5}, {300.0, 1500.0, 500.0, 10.0}};
    for (double height : {1.0, 0.37, 250.0}) {
        const sampled_curve flat{{0.2, 5.0}, {height, height}};
        const auto m = products::spectral_mismatch(wavelengths, irradiance, count, flat, other);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->factor, 1.0) << height;
    }
}

// Cases worked by hand on three or four wavelengths: the nodes, the
// interpolated values and the four trapezoid sums.
TEST(SpectralMismatch, HandComputedCases) {
    struct hand_case {
        const char* what;
        std::vector<double> x, e;
        sampled_curve response, reference;
        double factor, first, last;
    };
    const hand_case cases[] = {
        // Nodes 1, 2, 3; E = 1, 2, 3; R = 1, 0, 0; Eref = 1, 1, 1.
        // int E R = 0.5, int Eref R = 0.5, int Eref = 2, int E = 4: M = 0.5.
        {"blue response", {1, 2, 3}, {1, 2, 3}, {{1, 2, 3}, {1, 0, 0}}, {{1, 3}, {1, 1}}, 0.5, 1, 3},
        // The response covers 1.5..3: nodes 1.5, 2, 3; E = 1.5, 2, 3; R = 1;
        // Eref = 2, 2, 2. The response is flat where it counts: M = 1.
        {"response narrower", {1, 2, 3}, {1, 2, 3}, {{1.5, 3}, {1, 1}}, {{0, 4}, {2, 2}}, 1.0, 1.5, 3},
        // Nodes 0, 1, 2; R = 0, 0.5, 1; E = 2, 2, 2; Eref = 0, 1, 2.
        // E R = 0, 1, 2: int 2. Eref R = 0, 0.5, 2: int 0.25 + 1.25 = 1.5.
        // int Eref = 2, int E = 4: M = (2 / 1.5) x (2 / 4) = 2/3.
        {"red reference", {0, 1, 2}, {2, 2, 2}, {{0, 2}, {0, 1}}, {{0, 2}, {0, 2}}, 2.0 / 3.0, 0, 2},
        // The reference ends at 1 within E's 0..2: nodes 0, 1 only; E = 1, 3;
        // R = 1, 1 scaled from 4, 4; Eref = 1, 1: M = 1.
        {"reference shorter", {0, 2}, {1, 5}, {{0, 2}, {4, 4}}, {{-1, 1}, {1, 1}}, 1.0, 0, 1},
    };
    for (const hand_case& c : cases) {
        const auto m = products::spectral_mismatch(c.x.data(), c.e.data(), static_cast<int>(c.x.size()),
                                                   c.response, c.reference);
        ASSERT_TRUE(m) << c.what;
        EXPECT_NEAR(m->factor, c.factor, 1e-15) << c.what;
        EXPECT_EQ(m->first, c.first) << c.what;
        EXPECT_EQ(m->last, c.last) << c.what;
    }
}

TEST(SpectralMismatch, SwappingSpectrumAndReferenceGivesTheReciprocal) {
    const sampled_curve response{{0.3, 0.6, 1.1}, {0.1, 1.0, 0.2}};
    const double other[] = {100.0, 500.0, 1500.0, 1600.0, 1200.0, 800.0, 400.0, 200.0, 100.0, 10.0};
    const sampled_curve a{{std::begin(wavelengths), std::end(wavelengths)},
                          {std::begin(irradiance), std::end(irradiance)}};
    const auto forward = products::spectral_mismatch(wavelengths, other, count, response, a);
    const sampled_curve b{{std::begin(wavelengths), std::end(wavelengths)}, {std::begin(other), std::end(other)}};
    const auto back = products::spectral_mismatch(wavelengths, irradiance, count, response, b);
    ASSERT_TRUE(forward && back);
    EXPECT_NE(forward->factor, 1.0);
    EXPECT_NEAR(forward->factor * back->factor, 1.0, 1e-15);
}

TEST(SpectralMismatch, NoCommonRangeAndBadFiles) {
    std::string why;
    const sampled_curve far{{5.0, 6.0}, {1, 1}};
    EXPECT_FALSE(products::spectral_mismatch(wavelengths, irradiance, count, far, far, &why));
    EXPECT_NE(why.find("share no range"), std::string::npos);

    struct bad_case {
        const char* text;
        const char* message;
    };
    const bad_case bad[] = {
        {"wavelength_um,irradiance\n0.3,1\n0.3,2\n", "ref.csv:3: the wavelength 0.3 does not follow"},
        {"0.3,1\n0.4,x\n", "ref.csv:2: '0.4,x' is not two numbers"},
        {"0.3,1\n0.4,-2\n", "ref.csv:2: the irradiance -2 is negative"},
        {"# only one point\n0.3,1\n", "ref.csv: a reference spectrum needs at least two points"},
    };
    for (const bad_case& c : bad) {
        EXPECT_FALSE(products::parse_reference_spectrum(c.text, "ref.csv", why)) << c.text;
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
    }
    // Nanometres by the header's first column.
    const auto nm = products::parse_reference_spectrum("wavelength_nm,W_m2_nm\n300,0.5\n1200,0.4\n", "r", why);
    ASSERT_TRUE(nm);
    EXPECT_DOUBLE_EQ(nm->wavelength[1], 1.2);
}

}  // namespace
