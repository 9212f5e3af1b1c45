#include "products/daily_totals.h"

#include <algorithm>

namespace tools {

namespace {

std::chrono::sys_days day_of(std::chrono::sys_seconds instant) {
    return std::chrono::floor<std::chrono::days>(instant);
}

}  // namespace

daily_totals::daily_totals(std::size_t components) : components_(components), last_values_(components, 0.0) {}

void daily_totals::add(std::chrono::sys_seconds instant, const double* values) {
    if (started_ && instant > last_instant_) {
        // Split the interval at every midnight it crosses.
        const double span = static_cast<double>((instant - last_instant_).count());
        std::vector<double> from_values = last_values_;
        std::vector<double> to_values(components_);
        std::chrono::sys_seconds from = last_instant_;
        while (from < instant) {
            const std::chrono::sys_seconds midnight = day_of(from) + std::chrono::days(1);
            const std::chrono::sys_seconds to = std::min(midnight, instant);
            if (to == instant) {
                std::copy(values, values + components_, to_values.begin());
            } else {
                const double share = static_cast<double>((to - last_instant_).count()) / span;
                for (std::size_t c = 0; c < components_; ++c) {
                    to_values[c] = last_values_[c] + (values[c] - last_values_[c]) * share;
                }
            }
            add_piece(from, to, from_values.data(), to_values.data());
            from = to;
            from_values = to_values;
        }
    }
    started_ = true;
    last_instant_ = instant;
    std::copy(values, values + components_, last_values_.begin());
}

void daily_totals::add_piece(std::chrono::sys_seconds from, std::chrono::sys_seconds to, const double* at_from,
                             const double* at_to) {
    const std::chrono::sys_seconds day = day_of(from);
    if (days_.empty() || to_time_point(days_.back().date) != day) {
        day_total fresh;
        fresh.date = from_time_point(day);
        fresh.totals.assign(components_, 0.0);
        days_.push_back(fresh);
    }
    day_total& current = days_.back();
    const double seconds = static_cast<double>((to - from).count());
    current.covered_seconds += seconds;
    for (std::size_t c = 0; c < components_; ++c) current.totals[c] += 0.5 * seconds * (at_from[c] + at_to[c]);
}

std::vector<day_total> daily_totals::days() const { return days_; }

day_total daily_totals::whole() const {
    day_total sum;
    sum.totals.assign(components_, 0.0);
    if (!days_.empty()) sum.date = days_.front().date;
    for (const day_total& day : days_) {
        sum.covered_seconds += day.covered_seconds;
        for (std::size_t c = 0; c < components_; ++c) sum.totals[c] += day.totals[c];
    }
    return sum;
}

}  // namespace tools
