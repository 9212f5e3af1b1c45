/*
 * Declares the options of a surface turning about one axis and reads them into a tracker_axis
 * after parsing. The parser stores the typed texts in tracker_options; finish_tracker_options then
 * converts them together, so that several malformed values can be reported in one run. Range
 * checks follow on the finished axis. An option that was not given leaves the axis's own default
 * in place.
 */
#include "tracker_options.h"

#include <cmath>

#include "products/input_defaults.h"
#include "products/number_text.h"

namespace tools {

namespace {

bool read_double(const std::string& text, double& value) { return products::read_decimal(text, value); }

// "DEG=180": an option's value shown with its default.
std::string degrees_shown(double default_value) {
    std::string text = "DEG=";
    products::append_shortest(text, default_value);
    return text;
}

}  // namespace

void add_tracker_options(CLI::App& app, tracker_options& options) {
    const char* group = "Surface";
    options.flag = app.add_flag("--single-axis", options.single_axis,
                                "Rows turning about one axis to follow the sun, within a rotation limit; with "
                                "--gcr they backtrack so that no row shades the next")
                       ->group(group);
    // An option that this command does not declare is skipped. One declared after this call would
    // not be excluded, so the order of declaration matters.
    for (const char* name : {"--tilt", "--aspect", "--track"}) {
        if (auto* other = app.get_option_no_throw(name)) options.flag->excludes(other);
    }
    const auto add = [&](const char* name, std::string& text, const char* help, const std::string& shown) {
        // The lambda reads options.flag when it is called, so --single-axis has to be declared
        // before the first use.
        return app.add_option(name, text, help)->option_text(shown)->needs(options.flag)->group(group);
    };
    add("--axis-azimuth", options.axis_azimuth,
        "Azimuth the tracker axis points to, degrees clockwise from north; a tilted axis slopes down toward it",
        degrees_shown(products::default_tracker_axis.axis_azimuth));
    add("--axis-tilt", options.axis_tilt, "Tilt of the tracker axis from horizontal, degrees (0..90)",
        degrees_shown(products::default_tracker_axis.axis_tilt));
    add("--max-angle", options.max_angle, "Rotation limit either way from the axis' own plane, degrees (0..90)",
        degrees_shown(products::default_tracker_axis.max_angle));
    // The option is kept because the cross-axis slope needs it: that slope is accepted only along
    // with a coverage ratio.
    auto* gcr = add("--gcr", options.ground_coverage,
                    "Ground coverage ratio, row width over row pitch, in (0, 1]: backtrack for it", "RATIO");
    add("--cross-axis-slope", options.cross_axis_slope,
        "Slope of the ground across the rows, degrees (-90..90), rising toward the side positive rotations face",
        degrees_shown(products::default_tracker_axis.cross_axis_slope))
        ->needs(gcr);
    add("--stow-angle", options.stow_angle, "Rotation while the sun is down, degrees within the limit",
        degrees_shown(products::default_tracker_axis.stow_angle));
}

void finish_tracker_options(tracker_options& options, std::vector<std::string>& errors) {
    // Without --single-axis the texts are left unread and the axis keeps its defaults.
    if (!options.single_axis) return;
    const struct {
        const char* name;
        const std::string* text;
        double* target;
    } fields[] = {{"--axis-azimuth", &options.axis_azimuth, &options.axis.axis_azimuth},
                  {"--axis-tilt", &options.axis_tilt, &options.axis.axis_tilt},
                  {"--max-angle", &options.max_angle, &options.axis.max_angle},
                  {"--gcr", &options.ground_coverage, &options.axis.ground_coverage},
                  {"--cross-axis-slope", &options.cross_axis_slope, &options.axis.cross_axis_slope},
                  {"--stow-angle", &options.stow_angle, &options.axis.stow_angle}};
    bool readable = true;
    for (const auto& field : fields) {
        if (field.text->empty()) continue;
        if (!read_double(*field.text, *field.target)) {
            errors.push_back(std::string(field.name) + ": '" + *field.text + "' is not a decimal number");
            readable = false;
        }
    }
    // Giving a ratio is what turns backtracking on; there is no separate switch.
    options.axis.backtrack = !options.ground_coverage.empty();
    // The axis is checked as a whole, and a malformed field would be checked with its default in
    // place of what was typed. With --axis-tilt x and --max-angle 100, the first run therefore
    // reports just the x.
    if (!readable) return;
    for (const std::string& problem : products::tracker_axis_problems(options.axis)) errors.push_back(problem);
}

}  // namespace tools
