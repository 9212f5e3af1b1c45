// The receiving surface (horizontal threshold, sun-following plane, a plane
// facing away from the sun) and a sun at or below the horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kestrum.h"
#include "spectral_fixtures.h"

namespace {

using spectral_test::marlux_call;
using spectral_test::same_spectra;

marlux_call tilted_call(float tilt, float aspect = 180.0f) {
    marlux_call call;
    call.surface[0] = tilt;
    call.surface[1] = aspect;
    EXPECT_EQ(call.run(), 0) << "tilt " << tilt;
    return call;
}

TEST(Surface, UpTo00001DegreeIsHorizontal) {
    const marlux_call flat = tilted_call(0.0f);
    const marlux_call threshold = tilted_call(0.0001f);
    const marlux_call tilted = tilted_call(0.0002f);
    EXPECT_TRUE(same_spectra(flat, threshold));
    EXPECT_EQ(std::memcmp(flat.direct, tilted.direct, sizeof flat.direct), 0);

    // 0.0002 degree takes the tilted-plane split of the sky: a different
    // rounding path, but physically the same plane.
    bool differs = false;
    for (int i = 0; i < BAND_COUNT; ++i) {
        differs = differs || tilted.diffuse[i] != flat.diffuse[i] || tilted.global[i] != flat.global[i];
        EXPECT_NEAR(tilted.global[i], flat.global[i], 1e-4 * flat.global[i] + 1e-30) << i;
    }
    EXPECT_TRUE(differs);
}

TEST(Surface, DirectIsNormalToTheBeamWhateverTheTilt) {
    const marlux_call flat = tilted_call(0.0f);
    for (float tilt : {30.0f, 90.0f, 150.0f, -1.0f}) {
        const marlux_call other = tilted_call(tilt, 120.0f);
        EXPECT_EQ(std::memcmp(flat.direct, other.direct, sizeof flat.direct), 0) << tilt;
    }
}

TEST(Surface, SunFollowingPlaneIgnoresTheMagnitudeOfTheTilt) {
    const marlux_call one = tilted_call(-1.0f);
    const marlux_call ninety = tilted_call(-90.0f, 0.0f);
    EXPECT_TRUE(same_spectra(one, ninety));
    const marlux_call flat = tilted_call(0.0f);
    for (int i = 0; i < BAND_COUNT; ++i) {
        // Facing the sun, the plane takes the whole beam.
        EXPECT_EQ(one.global[i], one.direct[i] + one.diffuse[i]) << i;
        if (flat.direct[i] > 0.0f) {
            EXPECT_GT(one.global[i], flat.global[i]) << i;
        }
    }
}

TEST(Surface, WallFacingAwayFromTheNoonSunGetsNoBeam) {
    // 45 N at June noon: the sun is about 22 degrees from the zenith, due
    // south; a north-facing wall sees only sky and ground.
    marlux_call north_wall;
    north_wall.location[0] = 45.0f;
    north_wall.location[1] = 0.0f;
    north_wall.location[2] = 0.0f;
    north_wall.surface[0] = 90.0f;
    north_wall.surface[1] = 0.0f;
    ASSERT_EQ(north_wall.run(), 0);
    marlux_call south_wall;
    std::memcpy(south_wall.location, north_wall.location, sizeof south_wall.location);
    south_wall.surface[0] = 90.0f;
    south_wall.surface[1] = 180.0f;
    ASSERT_EQ(south_wall.run(), 0);

    for (int i = 0; i < BAND_COUNT; ++i) {
        EXPECT_EQ(north_wall.global[i], north_wall.diffuse[i]) << i;
        EXPECT_GE(north_wall.diffuse[i], 0.0f) << i;
        EXPECT_LE(north_wall.diffuse[i], south_wall.diffuse[i]) << i;
        if (south_wall.direct[i] > 0.0f) {
            EXPECT_GT(south_wall.global[i], south_wall.diffuse[i]) << i;
        }
    }
}

// Looks for a minute after sunset at the equator on the March equinox when
// the refracted zenith angle lies between 90.5 and 92.5 degrees.
bool twilight_minute(int32_t date_time[6]) {
    spectral_test::kestrum_call call;
    const float location[3] = {0.0f, 0.0f, 0.0f};
    const float weather[2] = {1013.0f, 20.0f};
    std::memcpy(call.location, location, sizeof location);
    std::memcpy(call.weather, weather, sizeof weather);
    std::memcpy(call.date_time, date_time, sizeof call.date_time);
    for (int minute = 17 * 60 + 30; minute < 19 * 60 + 30; ++minute) {
        date_time[3] = call.date_time[3] = minute / 60;
        date_time[4] = call.date_time[4] = minute % 60;
        call.run();
        if (call.sun_angles[0] > 90.5f && call.sun_angles[0] < 92.5f) return true;
    }
    return false;
}

TEST(SunBelowHorizon, TwilightAndNightGiveZeroIrradianceWithStatusZero) {
    int32_t twilight[6] = {2024, 3, 20, 0, 0, 0};
    ASSERT_TRUE(twilight_minute(twilight));
    const int32_t midnight[6] = {2024, 3, 20, 0, 0, 0};
    const int32_t noon[6] = {2024, 3, 20, 12, 0, 0};

    for (int32_t units : {UNITS_ENERGY, UNITS_PHOTON_ENERGY}) {
        marlux_call day;
        std::memcpy(day.date_time, noon, sizeof noon);
        day.units = units;
        day.location[0] = day.location[1] = day.location[2] = 0.0f;
        ASSERT_EQ(day.run(), 0);

        for (const int32_t* when : {static_cast<const int32_t*>(twilight), midnight}) {
            marlux_call call;
            std::memcpy(call.date_time, when, 6 * sizeof(int32_t));
            call.units = units;
            call.location[0] = call.location[1] = call.location[2] = 0.0f;
            call.surface[0] = 30.0f;
            ASSERT_EQ(call.run(), 0) << when[3] << ":" << when[4];
            if (when == twilight) {
                // Below the horizon yet short of 93 degrees: the air masses exist.
                EXPECT_GT(call.air_masses[0], 0.0f);
            } else {
                EXPECT_EQ(call.air_masses[0], -1.0f);
            }
            for (int i = 0; i < BAND_COUNT; ++i) {
                EXPECT_EQ(call.direct[i], 0.0f) << i;
                EXPECT_EQ(call.diffuse[i], 0.0f) << i;
                EXPECT_EQ(call.global[i], 0.0f) << i;
                // The distance factor depends on the day only.
                EXPECT_EQ(call.extraterrestrial[i], day.extraterrestrial[i]) << i;
                EXPECT_EQ(call.axis[i], day.axis[i]) << i;
            }
        }
    }
}

TEST(SunBelowHorizon, ReflectanceWalkStillAdvancesAtNight) {
    // With the sun down the bands still walk the reflectance table and end on
    // its last segment, as in daylight.
    band_context night = spectral_test::morning_context();
    night.cos_sun = -0.2f;
    spectral_record record = spectral_test::noon_record();
    for (int band = 1; band <= BAND_COUNT; ++band) evaluate_band(band, &night, &record);
    EXPECT_EQ(night.reflectance_segment, 5);
    EXPECT_EQ(record.global[0], 0.0f);
    EXPECT_EQ(record.extraterrestrial_spectrum[0], band_table.extraterrestrial_irradiance[0]);
}

}  // namespace
