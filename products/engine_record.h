// The position engine's record for a call's inputs, for the derived products
// that run the engine themselves (input checks, the day's events, the sun
// held below the horizon).
#pragma once

#include <cstdint>

#include "position.h"
#include "products/library_inputs.h"

namespace products {

// The engine's defaults, then the site, the instant (year, month, day of the
// month), the weather and `step_mask`.
position_record engine_record(const position_inputs& inputs, int32_t step_mask);

}  // namespace products
