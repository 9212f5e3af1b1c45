// The options of bifacial rows: --rows, the rows' width and height (with
// --gcr, the tracker's ratio, for their spacing), the bifaciality factor and
// what the front's ground term is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "products/bifacial_rows.h"
#include "tracker_options.h"

namespace tools {

struct row_options {
    bool rows = false;
    products::row_layout layout;
    bool front_sees_rows = false;
    std::optional<double> bifaciality;
    // As given, read after parsing so that every malformed one is reported.
    std::string width, height, bifaciality_text, front_ground = "plane";
    CLI::Option* flag = nullptr;
};

// Adds the options (group "Rows"). --gcr, which the tracker's options
// declare (they must be added first), then serves either --single-axis or
// --rows.
void add_row_options(CLI::App& app, row_options& options, tracker_options& tracker);

// Reads the texts (the ratio from --gcr), appending a message per malformed
// or out-of-range value and for --gcr without --single-axis or --rows.
void finish_row_options(const CLI::App& app, row_options& options, const tracker_options& tracker,
                        std::vector<std::string>& errors);

// The rows for a surface of `tilt` and `aspect` (fixed rows) or the tracker,
// with every problem of the combination appended to `errors`.
products::bifacial_rows rows_of(const row_options& options, const tracker_options& tracker, float tilt,
                                float aspect, bool track, std::vector<std::string>& errors);

}  // namespace tools
