// A pool of worker threads that the batch loops share, kept for the life of
// the process and grown to the largest thread count asked for.
//
// run(threads, task) calls task() on `threads` threads at once (the caller's
// thread is one of them) and returns when every call has returned. Work is
// handed out by the task itself (an atomic counter of blocks), so which thread
// computes which element never changes a result.
//
// A process made by fork() inherits the pool's bookkeeping but not its
// threads; the pool notices the new process id and starts afresh.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace batch {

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
        grow(threads - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            pending_ = threads - 1;
            unfinished_ = threads - 1;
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

    void grow(int workers) {
        while (static_cast<int>(workers_.size()) < workers) {
            workers_.emplace_back([this] { serve(); });
            workers_.back().detach();
        }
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
    std::vector<std::thread> workers_;
    const std::function<void()>* task_ = nullptr;
    int pending_ = 0;
    int unfinished_ = 0;
    unsigned long generation_ = 0;
};

}  // namespace batch
