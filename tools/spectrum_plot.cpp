/*
 * Draws one page with grid, axes, title, four curves and legend on a cairo surface, then stores it
 * as PNG or SVG. write_spectrum_plot picks the surface from the file ending, lets draw paint it,
 * and collects the status once the output is finished. The spectrum must be in energy units,
 * because the axis labels and the 0 to 4 um scale are fixed. The drawing steps share the cairo
 * context, so colour, dash, font and clip set by one step stay in force for the next.
 */
#include "spectrum_plot.h"

#include <algorithm>
#include <cairo-svg.h>
#include <cairo.h>
#include <cctype>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <cstdio>
#include <numbers>

#include "spectrum_report.h"

namespace tools {

namespace {

// Page size and margins in cairo units, which are pixels for a PNG. They leave a plot area of 960
// - 88 - 28 = 844 by 600 - 96 - 64 = 440, with the three title lines inside the top margin.
constexpr double width = 960.0;
constexpr double height = 600.0;
constexpr double left = 88.0;
constexpr double right = 28.0;
constexpr double top = 96.0;
constexpr double bottom = 64.0;
constexpr double x_min = 0.0;  // um
constexpr double x_max = 4.0;

struct rgb {
    double r, g, b;
};

struct series {
    const float* values;
    const char* label;
    rgb colour;
    bool dashed;
};

// A round step for about `target` intervals over 0..span: 1, 2, 2.5 or 5 times a power of ten.
double tick_step(double span, int target) {
    // For a span of 2000 and a target of 6, raw is 333.3 and power 100; 1, 2 and 2.5 times 100 are
    // too small, so the step is 500. The span must be positive, or the logarithm has no finite
    // value.
    const double raw = span / target;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

std::string tick_label(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Places the ink box of the text, not its baseline origin, hence the subtracted bearings. An
// alignment of 0 puts the left or top edge at the given point, 0.5 the centre and 1 the right or
// bottom edge. With align_x 1, x 80 and a width of 30, the ink runs from 50 to 80. The font and
// size must be set beforehand, since the extents depend on them.
void show_text(cairo_t* cr, const std::string& text, double x, double y, double align_x, double align_y) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - align_x * extents.width - extents.x_bearing,
                  y - align_y * extents.height - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

// The plain-text descriptions, with the typographic symbols a picture can show.
std::string typeset(std::string text) {
    const std::pair<std::string, std::string> symbols[] = {{" um", " \u00b5m"}, {"Angstrom", "\u00c5ngstr\u00f6m"}};
    for (const auto& [plain, symbol] : symbols) {
        // The search resumes after the inserted symbol, so replaced text is not scanned again.
        for (std::size_t at = text.find(plain); at != std::string::npos; at = text.find(plain, at + symbol.size())) {
            text.replace(at, plain.size(), symbol);
        }
    }
    return text;
}

std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

void draw(cairo_t* cr, const spectrum_request& request, const spectrum_result& energy) {
    const double plot_w = width - left - right;
    const double plot_h = height - top - bottom;

    float peak = 0.0f;
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        peak = std::max({peak, energy.extraterrestrial[i], energy.direct[i], energy.global[i]});
    }
    // The floor of 1 keeps the scale usable when the spectra are all zero: the step is then 0.2
    // and the top 0.2 * ceil(1.04 / 0.2) = 1.2. The factor 1.04 leaves headroom; a peak of 2000
    // gives steps of 500 and a top of 500 * ceil(4.16) = 2500.
    const double y_step = tick_step(std::max(1.0, static_cast<double>(peak)), 6);
    const double y_max = y_step * std::ceil(std::max(1.0, static_cast<double>(peak)) * 1.04 / y_step);
    auto px = [&](double x) { return left + (x - x_min) / (x_max - x_min) * plot_w; };
    // Cairo's y grows downwards, so the value is subtracted from the bottom edge: 0 maps to 536
    // and y_max to 96.
    auto py = [&](double y) { return top + plot_h - y / y_max * plot_h; };

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // Grid and ticks.
    cairo_set_line_width(cr, 1.0);
    cairo_set_font_size(cr, 12.0);
    for (double x = x_min; x <= x_max + 1e-9; x += 0.5) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        // The half-pixel offset centres a line of width 1 on a pixel row or column, so it is not
        // smeared over two.
        cairo_move_to(cr, std::round(px(x)) + 0.5, top);
        cairo_line_to(cr, std::round(px(x)) + 0.5, top + plot_h);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        show_text(cr, tick_label(x), px(x), top + plot_h + 8, 0.5, 0.0);
    }
    // Repeated adding of y_step gathers rounding error; the small tolerance keeps the top tick
    // from being lost to it.
    for (double y = 0.0; y <= y_max + 1e-9; y += y_step) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, left, std::round(py(y)) + 0.5);
        cairo_line_to(cr, left + plot_w, std::round(py(y)) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        show_text(cr, tick_label(y), left - 8, py(y), 1.0, 0.5);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_rectangle(cr, left + 0.5, top + 0.5, plot_w, plot_h);
    cairo_stroke(cr);

    // Axis labels.
    cairo_set_font_size(cr, 14.0);
    show_text(cr, "Wavelength (\u00b5m)", left + plot_w / 2, height - 18, 0.5, 1.0);
    // Moves the origin to the middle of the left margin and turns it a quarter, so the label reads
    // upwards. The restore is needed before the title, which would otherwise be rotated too.
    cairo_save(cr);
    cairo_translate(cr, 22, top + plot_h / 2);
    cairo_rotate(cr, -std::numbers::pi / 2);
    show_text(cr, "Spectral irradiance (W m\u207b\u00b2 \u00b5m\u207b\u00b9)", 0, 0, 0.5, 0.5);
    cairo_restore(cr);

    // Title: site and instant, then surface and atmosphere, then the sun.
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16.0);
    show_text(cr,
              "Clear-sky spectrum at " + describe_site(request.site) + ", " + format_civil_time(request.site.time) +
                  " local standard time",
              width / 2, 14, 0.5, 0.0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12.5);
    show_text(cr, typeset(describe_atmosphere(request)), width / 2, 40, 0.5, 0.0);
    std::string sun = describe_surface(request) + ", " + one_decimal(request.site.pressure) + " mbar, " +
                      one_decimal(request.site.temperature) + " \u00b0C; sun zenith " +
                      one_decimal(energy.sun_angles[0]) + "\u00b0, azimuth " + one_decimal(energy.sun_angles[1]) +
                      "\u00b0";
    if (sun_below_horizon(energy)) sun += " (below the horizon)";
    show_text(cr, sun, width / 2, 60, 0.5, 0.0);

    // The spectra, clipped to the plot area.
    const bool tilted = !(request.tilt >= 0.0f && static_cast<double>(request.tilt) <= 0.0001);
    const series lines[] = {
        {energy.extraterrestrial, "Extraterrestrial", {0.35, 0.35, 0.35}, true},
        {energy.direct, "Direct normal", {0.90, 0.45, 0.05}, false},
        {energy.diffuse, tilted ? "Diffuse on the surface" : "Diffuse horizontal", {0.15, 0.40, 0.80}, false},
        {energy.global, tilted ? "Global on the surface" : "Global horizontal", {0.10, 0.60, 0.25}, false},
    };
    // The saved state brings back the unclipped page and the solid line style afterwards; the
    // legend border relies on that. Later entries of the array are painted over earlier ones, so
    // the global curve lies on top.
    cairo_save(cr);
    cairo_rectangle(cr, left, top, plot_w, plot_h);
    cairo_clip(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const series& s : lines) {
        cairo_set_source_rgb(cr, s.colour.r, s.colour.g, s.colour.b);
        cairo_set_line_width(cr, s.dashed ? 1.3 : 1.7);
        const double dash[] = {5.0, 3.0};
        cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0.0);
        // All bands form one path with a single stroke, which lets the dash pattern run on across
        // points and gives the joins their round shape.
        for (int i = 0; i < MARLUX_BANDS; ++i) {
            const double x = px(energy.axis[i]);
            const double y = py(s.values[i]);
            if (i == 0) {
                cairo_move_to(cr, x, y);
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    // Legend, top right inside the plot.
    cairo_set_font_size(cr, 13.0);
    const double box_w = 230.0;
    const double row_h = 22.0;
    const double box_x = left + plot_w - box_w - 14;
    const double box_y = top + 14;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
    cairo_rectangle(cr, box_x, box_y, box_w, row_h * 4 + 12);
    // Filling while keeping the path lets the stroke below outline the same rectangle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The 4 here and in the box height must match the number of entries in lines. Row centres are
    // 22 apart, the first at 110 + 6 + 11 = 127.
    for (int k = 0; k < 4; ++k) {
        const series& s = lines[k];
        const double y = box_y + 6 + row_h * (k + 0.5);
        cairo_set_source_rgb(cr, s.colour.r, s.colour.g, s.colour.b);
        cairo_set_line_width(cr, 2.0);
        const double dash[] = {5.0, 3.0};
        cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0.0);
        cairo_move_to(cr, box_x + 12, y);
        cairo_line_to(cr, box_x + 44, y);
        cairo_stroke(cr);
        cairo_set_dash(cr, dash, 0, 0.0);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        show_text(cr, s.label, box_x + 54, y, 0.0, 0.5);
    }

    if (sun_below_horizon(energy)) {
        cairo_set_font_size(cr, 15.0);
        cairo_set_source_rgb(cr, 0.55, 0.1, 0.1);
        show_text(cr, "The sun is below the horizon: no direct, diffuse or global irradiance", left + plot_w / 2,
                  top + plot_h / 2, 0.5, 0.5);
    }
}

}  // namespace

plot_format plot_format_of(const std::string& path) {
    std::string lower = path;
    // The unsigned char parameter matters for non-ASCII paths, as tolower is undefined for
    // negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto ends_with = [&](const char* suffix) {
        const std::string s = suffix;
        // The strict comparison demands something before the ending: "a.PNG" is png, but a bare
        // ".png" is unknown.
        return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    if (ends_with(".png")) return plot_format::png;
    if (ends_with(".svg")) return plot_format::svg;
    return plot_format::unknown;
}

bool write_spectrum_plot(const std::string& path, const spectrum_request& request, const spectrum_result& energy,
                         std::string& why) {
    const plot_format format = plot_format_of(path);
    cairo_surface_t* surface = nullptr;
    // Any format other than svg takes the image branch, so an unknown ending produces PNG data
    // under the given name.
    if (format == plot_format::svg) {
        surface = cairo_svg_surface_create(path.c_str(), width, height);
    } else {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    }
    cairo_t* cr = cairo_create(surface);
    draw(cr, request, energy);
    cairo_destroy(cr);

    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (format == plot_format::svg) {
        // An SVG surface completes its file when finished, so write errors show in the status
        // after this call and not before. The PNG branch writes the file explicitly, once the
        // image itself is known to be valid.
        cairo_surface_finish(surface);
        status = cairo_surface_status(surface);
    } else {
        status = cairo_surface_status(surface);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
    }
    // The context and the surface must both be gone before the static data is reset below, because
    // cairo allows that call only when no cairo objects remain. status is a plain value and
    // outlives them.
    cairo_surface_destroy(surface);
    // One plot per run: hand back the font caches cairo and fontconfig keep
    // for the life of the process, so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        why = "cannot write the plot to " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace tools
