// The first calls of the marlux export in a process, made by several threads
// at once, give the same bits as calls made after them: the band-only table
// that the first use fills is complete before any call reads it. A program of
// its own, so that no earlier test has made the first call.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "spectral_fixtures.h"

namespace {

using spectral_test::marlux_call;

marlux_call varied_call(int k) {
    marlux_call call;
    call.units = 1 + k % 3;
    call.surface[0] = (k % 3 == 0) ? -1.0f : 20.0f * static_cast<float>(k % 3);
    call.atmosphere[3] = 0.05f * static_cast<float>(1 + k % 4);
    return call;
}

TEST(FirstUse, ConcurrentFirstCallsMatchLaterOnes) {
    constexpr int threads = 8;
    std::vector<marlux_call> first(threads);
    std::vector<int32_t> status(threads);
    for (int k = 0; k < threads; ++k) first[k] = varied_call(k);

    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k) {
        workers.emplace_back([k, &first, &status, &ready] {
            ready.fetch_add(1);
            while (ready.load() < threads) {
            }
            status[k] = first[k].run();
        });
    }
    for (std::thread& worker : workers) worker.join();

    for (int k = 0; k < threads; ++k) {
        marlux_call later = varied_call(k);
        ASSERT_EQ(later.run(), 0) << k;
        EXPECT_EQ(status[k], 0) << k;
        EXPECT_TRUE(spectral_test::same_spectra(first[k], later)) << k;
    }
}

}  // namespace
