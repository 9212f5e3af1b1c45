// The position engine's verdict on a marlux call's inputs, as the model's own
// run of the engine gives it (site, instant, weather, tilt and aspect), for
// messages that name every rejected input at once: the library returns only
// the first of its own rejections and never reaches the engine after one.
#pragma once

#include <cstdint>

#include "spectrum_request.h"

namespace tools {

// The engine's error mask for the request's inputs, 0 when all pass.
int32_t spectral_engine_check(const spectrum_request& request);

}  // namespace tools
