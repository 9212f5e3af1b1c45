// A job of many rows computed in blocks on several threads and written
// strictly in order. Each block goes into a buffer of its own slot, which is
// reused once the writer has taken it, so a long job runs without a lock or an
// allocation per row; at most a few blocks per thread wait ahead of the writer,
// which bounds the memory a long job takes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output_sink.h"

namespace tools {

// What one block produced: its text, messages for standard error (written in
// order with the blocks), and whether the job stops after this block. The
// text's buffer keeps its size from one use of the slot to the next, so a
// block is written without an allocation once the buffer has grown.
class block_output {
public:
    // Empties the text and the messages, and clears `stop`.
    void clear();
    // Room for `count` more characters at the end of the text; write them,
    // then hand the end of what was written to `extend`.
    char* room(std::size_t count);
    void extend(const char* end);
    void append(std::string_view text);
    std::string_view data() const { return {buffer_.get(), length_}; }

    std::string messages;
    bool stop = false;

private:
    // Grown without being filled: a block writes every character it uses.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
};

// Computes rows [first, first + count) into `out`, which the runner has
// cleared. Called on several threads at once.
using block_function = std::function<void(std::int64_t first, std::int64_t count, block_output& out)>;

struct block_job {
    std::int64_t rows = 0;
    std::int64_t rows_per_block = 1024;
    int threads = 1;
    // The progress bar is drawn on standard error when it is a terminal, the
    // job has at least this many rows and `progress` is set.
    std::int64_t progress_min_rows = 0;
    bool progress = true;
};

struct block_outcome {
    bool stopped = false;       // a block asked to stop; the rows before it and its own were written
    bool write_failed = false;  // the sink failed; the job ended there
    std::int64_t rows_written = 0;
};

block_outcome run_ordered_blocks(const block_job& job, const block_function& compute, output_sink& sink);

// The cores this process may run on (its affinity mask, as a container or
// taskset limits it), at least 1.
int available_cores();

}  // namespace tools

namespace tools {

// Series longer than this many rows are announced before they start.
constexpr std::int64_t large_job_rows = 10'000'000;

// Above large_job_rows: prints "<tool>: N rows, about S of output" on
// standard error, with S estimated from `bytes_per_row`.
void announce_large_job(const std::string& tool, std::int64_t rows, double bytes_per_row);

}  // namespace tools
