// Calls of the marlux export on several threads at once, each with its own
// arrays, give the same bits as the same calls made one after another.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "spectral_fixtures.h"

namespace {

using spectral_test::marlux_call;

// Call k differs from its neighbours in site, hour, surface, units and
// atmosphere, so values left over from another call would show.
marlux_call varied_call(int k) {
    marlux_call call;
    call.units = 1 + k % 3;
    call.location[0] = -60.0f + 15.0f * static_cast<float>(k % 9);
    call.date_time[1] = 1 + k % 12;
    call.date_time[3] = 8 + k % 9;
    call.surface[0] = (k % 4 == 0) ? -1.0f : 10.0f * static_cast<float>(k % 4);
    call.atmosphere[2] = (k % 2 == 0) ? -1.0f : 0.32f;
    call.atmosphere[3] = 0.05f * static_cast<float>(1 + k % 5);
    call.atmosphere[4] = 0.5f + 0.5f * static_cast<float>(k % 6);
    return call;
}

bool same_outputs(const marlux_call& a, const marlux_call& b) {
    return spectral_test::same_spectra(a, b) && std::memcmp(a.sun_angles, b.sun_angles, sizeof a.sun_angles) == 0 &&
           std::memcmp(a.air_masses, b.air_masses, sizeof a.air_masses) == 0 &&
           std::memcmp(a.day_numbers, b.day_numbers, sizeof a.day_numbers) == 0;
}

TEST(Concurrency, ParallelCallsMatchSequentialOnes) {
    constexpr int threads = 8;
    constexpr int calls_per_thread = 25;
    constexpr int calls = threads * calls_per_thread;

    std::vector<marlux_call> sequential(calls), parallel(calls);
    std::vector<int32_t> sequential_status(calls), parallel_status(calls);
    for (int k = 0; k < calls; ++k) {
        sequential[k] = varied_call(k);
        sequential_status[k] = sequential[k].run();
        parallel[k] = varied_call(k);
    }

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &parallel, &parallel_status] {
            for (int k = t; k < calls; k += threads) parallel_status[k] = parallel[k].run();
        });
    }
    for (std::thread& worker : workers) worker.join();

    for (int k = 0; k < calls; ++k) {
        EXPECT_EQ(sequential_status[k], 0) << k;
        EXPECT_EQ(parallel_status[k], sequential_status[k]) << k;
        EXPECT_TRUE(same_outputs(parallel[k], sequential[k])) << k;
    }
}

}  // namespace
