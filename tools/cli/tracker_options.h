// The options of a surface that turns about one axis: --single-axis and the
// axis, the limit, the ground coverage ratio (backtracking when given), the
// cross-axis slope and the stow angle.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "products/single_axis_tracker.h"

namespace tools {

struct tracker_options {
    bool single_axis = false;
    products::tracker_axis axis;
    // As given, read after parsing so that every malformed one is reported.
    std::string axis_azimuth, axis_tilt, max_angle, ground_coverage, cross_axis_slope, stow_angle;
    CLI::Option* flag = nullptr;
};

// Adds the options (group "Surface"); --single-axis excludes --tilt, --aspect
// and --track, which must already be declared.
void add_tracker_options(CLI::App& app, tracker_options& options);

// Reads the texts into `options.axis`, appending a message per malformed or
// out-of-range value.
void finish_tracker_options(tracker_options& options, std::vector<std::string>& errors);

}  // namespace tools
