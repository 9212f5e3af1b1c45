// The line legend the plots share: a framed box inside a corner of the plot,
// one line sample and label per entry.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct legend_entry {
    std::string label;  // in PLplot's notation (plot_text for plain text)
    int colour;
    int style;  // 1 solid, 2 dashed
    double width;
};

// position: PL_POSITION_* flags of PLplot (inside the viewport).
void draw_line_legend(const std::vector<legend_entry>& entries, int position);

}  // namespace tools
