// The fold of the clock correction against its definition, pass by pass, for
// values in every binade of single precision: near each binade's lower end
// (where passes cross into the next binade and can tie), at its top, at odd
// and even significands (the tie of 1440 / 64 in [2^29, 2^30)), where a pass
// no longer changes the value, and for the infinities and NaN.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "float_bits.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The defined fold, one pass at a time, ending where a pass changes nothing.
float literal_fold(float minutes) {
    while (minutes > 720.0f) {
        const float next = static_cast<float>(static_cast<double>(minutes) - 1440.0);
        if (next == minutes) return minutes;
        minutes = next;
    }
    while (minutes < -720.0f) {
        const float next = static_cast<float>(static_cast<double>(minutes) + 1440.0);
        if (next == minutes) return minutes;
        minutes = next;
    }
    return minutes;
}


// Values of the binade [2^k, 2^(k+1)) above 720: the lowest ones up to
// 1440 and a few units above its lower end, the highest one, and significands
// spread over the binade, odd and even.
std::vector<float> binade_samples(int k, std::mt19937& random) {
    std::vector<float> samples;
    const uint32_t low = bits_of(std::ldexp(1.0f, k));
    const double unit = std::ldexp(1.0, k - 23);
    const uint32_t near_low = static_cast<uint32_t>(std::fmin(1440.0 / unit + 3.0, 40.0));
    for (uint32_t j = 0; j <= near_low; ++j) samples.push_back(float_of(low + j));
    samples.push_back(float_of(low + 0x7fffffu));
    samples.push_back(float_of(low + 0x7ffffeu));
    std::uniform_int_distribution<uint32_t> significand(0, 0x7fffffu);
    for (int i = 0; i < 4; ++i) samples.push_back(float_of(low + significand(random)));
    std::vector<float> above_720;
    for (float v : samples) {
        if (v > 720.0f) above_720.push_back(v);
    }
    return above_720;
}

TEST(FoldClockCorrection, HandCases) {
    const float just_above_720 = std::nextafter(720.0f, 1000.0f);
    struct { float value, folded; } cases[] = {
        {720.0f, 720.0f},                                  // the bounds stay
        {-720.0f, -720.0f},
        {0.0f, 0.0f},
        {just_above_720, just_above_720 - 1440.0f},        // exact: -719.99994
        {-just_above_720, 1440.0f - just_above_720},
        {2160.0f, 720.0f},                                 // two days down, then the bound stays
        {-2160.0f, -720.0f},
        {1440.0f, 0.0f},
        {-1440.0f, 0.0f},                                  // -1440 + 1440 is +0
        {-2880.0f, 0.0f},                                  // +0 too, not the -0 of a remainder
        {1.0e6f + 0.5f, 640.5f},                           // 694 days
        // 2^29 + 25 x 64: 1440 / 64 = 22.5 units, a tie, decided to the even
        // significand, 23 units (1472); the next passes are exact and end at
        // 160, where the exact remainder would be 192. From 2^29 + 24 x 64 the
        // first pass moves 22 units, to the same value.
        {536872512.0f, 160.0f},
        {536872448.0f, 160.0f},
        {34359742464.0f, 34359742464.0f},                  // 2^35 + 4096: 1440 less rounds back
        {-34359742464.0f, -34359742464.0f},
        {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
        {kInf, kInf},
        {-kInf, -kInf},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits_of(fold_clock_correction(c.value)), bits_of(c.folded)) << c.value;
    }
    // 2^35 itself still moves (to 2^35 - 2048, the grid below being finer),
    // and walks down every rounded pass.
    const float two_to_35 = 34359738368.0f;
    EXPECT_EQ(static_cast<float>(static_cast<double>(two_to_35) - 1440.0), two_to_35 - 2048.0f);
    EXPECT_EQ(bits_of(fold_clock_correction(two_to_35)), bits_of(literal_fold(two_to_35)));
    EXPECT_EQ(bits_of(fold_clock_correction(-two_to_35)), bits_of(literal_fold(-two_to_35)));
    for (uint32_t nan : {0x7fc00000u, 0xffc00000u, 0x7f800001u, 0xffbfffffu}) {
        EXPECT_EQ(bits_of(fold_clock_correction(float_of(nan))), nan) << std::hex << nan;
    }
}

// Regression: values above 10^6 minutes were reduced with the exact remainder
// modulo 1440, which is the fold only where every pass is exact (below 2^29).
// Above, each pass rounds, and the rounded passes end elsewhere.
TEST(FoldClockCorrection, RoundedPassesAreNotTheExactRemainder) {
    for (float v : {1.0e9f, 2.0e9f, 1.0e10f, -3.0e10f}) {
        const float remainder = static_cast<float>(std::remainder(static_cast<double>(v), 1440.0));
        const float folded = fold_clock_correction(v);
        EXPECT_NE(folded, remainder) << v;
        EXPECT_EQ(bits_of(folded), bits_of(literal_fold(v))) << v;
    }
}

TEST(FoldClockCorrection, MatchesThePassesInEveryBinade) {
    std::mt19937 random(20261222);
    for (int k = 9; k <= 127; ++k) {
        for (float v : binade_samples(k, random)) {
            const float expected = literal_fold(v);
            ASSERT_EQ(bits_of(fold_clock_correction(v)), bits_of(expected)) << "2^" << k << ": " << v;
            ASSERT_EQ(bits_of(fold_clock_correction(-v)), bits_of(literal_fold(-v))) << "2^" << k << ": " << -v;
            if (v < 34359738368.0f) {
                EXPECT_GT(expected, -720.0f) << v;
                EXPECT_LE(expected, 720.0f) << v;
            } else if (v > 34359738368.0f) {
                EXPECT_EQ(expected, v) << "a pass no longer changes it";
            }
        }
    }
}

// One pass further on, the fold is the same: the fold of v is that of
// v - 1440 rounded, wherever that pass changes v. Checked on many values in
// the binades where the passes round, between the samples above.
TEST(FoldClockCorrection, OnePassFurtherGivesTheSameFold) {
    std::mt19937 random(1440);
    std::uniform_int_distribution<uint32_t> word(bits_of(536870912.0f), bits_of(68719476736.0f));
    for (int i = 0; i < 200000; ++i) {
        const float v = float_of(word(random));
        const float next = static_cast<float>(static_cast<double>(v) - 1440.0);
        const float folded = fold_clock_correction(v);
        if (next == v) {
            ASSERT_EQ(folded, v);
        } else {
            ASSERT_EQ(bits_of(folded), bits_of(fold_clock_correction(next))) << v;
            ASSERT_EQ(bits_of(fold_clock_correction(-v)), bits_of(fold_clock_correction(-next))) << -v;
        }
    }
}

// The solar-time step folds with it: an unchecked huge hour angle gives the
// clock correction and equation of time of the passes.
TEST(FoldClockCorrection, SolarTimeStepOfAnUncheckedRecord) {
    for (float hour_angle : {2.0e8f, -3.0e8f, 1.23456789e9f, 5.0e9f}) {
        position_record r = valid_record(FN_SOLAR_TIME);  // no FN_GEOMETRY: nothing checked
        r.hour_angle = hour_angle;
        ASSERT_EQ(S_compute(&r), 0);
        const float unfolded = static_cast<float>(static_cast<double>(r.true_solar_time) - 60.0 * r.hour -
                                                  r.minute - r.second / 60.0 + r.interval / 120.0);
        EXPECT_EQ(bits_of(r.clock_correction), bits_of(literal_fold(unfolded))) << hour_angle;
    }
}

}  // namespace
