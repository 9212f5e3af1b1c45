// The process's worker threads: never more at once than the CPUs, whatever
// is asked; every call of the task returned when run_on_threads returns;
// none left once idle (the threads of the process read from the system).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "products/worker_pool.h"

namespace {

// The process's threads, as the system counts them (-1 where it does not say).
int process_threads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

TEST(WorkerPool, AtMostTheCpusWhateverIsAskedAndNoneLeftWhenIdle) {
    // A runtime that starts a thread of its own with the process's first
    // other thread (ThreadSanitizer's) starts it now, before the count.
    std::thread([] {}).join();
    const int before = process_threads();
    for (int asked : {2, 7, products::max_batch_threads}) {
        std::mutex guard;
        std::set<std::thread::id> seen;
        std::atomic<int> busy{0}, most{0}, blocks{0};
        products::run_on_threads(asked, [&] {
            // Each call takes blocks until none are left, as the batch loops do.
            while (blocks.fetch_add(1) < 400) {
                const int now = ++busy;
                int high = most.load();
                while (now > high && !most.compare_exchange_weak(high, now)) {
                }
                {
                    std::lock_guard<std::mutex> lock(guard);
                    seen.insert(std::this_thread::get_id());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --busy;
            }
        });
        EXPECT_EQ(busy.load(), 0);  // every call had returned
        EXPECT_GE(blocks.load(), 400);
        EXPECT_LE(static_cast<int>(seen.size()), std::min(asked, products::machine_threads())) << asked;
        EXPECT_LE(most.load(), products::machine_threads()) << asked;
        if (before > 0) {
            EXPECT_LE(process_threads() - before, products::machine_threads() - 1) << asked;
        }
    }
    if (before < 0) GTEST_SKIP() << "the system does not count the process's threads";
    // Idle workers end: within a few of their idle times, none is left.
    for (int k = 0; k < 200 && process_threads() > before; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(products::worker_idle_milliseconds / 4));
    }
    EXPECT_EQ(process_threads(), before);
}

TEST(WorkerPool, OneThreadRunsOnTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    products::run_on_threads(1, [&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

}  // namespace
