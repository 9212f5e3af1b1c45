// --horizon FILE: the skyline around the site, read once for the whole job
// (horizon_profile.h says what it does to the sun and the sky).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "products/horizon_profile.h"

namespace tools {

struct horizon_option {
    std::string path;
    CLI::Option* option = nullptr;
    // Read by finish_horizon_option; null without --horizon.
    std::shared_ptr<const products::horizon_profile> profile;
};

// Adds --horizon FILE to `group`; `help` ends the option's text (what it
// changes in this command's outputs).
void add_horizon_option(CLI::App& app, horizon_option& horizon, const std::string& group, const std::string& help);

// Reads the file given, appending the reader's message ("--horizon: FILE line
// 3, field 2 (elevation): ...") when it cannot be read whole.
void finish_horizon_option(horizon_option& horizon, std::vector<std::string>& errors);

}  // namespace tools
