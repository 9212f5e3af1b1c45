// Plain-language messages for the statuses of the two exports: one line per
// rejected input, naming the option that set it, its value and the range the
// libraries accept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "site_options.h"

namespace tools {

// The inputs that only marlux checks, as it received them.
struct model_inputs {
    float aerosol_depth = 0.0f;
    float water_vapour = 0.0f;
    float asymmetry = 0.0f;
    float tilt = 0.0f;
    float aspect = 0.0f;
};

// Messages for a kestrum status (a mask of rejected inputs).
std::vector<std::string> position_status_messages(int32_t status, const site_inputs& site);

// Messages for a marlux status: -1..-4 from the spectral checks, or the
// position engine's mask.
std::vector<std::string> spectral_status_messages(int32_t status, int32_t units, const site_inputs& site,
                                                  const model_inputs& model);

}  // namespace tools
