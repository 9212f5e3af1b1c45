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

}  // namespace
