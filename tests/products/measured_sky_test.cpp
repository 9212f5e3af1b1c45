// The measured sky of an hour: the components completed from what a file
// gives, the faults flagged, and the clear-sky spectra of the marlux export
// reshaped so that their broadband integrals are the measured ones, the
// clear sky itself coming back bit for bit.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "marlux.h"
#include "products/horizon_profile.h"
#include "products/measured_sky.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The trapezoid rule on the band wavelengths, written out here.
double trapezoid(const float* x, const float* y) {
    double sum = 0.0;
    for (int i = 1; i < MARLUX_BANDS; ++i) {
        sum += 0.5 * (static_cast<double>(y[i]) + static_cast<double>(y[i - 1])) *
               (static_cast<double>(x[i]) - static_cast<double>(x[i - 1]));
    }
    return sum;
}

struct export_call {
    float axis[MARLUX_BANDS], direct[MARLUX_BANDS], diffuse[MARLUX_BANDS], global[MARLUX_BANDS],
        extraterrestrial[MARLUX_BANDS];
    float sun_angles[2];
    int32_t status;
};

// One instant of the export: Montpellier, 2026-06-21 at `hour`:30 standard time.
export_call call(int units, int hour, float tilt, float aspect, const float ground[12]) {
    float location[3] = {43.61f, 3.88f, 1.0f};
    int32_t date_time[6] = {2026, 6, 21, hour, 30, 0};
    float weather[2] = {1012.0f, 25.0f};
    float surface[2] = {tilt, aspect};
    float atmosphere[5] = {1.14f, 0.65f, -1.0f, 0.08f, 2.0f};
    float air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    export_call c;
    c.status = marlux(units, location, date_time, weather, surface, atmosphere, ground, c.diffuse, c.direct,
                      c.extraterrestrial, c.global, c.axis, c.sun_angles, air_masses, day_numbers, shadowband);
    return c;
}

products::spectral_inputs inputs_of(int hour, float tilt, float aspect) {
    products::spectral_inputs in;
    in.units = MARLUX_UNITS_ENERGY;
    in.position = {{43.61f, 3.88f, 1.0f}, {2026, 6, 21, hour, 30, 0}, {1012.0f, 25.0f}};
    in.surface[0] = tilt;
    in.surface[1] = aspect;
    return in;
}

const float built_in_ground[12] = {-1.0f};

double relative(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

bool same_bits(const float* a, const float* b) { return std::memcmp(a, b, MARLUX_BANDS * sizeof(float)) == 0; }

products::measured_hour measure(int hour, float tilt, float aspect, const products::measured_irradiance& file) {
    const export_call flat = call(MARLUX_UNITS_ENERGY, hour, 0.0f, 180.0f, built_in_ground);
    EXPECT_EQ(flat.status, 0);
    const double cz = std::cos(static_cast<double>(flat.sun_angles[0]) * M_PI / 180.0);
    const double normal = trapezoid(flat.axis, flat.extraterrestrial);
    products::measured_hour out;
    products::measure_hour(inputs_of(hour, tilt, aspect), built_in_ground,
                           {flat.axis, flat.direct, flat.diffuse, flat.global, flat.extraterrestrial},
                           cz > 0.0 ? normal * cz : 0.0, file, out);
    return out;
}

// The published correlation, at values worked out by hand from its
// polynomial, and nearly continuous where its pieces meet.
TEST(MeasuredSky, DiffuseFractionFollowsTheCorrelation) {
    EXPECT_NEAR(products::diffuse_fraction(0.1), 0.991, 1e-12);
    EXPECT_NEAR(products::diffuse_fraction(0.5), 0.65915, 1e-12);
    EXPECT_NEAR(products::diffuse_fraction(0.9), 0.165, 1e-12);
    for (double joint : {0.22, 0.80}) {
        EXPECT_NEAR(products::diffuse_fraction(joint - 1e-9), products::diffuse_fraction(joint + 1e-9), 0.01)
            << joint;
    }
}

// Which components an hour ends with, and its flags, from what the file
// gives (cz 0.5: the sun 60 degrees from the zenith; the extraterrestrial
// irradiance on the horizontal 680 W/m2).
TEST(MeasuredSky, ComponentsAreCompletedAndFaultsFlagged) {
    const double whole = 0.5;  // EPW: whole Wh/m2
    const struct {
        const char* name;
        products::measured_irradiance file;
        double cz;
        bool measured;
        double global, direct, diffuse;
        unsigned flags;
    } cases[] = {
        {"all three agree", {500, 700, 150, whole, whole, whole}, 0.5, true, 500, 700, 150, 0},
        {"within the rounding of whole values", {501, 700, 150, whole, whole, whole}, 0.5, true, 501, 700, 150, 0},
        {"beyond it", {503, 700, 150, whole, whole, whole}, 0.5, true, 503, 700, 150, products::sky_disagree},
        {"finer values, finer tolerance", {500.1, 700, 150, 0.005, 0.005, 0.005}, 0.5, true, 500.1, 700, 150,
         products::sky_disagree},
        {"global derived", {nan, 700, 150}, 0.5, true, 500, 700, 150, products::sky_derived},
        {"direct derived", {500, nan, 150}, 0.5, true, 500, 700, 150, products::sky_derived},
        {"diffuse derived", {500, 700, nan}, 0.5, true, 500, 700, 150, products::sky_derived},
        {"diffuse above the global", {100, nan, 150}, 0.5, true, 100, 0, 150,
         products::sky_derived | products::sky_disagree},
        {"the global alone", {340, nan, nan}, 0.5, true, 340, (340 - 0.65915 * 340) / 0.5, 0.65915 * 340,
         products::sky_decomposed},
        {"the direct alone", {nan, 700, nan}, 0.5, false, 0, 0, 0, products::sky_missing},
        {"nothing", {nan, nan, nan}, 0.5, false, 0, 0, 0, products::sky_missing},
        {"light with the sun down", {12, 0, 12, whole, whole, whole}, -0.01, false, 0, 0, 0,
         products::sky_light_sun_down},
        {"a dark night", {0, 0, 0, whole, whole, whole}, -0.3, true, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const products::sky_components sky = products::complete_sky(c.file, c.cz, c.cz > 0 ? 1360.0 * c.cz : 0.0);
        EXPECT_EQ(sky.measured, c.measured);
        EXPECT_EQ(sky.flags, c.flags) << products::sky_flag_text(sky.flags);
        if (!c.measured) continue;
        EXPECT_NEAR(sky.global, c.global, 1e-9);
        EXPECT_NEAR(sky.direct_normal, c.direct, 1e-9);
        EXPECT_NEAR(sky.diffuse, c.diffuse, 1e-9);
        if (c.cz > 0 && !std::isnan(c.file.global)) {
            EXPECT_NEAR(sky.clearness, c.file.global / (1360.0 * c.cz), 1e-15);
        }
    }
    EXPECT_EQ(products::sky_flag_text(products::sky_derived | products::sky_disagree), "components_disagree+derived");
    EXPECT_EQ(products::sky_flag_text(0), "none");
}

// The clear sky given as the measured one comes back as it is: bit for bit
// on the horizontal (in energy units), within a millionth on a tilted or
// sun-following plane.
TEST(MeasuredSky, TheClearSkyComesBackAsItIs) {
    for (int hour : {6, 9, 12, 16}) {
        SCOPED_TRACE(hour);
        const export_call flat = call(MARLUX_UNITS_ENERGY, hour, 0.0f, 180.0f, built_in_ground);
        products::measured_irradiance file;
        file.global = trapezoid(flat.axis, flat.global);
        file.direct_normal = trapezoid(flat.axis, flat.direct);
        file.diffuse = trapezoid(flat.axis, flat.diffuse);
        const products::measured_hour m = measure(hour, 0.0f, 180.0f, file);
        ASSERT_TRUE(m.used) << products::sky_flag_text(m.sky.flags);
        EXPECT_EQ(m.sky.flags, 0u) << products::sky_flag_text(m.sky.flags);
        EXPECT_EQ(m.scaling.overcast, 0.0);
        EXPECT_TRUE(same_bits(m.direct, flat.direct));
        EXPECT_TRUE(same_bits(m.diffuse_horizontal, flat.diffuse));
        EXPECT_TRUE(same_bits(m.global_horizontal, flat.global));
        EXPECT_TRUE(same_bits(m.global_surface, flat.global));
        for (const auto& [tilt, aspect] : {std::pair{30.0f, 180.0f}, {75.0f, 90.0f}, {-1.0f, 0.0f}}) {
            SCOPED_TRACE(tilt);
            const export_call plane = call(MARLUX_UNITS_ENERGY, hour, tilt, aspect, built_in_ground);
            const products::measured_hour on = measure(hour, tilt, aspect, file);
            ASSERT_TRUE(on.used);
            for (int i = 0; i < MARLUX_BANDS; ++i) {
                EXPECT_NEAR(on.global_surface[i], plane.global[i], 1e-6 * std::fabs(plane.global[i]) + 1e-30) << i;
                EXPECT_NEAR(on.diffuse_surface[i], plane.diffuse[i], 1e-6 * std::fabs(plane.diffuse[i]) + 1e-30)
                    << i;
            }
        }
    }
}

// Under any sky the spectra integrate to the measured direct normal and
// diffuse; under an overcast one (no beam) the diffuse has the clear global's
// shape, under a broken one it lies between the two shapes.
TEST(MeasuredSky, SpectraCarryTheMeasuredComponentsWithTheDocumentedShape) {
    const int hour = 11;
    const export_call flat = call(MARLUX_UNITS_ENERGY, hour, 0.0f, 180.0f, built_in_ground);
    const double clear_direct = trapezoid(flat.axis, flat.direct);
    const double clear_diffuse = trapezoid(flat.axis, flat.diffuse);
    const double clear_global = trapezoid(flat.axis, flat.global);
    const struct {
        const char* name;
        double direct_share, diffuse;  // of the clear direct; W/m2
        double overcast;               // the weight of the clear global's shape
    } cases[] = {
        {"overcast", 0.0, 180.0, 1.0},
        {"thin clouds", 0.6, 200.0, (200.0 - 0.6 * clear_diffuse) / 200.0},
        {"clearer than the model", 1.1, 0.8 * clear_diffuse, 0.0},
        {"broken clouds brighten the diffuse", 1.0, 2.0 * clear_diffuse, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        products::measured_irradiance file;
        file.direct_normal = c.direct_share * clear_direct;
        file.diffuse = c.diffuse;
        const products::measured_hour m = measure(hour, 0.0f, 180.0f, file);
        ASSERT_TRUE(m.used);
        EXPECT_NEAR(m.scaling.overcast, c.overcast, 1e-12);
        if (c.direct_share > 0) {
            EXPECT_LT(relative(trapezoid(flat.axis, m.direct), file.direct_normal), 1e-6);
        }
        EXPECT_LT(relative(trapezoid(flat.axis, m.diffuse_horizontal), file.diffuse), 1e-6);
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            const double clear_shape = flat.diffuse[i] / clear_diffuse;
            const double overcast_shape = flat.global[i] / clear_global;
            const double expected = ((1.0 - c.overcast) * clear_shape + c.overcast * overcast_shape) * c.diffuse;
            EXPECT_NEAR(m.diffuse_horizontal[i], expected, 1e-6 * expected + 1e-30) << i;
            EXPECT_NEAR(m.direct[i], c.direct_share * flat.direct[i], 1e-6 * flat.direct[i] + 1e-30) << i;
        }
        // The global on the horizontal is the beam on it plus the diffuse.
        EXPECT_LT(relative(trapezoid(flat.axis, m.global_horizontal),
                           trapezoid(flat.axis, m.direct) *
                                   std::cos(static_cast<double>(flat.sun_angles[0]) * M_PI / 180.0) +
                               trapezoid(flat.axis, m.diffuse_horizontal)),
                  1e-5);
    }
}

// Under a skyline of constant elevation h the measured sky of an hour keeps
// its components as measured in the open and the skyline changes their parts
// on each plane. The expectation is worked out here from the same hour's
// measured horizontal spectra without the skyline and the model's rule for
// the parts, k = direct / extraterrestrial per band:
//   beam = direct ci, circumsolar = diffuse k ci / cz (both 0 with the sun
//   behind the skyline), isotropic = (1 - k) diffuse (1 + cos t) / 2 x the
//   plane's sky view ratio, ground = global x 0.2 x (1 - cos t) / 2,
// with the ratio of a constant skyline from its closed form: cos^2 h on the
// horizontal, 1 - (2h + sin 2h) / pi on a vertical plane.
TEST(MeasuredSky, UnderASkylineItsPartsOnThePlaneChange) {
    const double h = 30.0 * M_PI / 180.0;
    const double level_ratio = std::cos(h) * std::cos(h);
    const double vertical_ratio = 1.0 - (2.0 * h + std::sin(2.0 * h)) / M_PI;
    const double elevation = 30.0, azimuth = 0.0;
    std::string why;
    const auto skyline = products::horizon_from_points(&azimuth, &elevation, 1, "skyline", why);
    ASSERT_TRUE(skyline) << why;
    const struct {
        const char* name;
        int hour;  // at half past: the sun some 15 degrees up in the morning, some 69 at noon
        float tilt, aspect;
        bool blocked;
        double ratio;
    } cases[] = {
        {"horizontal, the sun behind the skyline", 6, 0.0f, 180.0f, true, level_ratio},
        {"horizontal, the sun above it", 12, 0.0f, 180.0f, false, level_ratio},
        {"vertical, the sun behind the skyline", 6, 90.0f, 120.0f, true, vertical_ratio},
        {"vertical, facing the sun above it", 12, 90.0f, 180.0f, false, vertical_ratio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const export_call flat = call(MARLUX_UNITS_ENERGY, c.hour, 0.0f, 180.0f, built_in_ground);
        ASSERT_EQ(flat.status, 0);
        // Broken clouds: less beam and more diffuse than the clear sky's, the global derived.
        products::measured_irradiance file;
        file.direct_normal = 0.6 * trapezoid(flat.axis, flat.direct);
        file.diffuse = 1.5 * trapezoid(flat.axis, flat.diffuse);
        const products::measured_hour open = measure(c.hour, c.tilt, c.aspect, file);
        ASSERT_TRUE(open.used);
        EXPECT_FALSE(open.horizon.blocked);
        EXPECT_EQ(open.horizon.sky_view, 1.0);

        const double zenith = static_cast<double>(flat.sun_angles[0]) * M_PI / 180.0;
        const double sun_azimuth = static_cast<double>(flat.sun_angles[1]) * M_PI / 180.0;
        const double cz = std::cos(zenith);
        const double normal = trapezoid(flat.axis, flat.extraterrestrial);
        products::measured_hour under;
        products::measure_hour(inputs_of(c.hour, c.tilt, c.aspect), built_in_ground,
                               {flat.axis, flat.direct, flat.diffuse, flat.global, flat.extraterrestrial,
                                flat.sun_angles},
                               normal * cz, file, under, &*skyline);
        ASSERT_TRUE(under.used);
        ASSERT_EQ(90.0 - flat.sun_angles[0] < 30.0, c.blocked) << "the case's sun is not where it means it";
        EXPECT_EQ(under.horizon.blocked, c.blocked);
        EXPECT_NEAR(under.horizon.sky_view, c.ratio, 1e-7);  // the midpoint rule in azimuth
        EXPECT_EQ(under.sky.flags, open.sky.flags);

        const double t = static_cast<double>(c.tilt) * M_PI / 180.0;
        const double a = static_cast<double>(c.aspect) * M_PI / 180.0;
        const double ci = c.tilt == 0.0f ? cz
                                         : std::max(0.0, cz * std::cos(t) + std::sin(zenith) * std::sin(t) *
                                                                                std::cos(sun_azimuth - a));
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            SCOPED_TRACE(i);
            const double direct = open.direct[i];
            const double diffuse = open.diffuse_horizontal[i];
            const double global = open.global_horizontal[i];
            const double k = direct / flat.extraterrestrial[i];
            const double lit = c.blocked ? 0.0 : 1.0;
            if (c.blocked) {
                EXPECT_EQ(under.direct[i], 0.0f);
            } else {
                EXPECT_EQ(under.direct[i], open.direct[i]);
            }
            // The level plane under the skyline.
            const double level_diffuse = lit * diffuse * k + (1.0 - k) * diffuse * level_ratio;
            const double level_global = level_diffuse + lit * direct * cz;
            EXPECT_NEAR(under.diffuse_horizontal[i], level_diffuse, 1e-6 * level_diffuse + 1e-30);
            EXPECT_NEAR(under.global_horizontal[i], level_global, 1e-6 * level_global + 1e-30);
            // The plane's parts, recomposed.
            const double circumsolar = lit * diffuse * k * ci / cz;
            const double isotropic = (1.0 - k) * diffuse * (1.0 + std::cos(t)) / 2.0 * c.ratio;
            const double ground = global * 0.2 * (1.0 - std::cos(t)) / 2.0;
            const double plane_diffuse = circumsolar + isotropic + ground;
            const double plane_global = plane_diffuse + lit * direct * ci;
            EXPECT_NEAR(under.diffuse_surface[i], plane_diffuse, 1e-6 * plane_diffuse + 1e-30);
            EXPECT_NEAR(under.global_surface[i], plane_global, 1e-6 * plane_global + 1e-30);
        }
    }
}

// A skyline that hides nothing (none of it above 0 degrees) leaves every
// value of the measured sky as it is without one, on any plane.
TEST(MeasuredSky, ASkylineThatHidesNothingLeavesItsBits) {
    const double azimuths[3] = {0.0, 120.0, 240.0}, elevations[3] = {0.0, -2.0, 0.0};
    std::string why;
    const auto skyline = products::horizon_from_points(azimuths, elevations, 3, "skyline", why);
    ASSERT_TRUE(skyline) << why;
    for (int hour : {5, 9, 14, 19}) {
        const export_call flat = call(MARLUX_UNITS_ENERGY, hour, 0.0f, 180.0f, built_in_ground);
        products::measured_irradiance file;
        file.direct_normal = 0.3 * trapezoid(flat.axis, flat.direct);
        file.diffuse = 2.0 * trapezoid(flat.axis, flat.diffuse);
        const double cz = std::cos(static_cast<double>(flat.sun_angles[0]) * M_PI / 180.0);
        const double normal = trapezoid(flat.axis, flat.extraterrestrial);
        for (const auto& [tilt, aspect] : {std::pair{0.0f, 180.0f}, {35.0f, 160.0f}, {-1.0f, 0.0f}}) {
            SCOPED_TRACE(std::to_string(hour) + " " + std::to_string(tilt));
            const products::measured_hour open = measure(hour, tilt, aspect, file);
            products::measured_hour under;
            products::measure_hour(inputs_of(hour, tilt, aspect), built_in_ground,
                                   {flat.axis, flat.direct, flat.diffuse, flat.global, flat.extraterrestrial,
                                    flat.sun_angles},
                                   cz > 0.0 ? normal * cz : 0.0, file, under, &*skyline);
            EXPECT_EQ(under.used, open.used);
            EXPECT_FALSE(under.horizon.blocked);
            EXPECT_FALSE(under.horizon.recomposed);
            for (const auto& [a, b] : {std::pair{under.direct, open.direct},
                                       {under.diffuse_horizontal, open.diffuse_horizontal},
                                       {under.global_horizontal, open.global_horizontal},
                                       {under.diffuse_surface, open.diffuse_surface},
                                       {under.global_surface, open.global_surface}}) {
                EXPECT_TRUE(same_bits(a, b));
            }
        }
    }
}

}  // namespace
