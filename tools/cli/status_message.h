// The commands' messages for the statuses of the two exports: one line per
// rejected input, naming the option that set it, its value and the range the
// libraries accept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "products/input_messages.h"
#include "site_options.h"

namespace tools {

// Messages for a kestrum status (a mask of rejected inputs). `time_option`
// names where the instant came from, with the text given
// ("--time 2051-01-01T00:00", "--to 2051-01-01T02:00").
std::vector<std::string> position_status_messages(int32_t status, const site_inputs& site,
                                                  const std::string& time_option);

// Messages for a marlux status: -1..-4 from the spectral checks, or the
// position engine's mask.
std::vector<std::string> spectral_status_messages(int32_t status, const site_inputs& site,
                                                  const products::model_inputs& model, const std::string& time_option);

// Every rejected input of a marlux call at once: the model's own checks,
// which the library makes one at a time and before the position engine's,
// and the engine's mask (`engine_status`, tilt and aspect included). Empty
// when everything is accepted.
std::vector<std::string> model_input_messages(const products::model_inputs& model, int32_t engine_status,
                                              const site_inputs& site, const std::string& time_option);

}  // namespace tools
