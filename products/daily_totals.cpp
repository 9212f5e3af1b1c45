#include "products/daily_totals.h"

#include <algorithm>

namespace products {

daily_totals::daily_totals(std::size_t components) : components_(components), last_values_(components, 0.0) {}

daily_totals::daily_totals(std::size_t components, const date::time_zone& zone)
    : components_(components), zone_(&zone), last_values_(components, 0.0) {}

const zone_day& daily_totals::day_at(std::chrono::sys_seconds instant) {
    if (day_known_ && instant >= day_.start && instant < day_.end) return day_;
    if (zone_ != nullptr) {
        day_ = zone_day_of(*zone_, instant);
    } else {
        const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(instant);
        day_ = zone_day{from_time_point(day), day, day + std::chrono::days(1)};
    }
    day_known_ = true;
    return day_;
}

void daily_totals::add(std::chrono::sys_seconds instant, const double* values) {
    if (started_ && instant > last_instant_) {
        // Split the interval at every midnight it crosses.
        const double span = static_cast<double>((instant - last_instant_).count());
        std::vector<double> from_values = last_values_;
        std::vector<double> to_values(components_);
        std::chrono::sys_seconds from = last_instant_;
        while (from < instant) {
            const zone_day day = day_at(from);
            const std::chrono::sys_seconds to = std::min(day.end, instant);
            if (to == instant) {
                std::copy(values, values + components_, to_values.begin());
            } else {
                const double share = static_cast<double>((to - last_instant_).count()) / span;
                for (std::size_t c = 0; c < components_; ++c) {
                    to_values[c] = last_values_[c] + (values[c] - last_values_[c]) * share;
                }
            }
            add_piece(day, from, to, from_values.data(), to_values.data());
            from = to;
            from_values = to_values;
        }
    }
    started_ = true;
    last_instant_ = instant;
    std::copy(values, values + components_, last_values_.begin());
}

void daily_totals::add_piece(const zone_day& day, std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                             const double* at_from, const double* at_to) {
    if (days_.empty() || to_time_point(days_.back().date) != to_time_point(day.date)) {
        day_total fresh;
        fresh.date = day.date;
        fresh.length_seconds = static_cast<double>((day.end - day.start).count());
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

held_totals::held_totals(std::size_t components) : components_(components) {
    whole_.totals.assign(components, 0.0);
}

void held_totals::add(const civil_time& day, double seconds, const double* values) {
    if (days_.empty() || days_.back().date.year != day.year || days_.back().date.month != day.month ||
        days_.back().date.day != day.day) {
        day_total opened;
        opened.date = {day.year, day.month, day.day, 0, 0, 0};
        opened.totals.assign(components_, 0.0);
        days_.push_back(opened);
    }
    day_total& current = days_.back();
    for (std::size_t c = 0; c < components_; ++c) {
        current.totals[c] += values[c] * seconds;
        whole_.totals[c] += values[c] * seconds;
    }
    current.covered_seconds += seconds;
    whole_.covered_seconds += seconds;
}

}  // namespace products
