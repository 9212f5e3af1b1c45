/*
 * Integrates sampled quantities over civil days and picks the instants at which a daylight
 * integral needs its samples. One accumulator joins successive samples with straight lines and
 * splits them at midnight; the other takes values held constant for a given time. Both compare a
 * new piece only with the newest day, so input must come in time order. For daylight, days are
 * walked in turn, cut into spans by a phase callback and filled with Gauss-Legendre nodes. Time is
 * in seconds throughout, so integrals come out as value times seconds.
 */
#include "products/daily_totals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace products {

// With no zone given, days run from midnight to midnight UTC.
daily_totals::daily_totals(std::size_t components) : components_(components), last_values_(components, 0.0) {}

// Only the zone's address is kept, so the zone must outlive this object.
daily_totals::daily_totals(std::size_t components, const date::time_zone& zone)
    : components_(components), zone_(&zone), last_values_(components, 0.0) {}

// Keeps the last day found, so the zone is consulted again only when an instant leaves it. The
// reference is to that member and a later call may overwrite it, so add takes a copy.
const zone_day& daily_totals::day_at(std::chrono::sys_seconds instant) {
    // The end is exclusive: an instant exactly at midnight belongs to the day it begins. The loop
    // in add needs this to move on after a split.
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
    // The first sample only sets the starting point. A repeated instant adds no area but replaces
    // the stored values, so a series can jump there.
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
                // The share is measured from the previous sample, not from the start of this
                // piece. With 10 at 22:00 and 30 at 02:00, midnight has share 0.5 and value 20;
                // the days receive 108000 and 180000, together the 288000 of the unsplit
                // trapezoid.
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
        // Taken from the day's own bounds, since a zone's clock change can make a day 82800 or
        // 90000 seconds long.
        fresh.length_seconds = static_cast<double>((day.end - day.start).count());
        fresh.totals.assign(components_, 0.0);
        days_.push_back(fresh);
    }
    day_total& current = days_.back();
    const double seconds = static_cast<double>((to - from).count());
    current.covered_seconds += seconds;
    // Trapezoid rule: the mean of the two end values times the duration.
    for (std::size_t c = 0; c < components_; ++c) current.totals[c] += 0.5 * seconds * (at_from[c] + at_to[c]);
}

std::vector<day_total> daily_totals::days() const { return days_; }

// Summed afresh from the days at each call. With no days yet, the totals are zeros and the date
// keeps its default.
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
    // Only year, month and day are compared, so callers may pass any time of day; the stored date
    // is set to midnight.
    if (days_.empty() || days_.back().date.year != day.year || days_.back().date.month != day.month ||
        days_.back().date.day != day.day) {
        day_total opened;
        opened.date = {day.year, day.month, day.day, 0, 0, 0};
        opened.totals.assign(components_, 0.0);
        days_.push_back(opened);
    }
    day_total& current = days_.back();
    for (std::size_t c = 0; c < components_; ++c) {
        // A value of 500 held for 3600 seconds adds 1800000, to the day and to the running whole
        // alike.
        current.totals[c] += values[c] * seconds;
        whole_.totals[c] += values[c] * seconds;
    }
    current.covered_seconds += seconds;
    whole_.covered_seconds += seconds;
}

zone_day day_containing(const date::time_zone* zone, std::chrono::sys_seconds instant) {
    if (zone != nullptr) return zone_day_of(*zone, instant);
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(instant);
    return zone_day{from_time_point(day), day, day + std::chrono::days(1)};
}

quadrature_rule gauss_legendre(int count) {
    quadrature_rule rule;
    if (count < 1) return rule;
    rule.nodes.resize(static_cast<std::size_t>(count));
    rule.weights.resize(static_cast<std::size_t>(count));
    const double n = count;
    // The roots pair up about 0: find those of the upper half (from the
    // largest down) and mirror them.
    for (int i = 0; i < (count + 1) / 2; ++i) {
        double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        double derivative = 0.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            // P_n(x) and P_(n-1)(x) by the three-term recurrence.
            double p = 1.0;
            double previous = 0.0;
            for (int k = 1; k <= count; ++k) {
                const double older = previous;
                previous = p;
                p = ((2.0 * k - 1.0) * x * previous - (k - 1.0) * older) / k;
            }
            // The derivative follows from the two polynomials just computed. The roots lie
            // strictly inside (-1, 1), so the divisor is not zero there.
            derivative = n * (x * p - previous) / (x * x - 1.0);
            const double step = p / derivative;
            x -= step;
            if (std::fabs(step) <= 1e-16) break;
        }
        const double weight = 2.0 / ((1.0 - x * x) * derivative * derivative);
        const std::size_t upper = static_cast<std::size_t>(count - 1 - i);
        const std::size_t lower = static_cast<std::size_t>(i);
        rule.nodes[upper] = x;
        rule.nodes[lower] = -x;
        rule.weights[upper] = weight;
        rule.weights[lower] = weight;
    }
    // With an odd count the middle root is its own mirror image; setting it to 0 removes the
    // rounding left by the iteration.
    if (count % 2 == 1) rule.nodes[static_cast<std::size_t>(count / 2)] = 0.0;
    return rule;
}

// Phase 0 means the sun is down. A phase that begins and ends between two probes goes unseen, so
// the probe must be shorter than the briefest phase that matters.
std::vector<phase_span> sunlit_spans(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                     std::int64_t probe, const std::function<int(std::chrono::sys_seconds)>& phase) {
    std::vector<phase_span> spans;
    if (!(to > from)) return spans;
    // A probe of zero or less would keep the outer loop from advancing.
    probe = std::max<std::int64_t>(probe, 1);
    const auto seconds = [](std::chrono::sys_seconds t) { return static_cast<double>(t.time_since_epoch().count()); };
    const double start = seconds(from);
    const double end = seconds(to);
    int was = phase(from);
    double opened = start;  // where the span of phase `was` began, when the sun is up
    std::chrono::sys_seconds at = from;
    while (at < to) {
        const std::chrono::sys_seconds next = std::min(to, at + std::chrono::seconds(probe));
        int now = phase(next);
        // Each change between the probes, the first one first: `low` is the
        // last second in the old phase.
        while (now != was) {
            std::chrono::sys_seconds low = at;
            std::chrono::sys_seconds high = next;
            int high_phase = now;
            while (high - low > std::chrono::seconds(1)) {
                const std::chrono::sys_seconds middle = low + (high - low) / 2;
                const int middle_phase = phase(middle);
                if (middle_phase == was) {
                    low = middle;
                } else {
                    high = middle;
                    high_phase = middle_phase;
                }
            }
            // The change is placed midway between the two seconds: if 100 is the last second of
            // the old phase, the span ends at 100.5.
            const double change = std::clamp(seconds(low) + 0.5, start, end);
            // A change between two nonzero phases also closes a span, so no span straddles it.
            if (was != 0) spans.push_back({opened, change});
            opened = change;
            was = high_phase;
            at = high;
        }
        at = next;
    }
    if (was != 0 && end > opened) spans.push_back({opened, end});
    return spans;
}

std::vector<quadrature_node> span_nodes(const phase_span& span, const quadrature_rule& rule, double longest_piece) {
    std::vector<quadrature_node> nodes;
    const double length = span.to - span.from;
    if (!(length > 0.0) || rule.nodes.empty()) return nodes;
    // A span of 10000 seconds with a longest piece of 3600 becomes three pieces of about 3333
    // seconds.
    const double pieces = std::max(1.0, std::ceil(length / longest_piece));
    const double piece = length / pieces;
    const double lowest = std::floor(span.from);
    const double highest = std::ceil(span.to);
    for (int p = 0; p < static_cast<int>(pieces); ++p) {
        const double half = 0.5 * piece;
        const double middle = span.from + piece * p + half;
        for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
            // The phase callback and the nodes work in whole seconds. For a span from 100.5 to
            // 200.5, rounding gives 101 to 200, all within the phase.
            const double t = std::clamp(std::round(middle + half * rule.nodes[i]), lowest, highest);
            nodes.push_back({std::chrono::sys_seconds{std::chrono::seconds{static_cast<std::int64_t>(t)}},
                             half * rule.weights[i]});
        }
    }
    return nodes;
}

std::vector<day_nodes> daylight_nodes(std::chrono::sys_seconds first, std::chrono::sys_seconds last,
                                      const date::time_zone* zone, const daylight_rule& rule,
                                      const std::function<int(std::chrono::sys_seconds)>& phase) {
    std::vector<day_nodes> days;
    if (!(last > first)) return days;
    const quadrature_rule on_piece = gauss_legendre(rule.nodes_per_piece);
    zone_day day = day_containing(zone, first);
    while (day.start < last) {
        const std::chrono::sys_seconds from = std::max(day.start, first);
        const std::chrono::sys_seconds to = std::min(day.end, last);
        // A day without sun is still added, with its covered time and no nodes.
        if (to > from) {
            day_nodes out;
            out.day = day;
            out.covered_seconds = static_cast<double>((to - from).count());
            for (const phase_span& span : sunlit_spans(from, to, rule.probe, phase)) {
                const std::vector<quadrature_node> nodes = span_nodes(span, on_piece, rule.longest_piece);
                out.nodes.insert(out.nodes.end(), nodes.begin(), nodes.end());
            }
            days.push_back(std::move(out));
        }
        // The exclusive end of one day is the first instant of the next, so this steps on by one
        // day whatever its length.
        day = day_containing(zone, day.end);
    }
    return days;
}

}  // namespace products
