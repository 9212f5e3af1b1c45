// Both exports called from many threads at once, kestrum() and marlux() calls
// interleaved, valid and rejected inputs mixed, each call with arrays of its
// own: every result matches the same call made alone, bit for bit. Built with
// ThreadSanitizer (scripts/thread_check.sh) it also shows that no call touches
// memory another call uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "kestrum.h"
#include "marlux.h"
#include "marlux_inputs.h"

namespace {

constexpr int BANDS = MARLUX_BANDS;

struct kestrum_call {
    float location[3];
    int32_t date_time[6];
    float weather[2];

    int32_t status;
    float sun_angles[2], air_masses[2], surface[2], shadowband[3];
    int32_t day_numbers[2];

    void run() {
        status = kestrum(location, date_time, weather, sun_angles, air_masses, day_numbers, surface, shadowband);
    }
};

struct marlux_call : marlux_inputs {
    int32_t status;
    float diffuse[BANDS], direct[BANDS], extraterrestrial[BANDS], global[BANDS], axis[BANDS];
    float sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];

    void run() {
        status = marlux(units, location, date_time, weather, surface, atmosphere, ground, diffuse, direct,
                        extraterrestrial, global, axis, sun_angles, air_masses, day_numbers, shadowband);
    }
};

// A small generator, so that every thread count and run sees the same cases.
struct sequence {
    uint64_t state;
    uint32_t next() {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<uint32_t>(z ^ (z >> 31));
    }
    float uniform(float lower, float upper) {
        return lower + (upper - lower) * static_cast<float>(next() >> 8) / 16777216.0f;
    }
    int32_t integer(int32_t lower, int32_t upper) {
        return lower + static_cast<int32_t>(next() % static_cast<uint32_t>(upper - lower + 1));
    }
};

// Values that the libraries reject or that test their edges, put into one
// input of a case in three.
constexpr float NAN_VALUE = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_VALUE = std::numeric_limits<float>::infinity();
const float odd_floats[] = {NAN_VALUE, INF_VALUE, -INF_VALUE, 95.0f, -200.0f, 2500.0f, -0.0f, 1e-40f, 3e38f};
const int32_t odd_ints[] = {1949, 2051, 0, 13, 32, 25, 60, -1, INT32_MIN, INT32_MAX};

void site_and_instant(sequence& s, float location[3], int32_t date_time[6], float weather[2]) {
    location[0] = s.uniform(-90.0f, 90.0f);
    location[1] = s.uniform(-180.0f, 180.0f);
    location[2] = static_cast<float>(s.integer(-12, 12));
    date_time[0] = s.integer(1950, 2050);
    date_time[1] = s.integer(1, 12);
    date_time[2] = s.integer(1, 28);
    date_time[3] = s.integer(0, 23);  // day and night
    date_time[4] = s.integer(0, 59);
    date_time[5] = s.integer(0, 59);
    weather[0] = s.uniform(600.0f, 1050.0f);
    weather[1] = s.uniform(-30.0f, 40.0f);
    if (s.next() % 3 == 0) {
        const uint32_t which = s.next() % 11;
        if (which < 3) location[which] = odd_floats[s.next() % 9];
        else if (which < 9) date_time[which - 3] = odd_ints[s.next() % 10];
        else weather[which - 9] = odd_floats[s.next() % 9];
    }
}

kestrum_call make_kestrum_call(uint64_t seed) {
    sequence s{seed};
    kestrum_call c{};
    site_and_instant(s, c.location, c.date_time, c.weather);
    return c;
}

marlux_call make_marlux_call(uint64_t seed) {
    sequence s{seed};
    marlux_call c{};
    c.units = s.integer(1, 3);
    site_and_instant(s, c.location, c.date_time, c.weather);
    const uint32_t surface = s.next() % 3;  // horizontal, tilted, sun-following
    c.surface[0] = surface == 0 ? 0.0f : surface == 1 ? s.uniform(5.0f, 90.0f) : -1.0f;
    c.surface[1] = s.uniform(0.0f, 360.0f);
    c.atmosphere[0] = s.next() % 2 ? -1.0f : s.uniform(0.5f, 2.0f);
    c.atmosphere[1] = s.next() % 2 ? -1.0f : s.uniform(0.5f, 0.8f);
    c.atmosphere[2] = s.next() % 2 ? -1.0f : s.uniform(0.2f, 0.45f);
    c.atmosphere[3] = s.uniform(0.0f, 0.5f);
    c.atmosphere[4] = s.uniform(0.1f, 5.0f);
    c.ground[0] = -1.0f;
    if (s.next() % 2) {
        const float wavelengths[6] = {0.3f, 0.7f, 0.8f, 1.3f, 2.5f, 4.0f};
        for (int i = 0; i < 6; ++i) {
            c.ground[i] = wavelengths[i];
            c.ground[6 + i] = s.uniform(0.05f, 0.5f);
        }
    }
    if (s.next() % 4 == 0) {  // a rejected or unusual model input
        switch (s.next() % 5) {
            case 0: c.units = 0; break;
            case 1: c.atmosphere[3] = s.next() % 2 ? NAN_VALUE : 11.0f; break;
            case 2: c.atmosphere[4] = -1.0f; break;
            case 3: c.atmosphere[1] = 1.0f; break;
            default: c.surface[0] = NAN_VALUE; break;
        }
    }
    return c;
}

// Outputs of two calls, compared as bytes (NaNs included).
bool same_outputs(const kestrum_call& a, const kestrum_call& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_outputs(const marlux_call& a, const marlux_call& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ParallelCalls, EveryResultMatchesTheSameCallMadeAlone) {
    constexpr int THREADS = 16;
    constexpr int CALLS_PER_THREAD = 60;  // of each export
    constexpr int CALLS = THREADS * CALLS_PER_THREAD;

    std::vector<kestrum_call> kestrum_alone(CALLS), kestrum_together(CALLS);
    std::vector<marlux_call> marlux_alone(CALLS), marlux_together(CALLS);
    int rejected = 0;
    for (int k = 0; k < CALLS; ++k) {
        kestrum_alone[k] = kestrum_together[k] = make_kestrum_call(2 * static_cast<uint64_t>(k));
        marlux_alone[k] = marlux_together[k] = make_marlux_call(2 * static_cast<uint64_t>(k) + 1);
        kestrum_alone[k].run();
        marlux_alone[k].run();
        rejected += (kestrum_alone[k].status != 0) + (marlux_alone[k].status != 0);
    }
    // Both kinds of call occur, so both paths run side by side.
    ASSERT_GT(rejected, CALLS / 4);
    ASSERT_LT(rejected, 2 * CALLS - CALLS / 4);

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t, &kestrum_together, &marlux_together] {
            for (int k = t; k < CALLS; k += THREADS) {
                kestrum_together[k].run();
                marlux_together[k].run();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int k = 0; k < CALLS; ++k) {
        EXPECT_TRUE(same_outputs(kestrum_together[k], kestrum_alone[k])) << "kestrum call " << k;
        EXPECT_TRUE(same_outputs(marlux_together[k], marlux_alone[k])) << "marlux call " << k;
    }
}

}  // namespace
