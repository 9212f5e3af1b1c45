// A one-line progress bar on standard error, redrawn at most ten times a
// second; drawn only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace tools {

class progress_bar {
public:
    // enabled: draw at all (the caller decides, usually is_terminal(stderr)).
    progress_bar(std::int64_t total, bool enabled);
    void update(std::int64_t done);
    // Draws the full bar and ends its line.
    void finish();

private:
    void draw(std::int64_t done);
    std::int64_t total_;
    bool enabled_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace tools
