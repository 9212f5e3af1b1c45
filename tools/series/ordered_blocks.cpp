#include "ordered_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>
#ifdef __linux__
#include <sched.h>
#endif

#include "output_format.h"
#include "progress_bar.h"

namespace tools {

namespace {

struct slot {
    block_output out;
    std::atomic<std::int64_t> ready{-1};  // the block whose output the slot holds
};

}  // namespace

void block_output::clear() {
    length_ = 0;
    messages.clear();
    stop = false;
}

char* block_output::room(std::size_t count) {
    if (buffer_.size() < length_ + count) buffer_.resize(std::max(length_ + count, 2 * buffer_.size()));
    return buffer_.data() + length_;
}

void block_output::extend(const char* end) { length_ = static_cast<std::size_t>(end - buffer_.data()); }

void block_output::append(std::string_view text) {
    char* at = room(text.size());
    std::copy(text.begin(), text.end(), at);
    extend(at + text.size());
}

int available_cores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

block_outcome run_ordered_blocks(const block_job& job, const block_function& compute, output_sink& sink) {
    block_outcome outcome;
    const std::int64_t per_block = std::max<std::int64_t>(1, job.rows_per_block);
    const std::int64_t blocks = (job.rows + per_block - 1) / per_block;
    if (blocks == 0) return outcome;
    const int workers = static_cast<int>(std::clamp<std::int64_t>(job.threads, 1, blocks));
    progress_bar progress(job.rows, job.progress && job.rows >= job.progress_min_rows && is_terminal(stderr));
    // The writer's own handling of one block; true to go on.
    const auto take = [&](std::int64_t b, const block_output& out) {
        const bool fits = sink.write(out.data());
        if (!out.messages.empty()) {
            progress.clear();
            std::fputs(out.messages.c_str(), stderr);
        }
        outcome.stopped = out.stop;
        outcome.write_failed = !fits;
        if (fits) outcome.rows_written = std::min(job.rows, (b + 1) * per_block);
        if (!fits || out.stop) return false;
        progress.update(outcome.rows_written);
        return true;
    };
    // One thread: each block is computed and written by the calling thread,
    // its text still in that core's cache.
    if (workers == 1) {
        block_output out;
        for (std::int64_t b = 0; b < blocks; ++b) {
            out.clear();
            const std::int64_t first = b * per_block;
            compute(first, std::min(per_block, job.rows - first), out);
            if (!take(b, out)) return outcome;
        }
        progress.finish();
        return outcome;
    }
    const std::int64_t window = std::min<std::int64_t>(blocks, 4 * static_cast<std::int64_t>(workers));
    const std::unique_ptr<slot[]> ring(new slot[static_cast<std::size_t>(window)]);
    std::atomic<std::int64_t> next{0};     // the next block a worker takes
    std::atomic<std::int64_t> written{0};  // blocks the writer has taken
    std::atomic<bool> stop{false};

    auto work = [&] {
        for (;;) {
            const std::int64_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= blocks) return;
            // The slot is free once the writer has taken block b - window.
            for (std::int64_t w = written.load(std::memory_order_acquire); b >= w + window;
                 w = written.load(std::memory_order_acquire)) {
                if (stop.load(std::memory_order_acquire)) return;
                written.wait(w, std::memory_order_acquire);
            }
            if (stop.load(std::memory_order_acquire)) return;
            slot& s = ring[static_cast<std::size_t>(b % window)];
            const std::int64_t first = b * per_block;
            s.out.clear();
            compute(first, std::min(per_block, job.rows - first), s.out);
            s.ready.store(b, std::memory_order_release);
            s.ready.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);

    for (std::int64_t b = 0; b < blocks; ++b) {
        slot& s = ring[static_cast<std::size_t>(b % window)];
        for (std::int64_t r = s.ready.load(std::memory_order_acquire); r != b;
             r = s.ready.load(std::memory_order_acquire)) {
            s.ready.wait(r, std::memory_order_acquire);
        }
        const bool go_on = take(b, s.out);
        if (!go_on) stop.store(true, std::memory_order_release);
        written.store(b + 1, std::memory_order_release);
        written.notify_all();
        if (!go_on) break;
    }
    for (std::thread& t : pool) t.join();
    if (!outcome.stopped && !outcome.write_failed) progress.finish();
    return outcome;
}

}  // namespace tools

namespace tools {

void announce_large_job(const std::string& tool, std::int64_t rows, double bytes_per_row) {
    if (rows <= large_job_rows) return;
    static const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
    double size = static_cast<double>(rows) * bytes_per_row;
    int unit = 0;
    while (size >= 1000.0 && unit < 5) size /= 1000.0, ++unit;
    std::fprintf(stderr, "%s: %lld rows, about %.3g %s of output\n", tool.c_str(), static_cast<long long>(rows),
                 size, units[unit]);
}

}  // namespace tools
