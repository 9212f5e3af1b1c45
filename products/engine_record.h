// A position engine record for a site and instant, as the libraries receive
// them, for the tools' direct uses of the engine (input checks, daily times,
// the sun held below the horizon).
#pragma once

#include <cstdint>

#include "position.h"
#include "site_options.h"

namespace tools {

// The engine's defaults, then the site, the instant (year, month, day of the
// month), the weather and `step_mask`.
position_record engine_record(const site_inputs& site, int32_t step_mask);

}  // namespace tools
