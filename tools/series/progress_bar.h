// A one-line progress bar on standard error, redrawn at most ten times a
// second; drawn only when the caller enables it (usually: standard error is a
// terminal and the job is long enough to need one).
#pragma once

#include <chrono>
#include <cstdint>

namespace tools {

class progress_bar {
public:
    progress_bar(std::int64_t total, bool enabled);
    void update(std::int64_t done);
    // Draws the full bar and ends its line.
    void finish();
    // Blanks the bar's line, so that a message can take it.
    void clear();

private:
    void draw(std::int64_t done);
    std::int64_t total_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace tools
