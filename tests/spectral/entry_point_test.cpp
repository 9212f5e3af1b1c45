// The marlux export: the sentinels it applies while copying, what the caller
// receives after a failed model run, the kestrum outputs it passes on, and the
// three unit systems.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "kestrum.h"
#include "position_record.h"
#include "spectral_fixtures.h"

namespace {

using spectral_test::kestrum_call;
using spectral_test::marlux_call;
using spectral_test::noon_record;
using spectral_test::same_spectra;

// June 21 of the leap year 2024: 31 + 29 + 31 + 30 + 31 + 21.
constexpr int32_t noon_day_of_year = 173;

// Copies the five spectra of a record into a call's output arrays.
void spectra_from_record(const spectral_record& r, marlux_call* call) {
    // Every length comes from the record's own array, so the matching array of the call must be at
    // least that large.
    std::memcpy(call->diffuse, r.diffuse, sizeof r.diffuse);
    std::memcpy(call->direct, r.direct, sizeof r.direct);
    std::memcpy(call->extraterrestrial, r.extraterrestrial_spectrum, sizeof r.extraterrestrial_spectrum);
    std::memcpy(call->global, r.global, sizeof r.global);
    std::memcpy(call->axis, r.spectral_axis, sizeof r.spectral_axis);
}

// Compares by value: -0.0f counts as zero, a NaN makes the result false, and a count of 0 gives
// true.
bool all_zero(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (values[i] != 0.0f) return false;
    }
    return true;
}

TEST(EntrySentinels, AsymmetryOfExactlyMinusOneKeepsTheDefault) {
    marlux_call given;
    // 0.65 has to equal the built-in default, since the sentinel run below must reproduce these
    // spectra bit for bit.
    given.atmosphere[1] = 0.65f;
    ASSERT_EQ(given.run(), 0);
    marlux_call sentinel;
    sentinel.atmosphere[1] = -1.0f;
    ASSERT_EQ(sentinel.run(), 0);
    EXPECT_TRUE(same_spectra(given, sentinel));

    marlux_call just_below;
    // One float step below -1 is no longer the sentinel, so the value is copied and fails the
    // model's (0, 1) check. A looser rule such as "any negative keeps the default" would return 0
    // here.
    just_below.atmosphere[1] = std::nextafter(-1.0f, -2.0f);
    EXPECT_EQ(just_below.run(), STATUS_BAD_ASYMMETRY);
}

TEST(EntrySentinels, FirstReflectanceWavelengthInMinusTwoToMinusOneKeepsDefaultPairs) {
    marlux_call explicit_defaults;
    const float defaults[12] = {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    std::memcpy(explicit_defaults.ground, defaults, sizeof defaults);
    ASSERT_EQ(explicit_defaults.run(), 0);

    // The sentinel range is open at -2: nextafter(-2, 0) is the first float inside it, while -2
    // itself belongs to the next test and is copied. -1 is included.
    for (float first : {-1.0f, -1.9f, std::nextafter(-2.0f, 0.0f)}) {
        marlux_call sentinel;
        // Everything after the sentinel would change the spectra if copied.
        const float ignored[12] = {first, 0.4f, 0.5f, 0.6f, 0.9f, 1.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
        std::memcpy(sentinel.ground, ignored, sizeof ignored);
        ASSERT_EQ(sentinel.run(), 0) << first;
        EXPECT_TRUE(same_spectra(explicit_defaults, sentinel)) << first;
    }
}

TEST(EntrySentinels, OtherFirstReflectanceWavelengthsCopyAllTwelveValues) {
    marlux_call defaults;
    ASSERT_EQ(defaults.run(), 0);
    for (float first : {-2.0f, -0.5f, 0.0f}) {
        // Layout of the array: six wavelengths first, then the six reflectances that belong to
        // them, which is why the record below is filled from ground and ground + 6.
        const float ground[12] = {first, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f, 0.1f, 0.3f, 0.4f, 0.4f, 0.5f, 0.6f};
        marlux_call call;
        std::memcpy(call.ground, ground, sizeof ground);
        ASSERT_EQ(call.run(), 0) << first;

        // The expected spectra come from the model directly, without the export's copying step.
        // This works only while noon_record describes the same site, instant and atmosphere as a
        // fresh marlux_call.
        spectral_record r = noon_record();
        std::memcpy(r.reflectance_wavelength, ground, 6 * sizeof(float));
        std::memcpy(r.reflectance, ground + 6, 6 * sizeof(float));
        ASSERT_EQ(spectral_compute(&r), 0);
        // This call is not run; it only carries the record's spectra into same_spectra.
        marlux_call expected;
        spectra_from_record(r, &expected);
        EXPECT_TRUE(same_spectra(expected, call)) << first;
        // Guards the check above: if the twelve values had been dropped for the defaults on both
        // paths, the spectra would agree with each other and also with the default run.
        EXPECT_FALSE(same_spectra(defaults, call)) << first;
    }
}

TEST(EntrySentinels, NanFirstReflectanceWavelengthIsCopied) {
    marlux_call call;
    // Comparisons with a NaN are false, so it falls outside the range from -2 to -1 and counts as
    // a caller's value.
    call.ground[0] = std::numeric_limits<float>::quiet_NaN();
    const float rest[11] = {0.7f, 0.8f, 1.3f, 2.5f, 4.0f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    std::memcpy(call.ground + 1, rest, sizeof rest);
    ASSERT_EQ(call.run(), 0);
    // The first segment's slope is then NaN, and so is the ground-reflected
    // diffuse light of the bands on it; the second segment is unaffected.
    EXPECT_TRUE(std::isnan(call.diffuse[0]));
    EXPECT_TRUE(std::isfinite(call.diffuse[40]));
}

TEST(EntryFailure, RejectedAerosolDepthStillReturnsThePositionOfTheSun) {
    marlux_call call;
    // Tilt 30 and azimuth 90 differ from the 0 and 180 expected afterwards, so the checks show
    // that the surface array is overwritten even when the model fails.
    call.surface[0] = 30.0f;
    call.surface[1] = 90.0f;
    call.atmosphere[3] = -1.0f;
    EXPECT_EQ(call.run(), STATUS_BAD_AEROSOL_DEPTH);

    EXPECT_TRUE(all_zero(call.diffuse, BAND_COUNT));
    EXPECT_TRUE(all_zero(call.direct, BAND_COUNT));
    EXPECT_TRUE(all_zero(call.extraterrestrial, BAND_COUNT));
    EXPECT_TRUE(all_zero(call.global, BAND_COUNT));
    EXPECT_TRUE(all_zero(call.axis, BAND_COUNT));

    EXPECT_EQ(call.surface[0], 0.0f);
    EXPECT_EQ(call.surface[1], 180.0f);
    EXPECT_EQ(call.day_numbers[0], noon_day_of_year);
    EXPECT_EQ(call.day_numbers[1], 0);
    EXPECT_EQ(call.shadowband[0], 7.6f);
    EXPECT_EQ(call.shadowband[1], 31.7f);
    EXPECT_EQ(call.shadowband[2], 0.04f);
    // Solstice noon at 40 N: zenith 40 - 23.44 degrees, sun due south, air
    // mass about 1 / cos(16.6 degrees).
    EXPECT_NEAR(call.sun_angles[0], 16.6f, 0.3f);
    EXPECT_NEAR(call.sun_angles[1], 180.0f, 3.0f);
    // acos(-1) is pi, so 16.6 degrees become radians and the expected air mass is 1 / 0.9583,
    // about 1.0435.
    EXPECT_NEAR(call.air_masses[0], 1.0 / std::cos(16.6 * std::acos(-1.0) / 180.0), 0.01);
}

TEST(EntryFailure, TiltRejectedByTheModelButNotByKestrum) {
    marlux_call call;
    call.surface[0] = 200.0f;
    EXPECT_EQ(call.run(), BAD_TILT);
    EXPECT_TRUE(all_zero(call.global, BAND_COUNT));
    EXPECT_EQ(call.surface[0], 0.0f);
    EXPECT_EQ(call.surface[1], 180.0f);

    marlux_call valid;
    ASSERT_EQ(valid.run(), 0);
    // The tilt has no part in where the sun stands, so these arrays must match a valid run with
    // the default surface to the bit, although this call returned an error.
    EXPECT_EQ(std::memcmp(call.sun_angles, valid.sun_angles, sizeof valid.sun_angles), 0);
    EXPECT_EQ(std::memcmp(call.air_masses, valid.air_masses, sizeof valid.air_masses), 0);
    EXPECT_EQ(call.day_numbers[0], noon_day_of_year);
}

TEST(EntryFailure, YearBeforeTheRangeFailsInBothLibraries) {
    marlux_call call;
    call.date_time[0] = 1949;
    EXPECT_EQ(call.run(), BAD_YEAR);
    // -999 in place of a day of the year shows that the position part failed too; in the other
    // failure tests it still gives 173.
    EXPECT_EQ(call.day_numbers[0], -999);
    EXPECT_EQ(call.day_numbers[1], 0);
    EXPECT_TRUE(all_zero(call.direct, BAND_COUNT));
    EXPECT_TRUE(all_zero(call.axis, BAND_COUNT));
}

TEST(EntryOutputs, KestrumResultsMatchADirectCall) {
    marlux_call call;
    call.surface[0] = 45.0f;
    call.surface[1] = 135.0f;
    ASSERT_EQ(call.run(), 0);
    EXPECT_EQ(call.surface[0], 0.0f);
    EXPECT_EQ(call.surface[1], 180.0f);

    kestrum_call direct(call);
    ASSERT_EQ(direct.run(), 0);
    // memcmp demands equal bits, which is stricter than ==: 0.0f and -0.0f would differ here.
    EXPECT_EQ(std::memcmp(call.sun_angles, direct.sun_angles, sizeof direct.sun_angles), 0);
    EXPECT_EQ(std::memcmp(call.air_masses, direct.air_masses, sizeof direct.air_masses), 0);
    EXPECT_EQ(std::memcmp(call.day_numbers, direct.day_numbers, sizeof direct.day_numbers), 0);
    EXPECT_EQ(std::memcmp(call.shadowband, direct.shadowband, sizeof direct.shadowband), 0);
}

TEST(EntryOutputs, SurfaceReturnedByOneCallMakesTheNextHorizontal) {
    marlux_call tilted;
    tilted.surface[0] = 40.0f;
    ASSERT_EQ(tilted.run(), 0);
    marlux_call horizontal;
    ASSERT_EQ(horizontal.run(), 0);
    // Must hold before the second run; if the tilt had no effect, the final equality would pass
    // without proving anything.
    EXPECT_FALSE(same_spectra(tilted, horizontal));
    // Passing the returned surface array again computes for a horizontal plane.
    ASSERT_EQ(tilted.run(), 0);
    EXPECT_TRUE(same_spectra(tilted, horizontal));
}

TEST(EntryUnits, PhotonUnitsScaleTheEnergySpectraByTheBandFactors) {
    marlux_call energy, photons, photon_energy;
    photons.units = UNITS_PHOTONS;
    photon_energy.units = UNITS_PHOTON_ENERGY;
    for (marlux_call* c : {&energy, &photons, &photon_energy}) {
        // All three calls get the same tilt, so the units are the only difference between them.
        c->surface[0] = 30.0f;
        ASSERT_EQ(c->run(), 0);
    }
    for (int i = 0; i < BAND_COUNT; ++i) {
        const float wl = band_table.wavelength[i];
        // The factor is formed first and then multiplied into the spectrum. The exact comparisons
        // below depend on this grouping, because another order of float products can round to a
        // different last bit.
        const float flux = PHOTON_FLUX_FACTOR * wl;
        EXPECT_EQ(photons.axis[i], wl) << i;
        EXPECT_EQ(photons.direct[i], energy.direct[i] * flux) << i;
        EXPECT_EQ(photons.diffuse[i], energy.diffuse[i] * flux) << i;
        EXPECT_EQ(photons.global[i], energy.global[i] * flux) << i;

        const float e = photon_energy.axis[i];
        // Changes a density per um into one per eV: with e = h c / wl, the width ratio |d wl / d
        // e| is wl / e. In the first band that is 0.3 / 4.133, about 0.0726.
        const float per_ev = flux * (wl / e);
        EXPECT_EQ(photon_energy.direct[i], energy.direct[i] * per_ev) << i;
        EXPECT_EQ(photon_energy.diffuse[i], energy.diffuse[i] * per_ev) << i;
        EXPECT_EQ(photon_energy.global[i], energy.global[i] * per_ev) << i;
        if (i > 0) {
            // Photon energy falls as wavelength rises, so the axis runs downwards in this unit
            // system. Band 0 has no predecessor to compare with.
            EXPECT_LT(photon_energy.axis[i], photon_energy.axis[i - 1]) << i;
        }

        // The extraterrestrial spectrum is not converted: it keeps its energy values in all three
        // unit systems.
        EXPECT_EQ(photons.extraterrestrial[i], energy.extraterrestrial[i]) << i;
        EXPECT_EQ(photon_energy.extraterrestrial[i], energy.extraterrestrial[i]) << i;
    }
    // Photon energy h c / (e wl): 1.23984 eV um over 0.3 and over 4.0 um.
    EXPECT_NEAR(photon_energy.axis[0], 1.239842 / 0.3, 1e-4);
    // About 0.31 eV against 4.13 eV in the first band, hence the tighter absolute tolerance.
    EXPECT_NEAR(photon_energy.axis[BAND_COUNT - 1], 1.239842 / 4.0, 1e-5);

    for (const marlux_call* c : {&photons, &photon_energy}) {
        // The choice of units must not reach the position outputs.
        EXPECT_EQ(std::memcmp(c->sun_angles, energy.sun_angles, sizeof energy.sun_angles), 0);
        EXPECT_EQ(std::memcmp(c->air_masses, energy.air_masses, sizeof energy.air_masses), 0);
    }
}

}  // namespace
