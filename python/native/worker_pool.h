// A pool of worker threads that the batch loops share, kept for the life of
// the process and grown to the largest thread count asked for (at most
// max_threads, the commands' own cap).
//
// run(threads, task) calls task() on `threads` threads at once (the caller's
// thread is one of them) and returns when every call has returned. Where the
// system refuses another thread (a limit on processes or address space), the
// batch runs on the threads the pool already has. Work is
// handed out by the task itself (an atomic counter of blocks), so which thread
// computes which element never changes a result.
//
// A process made by fork() inherits the pool's bookkeeping but not its
// threads; the pool notices the new process id and starts afresh.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace batch {

// The most threads one batch may ask for.
constexpr int max_threads = 4096;

class worker_pool {
public:
    // The process's pool.
    static worker_pool& shared() {
        static std::mutex guard;
        static worker_pool* pool = nullptr;
        std::lock_guard<std::mutex> lock(guard);
        // After a fork the old pool's threads do not exist in this process:
        // leave its object alone (its mutexes may be held) and make a new one.
        if (pool == nullptr || pool->owner_ != ::getpid()) pool = new worker_pool();
        return *pool;
    }

    void run(int threads, const std::function<void()>& task) {
        if (threads <= 1) {
            task();
            return;
        }
        // One caller at a time: two batches from two Python threads take
        // turns rather than share the workers.
        std::lock_guard<std::mutex> one_batch(batch_);
        const int workers = grow(std::min(threads, max_threads) - 1);
        if (workers == 0) {
            task();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            pending_ = workers;
            unfinished_ = workers;
            ++generation_;
        }
        wake_.notify_all();
        task();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return unfinished_ == 0; });
        task_ = nullptr;
    }

private:
    worker_pool() : owner_(::getpid()) {}

    // Up to `workers` threads started; returns how many there are for this batch.
    int grow(int workers) {
        while (started_ < workers) {
            try {
                std::thread worker([this] { serve(); });
                worker.detach();
            } catch (const std::system_error&) {
                break;
            }
            ++started_;
        }
        return std::min(workers, started_);
    }

    void serve() {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen && pending_ > 0; });
            seen = generation_;
            --pending_;
            const std::function<void()>* task = task_;
            lock.unlock();
            (*task)();
            lock.lock();
            if (--unfinished_ == 0) done_.notify_one();
        }
    }

    const pid_t owner_;
    std::mutex batch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    int started_ = 0;
    const std::function<void()>* task_ = nullptr;
    int pending_ = 0;
    int unfinished_ = 0;
    unsigned long generation_ = 0;
};

}  // namespace batch
