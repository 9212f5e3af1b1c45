/*
 * Works in two steps around the parse: add_horizon_option binds the path to the option, then
 * finish_horizon_option loads the file. The struct must stay in place between them, as the parser
 * writes through a reference to its path.
 */
#include "horizon_options.h"

namespace tools {

void add_horizon_option(CLI::App& app, horizon_option& horizon, const std::string& group, const std::string& help) {
    horizon.option = app.add_option("--horizon", horizon.path,
                                    "Horizon profile: a CSV file of azimuth (degrees clockwise from north, rising, "
                                    "0..360) and elevation (degrees) of the skyline, straight between points and "
                                    "wrapping at 360; " +
                                        help)
                         ->option_text("FILE")
                         ->group(group);
}

void finish_horizon_option(horizon_option& horizon, std::vector<std::string>& errors) {
    // Leaves the profile null without an error, also for a command that never added the option.
    if (horizon.option == nullptr || horizon.option->count() == 0) return;
    if (horizon.path.empty()) {
        errors.push_back("--horizon needs a file name");
        return;
    }
    std::string why;
    auto profile = products::read_horizon_profile(horizon.path, why);
    if (!profile) {
        errors.push_back("--horizon: " + why);
        return;
    }
    // Copies of the struct share this one read-only profile.
    horizon.profile = std::make_shared<const products::horizon_profile>(std::move(*profile));
}

}  // namespace tools
