// The spectrum on a plane in its parts, against the marlux export: the parts
// of a horizontal call summed again give the export's own tilted spectra,
// bit for bit, over a broad table of sites, instants, surfaces, reflectances
// and unit systems; a sky replaced by another call's sky gives that call's
// plane; the export's statuses and dark spectra are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "marlux.h"
#include "products/plane_parts.h"

namespace {

using products::part_changes;
using products::plane_spectra;
using products::spectral_inputs;

struct export_result {
    int32_t status;
    float diffuse[MARLUX_BANDS], direct[MARLUX_BANDS], extraterrestrial[MARLUX_BANDS], global[MARLUX_BANDS];
};

export_result call_export(const spectral_inputs& in, const float reflectance[12]) {
    export_result r{};
    float surface[2] = {in.surface[0], in.surface[1]};
    float axis[MARLUX_BANDS], sun[2], masses[2], shadowband[3];
    int32_t days[2];
    r.status = marlux(in.units, in.position.location, in.position.date_time, in.position.weather, surface,
                      in.atmosphere, reflectance, r.diffuse, r.direct, r.extraterrestrial, r.global, axis, sun,
                      masses, days, shadowband);
    return r;
}

spectral_inputs inputs_of(int32_t units, const float site[3], const int32_t when[6], float tilt, float aspect,
                          const float atmosphere[5]) {
    spectral_inputs in;
    in.units = units;
    std::memcpy(in.position.location, site, sizeof in.position.location);
    std::memcpy(in.position.date_time, when, sizeof in.position.date_time);
    in.position.weather[0] = 1013.0f;
    in.position.weather[1] = 15.0f;
    in.surface[0] = tilt;
    in.surface[1] = aspect;
    std::memcpy(in.atmosphere, atmosphere, sizeof in.atmosphere);
    return in;
}

// The first band whose bits differ, or -1.
int first_difference(const float* a, const float* b) {
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return i;
    }
    return -1;
}

std::string describe(const spectral_inputs& in, int reflectance_case) {
    return "units " + std::to_string(in.units) + " site " + std::to_string(in.position.location[0]) + "," +
           std::to_string(in.position.location[1]) + " " + std::to_string(in.position.date_time[1]) + "-" +
           std::to_string(in.position.date_time[2]) + " " + std::to_string(in.position.date_time[3]) + ":" +
           std::to_string(in.position.date_time[4]) + " tilt " + std::to_string(in.surface[0]) + " aspect " +
           std::to_string(in.surface[1]) + " reflectance case " + std::to_string(reflectance_case);
}

// Sites: latitude, longitude, time zone.
const float sites[][3] = {{47.5f, 8.75f, 1.0f}, {-33.9f, 18.4f, 2.0f}, {0.2f, -78.5f, -5.0f},
                          {64.8f, -147.7f, -9.0f}, {-77.8f, 166.7f, 12.0f}, {23.4f, 90.0f, 6.0f}};
// Instants: the year's turning points and a few hours, low suns included.
const int32_t instants[][6] = {{2026, 6, 21, 12, 0, 0}, {2026, 12, 21, 9, 15, 30}, {2026, 3, 20, 7, 5, 0},
                               {2026, 9, 23, 16, 45, 0}, {2031, 1, 5, 14, 20, 10}, {1999, 7, 1, 5, 40, 0}};
// Tilts around the horizontal threshold, ordinary ones, vertical, facing
// down, and sun-following.
const float tilts[] = {0.0f, 0.00005f, 0.0001f, 0.0002f, 10.0f, 37.5f, 90.0f, 135.0f, 180.0f, -1.0f};
const float aspects[] = {180.0f, 0.0f, 95.0f, 270.0f, -45.0f};
const float atmospheres[][5] = {{1.14f, 0.65f, -1.0f, 0.1f, 1.5f}, {-1.0f, -1.0f, 0.31f, 0.6f, 4.0f}};
// Reflectances: the built-in table asked for either way, a caller's table
// that varies with wavelength and rises beyond its ends, and one whose points
// crowd between two bands so that the segment lags behind the wavelength.
const float reflectances[][12] = {
    {-1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, -1.0f, 0, 0, 0, 0, 0},
    {0.35f, 0.5f, 0.72f, 1.1f, 1.9f, 3.2f, 0.05f, 0.12f, 0.41f, 0.38f, 0.22f, 0.3f},
    {0.4f, 0.401f, 0.402f, 0.403f, 0.404f, 0.405f, 0.1f, 0.6f, 0.2f, 0.5f, 0.3f, 0.25f},
};

TEST(PlaneParts, UnchangedPartsSumToTheExportsPlane) {
    int compared = 0;
    int lit = 0;
    for (const auto& site : sites) {
        for (const auto& when : instants) {
            for (const auto& atmosphere : atmospheres) {
                for (float tilt : tilts) {
                    for (float aspect : aspects) {
                        for (int rc = 0; rc < 4; ++rc) {
                            for (int32_t units = 1; units <= 3; ++units) {
                                const spectral_inputs in = inputs_of(units, site, when, tilt, aspect, atmosphere);
                                const export_result expected = call_export(in, reflectances[rc]);
                                plane_spectra got;
                                products::spectra_in_parts(in, reflectances[rc], part_changes{}, got);
                                ASSERT_EQ(got.status, expected.status) << describe(in, rc);
                                float diffuse[MARLUX_BANDS], global[MARLUX_BANDS], direct[MARLUX_BANDS];
                                ASSERT_TRUE(products::sum_on_plane(got.parts, units, diffuse, global));
                                std::memcpy(direct, got.direct, sizeof direct);
                                ASSERT_TRUE(products::energy_to_units(units, direct));
                                int band = first_difference(diffuse, expected.diffuse);
                                ASSERT_EQ(band, -1) << "diffuse, " << describe(in, rc) << ": " << diffuse[band]
                                                    << " against " << expected.diffuse[band];
                                band = first_difference(global, expected.global);
                                ASSERT_EQ(band, -1) << "global, " << describe(in, rc) << ": " << global[band]
                                                    << " against " << expected.global[band];
                                band = first_difference(direct, expected.direct);
                                ASSERT_EQ(band, -1) << "direct, " << describe(in, rc);
                                band = first_difference(got.extraterrestrial, expected.extraterrestrial);
                                ASSERT_EQ(band, -1) << "extraterrestrial, " << describe(in, rc);
                                ++compared;
                                if (expected.global[60] > 0.0f) ++lit;
                            }
                        }
                    }
                }
            }
        }
    }
    // The table is meant to exercise sunlit planes, not only dark ones.
    EXPECT_GT(lit, compared / 3);
}

// A sky given in place of the call's own (a measured one) is treated as the
// model treats its own: the horizontal spectra of another atmosphere at the
// same instant, put in place of this call's, give that atmosphere's plane.
TEST(PlaneParts, AReplacedSkyGivesThatSkysPlane) {
    const float clear[5] = {1.14f, 0.65f, -1.0f, 0.05f, 0.8f};
    const float hazy[5] = {1.14f, 0.65f, -1.0f, 0.9f, 3.0f};
    for (const auto& site : sites) {
        for (const auto& when : instants) {
            for (float tilt : {0.0f, 25.0f, 90.0f, 160.0f, -1.0f}) {
                for (int32_t units = 1; units <= 3; ++units) {
                    const spectral_inputs clear_in = inputs_of(units, site, when, tilt, 200.0f, clear);
                    const spectral_inputs hazy_in = inputs_of(units, site, when, tilt, 200.0f, hazy);
                    plane_spectra hazy_parts;
                    products::spectra_in_parts(hazy_in, reflectances[2], part_changes{}, hazy_parts);
                    part_changes changes;
                    changes.direct = hazy_parts.direct;
                    changes.diffuse = hazy_parts.diffuse_horizontal;
                    plane_spectra got;
                    products::spectra_in_parts(clear_in, reflectances[2], changes, got);
                    float diffuse[MARLUX_BANDS], global[MARLUX_BANDS];
                    ASSERT_TRUE(products::sum_on_plane(got.parts, units, diffuse, global));
                    const export_result expected = call_export(hazy_in, reflectances[2]);
                    ASSERT_EQ(first_difference(diffuse, expected.diffuse), -1) << describe(hazy_in, 2);
                    ASSERT_EQ(first_difference(global, expected.global), -1) << describe(hazy_in, 2);
                }
            }
        }
    }
}

// A horizontal plane is split with the sun's own cosine as the incidence and
// no ground: its parts add up to the horizontal spectra to within rounding,
// and as soon as a part changes the sum is the parts' sum.
TEST(PlaneParts, AHorizontalPlaneSplitsIntoItsOwnSpectra) {
    const float site[3] = {38.0f, -3.0f, 1.0f};
    const int32_t when[6] = {2026, 5, 10, 11, 0, 0};
    const spectral_inputs in = inputs_of(MARLUX_UNITS_ENERGY, site, when, 0.0f, 180.0f, atmospheres[0]);
    plane_spectra p;
    products::spectra_in_parts(in, reflectances[2], part_changes{}, p);
    ASSERT_EQ(p.status, 0);
    ASSERT_TRUE(p.geometry.sun_up);
    ASSERT_FALSE(p.geometry.tilted);
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        EXPECT_EQ(p.parts.ground[i], 0.0f);
        const double diffuse = double(p.parts.circumsolar[i]) + p.parts.isotropic[i];
        EXPECT_NEAR(diffuse, p.diffuse_horizontal[i], 1e-6 * p.diffuse_horizontal[i] + 1e-30) << "band " << i;
        EXPECT_NEAR(double(p.parts.beam[i]) + diffuse, p.global_horizontal[i], 1e-6 * p.global_horizontal[i] + 1e-30)
            << "band " << i;
    }

    part_changes blocked;
    blocked.beam_blocked = true;
    plane_spectra b;
    products::spectra_in_parts(in, reflectances[2], blocked, b);
    float diffuse[MARLUX_BANDS], global[MARLUX_BANDS];
    ASSERT_TRUE(products::sum_on_plane(b.parts, MARLUX_UNITS_ENERGY, diffuse, global));
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        EXPECT_EQ(global[i], diffuse[i]);
        EXPECT_EQ(diffuse[i], p.parts.isotropic[i]);
    }
}

// The changes a caller makes act on their own part only: with the sun hidden
// and the sky and ground taken away nothing is left; a plane facing away from
// the sun loses nothing when the sun is hidden; a sky view ratio of 1/2 halves
// the isotropic part to within one rounding.
TEST(PlaneParts, ChangesActOnTheirOwnPart) {
    const float site[3] = {47.5f, 8.75f, 1.0f};
    const int32_t when[6] = {2026, 6, 21, 10, 0, 0};
    const float zero[MARLUX_BANDS] = {};
    float diffuse[MARLUX_BANDS], global[MARLUX_BANDS];

    const spectral_inputs facing = inputs_of(MARLUX_UNITS_PHOTONS, site, when, 40.0f, 150.0f, atmospheres[0]);
    part_changes nothing_left;
    nothing_left.beam_blocked = true;
    nothing_left.isotropic_factor = 0.0;
    nothing_left.ground = zero;
    plane_spectra p;
    products::spectra_in_parts(facing, reflectances[0], nothing_left, p);
    ASSERT_TRUE(products::sum_on_plane(p.parts, facing.units, diffuse, global));
    EXPECT_EQ(first_difference(global, zero), -1);

    // Facing north, steeply, with the sun in the south-east: no beam to hide.
    const spectral_inputs away = inputs_of(MARLUX_UNITS_ENERGY, site, when, 80.0f, 0.0f, atmospheres[0]);
    part_changes hidden;
    hidden.beam_blocked = true;
    products::spectra_in_parts(away, reflectances[0], hidden, p);
    ASSERT_EQ(p.geometry.cos_incidence, 0.0f);
    ASSERT_TRUE(products::sum_on_plane(p.parts, away.units, diffuse, global));
    const export_result expected = call_export(away, reflectances[0]);
    EXPECT_EQ(first_difference(diffuse, expected.diffuse), -1);
    EXPECT_EQ(first_difference(global, expected.global), -1);

    plane_spectra whole, half;
    part_changes halved;
    halved.isotropic_factor = 0.5;
    products::spectra_in_parts(facing, reflectances[0], part_changes{}, whole);
    products::spectra_in_parts(facing, reflectances[0], halved, half);
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        EXPECT_EQ(half.parts.isotropic[i], whole.parts.isotropic[i] * 0.5f);
        EXPECT_EQ(half.parts.beam[i], whole.parts.beam[i]);
        EXPECT_EQ(half.parts.circumsolar[i], whole.parts.circumsolar[i]);
        EXPECT_EQ(half.parts.ground[i], whole.parts.ground[i]);
    }
}

// The ground reflectance per band is the table's straight lines: a table on
// one line through all six points gives that line at every band, beyond the
// ends too.
TEST(PlaneParts, ReflectanceFollowsTheTablesLines) {
    const float line[12] = {0.3f, 0.9f, 1.5f, 2.1f, 2.7f, 3.3f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    float rho[MARLUX_BANDS], axis[MARLUX_BANDS];
    products::band_reflectance(line, rho);
    float sun[2], masses[2], shadowband[3], spectra[4][MARLUX_BANDS];
    float surface[2] = {0.0f, 180.0f};
    int32_t days[2];
    const float site[3] = {0.0f, 0.0f, 0.0f};
    const int32_t when[6] = {2026, 3, 20, 12, 0, 0};
    const float weather[2] = {1013.0f, 15.0f};
    marlux(MARLUX_UNITS_ENERGY, site, when, weather, surface, atmospheres[0], line, spectra[0], spectra[1], spectra[2],
           spectra[3], axis, sun, masses, days, shadowband);
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        const double expected = 0.1 + (double(axis[i]) - 0.3) / 6.0;
        EXPECT_NEAR(rho[i], expected, 2e-6) << "band " << i << " at " << axis[i] << " um";
    }
}

// What the export rejects, the parts reject with the same status, the tilt
// and aspect of the plane included, and nothing is lit; a sun below the
// horizon lights nothing either.
TEST(PlaneParts, KeepsTheExportsStatusesAndDarkness) {
    struct status_case {
        const char* what;
        int32_t units;
        float tilt, aspect;
        float aerosol;
        int hour;
    };
    const status_case cases[] = {
        {"unit system", 4, 30.0f, 180.0f, 0.1f, 12},   {"unit system before aerosol", 0, 30.0f, 180.0f, 11.0f, 12},
        {"aerosol depth", 1, 30.0f, 180.0f, 11.0f, 12}, {"tilt", 2, 200.0f, 180.0f, 0.1f, 12},
        {"aspect", 3, 30.0f, 400.0f, 0.1f, 12},         {"hour", 1, 30.0f, 180.0f, 0.1f, 25},
        {"hour and tilt", 1, 181.0f, 180.0f, 0.1f, 25}, {"night", 1, 30.0f, 180.0f, 0.1f, 1},
    };
    const float site[3] = {47.5f, 8.75f, 1.0f};
    for (const status_case& c : cases) {
        const int32_t when[6] = {2026, 6, 21, c.hour, 0, 0};
        float atmosphere[5] = {1.14f, 0.65f, -1.0f, c.aerosol, 1.5f};
        const spectral_inputs in = inputs_of(c.units, site, when, c.tilt, c.aspect, atmosphere);
        const export_result expected = call_export(in, reflectances[0]);
        plane_spectra got;
        products::spectra_in_parts(in, reflectances[0], part_changes{}, got);
        EXPECT_EQ(got.status, expected.status) << c.what;
        const float zero[MARLUX_BANDS] = {};
        for (const float* part : {got.parts.beam, got.parts.circumsolar, got.parts.isotropic, got.parts.ground,
                                  got.direct, got.diffuse_horizontal}) {
            EXPECT_EQ(first_difference(part, zero), -1) << c.what;
        }
        EXPECT_EQ(first_difference(expected.global, zero), -1) << c.what;
    }
}

}  // namespace
