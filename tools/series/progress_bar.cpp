/*
 * Draws a progress line on standard error, going over the old one by means of a carriage return.
 * update skips calls that come too soon after the last drawing, while finish draws regardless, so
 * the full bar is shown at the end.
 */
#include "progress_bar.h"

#include <cstdio>
#include <string>

namespace tools {

progress_bar::progress_bar(std::int64_t total, bool enabled) : total_(total > 0 ? total : 1), enabled_(enabled) {}

void progress_bar::update(std::int64_t done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    draw(done);
}

void progress_bar::finish() {
    if (!enabled_) return;
    draw(total_);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void progress_bar::clear() {
    if (!enabled_ || !drawn_) return;
    std::fprintf(stderr, "\r%80s\r", "");
    drawn_ = false;
}

void progress_bar::draw(std::int64_t done) {
    constexpr int width = 40;
    // With 250 of 1000 rows done this gives 10 marks and 30 dots. `done` must lie between 0 and
    // total_, or one of the two lengths turns negative.
    const int filled = static_cast<int>(done * width / total_);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '.');
    std::fprintf(stderr, "\r[%s] %3d%%  %lld / %lld rows", bar.c_str(), static_cast<int>(done * 100 / total_),
                 static_cast<long long>(done), static_cast<long long>(total_));
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace tools
