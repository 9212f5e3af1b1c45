// Daily totals: the trapezoid rule in time, with intervals split at midnight
// and days counted only where the series covers them.
#include <chrono>
#include <cmath>
#include <numbers>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "products/daily_totals.h"

namespace {

using std::chrono::hours;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

constexpr sys_days june_21 = sys_days{std::chrono::year{2026} / 6 / 21};

struct sample {
    sys_seconds at;
    double value;
};

struct expected_day {
    int day;  // of June
    double hours;
    double total;  // value x seconds
};

TEST(DailyTotals, DaysAreIntegratedOverWhatTheSeriesCovers) {
    const sys_seconds d21 = june_21;
    std::vector<sample> every_10_minutes;
    for (int k = 0; k <= 2 * 144; ++k) every_10_minutes.push_back({d21 + std::chrono::minutes(10 * k), 1.0});
    const struct {
        const char* name;
        std::vector<sample> samples;
        std::vector<expected_day> days;
    } cases[] = {
        // Two whole days of a constant: the last sample, 23 June 00:00, closes
        // the 22nd and opens no day of its own.
        {"two whole days at 10 minutes", every_10_minutes, {{21, 24, 86400}, {22, 24, 86400}}},
        {"part of one day", {{d21 + hours(6), 2.0}, {d21 + hours(18), 2.0}}, {{21, 12, 2 * 12 * 3600.0}}},
        // A ramp from 0 at 23:00 to 2 at 01:00 crosses midnight at 1.
        {"interval across midnight", {{d21 + hours(23), 0.0}, {d21 + hours(25), 2.0}},
         {{21, 1, 0.5 * 3600}, {22, 1, 1.5 * 3600}}},
        // A step of two days, a ramp of 1 per hour, splits into three pieces.
        {"a step longer than a day", {{d21 + hours(12), 0.0}, {d21 + hours(60), 48.0}},
         {{21, 12, 6.0 * 12 * 3600}, {22, 24, 24.0 * 24 * 3600}, {23, 12, 42.0 * 12 * 3600}}},
        {"a single sample covers nothing", {{d21 + hours(12), 5.0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        products::daily_totals totals(1);
        for (const sample& s : c.samples) totals.add(s.at, &s.value);
        const std::vector<products::day_total> days = totals.days();
        ASSERT_EQ(days.size(), c.days.size());
        double sum = 0.0;
        for (std::size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].date.year, 2026);
            EXPECT_EQ(days[i].date.month, 6);
            EXPECT_EQ(days[i].date.day, c.days[i].day);
            EXPECT_DOUBLE_EQ(days[i].covered_seconds, c.days[i].hours * 3600.0);
            EXPECT_NEAR(days[i].totals[0], c.days[i].total, 1e-9 * c.days[i].total);
            sum += c.days[i].total;
        }
        EXPECT_NEAR(totals.whole().totals[0], sum, 1e-9 * sum);
    }
}

TEST(DailyTotals, ComponentsAreIntegratedSeparately) {
    products::daily_totals totals(2);
    const double morning[2] = {0.0, 100.0};
    const double noon[2] = {800.0, 100.0};
    totals.add(sys_seconds{june_21} + hours(6), morning);
    totals.add(sys_seconds{june_21} + hours(12), noon);
    const products::day_total day = totals.whole();
    EXPECT_DOUBLE_EQ(day.totals[0], 400.0 * 6 * 3600);
    EXPECT_DOUBLE_EQ(day.totals[1], 100.0 * 6 * 3600);
}

// Held samples: each hour of a weather file stands for its whole hour, on the
// day it names; a day that comes back after another (a typical year's months
// from different years) is a day of its own, and the whole is every sample's.
TEST(HeldTotals, EachSampleCountsItsSpanOnItsDay) {
    const struct {
        products::civil_time day;
        double values[2];
    } samples[] = {
        {{2001, 6, 21, 0, 0, 0}, {100.0, 1.0}},
        {{2001, 6, 21, 0, 0, 0}, {300.0, 2.0}},
        {{2001, 6, 22, 0, 0, 0}, {50.0, 4.0}},
        {{1998, 7, 1, 0, 0, 0}, {10.0, 8.0}},
        {{2001, 6, 21, 0, 0, 0}, {1.0, 16.0}},
    };
    products::held_totals totals(2);
    for (const auto& s : samples) totals.add(s.day, 3600.0, s.values);
    const struct {
        int year, month, day;
        double hours, first, second;
    } expected[] = {
        {2001, 6, 21, 2, 400.0 * 3600, 3.0 * 3600},
        {2001, 6, 22, 1, 50.0 * 3600, 4.0 * 3600},
        {1998, 7, 1, 1, 10.0 * 3600, 8.0 * 3600},
        {2001, 6, 21, 1, 1.0 * 3600, 16.0 * 3600},
    };
    const std::vector<products::day_total>& days = totals.days();
    ASSERT_EQ(days.size(), std::size(expected));
    for (std::size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(days[i].date.year, expected[i].year);
        EXPECT_EQ(days[i].date.month, expected[i].month);
        EXPECT_EQ(days[i].date.day, expected[i].day);
        EXPECT_EQ(days[i].covered_seconds, expected[i].hours * 3600.0);
        EXPECT_EQ(days[i].totals[0], expected[i].first);
        EXPECT_EQ(days[i].totals[1], expected[i].second);
    }
    EXPECT_EQ(totals.whole().covered_seconds, 5 * 3600.0);
    EXPECT_EQ(totals.whole().totals[0], 461.0 * 3600);
    EXPECT_EQ(totals.whole().totals[1], 31.0 * 3600);
}

// The Gauss-Legendre rule of n nodes integrates every polynomial of degree
// up to 2n - 1 exactly on -1..1 (x^k integrates to 2 / (k + 1) for even k,
// 0 for odd), and its nodes lie inside, ascending, mirrored about 0.
TEST(DaylightNodes, GaussLegendreIsExactForPolynomialsOfItsDegree) {
    for (int n : {1, 2, 5, 20, 40}) {
        SCOPED_TRACE(n);
        const products::quadrature_rule rule = products::gauss_legendre(n);
        ASSERT_EQ(rule.nodes.size(), static_cast<std::size_t>(n));
        for (int k = 0; k <= 2 * n - 1; ++k) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i) sum += rule.weights[i] * std::pow(rule.nodes[i], k);
            EXPECT_NEAR(sum, k % 2 == 0 ? 2.0 / (k + 1) : 0.0, 1e-13) << "x^" << k;
        }
        for (int i = 0; i < n; ++i) {
            EXPECT_GT(rule.nodes[i], -1.0);
            EXPECT_LT(rule.nodes[i], 1.0);
            EXPECT_EQ(rule.nodes[i], -rule.nodes[n - 1 - i]);
            if (i > 0) {
                EXPECT_LT(rule.nodes[i - 1], rule.nodes[i]);
            }
        }
    }
}

// The spans of daylight: a change of phase between two probes is found to
// the second and counts half of it; a span open at either end of the range
// runs to that end; the sun down gives none.
TEST(DaylightNodes, SpansFollowThePhasesToTheSecond) {
    using std::chrono::seconds;
    const sys_seconds t0 = june_21;
    // Up at 1000 s, behind the plane from 3000 s, down at 5000 s (the last
    // lit second 4999).
    const auto phase = [t0](sys_seconds t) {
        const auto s = (t - t0).count();
        return s < 1000 ? 0 : s < 3000 ? 1 : s < 5000 ? 2 : 0;
    };
    const double base = static_cast<double>(t0.time_since_epoch().count());
    const struct {
        const char* name;
        int from, to;
        std::vector<std::pair<double, double>> spans;  // seconds after t0
    } cases[] = {
        {"a whole day's light", 0, 7200, {{999.5, 2999.5}, {2999.5, 4999.5}}},
        {"starting in the light", 2000, 7200, {{2000, 2999.5}, {2999.5, 4999.5}}},
        {"ending in the light", 0, 4000, {{999.5, 2999.5}, {2999.5, 4000}}},
        {"all dark", 5000, 9000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spans = products::sunlit_spans(t0 + seconds(c.from), t0 + seconds(c.to), 600, phase);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].from - base, c.spans[i].first);
            EXPECT_EQ(spans[i].to - base, c.spans[i].second);
        }
    }
}

// A smooth curve over a span (a half sine, as a day's light roughly is),
// integrated by the rule's nodes at whole seconds, against its integral,
// 2 L / pi; the weights add up to the span.
TEST(DaylightNodes, NodesIntegrateASmoothDayToItsIntegral) {
    const sys_seconds t0 = june_21;
    const double base = static_cast<double>(t0.time_since_epoch().count());
    const products::phase_span span{base + 21000.5, base + 65000.5};  // 12.2 hours
    const double length = span.to - span.from;
    for (double piece : {length, 6 * 3600.0}) {
        const auto nodes = products::span_nodes(span, products::gauss_legendre(20), piece);
        double weights = 0.0;
        double integral = 0.0;
        for (const auto& node : nodes) {
            const double t = static_cast<double>(node.at.time_since_epoch().count());
            EXPECT_EQ(t, std::floor(t));
            weights += node.weight;
            integral += node.weight * std::sin(std::numbers::pi * (t - span.from) / length);
        }
        EXPECT_NEAR(weights, length, 1e-9);
        EXPECT_NEAR(integral / (2.0 * length / std::numbers::pi), 1.0, 2e-5) << piece;
    }
}

}  // namespace
