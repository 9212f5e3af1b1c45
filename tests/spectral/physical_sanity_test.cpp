// Checks from physical knowledge: the solar spectrum and constants, the
// Earth-sun distance, energy conservation, and the response to aerosol and
// water vapour.
#include <gtest/gtest.h>

#include <cmath>

#include "spectral_fixtures.h"

namespace {

using spectral_test::marlux_call;

// Compares the model's spectra with figures from physics instead of stored results. A test either
// makes whole marlux() calls through marlux_call or runs evaluate_all_bands() on a hand-set
// context. integrate() reduces a spectrum to one total by the trapezoid rule: a gap between
// neighbouring bands counts with its own width times the mean of its two ends, so uneven spacing
// is allowed for. The output arrays of marlux_call hold only a fill pattern until run() succeeds,
// so status 0 is asserted before they are read.
double integrate(const float* spectrum) {
    double sum = 0.0;
    for (int i = 0; i + 1 < BAND_COUNT; ++i) {
        const double width = band_table.wavelength[i + 1] - band_table.wavelength[i];
        sum += width * (static_cast<double>(spectrum[i]) + spectrum[i + 1]) / 2.0;
    }
    return sum;
}

TEST(PhysicalSanity, ExtraterrestrialSpectrumHoldsMostOfTheSolarConstant) {
    band_context context = spectral_test::morning_context();
    // The exact comparison below depends on this: scaling by 1 leaves a float unchanged, while
    // another distance would shift the spectrum away from the table.
    context.distance_factor = 1.0f;
    spectral_record record = spectral_test::noon_record();
    spectral_test::evaluate_all_bands(context, &record);
    for (int i = 0; i < BAND_COUNT; ++i) {
        EXPECT_EQ(record.extraterrestrial_spectrum[i], band_table.extraterrestrial_irradiance[i]) << i;
    }
    // About 1% of the sun's 1367 W/m2 lies below 0.3 um and about 1% beyond 4 um.
    const double share = integrate(record.extraterrestrial_spectrum) / 1367.0;
    // The limits amount to about 1299 and 1353 W/m2.
    EXPECT_GT(share, 0.95);
    EXPECT_LT(share, 0.99);
}

// Both constants are checked as ratios to 1, so one relative tolerance serves values as far apart
// as 5.03e14 and 1.24.
TEST(PhysicalSanity, PhotonConstantsMatchPlanckAndTheSpeedOfLight) {
    // Today's values; the library's constants are an older determination that
    // agrees to a few parts in 1e5.
    const double h = 6.62607015e-34, c = 2.99792458e8, e = 1.602176634e-19;
    // Photons per cm2 per s in 1 W/m2 at 1 um: 1e-6 m / (h c) per m2, over 1e4.
    EXPECT_NEAR(PHOTON_FLUX_FACTOR / (1e-10 / (h * c)), 1.0, 5e-5);
    // h c / e in eV um.
    EXPECT_NEAR(photon_energy_factor() / (h * c / e * 1e6), 1.0, 5e-5);
}

TEST(PhysicalSanity, DistanceFactorFollowsTheEarthsOrbit) {
    // Perihelion in early January, aphelion in early July: (1 -+ 0.0167)^-2.
    const struct {
        int month, day;
        double factor;
    } dates[] = {{1, 3, 1.0343}, {7, 4, 0.9670}, {4, 4, 1.0}, {10, 5, 1.0}};
    for (const auto& d : dates) {
        marlux_call call;
        call.date_time[1] = d.month;
        call.date_time[2] = d.day;
        ASSERT_EQ(call.run(), 0);
        // The first band yields the factor, and the loop below holds the other bands to it. The
        // tolerance of 1e-6 there leaves room only for float rounding, so a factor that varied
        // with wavelength would fail.
        const double factor = call.extraterrestrial[0] / band_table.extraterrestrial_irradiance[0];
        EXPECT_NEAR(factor, d.factor, 0.003) << d.month << "/" << d.day;
        for (int i = 1; i < BAND_COUNT; ++i) {
            EXPECT_NEAR(call.extraterrestrial[i] / band_table.extraterrestrial_irradiance[i], factor, 1e-6) << i;
        }
    }
}

TEST(PhysicalSanity, BeamNeverExceedsTheExtraterrestrialAndGlobalAddsUp) {
    for (float aerosol : {0.0f, 0.1f, 1.0f}) {
        for (int hour : {7, 12, 17}) {
            marlux_call call;
            call.atmosphere[3] = aerosol;
            call.date_time[3] = hour;
            ASSERT_EQ(call.run(), 0);
            // The fixture's surface is horizontal, so the beam reaches it reduced by the cosine of
            // the zenith angle. On a tilted plane the sum below would need the angle of incidence
            // instead.
            const double cz = std::cos(call.sun_angles[0] * std::acos(-1.0) / 180.0);
            for (int i = 0; i < BAND_COUNT; ++i) {
                EXPECT_LE(call.direct[i], call.extraterrestrial[i]) << i;
                EXPECT_GE(call.diffuse[i], 0.0f) << i;
                const double expected = call.direct[i] * cz + call.diffuse[i];
                // The added 1e-30 keeps the tolerance above zero in bands where nothing arrives.
                EXPECT_NEAR(call.global[i], expected, 1e-5 * expected + 1e-30) << aerosol << " " << hour << " " << i;
            }
        }
    }
}

TEST(PhysicalSanity, ClearNoonGlobalIsAboutAThousandWatts) {
    marlux_call call;
    ASSERT_EQ(call.run(), 0);
    const double global = integrate(call.global);
    const double direct = integrate(call.direct);
    EXPECT_GT(global, 900.0);
    EXPECT_LT(global, 1100.0);
    // The beam is measured on a plane facing the sun and the global on the horizontal, so these
    // two totals do not differ by the diffuse part alone.
    EXPECT_GT(direct, 800.0);
    EXPECT_LT(direct, 1000.0);
}

TEST(PhysicalSanity, MoreAerosolDimsTheBeamInEveryBand) {
    const float depths[] = {0.0f, 0.1f, 0.5f, 2.0f};
    marlux_call previous;
    previous.atmosphere[3] = depths[0];
    ASSERT_EQ(previous.run(), 0);
    for (int k = 1; k < 4; ++k) {
        marlux_call call;
        call.atmosphere[3] = depths[k];
        ASSERT_EQ(call.run(), 0);
        for (int i = 0; i < BAND_COUNT; ++i) {
            // Where the beam is already practically extinguished, both values may be zero and a
            // strict comparison would fail.
            if (previous.direct[i] > 1e-20f) {
                EXPECT_LT(call.direct[i], previous.direct[i]) << depths[k] << " " << i;
            }
        }
        // Only the total is compared, because scattered light returned by the sky can offset part
        // of the beam's loss in a single band.
        EXPECT_LT(integrate(call.global), integrate(previous.global)) << depths[k];
        previous = call;
    }
}

TEST(PhysicalSanity, MoreWaterDimsOnlyTheWaterBands) {
    marlux_call dry;
    dry.atmosphere[4] = 0.5f;
    ASSERT_EQ(dry.run(), 0);
    marlux_call wet;
    wet.atmosphere[4] = 5.0f;
    ASSERT_EQ(wet.run(), 0);
    for (int i = 0; i < BAND_COUNT; ++i) {
        if (band_table.water_coefficient[i] == 0.0f) {
            // Without a water coefficient the amount of water must not enter the result at all,
            // hence equality to the last bit.
            EXPECT_EQ(wet.direct[i], dry.direct[i]) << "band " << i + 1;
        } else if (dry.direct[i] > 1e-20f) {
            EXPECT_LT(wet.direct[i], dry.direct[i]) << "band " << i + 1;
        }
    }
    EXPECT_LT(integrate(wet.global), integrate(dry.global));
}

}  // namespace
