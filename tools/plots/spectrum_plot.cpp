#include "spectrum_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <plplot.h>
#include <vector>

#include "products/broadband.h"
#include "number_format.h"
#include "plot_legend.h"
#include "spectrum_report.h"

namespace tools {

namespace {

constexpr int page_width = 960;
constexpr int page_height = 600;

// The unit texts of a unit system.
struct unit_texts {
    const char* axis_label;
    const char* quantity;      // the irradiance axis's title, before its unit
    const char* spectral_unit;
    const char* total_unit;
};

unit_texts units_of(int32_t units) {
    switch (units) {
        case MARLUX_UNITS_PHOTONS:
            return {"Wavelength (µm)", "Spectral photon flux", "photons cm⁻² s⁻¹ µm⁻¹", "photons cm⁻² s⁻¹"};
        case MARLUX_UNITS_PHOTON_ENERGY:
            return {"Photon energy (eV)", "Spectral photon flux", "photons cm⁻² s⁻¹ eV⁻¹", "photons cm⁻² s⁻¹"};
        default:
            return {"Wavelength (µm)", "Spectral irradiance", "W m⁻² µm⁻¹", "W/m²"};
    }
}

// The power of ten a linear axis over [0, peak] is drawn in, so that its
// numbers stay short (photon fluxes are some 10^17): 0 up to 10^4.
int axis_power(double peak) {
    if (!(peak >= 1e4)) return 0;
    return static_cast<int>(std::floor(std::log10(peak)));
}

// The integral over the spectral axis, whichever way the axis runs.
double total_over_axis(const float* axis, const float* values) {
    if (axis[0] <= axis[MARLUX_BANDS - 1]) return products::broadband_total(axis, values, MARLUX_BANDS);
    float reversed_axis[MARLUX_BANDS];
    float reversed_values[MARLUX_BANDS];
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        reversed_axis[i] = axis[MARLUX_BANDS - 1 - i];
        reversed_values[i] = values[MARLUX_BANDS - 1 - i];
    }
    return products::broadband_total(reversed_axis, reversed_values, MARLUX_BANDS);
}

std::string total_text(double value, int32_t units) {
    char text[64];
    if (units == MARLUX_UNITS_ENERGY) {
        std::snprintf(text, sizeof text, "%.1f", value);
        return text;
    }
    // Photon totals are some 10^17: mantissa and power of ten (PLplot's #u raises).
    if (value <= 0.0) return "0";
    // For 4.2e17 the logarithm is about 17.62, its floor 17, and the text becomes 4.200×10 with 17
    // raised. The #d after the exponent brings the unit that follows back to the baseline.
    const int power = static_cast<int>(std::floor(std::log10(value)));
    std::snprintf(text, sizeof text, "%.3f×10#u%d#d", value / std::pow(10.0, power), power);
    return text;
}

// `values` points into the result's arrays and owns nothing, so the result must outlive the curve.
struct curve {
    const float* values;
    std::string label;
    int colour;
    int style;
    double width;
};

// `scale` divides the values of a linear axis.
void draw_curve(const float* axis, const curve& c, bool log_scale, double floor_log, double scale) {
    set_line(c.colour, c.width, c.style);
    std::vector<PLFLT> x;
    std::vector<PLFLT> y;
    auto flush = [&] {
        if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
        x.clear();
        y.clear();
    };
    for (int i = 0; i < MARLUX_BANDS; ++i) {
        const double v = c.values[i];
        if (log_scale) {
            // Zero has no logarithm, and values below the axis are not drawn:
            // the line breaks there.
            if (!(v > 0.0) || std::log10(v) < floor_log) {
                flush();
                continue;
            }
            x.push_back(axis[i]);
            y.push_back(std::log10(v));
        } else {
            x.push_back(axis[i]);
            y.push_back(v / scale);
        }
    }
    flush();
}

}  // namespace

bool write_spectrum_plot(const std::string& path, const spectrum_request& request, const spectrum_result& result,
                         std::string& why, const spectrum_plot_options& options) {
    const unit_texts texts = units_of(options.units);
    const bool energy = options.units == MARLUX_UNITS_ENERGY;
    const bool tilted = !(request.tilt >= 0.0f && static_cast<double>(request.tilt) <= 0.0001);
    const std::string total_unit = texts.total_unit;
    std::vector<curve> curves;
    // The extraterrestrial spectrum is in W/m2/um in every unit system: it
    // shares the axis only in energy units.
    if (energy) {
        curves.push_back({result.extraterrestrial, "Extraterrestrial", colour_extraterrestrial, 2, 1.3});
    }
    curves.push_back({result.direct, "Direct normal", colour_direct, 1, 1.8});
    curves.push_back(
        {result.diffuse, tilted ? "Diffuse on the surface" : "Diffuse horizontal", colour_diffuse, 1, 1.8});
    curves.push_back({result.global, tilted ? "Global on the surface" : "Global horizontal", colour_global, 1, 1.8});
    for (curve& c : curves) c.label += "  " + total_text(total_over_axis(result.axis, c.values), options.units) + " " + total_unit;

    double peak = 0.0;
    for (const curve& c : curves) {
        for (int i = 0; i < MARLUX_BANDS; ++i) peak = std::max(peak, static_cast<double>(c.values[i]));
    }
    const double x_min = std::min(result.axis[0], result.axis[MARLUX_BANDS - 1]);
    const double x_max = std::max(result.axis[0], result.axis[MARLUX_BANDS - 1]);
    const int power = options.log_scale ? 0 : axis_power(peak);
    const double scale = std::pow(10.0, power);
    double y_min = 0.0;
    double y_max = peak > 0.0 ? peak / scale * 1.06 : 1.0;
    if (options.log_scale) {
        // Four decades below the peak, to whole decades.
        const double top = peak > 0.0 ? std::ceil(std::log10(peak) + 0.05) : 1.0;
        y_max = top;
        y_min = top - 5.0;
    }

    if (!open_plot_page(path, plot_format_of(path), page_width, page_height, why)) return false;
    pladv(0);
    plvpor(0.085, 0.975, plot_bottom_above_legend(legend_rows(curves.size()), page_height), 0.82);
    plwind(x_min, x_max, y_min, y_max);

    // Grid first, then the frame with ticks and numbers over it.
    set_line(colour_grid, 0.6, 1);
    plbox("g", 0.0, 0, options.log_scale ? "gl" : "g", 0.0, 0);
    set_line(colour_text, 1.0, 1);
    set_text_size(1.0);
    plbox("bcnst", 0.0, 0, options.log_scale ? "bcnstvl" : "bcnstv", 0.0, 0);
    set_text_size(1.1);
    plmtex("b", 3.0, 0.5, 0.5, texts.axis_label);
    const std::string unit = power == 0 ? std::string(texts.spectral_unit)
                                        : "10#u" + std::to_string(power) + "#d " + texts.spectral_unit;
    plmtex("l", 5.0, 0.5, 0.5, (std::string(texts.quantity) + " (" + unit + ")").c_str());

    // Title: site and instant; surface, weather and the sun; atmosphere.
    set_text_size(1.2);
    plmtex("t", 6.4, 0.5, 0.5,
           plot_text("Clear-sky spectrum at " + describe_site(request.site) + ", " +
                     products::format_civil_time(request.site.time) + " " + describe_clock(request.site))
               .c_str());
    set_text_size(0.9);
    std::string sun = typeset(describe_surface(request)) + ", " + format_fixed(request.site.pressure, 1) +
                      " mbar, " + format_fixed(request.site.temperature, 1) + " °C; sun zenith " +
                      format_fixed(result.sun_angles[0], 1) + "°, azimuth " + format_fixed(result.sun_angles[1], 1) +
                      "°";
    if (sun_below_horizon(result)) sun += " (below the horizon)";
    plmtex("t", 5.0, 0.5, 0.5, plot_text(sun).c_str());
    plmtex("t", 3.3, 0.5, 0.5, plot_text(typeset(describe_atmosphere(request))).c_str());
    if (!energy) {
        plmtex("t", 1.2, 0.5, 0.5, "(the extraterrestrial spectrum is given in energy units only and is not drawn)");
    }

    set_text_size(1.0);
    const double floor_log = y_min;
    for (const curve& c : curves) draw_curve(result.axis, c, options.log_scale, floor_log, scale);

    std::vector<legend_entry> legend;
    for (const curve& c : curves) legend.push_back({c.label, c.colour, c.style, c.width + 0.4});
    draw_line_legend(legend);

    if (sun_below_horizon(result)) {
        set_text_size(1.1);
        plcol0(colour_warning);
        plmtex("t", -14.0, 0.5, 0.5, "The sun is below the horizon: no direct, diffuse or global irradiance");
    }
    return close_plot_page(path, why);
}

}  // namespace tools
