/*
 * Declares the options for bifacial rows, reads their texts after parsing and builds the rows for
 * one surface. The three steps run in that order and share row_options: the parser fills its
 * strings, finish_row_options turns them into layout, bifaciality and front_sees_rows, and rows_of
 * copies the layout and the front's ground choice into the result. The ground coverage ratio comes
 * from the tracker's options, so those take part in each step. Mistakes are collected in a list of
 * errors and do not stop the reading.
 */
#include "row_options.h"

#include <cmath>

#include "products/number_text.h"

namespace tools {

namespace {

// "M=2": an option's value shown with its default.
std::string shown(const char* unit, double default_value) {
    std::string text = std::string(unit) + "=";
    products::append_shortest(text, default_value);
    return text;
}

}  // namespace

void add_row_options(CLI::App& app, row_options& options, tracker_options& tracker) {
    const char* group = "Rows";
    const products::row_layout defaults;
    options.flag = app.add_flag("--rows", options.rows,
                                "Bifacial rows: infinitely long rows of --row-width at --row-height above flat "
                                "ground, spaced by --gcr, fixed at --tilt and --aspect or turning with "
                                "--single-axis; adds the rear side's spectrum, its totals and the bifacial gain")
                       ->group(group);
    const auto add = [&](const char* name, std::string& text, const char* help, const std::string& value) {
        // Each option is bound to its string by reference and needs --rows, so options.flag has to
        // be set before the first call and the struct must stay in place until parsing is done.
        return app.add_option(name, text, help)->option_text(value)->needs(options.flag)->group(group);
    };
    add("--row-width", options.width, "Width of a row's modules across the row, m",
        shown("M", defaults.width));
    add("--row-height", options.height, "Height of the rows' axis (their centre line) above the ground, m",
        shown("M", defaults.axis_height));
    add("--bifaciality", options.bifaciality_text,
        "Rear over front efficiency, 0..1: adds the effective total front + bifaciality x rear", "FACTOR");
    add("--front-ground", options.front_ground,
        "The front's ground-reflected light: 'plane', a lone plane's (the model's own), or 'rows', the ground "
        "it sees between the rows, shaded and lit",
        "plane|rows");
    // The ratio is the rows' as much as the tracker's: it needs one of them.
    if (CLI::Option* gcr = app.get_option_no_throw("--gcr")) gcr->remove_needs(tracker.flag);
}

void finish_row_options(const CLI::App& app, row_options& options, const tracker_options& tracker,
                        std::vector<std::string>& errors) {
    // With its tie to --single-axis removed, the parser accepts --gcr on its own, so the
    // requirement of one of the two flags is enforced here. This comes before the early return
    // below, which would otherwise hide it.
    if (app.count("--gcr") > 0 && !tracker.single_axis && !options.rows) {
        errors.push_back("--gcr requires --single-axis or --rows");
    }
    if (!options.rows) return;
    const struct {
        const char* name;
        const std::string* text;
        double* target;
    } fields[] = {{"--row-width", &options.width, &options.layout.width},
                  {"--row-height", &options.height, &options.layout.axis_height}};
    for (const auto& field : fields) {
        // An empty text, as when the option was not given, keeps the layout's default.
        if (field.text->empty()) continue;
        if (!products::read_decimal(*field.text, *field.target)) {
            errors.push_back(std::string(field.name) + ": '" + *field.text + "' is not a decimal number");
        }
    }
    if (!tracker.ground_coverage.empty()) {
        double ratio = 0.0;
        // The ratio is read into a local first, so a malformed text leaves the layout's default
        // coverage as it was.
        if (products::read_decimal(tracker.ground_coverage, ratio)) options.layout.ground_coverage = ratio;
        // (a malformed ratio is reported with the tracker's options, or here)
        else if (!tracker.single_axis) {
            errors.push_back("--gcr: '" + tracker.ground_coverage + "' is not a decimal number");
        }
    }
    if (!options.bifaciality_text.empty()) {
        double factor = 0.0;
        if (!products::read_decimal(options.bifaciality_text, factor)) {
            // The range test is written as a negated "inside", so a NaN would be refused too. Both
            // ends count as inside: 0 and 1 are accepted, 1.2 is not. On either error bifaciality
            // stays unset.
            errors.push_back("--bifaciality: '" + options.bifaciality_text + "' is not a decimal number");
        } else if (!(factor >= 0.0 && factor <= 1.0)) {
            errors.push_back("--bifaciality " + options.bifaciality_text + ": the factor lies outside 0..1");
        } else {
            options.bifaciality = factor;
        }
    }
    if (options.front_ground == "rows") {
        options.front_sees_rows = true;
    } else if (options.front_ground != "plane") {
        errors.push_back("--front-ground " + options.front_ground + ": the front's ground is 'plane' or 'rows'");
    }
}

products::bifacial_rows rows_of(const row_options& options, const tracker_options& tracker, float tilt,
                                float aspect, bool track, std::vector<std::string>& errors) {
    products::bifacial_rows rows;
    rows.layout = options.layout;
    rows.front_sees_rows = options.front_sees_rows;
    rows.tracked = tracker.single_axis;
    rows.axis = tracker.axis;
    rows.tilt = tilt;
    rows.aspect = aspect;
    // Without the tracker, a negative tilt is treated like `track`: both mean a surface that
    // follows the sun. With --single-axis the tilt's sign is not looked at here.
    if (track || (!tracker.single_axis && tilt < 0.0f)) {
        errors.push_back("--rows: rows stand fixed or turn with --single-axis; a sun-following surface has no rows");
        return rows;
    }
    // The rows are returned even when they have problems, so the caller must look at `errors`
    // before using them.
    for (std::string& problem : products::bifacial_rows_problems(rows)) errors.push_back(problem);
    return rows;
}

}  // namespace tools
