#include "products/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#include <process.h>
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace products {

namespace {

long process_id() {
#if defined(_WIN32)
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

class worker_pool {
public:
    // The process's pool.
    static worker_pool& shared() {
        static std::mutex guard;
        static worker_pool* pool = nullptr;
        std::lock_guard<std::mutex> lock(guard);
        // After a fork the old pool's threads do not exist in this process:
        // leave its object alone (its mutexes may be held) and make a new one.
        if (pool == nullptr || pool->owner_ != process_id()) pool = new worker_pool();
        return *pool;
    }

    void run(int threads, const std::function<void()>& task) {
        const int wanted = std::min(threads, machine_threads()) - 1;
        if (wanted <= 0) {
            task();
            return;
        }
        // One caller at a time: two batches from two threads take turns
        // rather than share the workers.
        std::lock_guard<std::mutex> one_batch(batch_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            // Workers that are waiting take the calls; the rest are started.
            int calls = wanted;
            while (alive_ < calls) {
                if (!start_worker()) {
                    calls = alive_;  // the system refuses more: run on those there are
                    break;
                }
                ++alive_;
            }
            pending_ = calls;
            unfinished_ = calls;
        }
        wake_.notify_all();
        task();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return unfinished_ == 0; });
        task_ = nullptr;
    }

private:
    worker_pool() : owner_(process_id()) {}

    // A worker started, detached. On POSIX systems straight from the thread
    // library: a worker thread then never calls malloc or free, so that it
    // makes the C library keep no heap of its own for it (a reserve of
    // address space each, which outlives the thread).
    bool start_worker() {
#if defined(_WIN32)
        try {
            std::thread([this] { serve(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
#else
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t worker;
        const bool started = pthread_create(&worker, &attributes, &worker_pool::serve_thread, this) == 0;
        pthread_attr_destroy(&attributes);
        return started;
#endif
    }

#if !defined(_WIN32)
    static void* serve_thread(void* pool) {
        static_cast<worker_pool*>(pool)->serve();
        return nullptr;
    }
#endif

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (!wake_.wait_for(lock, std::chrono::milliseconds(worker_idle_milliseconds),
                                [this] { return pending_ > 0; })) {
                --alive_;  // idle: the thread ends, and its stack goes with it
                return;
            }
            --pending_;
            const std::function<void()>* task = task_;
            lock.unlock();
            (*task)();
            lock.lock();
            if (--unfinished_ == 0) done_.notify_one();
        }
    }

    const long owner_;
    std::mutex batch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    int alive_ = 0;                 // workers that exist, busy or waiting
    const std::function<void()>* task_ = nullptr;
    int pending_ = 0;               // calls of the task no worker has taken yet
    int unfinished_ = 0;            // calls of the task not yet returned
};

}  // namespace

int machine_threads() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void run_on_threads(int threads, const std::function<void()>& task) {
    if (threads <= 1) {
        task();
        return;
    }
    worker_pool::shared().run(threads, task);
}

}  // namespace products
