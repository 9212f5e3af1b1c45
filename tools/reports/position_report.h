// What the kestrum command prints for one instant: a summary for a person, or
// a JSON document.
#pragma once

#include <string>

#include "position_series.h"

namespace tools {

std::string position_summary(const site_inputs& site, const position_result& position);
std::string position_json(const site_inputs& site, const position_result& position);

}  // namespace tools
