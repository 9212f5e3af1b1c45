// The line legend the plots share: under the plot, below the title of the
// horizontal axis, in two columns, so that it never covers a curve, one line
// sample and label per entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tools {

struct legend_entry {
    std::string label;  // in PLplot's notation (plot_text for plain text)
    int colour;
    int style;  // 1 solid, 2 dashed
    double width;
};

// Rows of a legend of `entries` entries.
int legend_rows(std::size_t entries);

// The lower edge of the plot's viewport, as a fraction of the page's height,
// that leaves room below the plot for the axis's numbers, its title and a
// legend of `rows` rows, on a page `page_height` pixels high.
double plot_bottom_above_legend(int rows, int page_height);

// Draws the legend below the current viewport (set by plvpor), centred on it.
void draw_line_legend(const std::vector<legend_entry>& entries);

}  // namespace tools
