#include "series_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <plplot.h>
#include <vector>

#include "marlux.h"
#include "number_format.h"
#include "plot_legend.h"
#include "plot_page.h"
#include "plot_time_axis.h"
#include "spectrum_report.h"
#include "products/time_reference.h"

namespace tools {

namespace {

constexpr int page_width = 960;
constexpr int page_height = 600;

std::string date_text(const products::civil_time& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(t.year), static_cast<int>(t.month),
                  static_cast<int>(t.day));
    return text;
}

products::civil_time time_at(double seconds) {
    return products::from_time_point(
        std::chrono::sys_seconds{std::chrono::seconds{static_cast<std::int64_t>(seconds)}});
}

// "2026-06-21" for one day, "2026-06-01 to 2026-06-30" for several.
std::string period_text(double first, double last) {
    const std::string from = date_text(time_at(first));
    // A series ending at midnight ends the day before.
    const std::string to = date_text(time_at(std::max(first, last - 1.0)));
    return from == to ? from : from + " to " + to;
}

std::string time_zone_text(float time_zone) {
    char text[32];
    // The plus flag prints a sign for positive offsets too, and g drops trailing zeros: 5.5 gives
    // UTC+5.5 and -3 gives UTC-3.
    std::snprintf(text, sizeof text, "UTC%+g", static_cast<double>(time_zone));
    return text;
}

// The clock of the time axis: the site's, but a zone's standard time.
std::string clock_label(const site_inputs& site) {
    switch (site.reference.type) {
        case products::time_reference::kind::utc:
            return "UTC";
        case products::time_reference::kind::zone:
            return "Standard time of " + site.reference.zone_name;
        default: return "Local standard time (" + time_zone_text(site.reference.hours) + ")";
    }
}

// The input is W/m2 summed over seconds, that is J/m2, and one kWh is 3.6e6 J: 18,000,000 gives
// "5.00 kWh/m²".
std::string kwh_text(double component_seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f kWh/m²", component_seconds / 3.6e6);
    return text;
}

void draw_titles(const std::string& title, const irradiance_settings& settings) {
    set_text_size(1.2);
    plmtex("t", 6.4, 0.5, 0.5, plot_text(title).c_str());
    set_text_size(0.9);
    if (settings.hourly_weather) {
        plmtex("t", 5.0, 0.5, 0.5,
               plot_text(typeset(describe_surface(settings.request)) + "; " + hourly_weather_inputs).c_str());
        plmtex("t", 3.3, 0.5, 0.5,
               plot_text(typeset(describe_steady_atmosphere(settings.request) + "; " +
                                 describe_hourly_fallbacks(settings.request)))
                   .c_str());
        return;
    }
    plmtex("t", 5.0, 0.5, 0.5,
           plot_text(typeset(describe_surface(settings.request)) + "; " + format_float(settings.request.site.pressure) +
                     " mbar, " + format_float(settings.request.site.temperature) + " °C")
               .c_str());
    plmtex("t", 3.3, 0.5, 0.5, plot_text(typeset(describe_atmosphere(settings.request))).c_str());
}

}  // namespace

bool write_day_course_plot(const std::string& path, const irradiance_settings& settings,
                           const irradiance_gathered& gathered, std::string& why) {
    const std::vector<course_point>& course = gathered.course;
    if (course.size() < 2) {
        why = "--plot: a plot of the series needs at least two instants";
        return false;
    }
    const bool tilted = surface_is_tilted(settings.request);
    const std::size_t n = course.size();
    std::vector<PLFLT> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = course[i].seconds;
    struct line {
        float course_point::*member;
        std::string label;
        int colour;
        int style;
        double width;
        std::size_t total;  // component of the daily totals
    };
    std::vector<line> lines = {
        {&course_point::extraterrestrial_horizontal, "Extraterrestrial horizontal", colour_extraterrestrial, 2, 1.3, 0},
        {&course_point::direct_normal, "Direct normal", colour_direct, 1, 1.8, 1},
        {&course_point::diffuse_horizontal, "Diffuse horizontal", colour_diffuse, 1, 1.8, 2},
        {&course_point::global_horizontal, "Global horizontal", colour_global, 1, 1.8, 3},
    };
    if (tilted) lines.push_back({&course_point::global_surface, "Global on the surface", colour_surface, 1, 1.8, 5});

    // Over more than a week the instants make an unreadable band: draw each
    // whole day's total at its noon instead.
    std::vector<const products::day_total*> whole_days;
    for (const products::day_total& day : gathered.days) {
        if (day.covered_seconds >= day.length_seconds) whole_days.push_back(&day);
    }
    const bool by_day = x.back() - x.front() > 7 * 86400.0 && whole_days.size() >= 2;
    std::vector<PLFLT> day_x;
    for (const products::day_total* day : whole_days) {
        day_x.push_back(static_cast<double>(products::to_time_point(day->date).time_since_epoch().count()) + 43200.0);
    }
    // The y values of line `l`: W/m2 per instant, or kWh/m2 per day.
    const auto values_of = [&](const line& l) {
        std::vector<PLFLT> y;
        if (by_day) {
            for (const products::day_total* day : whole_days) y.push_back(day->totals[l.total] / 3.6e6);
        } else {
            for (const course_point& p : course) y.push_back(p.*(l.member));
        }
        return y;
    };
    const std::vector<PLFLT>& xs = by_day ? day_x : x;
    double peak = 0.0;
    for (const line& l : lines) {
        for (double v : values_of(l)) peak = std::max(peak, v);
    }

    if (!open_plot_page(path, plot_format_of(path), page_width, page_height, why)) return false;
    pladv(0);
    plvpor(0.085, 0.96, plot_bottom_above_legend(legend_rows(lines.size()), page_height), 0.82);
    plwind(x.front(), x.back(), 0.0, peak > 0.0 ? peak * 1.08 : 1.0);
    draw_time_grid(x.front(), x.back());
    set_line(colour_grid, 0.6, 1);
    plbox("", 0.0, 0, "g", 0.0, 0);
    draw_time_axis(x.front(), x.back());
    plbox("", 0.0, 0, "bcnstv", 0.0, 0);
    set_text_size(1.1);
    plmtex("b", 3.0, 0.5, 0.5,
           plot_text(clock_label(settings.request.site)).c_str());
    plmtex("l", 5.0, 0.5, 0.5, by_day ? "Daily total (kWh/m²)" : "Irradiance (W/m²)");
    draw_titles(std::string(by_day ? "Daily clear-sky irradiation at " : "Clear-sky irradiance at ") +
                    describe_site(settings.request.site) + ", " + period_text(x.front(), x.back()),
                settings);

    std::vector<legend_entry> legend;
    for (const line& l : lines) {
        const std::vector<PLFLT> y = values_of(l);
        set_line(l.colour, l.width, l.style);
        plline(static_cast<PLINT>(y.size()), xs.data(), y.data());
        std::string label = l.label;
        if (l.total < gathered.whole.totals.size()) label += "  " + kwh_text(gathered.whole.totals[l.total]);
        legend.push_back({plot_text(label), l.colour, l.style, l.width + 0.4});
    }
    draw_line_legend(legend);
    return close_plot_page(path, why);
}

bool write_spectral_map_plot(const std::string& path, const irradiance_settings& settings,
                             const irradiance_gathered& gathered, std::string& why) {
    const std::size_t columns = gathered.map_seconds.size();
    if (columns < 2) {
        why = "--plot-spectra: a picture of the series needs at least two instants";
        return false;
    }
    const int bands = MARLUX_BANDS;
    std::vector<PLFLT> values(columns * bands);
    std::vector<const PLFLT*> rows(columns);
    double peak = 0.0;
    for (std::size_t i = 0; i < columns; ++i) {
        for (int j = 0; j < bands; ++j) {
            values[i * bands + j] = gathered.map[i * bands + j];
            peak = std::max(peak, values[i * bands + j]);
        }
        rows[i] = &values[i * bands];
    }
    if (!(peak > 0.0)) peak = 1.0;

    // Each value fills a cell around its instant and its band: the cells'
    // edges lie halfway between neighbouring instants and band wavelengths,
    // and at the first and last of each.
    const auto edges = [](const std::vector<double>& centres) {
        std::vector<PLFLT> out(centres.size() + 1);
        out.front() = centres.front();
        out.back() = centres.back();
        for (std::size_t i = 1; i < centres.size(); ++i) out[i] = 0.5 * (centres[i - 1] + centres[i]);
        return out;
    };
    std::vector<PLFLT> xg = edges(gathered.map_seconds);
    std::vector<PLFLT> yg = edges(std::vector<double>(gathered.axis, gathered.axis + bands));
    const double x_min = xg.front();
    const double x_max = xg.back();
    const double y_min = yg.front();
    const double y_max = yg.back();

    if (!open_plot_page(path, plot_format_of(path), page_width, page_height, why)) return false;
    // From night blue through red to pale yellow.
    const PLFLT position[] = {0.0, 0.25, 0.55, 0.8, 1.0};
    const PLFLT red[] = {0.08, 0.30, 0.80, 0.98, 1.0};
    const PLFLT green[] = {0.06, 0.10, 0.25, 0.60, 0.98};
    const PLFLT blue[] = {0.20, 0.45, 0.35, 0.15, 0.65};
    plscmap1l(1, 5, position, red, green, blue, nullptr);

    pladv(0);
    plvpor(0.085, 0.86, 0.1, 0.82);
    plwind(x_min, x_max, y_min, y_max);
    PLcGrid grid;
    grid.xg = xg.data();
    grid.yg = yg.data();
    grid.zg = nullptr;
    grid.nx = static_cast<PLINT>(xg.size());
    grid.ny = static_cast<PLINT>(yg.size());
    plimagefr(rows.data(), static_cast<PLINT>(columns), bands, x_min, x_max, y_min, y_max, 0.0, peak, 0.0, peak,
              pltr1, &grid);
    draw_time_axis(x_min, x_max);
    plbox("", 0.0, 0, "bcnstv", 0.0, 0);
    set_text_size(1.1);
    plmtex("b", 3.0, 0.5, 0.5,
           plot_text(clock_label(settings.request.site)).c_str());
    plmtex("l", 4.0, 0.5, 0.5, "Wavelength (µm)");
    const bool tilted = surface_is_tilted(settings.request);
    draw_titles(std::string(tilted ? "Global spectrum on the surface at " : "Global horizontal spectrum at ") +
                    describe_site(settings.request.site) + ", " + period_text(x_min, x_max),
                settings);

    PLFLT width = 0.0;
    PLFLT height = 0.0;
    PLINT label_options[] = {PL_COLORBAR_LABEL_TOP};
    const char* labels[] = {"W m⁻² µm⁻¹"};
    const char* axis_options[] = {"bcvtm"};
    PLFLT ticks[] = {0.0};
    PLINT sub_ticks[] = {0};
    PLINT counts[] = {2};
    const PLFLT range[] = {0.0, peak};
    const PLFLT* range_values[] = {range};
    set_text_size(0.9);
    plcolorbar(&width, &height, PL_COLORBAR_IMAGE, PL_POSITION_RIGHT | PL_POSITION_OUTSIDE, 0.03, 0.0, 0.035, 0.85,
               colour_background, colour_text, 1, 0, 0, 0, 0.0, 1, label_options, labels, 1, axis_options, ticks,
               sub_ticks, counts, range_values);
    return close_plot_page(path, why);
}

}  // namespace tools
