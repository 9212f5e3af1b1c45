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
    if (capacity_ < length_ + count) {
        const std::size_t capacity = std::max(length_ + count, 2 * capacity_);
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::copy(buffer_.get(), buffer_.get() + length_, grown.get());
        buffer_ = std::move(grown);
        capacity_ = capacity;
    }
    return buffer_.get() + length_;
}

void block_output::extend(const char* end) { length_ = static_cast<std::size_t>(end - buffer_.get()); }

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
    std::atomic<std::int64_t> written{0};  // blocks written to the sink
    std::atomic<bool> stop{false};
    // Held by the one thread that writes, in order, the blocks that are ready.
    // There is no writer thread of its own: the thread that finishes a block
    // writes it and every ready block after it when it can take this role,
    // so the job runs on exactly `workers` threads, the calling one included.
    std::atomic<bool> writing{false};

    const auto write_ready = [&] {
        for (;;) {
            if (writing.exchange(true)) return;  // another thread writes them
            for (std::int64_t b = written.load(std::memory_order_relaxed); b < blocks; ++b) {
                slot& s = ring[static_cast<std::size_t>(b % window)];
                if (s.ready.load() != b || stop.load(std::memory_order_relaxed)) break;
                const bool go_on = take(b, s.out);
                if (!go_on) stop.store(true);
                written.store(b + 1);
                written.notify_all();
                if (!go_on) break;
            }
            writing.store(false);
            // A block finished while the role was held here, whose thread
            // found the role taken, is written on the next round. (The stores
            // and loads here and of `ready` are sequentially consistent, so
            // either that thread takes the role or this one sees its block.)
            const std::int64_t w = written.load();
            if (w >= blocks || stop.load()) return;
            if (ring[static_cast<std::size_t>(w % window)].ready.load() != w) return;
        }
    };
    const auto work = [&] {
        for (;;) {
            const std::int64_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= blocks) return;
            // The slot is free once block b - window has been written.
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
            s.ready.store(b);
            write_ready();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers - 1));
    for (int i = 1; i < workers; ++i) pool.emplace_back(work);
    work();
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
