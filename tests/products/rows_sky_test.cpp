// Bifacial rows under another sky than the model's clear one over a flat
// horizon: a skyline around the site, a weather file's measured sky. The
// expectations are composed here from the view factors, the model's own
// horizontal spectra and closed forms of the skyline's sky view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "marlux.h"
#include "products/bifacial_rows.h"
#include "products/broadband.h"
#include "products/horizon_profile.h"
#include "products/measured_sky.h"
#include "products/plane_parts.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// A ground that reflects more in the near infrared, as vegetation does.
const float green_ground[12] = {0.3f, 0.5f, 0.7f, 0.8f, 1.3f, 4.0f, 0.05f, 0.08f, 0.1f, 0.45f, 0.35f, 0.1f};

products::spectral_inputs site_inputs(int month, int day, int hour, int minute) {
    products::spectral_inputs in;
    in.units = MARLUX_UNITS_ENERGY;
    const float location[3] = {40.0f, -105.0f, -7.0f};
    std::copy(location, location + 3, in.position.location);
    const int32_t when[6] = {2024, month, day, hour, minute, 0};
    std::copy(when, when + 6, in.position.date_time);
    in.position.weather[0] = 1013.0f;
    in.position.weather[1] = 15.0f;
    const float atmosphere[5] = {1.14f, 0.65f, -1.0f, 0.1f, 1.4f};
    std::copy(atmosphere, atmosphere + 5, in.atmosphere);
    return in;
}

// The model's horizontal spectra in energy units.
struct horizontal_sky {
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS],
        axis[MARLUX_BANDS], sun[2];
};

horizontal_sky horizontal_of(const products::spectral_inputs& in) {
    horizontal_sky out{};
    float surface[2] = {0.0f, 180.0f};
    float reflect[12];
    std::copy(green_ground, green_ground + 12, reflect);
    float masses[2], band[3];
    int32_t days[2];
    EXPECT_EQ(marlux(MARLUX_UNITS_ENERGY, in.position.location, in.position.date_time, in.position.weather, surface,
                     in.atmosphere, reflect, out.diffuse, out.direct, out.extraterrestrial, out.global, out.axis,
                     out.sun, masses, days, band),
              0);
    return out;
}

products::horizon_profile profile_of(std::initializer_list<std::pair<double, double>> points) {
    std::vector<double> azimuth, elevation;
    for (const auto& [a, e] : points) {
        azimuth.push_back(a);
        elevation.push_back(e);
    }
    std::string why;
    auto profile = products::horizon_from_points(azimuth.data(), elevation.data(), azimuth.size(), "test", why);
    EXPECT_TRUE(profile) << why;
    return *profile;
}

bool same_bits(const float* a, const float* b) { return std::memcmp(a, b, MARLUX_BANDS * sizeof(float)) == 0; }

// A skyline that hides nothing changes no bit of either side, for fixed
// and turning rows, by day and by night, with the front seeing the plane's
// ground or the rows'.
TEST(RowsSky, SkylineThatHidesNothingChangesNoBit) {
    const products::horizon_profile flat[] = {profile_of({{0.0, 0.0}}), profile_of({{0.0, -3.0}, {180.0, 0.0}})};
    products::bifacial_rows fixed;
    fixed.tilt = 25.0f;
    fixed.aspect = 170.0f;
    products::bifacial_rows tracker;
    tracker.tracked = true;
    tracker.axis.backtrack = true;
    for (bool front_sees_rows : {false, true}) {
        for (products::bifacial_rows rows : {fixed, tracker}) {
            rows.front_sees_rows = front_sees_rows;
            for (const auto& [hour, minute] : {std::pair{5, 10}, {9, 30}, {18, 0}, {2, 0}}) {
                const products::spectral_inputs in = site_inputs(6, 21, hour, minute);
                products::row_spectra open, under;
                products::rows_spectra(rows, in, green_ground, open);
                for (const products::horizon_profile& profile : flat) {
                    products::row_sky sky;
                    sky.horizon = &profile;
                    products::rows_spectra(rows, in, green_ground, under, sky);
                    SCOPED_TRACE(std::to_string(hour) + ":" + std::to_string(minute) + (rows.tracked ? " tracked" : " fixed") +
                                 (front_sees_rows ? " front sees rows" : ""));
                    EXPECT_FALSE(under.horizon_blocked);
                    EXPECT_TRUE(same_bits(under.rear, open.rear));
                    EXPECT_TRUE(same_bits(under.rear_ground, open.rear_ground));
                    EXPECT_TRUE(same_bits(under.front_global, open.front_global));
                    EXPECT_TRUE(same_bits(under.front_diffuse, open.front_diffuse));
                    EXPECT_TRUE(same_bits(under.front_rows_energy, open.front_rows_energy));
                }
            }
        }
    }
}

// Vertical rows facing west in the morning: the rear faces the low sun.
// Behind a skyline of 45 degrees all around, neither side nor the ground
// has beam or circumsolar light; the rear is then the isotropic sky it sees
// between the rows and the ground's reflection of the isotropic sky the
// ground sees, each times the share the skyline leaves: for a vertical
// plane 1 - (2h + sin 2h) / pi, for the level ground cos(h)^2.
TEST(RowsSky, SkylineThatHidesTheSunLeavesTheRearItsSkyAndGround) {
    const products::spectral_inputs in = site_inputs(6, 21, 8, 0);
    products::bifacial_rows rows;
    rows.tilt = 90.0f;
    rows.aspect = 270.0f;
    products::row_spectra open;
    products::rows_spectra(rows, in, green_ground, open);
    ASSERT_EQ(open.status, 0);
    // Without the skyline the sun lights the rear and the ground.
    ASSERT_GT(open.rear_geometry.cos_incidence, 0.3f);
    ASSERT_GT(open.section.rear.beam_unshaded, 0.0);
    ASSERT_GT(open.section.rear.ground_lit, 0.0);

    const double h = 45.0 * pi / 180.0;
    const products::horizon_profile ridge = profile_of({{0.0, 45.0}});
    products::row_sky sky;
    sky.horizon = &ridge;
    products::row_spectra under;
    products::rows_spectra(rows, in, green_ground, under, sky);
    ASSERT_EQ(under.status, 0);
    ASSERT_TRUE(under.horizon_blocked);
    const double vertical = 1.0 - (2.0 * h + std::sin(2.0 * h)) / pi;
    const double level = std::cos(h) * std::cos(h);
    EXPECT_NEAR(under.rear_sky_view, vertical, 1e-7);
    EXPECT_NEAR(under.front_sky_view, vertical, 1e-7);
    EXPECT_NEAR(under.ground_sky_view, level, 1e-7);

    const horizontal_sky model = horizontal_of(in);
    float reflectance[MARLUX_BANDS];
    products::band_reflectance(green_ground, reflectance);
    const products::row_side_view& rear = under.section.rear;
    double rear_total = 0.0;
    for (int b = 0; b < MARLUX_BANDS; ++b) {
        const double k = static_cast<double>(model.direct[b] / model.extraterrestrial[b]);
        const double isotropic = (1.0 - k) * model.diffuse[b];
        const double ground = reflectance[b] * isotropic * level * rear.ground_sky;
        const double expected = isotropic * vertical * rear.sky + ground;
        EXPECT_NEAR(under.rear_energy[b], expected, 1e-6 * expected + 1e-9) << b;
        EXPECT_NEAR(under.rear_ground[b], ground, 1e-6 * ground + 1e-9) << b;
        rear_total += expected;
    }
    EXPECT_GT(rear_total, 0.0);
    EXPECT_LT(products::broadband_total(model.axis, under.rear_energy, MARLUX_BANDS),
              0.5 * products::broadband_total(model.axis, open.rear_energy, MARLUX_BANDS));

    // The front is the lone plane under the same skyline, to the bit, so
    // that the gain compares the rear with the front the outputs show.
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extra[MARLUX_BANDS], global[MARLUX_BANDS], axis[MARLUX_BANDS],
        sun[2], masses[2], band[3];
    int32_t days[2];
    float surface[2] = {90.0f, 270.0f};
    products::horizon_outcome outcome;
    ASSERT_EQ(products::spectrum_under_horizon(ridge, MARLUX_UNITS_ENERGY, in.position.location, in.position.date_time,
                                               in.position.weather, surface, in.atmosphere, green_ground, diffuse,
                                               direct, extra, global, axis, sun, masses, days, band, &outcome),
              0);
    ASSERT_TRUE(outcome.blocked);
    EXPECT_TRUE(same_bits(under.front_global, global));
    EXPECT_TRUE(same_bits(under.front_diffuse, diffuse));
}

// The hour's measured sky, made as a weather file's hour is made, lights
// both sides and the ground (overcast, the rear is the measured diffuse it
// sees and the ground's reflection of it); the front is the lone plane's
// measured spectrum to the bit.
TEST(RowsSky, MeasuredSkyLightsTheRearAndTheGround) {
    const products::spectral_inputs in = site_inputs(6, 21, 15, 30);
    const horizontal_sky model = horizontal_of(in);
    const double extraterrestrial =
        products::horizontal_extraterrestrial(products::broadband_total(model.axis, model.extraterrestrial,
                                                                        MARLUX_BANDS),
                                              model.sun[0]);
    const products::clear_hour clear{model.axis, model.direct, model.diffuse, model.global, model.extraterrestrial};
    const double clear_direct = products::broadband_total(model.axis, model.direct, MARLUX_BANDS);
    const double clear_diffuse = products::broadband_total(model.axis, model.diffuse, MARLUX_BANDS);
    products::bifacial_rows rows;
    rows.tilt = 30.0f;
    rows.aspect = 180.0f;
    float reflectance[MARLUX_BANDS];
    products::band_reflectance(green_ground, reflectance);

    const struct {
        const char* name;
        double direct_normal, diffuse;
    } skies[] = {{"overcast", 0.0, 150.0}, {"broken clouds", 0.5 * clear_direct, 1.4 * clear_diffuse}};
    for (const auto& case_sky : skies) {
        SCOPED_TRACE(case_sky.name);
        products::measured_irradiance file;
        file.direct_normal = case_sky.direct_normal;
        file.diffuse = case_sky.diffuse;
        products::spectral_inputs plane = in;
        plane.surface[0] = rows.tilt;
        plane.surface[1] = rows.aspect;
        products::measured_hour hour;
        products::measure_hour(plane, green_ground, clear, extraterrestrial, file, hour);
        ASSERT_TRUE(hour.used);
        products::row_sky sky;
        sky.direct = hour.direct;
        sky.diffuse = hour.diffuse_horizontal;
        products::row_spectra measured;
        products::rows_spectra(rows, in, green_ground, measured, sky);
        ASSERT_EQ(measured.status, 0);
        EXPECT_TRUE(same_bits(measured.front_energy, hour.global_surface));
        EXPECT_TRUE(same_bits(measured.front_diffuse, hour.diffuse_surface));
        // Each side's light as the rows' section composes it, from the
        // measured horizontal spectra: the beam and circumsolar part where
        // the sun reaches the side, the sky it sees, and the ground lit by
        // the beam where it is not shaded and by the sky it sees.
        const products::row_side_view& rear = measured.section.rear;
        const double cz = measured.front_parts.geometry.cos_sun;
        const double ci = measured.rear_geometry.cos_incidence;
        for (int b = 0; b < MARLUX_BANDS; ++b) {
            const double direct = hour.direct[b];
            const double diffuse = hour.diffuse_horizontal[b];
            const double k = static_cast<double>(hour.direct[b] / model.extraterrestrial[b]);
            const double beam = ci > 0.0 ? (direct * ci + diffuse * k * ci / cz) * rear.beam_unshaded : 0.0;
            const double ground =
                reflectance[b] * ((direct * cz + diffuse * k) * rear.ground_lit + (1.0 - k) * diffuse * rear.ground_sky);
            const double expected = beam + (1.0 - k) * diffuse * rear.sky + ground;
            EXPECT_NEAR(measured.rear_energy[b], expected, 1e-6 * expected + 1e-9) << b;
            EXPECT_NEAR(measured.rear_ground[b], ground, 1e-6 * ground + 1e-9) << b;
        }
    }
}

}  // namespace
