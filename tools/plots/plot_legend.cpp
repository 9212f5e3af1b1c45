/*
 * Spreads the legend entries over the parallel arrays pllegend() takes and draws the box on
 * PLplot's current page, which must already be open.
 */
#include "plot_legend.h"

#include <plplot.h>

#include "plot_page.h"

namespace tools {

void draw_line_legend(const std::vector<legend_entry>& entries, int position) {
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
        // The pointer leads into `texts`, which has its full size from the start and must stay
        // unchanged until pllegend() returns.
        labels[i] = texts[i].c_str();
    }
    PLFLT width = 0.0;
    PLFLT height = 0.0;
    // Without this reset the frame could take on the dashes or width of the last curve drawn.
    pllsty(1);
    plwidth(1.0);
    plcol0(colour_text);
    pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX, position | PL_POSITION_INSIDE, 0.02,
             0.03, 0.07, colour_background, colour_grid, 1, 0, 0, n, opts.data(), 0.8, 0.6, 2.2, 0.0,
             text_colours.data(), labels.data(), nullptr, nullptr, nullptr, nullptr, colours.data(), styles.data(),
             widths.data(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tools
