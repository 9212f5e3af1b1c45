#include "plot_legend.h"

#include <plplot.h>

#include "plot_page.h"

namespace tools {

namespace {

constexpr int columns = 2;

// Text sizes (set_text_size) of the legend and of the axis's title.
constexpr double legend_text = 0.9;
constexpr double axis_title_text = 1.1;

// Pixels, on the tools' pages: under the axis, its numbers and its title
// (plmtex at 3 character heights); then each row of the legend; then a margin.
constexpr double axis_pixels = 54.0;
constexpr double row_pixels = 19.0;
constexpr double margin_pixels = 8.0;

}  // namespace

int legend_rows(std::size_t entries) { return static_cast<int>((entries + columns - 1) / columns); }

double plot_bottom_above_legend(int rows, int page_height) {
    return (axis_pixels + rows * row_pixels + margin_pixels) / page_height;
}

void draw_line_legend(const std::vector<legend_entry>& entries) {
    const int n = static_cast<int>(entries.size());
    std::vector<PLINT> opts(n, PL_LEGEND_LINE), colours(n), styles(n), text_colours(n, colour_text);
    std::vector<PLFLT> widths(n);
    std::vector<std::string> texts(n);
    std::vector<const char*> labels(n);
    for (int i = 0; i < n; ++i) {
        colours[i] = entries[i].colour;
        styles[i] = entries[i].style;
        widths[i] = entries[i].width;
        texts[i] = entries[i].label;
        labels[i] = texts[i].c_str();
    }
    // The legend's top lies below the axis's title: its offset from the
    // viewport's lower edge in units of the viewport's height.
    PLFLT page_left = 0.0, page_right = 0.0, page_bottom = 0.0, page_top = 0.0;
    plgspa(&page_left, &page_right, &page_bottom, &page_top);
    PLFLT left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    plgvpd(&left, &right, &bottom, &top);
    set_text_size(axis_title_text);
    PLFLT default_height = 0.0, character_height = 0.0;
    plgchr(&default_height, &character_height);
    const double viewport_mm = (top - bottom) * (page_top - page_bottom);
    const double below = 4.6 * character_height / viewport_mm;

    PLFLT width = 0.0;
    PLFLT height = 0.0;
    pllsty(1);
    plwidth(1.0);
    plcol0(colour_text);
    set_text_size(legend_text);
    pllegend(&width, &height, PL_LEGEND_ROW_MAJOR, PL_POSITION_BOTTOM | PL_POSITION_OUTSIDE, 0.0, below, 0.06,
             colour_background, colour_grid, 1, legend_rows(entries.size()), columns, n, opts.data(), 0.8, 0.6, 2.2,
             0.0, text_colours.data(), labels.data(), nullptr, nullptr, nullptr, nullptr, colours.data(),
             styles.data(), widths.data(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tools
