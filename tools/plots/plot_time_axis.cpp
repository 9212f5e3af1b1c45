#include "plot_time_axis.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <plplot.h>
#include <vector>

#include "plot_page.h"
#include "products/civil_time.h"

namespace tools {

namespace {

// Ticks at a fixed spacing, which PLplot lays out and labels itself, or at
// the first of every `months`-th month, drawn here.
struct time_axis {
    const char* format = "%H:%M";
    double tick = 0.0;  // seconds
    int months = 0;
};

// At most `labels` labels.
time_axis time_axis_for(double span, int labels) {
    const double hours = span / 3600.0;
    if (hours <= 30.0) return {"%H:%M", 3 * 3600.0, 0};
    if (hours <= 72.0) return {"%m-%d %Hh", 12 * 3600.0, 0};
    const double days = hours / 24.0;
    if (days <= 62.0) {
        // Whole days, at most about a dozen labels.
        for (const double step : {1.0, 2.0, 7.0}) {
            if (days / step <= labels) return {"%m-%d", step * 86400.0, 0};
        }
        return {"%m-%d", 14 * 86400.0, 0};
    }
    for (const int step : {1, 2, 3, 6, 12, 24, 60, 120}) {
        if (days / 30.44 / step <= labels) return {"%Y-%m", 0.0, step};
    }
    return {"%Y", 0.0, 240};
}

double seconds_of(std::int32_t year, std::int32_t month) {
    products::civil_time t{};
    t.year = year;
    t.month = month;
    t.day = 1;
    return static_cast<double>(products::to_time_point(t).time_since_epoch().count());
}

// The first of every `step`-th month (counted from January of year 0) in
// [x_min, x_max], with its "YYYY-MM".
struct month_tick {
    double seconds;
    char text[16];
};

std::vector<month_tick> month_ticks(double x_min, double x_max, int step) {
    const products::civil_time first =
        products::from_time_point(std::chrono::sys_seconds{std::chrono::seconds{static_cast<std::int64_t>(x_min)}});
    std::int64_t index = static_cast<std::int64_t>(first.year) * 12 + (first.month - 1);
    index -= index % step;
    std::vector<month_tick> ticks;
    for (;; index += step) {
        const auto year = static_cast<std::int32_t>(index / 12);
        const auto month = static_cast<std::int32_t>(index % 12 + 1);
        const double at = seconds_of(year, month);
        if (at > x_max) break;
        if (at < x_min) continue;
        month_tick tick{at, {}};
        if (step % 12 == 0) std::snprintf(tick.text, sizeof tick.text, "%04d", static_cast<int>(year));
        else std::snprintf(tick.text, sizeof tick.text, "%04d-%02d", static_cast<int>(year), static_cast<int>(month));
        ticks.push_back(tick);
    }
    return ticks;
}

// The axis for the current viewport: a "YYYY-MM" label takes about a
// fourteenth of the page's width.
time_axis time_axis_here(double x_min, double x_max) {
    PLFLT left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    plgvpd(&left, &right, &bottom, &top);
    return time_axis_for(x_max - x_min, static_cast<int>((right - left) / 0.07));
}

}  // namespace

void draw_time_grid(double x_min, double x_max) {
    const time_axis axis = time_axis_here(x_min, x_max);
    set_line(colour_grid, 0.6, 1);
    if (axis.months == 0) {
        pltimefmt(axis.format);
        plbox("gd", axis.tick, 0, "", 0.0, 0);
        return;
    }
    PLFLT left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    plgvpw(&left, &right, &bottom, &top);
    for (const month_tick& tick : month_ticks(x_min, x_max, axis.months)) pljoin(tick.seconds, bottom, tick.seconds, top);
}

void draw_time_axis(double x_min, double x_max) {
    const time_axis axis = time_axis_here(x_min, x_max);
    set_line(colour_text, 1.0, 1);
    if (axis.months == 0) {
        pltimefmt(axis.format);
        plbox("bcnstd", axis.tick, 0, "", 0.0, 0);
        return;
    }
    plbox("bc", 0.0, 0, "", 0.0, 0);
    PLFLT left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    plgvpw(&left, &right, &bottom, &top);
    const double length = 0.015 * (top - bottom);
    for (const month_tick& tick : month_ticks(x_min, x_max, axis.months)) {
        pljoin(tick.seconds, bottom, tick.seconds, bottom + length);
        pljoin(tick.seconds, top, tick.seconds, top - length);
        plmtex("b", 1.6, (tick.seconds - x_min) / (x_max - x_min), 0.5, tick.text);
    }
}

}  // namespace tools
