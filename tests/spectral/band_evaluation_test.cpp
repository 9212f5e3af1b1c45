// One band of the clear-sky model: the band formulas against a plain
// double-precision rendering of the transmittance model, the short-wavelength
// factor, and the walk along the ground-reflectance table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "spectral_fixtures.h"

namespace {

using spectral_test::evaluate_all_bands;
using spectral_test::morning_context;
using spectral_test::noon_record;

float f32(double x) { return static_cast<float>(x); }

struct band_values {
    double extraterrestrial, direct, diffuse, global;
};

// The transmittance model written with the physics in view: each gas and the
// aerosol attenuate the beam by exp(-optical depth), the aerosol depth is
// beta (wl / 0.5)^-alpha, the sky diffuse is Rayleigh, aerosol and multiply
// reflected light, and a tilted plane takes circumsolar, isotropic and
// ground-reflected shares. Evaluated in double; only the named band
// quantities are rounded to 32 bits, each as it is formed.
band_values reference_band(int band, const band_context& c, const spectral_record& r, int segment,
                           bool short_wave_factor) {
    const int i = band - 1;
    const double wl = band_table.wavelength[i];
    const double kw = band_table.water_coefficient[i];
    const double ko = band_table.ozone_coefficient[i];
    const double km = band_table.mixed_gas_coefficient[i];
    const double m = c.air_mass, mp = c.air_mass_pressure, cz = c.cos_sun;
    const double w = r.water_vapour;

    const float h = f32(c.distance_factor * static_cast<double>(band_table.extraterrestrial_irradiance[i]));
    const double log_ratio = std::log(wl / 0.4);
    const float omega = f32(static_cast<double>(SCATTERING_ALBEDO_REF) *
                            std::exp(-static_cast<double>(SCATTERING_ALBEDO_DECAY) * log_ratio * log_ratio));
    const float tau = f32(r.aerosol_depth * std::pow(wl / 0.5, -static_cast<double>(r.angstrom_exponent)));
    const double rayleigh = (115.6406 - 1.3366 / (wl * wl)) * wl * wl * wl * wl;

    const float t_ray = f32(std::exp(-mp / rayleigh));
    const float t_oz = f32(std::exp(-ko * c.ozone_used * c.ozone_air_mass));
    const float t_wv = f32(std::exp(-0.2385 * kw * w * m / std::pow(1.0 + 20.07 * kw * w * m, 0.45)));
    const float t_mix = f32(std::exp(-1.41 * km * mp / std::pow(1.0 + 118.3 * km * mp, 0.45)));
    const float t_sca = f32(std::exp(-omega * tau * m));
    const float t_abs = f32(std::exp(-(1.0 - omega) * tau * m));
    const float t_ext = f32(std::exp(-tau * m));
    const float t_ray18 = f32(std::exp(-1.8 / rayleigh));
    const float t_wv18 = f32(std::exp(-0.4293 * kw * w / std::pow(1.0 + 36.126 * kw * w, 0.45)));
    const float t_mix18 = f32(std::exp(-2.538 * km / std::pow(1.0 + 212.94 * km, 0.45)));
    const float t_sca18 = f32(std::exp(-1.8 * omega * tau));
    const float t_abs18 = f32(std::exp(-1.8 * (1.0 - omega) * tau));

    const float g = f32(static_cast<double>(h) * t_oz * t_wv * t_mix);
    const float i_dir = f32(static_cast<double>(g) * t_ray * t_ext);
    const float x = f32(static_cast<double>(g) * t_abs * cz);

    const double w_lo = r.reflectance_wavelength[segment - 1], w_hi = r.reflectance_wavelength[segment];
    const double r_lo = r.reflectance[segment - 1], r_hi = r.reflectance[segment];
    const float rho_g = f32(r_lo + (wl - w_lo) * (r_hi - r_lo) / (w_hi - w_lo));
    const double fsw = (short_wave_factor && wl <= 0.45) ? f32(std::pow(wl + 0.55, 1.8)) : 1.0;
    const float rho_s = f32((t_ray18 * (1.0 - c.forward_fraction_diffuse) * (1.0 - t_sca18) + 0.5 * (1.0 - t_ray18)) *
                            t_mix18 * t_wv18 * t_abs18);

    const float i_ray = f32(0.5 * x * (1.0 - std::pow(static_cast<double>(t_ray), 0.95)));
    const float i_aer = f32(x * std::pow(static_cast<double>(t_ray), 1.5) * (1.0 - t_sca) * c.forward_fraction_sun);
    const float i_gnd = f32((i_dir * cz + i_ray + i_aer) * rho_g * rho_s / (1.0 - static_cast<double>(rho_g) * rho_s));
    const float i_dif = f32((static_cast<double>(i_aer) + i_ray + i_gnd) * fsw);
    const float i_glo = f32(i_dir * cz + i_dif);
    if (!(static_cast<double>(r.tilt) > 0.0001)) return {h, i_dir, i_dif, i_glo};

    const double ct = c.cos_tilt;
    const double ci = std::max(0.0, static_cast<double>(c.cos_incidence_used));
    const float k = f32(static_cast<double>(i_dir) / h);
    const float i_cs = f32(static_cast<double>(i_dif) * k * ci / cz);
    const float i_gr = f32(static_cast<double>(i_glo) * rho_g * (1.0 - ct) / 2.0);
    const float i_iso = f32(static_cast<double>(i_dif) * (1.0 - k) * (1.0 + ct) / 2.0);
    const float dif = f32(static_cast<double>(i_cs) + i_gr + i_iso);
    return {h, i_dir, dif, f32(i_dir * ci + dif)};
}

bool close(double actual, double expected, double relative) {
    return std::fabs(actual - expected) <= relative * std::max(std::fabs(actual), std::fabs(expected)) + 1e-30;
}

struct band_case {
    const char* what;
    void (*setup)(band_context&, spectral_record&);
};

const band_case band_cases[] = {
    {"horizontal, built-in reflectance", [](band_context&, spectral_record&) {}},
    {"tilted 30 degrees towards the sun",
     [](band_context& c, spectral_record& r) {
         r.tilt = 30.0f;
         c.cos_tilt = 0.8660254f;
         c.cos_incidence_used = 0.95f;
     }},
    {"sun-following plane",
     [](band_context& c, spectral_record& r) {
         r.tilt = 36.869896f;
         c.cos_tilt = 0.8f;
         c.cos_incidence_used = 1.0f;
     }},
    {"wall facing away from the sun",
     [](band_context& c, spectral_record& r) {
         r.tilt = 90.0f;
         c.cos_tilt = 0.0f;
         c.cos_incidence_used = -0.3f;
     }},
    {"reflectance rising then falling, hazy and humid",
     [](band_context& c, spectral_record& r) {
         const float reflectance[6] = {0.05f, 0.3f, 0.35f, 0.45f, 0.25f, 0.1f};
         std::memcpy(r.reflectance, reflectance, sizeof reflectance);
         r.aerosol_depth = 1.0f;
         r.water_vapour = 4.0f;
         c.air_mass = 2.0f;
         c.air_mass_pressure = 1.7f;
         c.ozone_air_mass = 1.97f;
         c.cos_sun = 0.5f;
         c.cos_incidence_used = 0.5f;
     }},
    {"no wavelength dependence of the aerosol, far from the sun",
     [](band_context& c, spectral_record& r) {
         r.angstrom_exponent = 0.0f;
         c.distance_factor = 0.967f;
     }},
};

TEST(BandEvaluation, AllBandsAgreeWithTheTransmittanceModel) {
    for (const band_case& bc : band_cases) {
        band_context context = morning_context();
        spectral_record record = noon_record();
        bc.setup(context, record);
        for (int band = 1; band <= BAND_COUNT; ++band) {
            evaluate_band(band, &context, &record);
            const int i = band - 1;
            const band_values expected = reference_band(band, context, record, context.reflectance_segment, true);
            EXPECT_EQ(record.extraterrestrial_spectrum[i], expected.extraterrestrial) << bc.what << ", band " << band;
            EXPECT_EQ(record.spectral_axis[i], band_table.wavelength[i]) << bc.what << ", band " << band;
            EXPECT_TRUE(close(record.direct[i], expected.direct, 1e-5))
                << bc.what << ", band " << band << ": " << record.direct[i] << " vs " << expected.direct;
            EXPECT_TRUE(close(record.diffuse[i], expected.diffuse, 1e-5))
                << bc.what << ", band " << band << ": " << record.diffuse[i] << " vs " << expected.diffuse;
            EXPECT_TRUE(close(record.global[i], expected.global, 1e-5))
                << bc.what << ", band " << band << ": " << record.global[i] << " vs " << expected.global;
        }
    }
}

// Segment of the built-in reflectance table that band n uses.
int built_in_segment(int band) { return band < 39 ? 1 : band < 49 ? 2 : band < 76 ? 3 : band < 108 ? 4 : 5; }

// The per-call quantities derived by hand from the sun's position that the
// kestrum export reports and from the atmosphere of the call: the aerosol
// forward-scattering fractions for the sky (air mass 1.8) and for the sun,
// and the ozone air mass of the refracted zenith angle.
band_context context_by_hand(const spectral_test::marlux_call& call) {
    band_context c{};
    const double cz = std::cos(call.sun_angles[0] * std::acos(-1.0) / 180.0);
    const double lg = std::log(1.0 - call.atmosphere[1]);
    const double fa = ((0.4129 * lg + 0.1595) * lg + 1.459) * lg;
    const double fb = ((-0.3824 - 0.5874 * lg) * lg + 0.0783) * lg;
    c.photon_energy_factor = photon_energy_factor();
    c.air_mass = call.air_masses[0];
    c.air_mass_pressure = call.air_masses[1];
    c.ozone_air_mass = f32(1.003454 / std::sqrt(cz * cz + 0.006908));
    c.distance_factor = f32(static_cast<double>(call.extraterrestrial[0]) / band_table.extraterrestrial_irradiance[0]);
    c.cos_sun = f32(cz);
    c.cos_tilt = 1.0f;
    c.cos_incidence_used = 1.0f;
    c.ozone_used = call.atmosphere[2];
    c.forward_fraction_diffuse = f32(1.0 - 0.5 * std::exp((fb / 1.8 + fa) / 1.8));
    c.forward_fraction_sun = f32(1.0 - 0.5 * std::exp((fb * cz + fa) * cz));
    return c;
}

TEST(ModelPerCall, SpectraFollowFromTheSunAndTheAtmosphereByHand) {
    const struct {
        int hour;
        float asymmetry;
        float tilt;
    } cases[] = {{12, 0.65f, 0.0f}, {8, 0.8f, 0.0f}, {17, 0.3f, 0.0f}, {9, 0.65f, -1.0f}};
    for (const auto& k : cases) {
        spectral_test::marlux_call call;
        call.date_time[3] = k.hour;
        call.atmosphere[1] = k.asymmetry;
        call.surface[0] = k.tilt;
        ASSERT_EQ(call.run(), 0);

        band_context context = context_by_hand(call);
        spectral_record record = noon_record();
        record.water_vapour = call.atmosphere[4];
        record.aerosol_depth = call.atmosphere[3];
        if (k.tilt < 0.0f) {
            // Facing the sun: tilted by the zenith angle, incidence cosine 1.
            record.tilt = call.sun_angles[0];
            context.cos_tilt = context.cos_sun;
        }
        for (int band = 1; band <= BAND_COUNT; ++band) {
            const int i = band - 1;
            const band_values expected = reference_band(band, context, record, built_in_segment(band), true);
            EXPECT_TRUE(close(call.direct[i], expected.direct, 1e-5))
                << k.hour << "h, band " << band << ": " << call.direct[i] << " vs " << expected.direct;
            EXPECT_TRUE(close(call.diffuse[i], expected.diffuse, 1e-5))
                << k.hour << "h, band " << band << ": " << call.diffuse[i] << " vs " << expected.diffuse;
            EXPECT_TRUE(close(call.global[i], expected.global, 1e-5))
                << k.hour << "h, band " << band << ": " << call.global[i] << " vs " << expected.global;
        }
    }
}

TEST(BandEvaluation, ShortWavelengthFactorReachesOnlyUpTo045Micrometre) {
    band_context context = morning_context();
    spectral_record record = noon_record();
    for (int band = 1; band <= BAND_COUNT; ++band) {
        evaluate_band(band, &context, &record);
        const int i = band - 1;
        const double without = reference_band(band, context, record, context.reflectance_segment, false).diffuse;
        const double wl = band_table.wavelength[i];
        // Band 21 holds 0.45 as a float, below the double 0.45: it is included,
        // though its factor (0.99999998)^1.8 rounds to 1.
        const double expected = (band <= 21) ? std::pow(wl + 0.55, 1.8) : 1.0;
        EXPECT_NEAR(record.diffuse[i] / without, expected, 1e-5) << "band " << band;
    }
}

// Segment numbers after each band, for a context and a reflectance table.
std::vector<int> segment_walk(const float wavelengths[6], const float reflectances[6], spectral_record* out) {
    band_context context = morning_context();
    spectral_record record = noon_record();
    std::memcpy(record.reflectance_wavelength, wavelengths, 6 * sizeof(float));
    std::memcpy(record.reflectance, reflectances, 6 * sizeof(float));
    std::vector<int> segments;
    for (int band = 1; band <= BAND_COUNT; ++band) {
        evaluate_band(band, &context, &record);
        segments.push_back(context.reflectance_segment);
    }
    if (out) *out = record;
    return segments;
}

// The diffuse spectrum under a reflectance that is the same at every
// wavelength, to compare one band against.
spectral_record flat_ground(float reflectance) {
    spectral_record record = noon_record();
    for (float& value : record.reflectance) value = reflectance;
    evaluate_all_bands(morning_context(), &record);
    return record;
}

TEST(ReflectanceWalk, BuiltInTableAdvancesPastEachPoint) {
    const std::vector<int> segments =
        segment_walk(default_reflectance_wavelength, default_reflectance, nullptr);
    // Segment s + 1 begins with the first band beyond point s + 1: 0.71 (band
    // 39), 0.816 (49), 1.32 (76) and 2.6 (108). Bands equal to a point (0.8 is
    // band 48, 2.5 band 107) stay on the lower segment; 4.0 does not pass 5.
    for (int band = 1; band <= BAND_COUNT; ++band) {
        EXPECT_EQ(segments[band - 1], built_in_segment(band)) << "band " << band;
    }
}

TEST(ReflectanceWalk, PointsCloserThanTheBandsAreReachedOneSegmentPerBand) {
    // Five points between bands 1 (0.3) and 5 (0.32); the reflectance is flat
    // on segments 1, 3 and 5.
    const float wavelengths[6] = {0.3f, 0.301f, 0.302f, 0.303f, 0.304f, 4.0f};
    const float reflectances[6] = {0.1f, 0.1f, 0.5f, 0.5f, 0.9f, 0.9f};
    spectral_record walked;
    const std::vector<int> segments = segment_walk(wavelengths, reflectances, &walked);
    const int expected[6] = {1, 2, 3, 4, 5, 5};
    for (int band = 1; band <= 6; ++band) EXPECT_EQ(segments[band - 1], expected[band - 1]) << "band " << band;

    // Band 3 (0.31) lies beyond every close point but still uses the flat
    // segment 3 (0.5), not the last one (0.9); band 5 has caught up.
    EXPECT_EQ(walked.diffuse[0], flat_ground(0.1f).diffuse[0]);
    EXPECT_EQ(walked.diffuse[2], flat_ground(0.5f).diffuse[2]);
    EXPECT_EQ(walked.diffuse[4], flat_ground(0.9f).diffuse[4]);
    EXPECT_EQ(walked.diffuse[100], flat_ground(0.9f).diffuse[100]);
}

TEST(ReflectanceWalk, FirstPointAbove03ExtendsTheFirstLineDownwards) {
    // Slope (0.5 - 0.3) / (0.7 - 0.5) is exactly 1 in floats, so at 0.3 um the
    // line gives 0.3f + (0.3f - 0.5) = 2 x 0.3f - 0.5, exact in floats.
    const float wavelengths[6] = {0.5f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f};
    const float reflectances[6] = {0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    spectral_record walked;
    const std::vector<int> segments = segment_walk(wavelengths, reflectances, &walked);
    EXPECT_EQ(segments[0], 1);
    const float extended = 2.0f * 0.3f - 0.5f;
    EXPECT_EQ(walked.diffuse[0], flat_ground(extended).diffuse[0]);
    EXPECT_NE(walked.diffuse[0], flat_ground(0.3f).diffuse[0]);
}

TEST(ReflectanceWalk, SixthPointBelow4KeepsTheLastSegment) {
    // Slope (0.5 - 0.25) / (3.0 - 2.5) = 0.5 extended to 4.0 um gives 1.0.
    const float wavelengths[6] = {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 3.0f};
    const float reflectances[6] = {0.2f, 0.2f, 0.2f, 0.2f, 0.25f, 0.5f};
    spectral_record walked;
    const std::vector<int> segments = segment_walk(wavelengths, reflectances, &walked);
    for (int band = 108; band <= BAND_COUNT; ++band) EXPECT_EQ(segments[band - 1], 5) << "band " << band;
    EXPECT_EQ(walked.diffuse[BAND_COUNT - 1], flat_ground(1.0f).diffuse[BAND_COUNT - 1]);
}

TEST(BandEvaluation, AerosolDepthAtHalfAMicrometreIsTheInputDepth) {
    // Band 26 is 0.5 um: whatever the exponent, the band's aerosol depth is
    // beta, so the direct beam there does not depend on the exponent.
    float direct_at_half[3];
    const float exponents[3] = {0.0f, 1.14f, 2.5f};
    for (int k = 0; k < 3; ++k) {
        spectral_record record = noon_record();
        record.angstrom_exponent = exponents[k];
        evaluate_all_bands(morning_context(), &record);
        direct_at_half[k] = record.direct[25];
    }
    EXPECT_EQ(direct_at_half[0], direct_at_half[1]);
    EXPECT_EQ(direct_at_half[1], direct_at_half[2]);
}

}  // namespace
