// Plain-language messages for the statuses of the two exports: one line per
// rejected input, naming the argument that set it in the chosen front end,
// its value and the range the libraries accept (products/input_limits.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "products/civil_time.h"
#include "products/input_checks.h"
#include "products/input_limits.h"

namespace products {

// The inputs that only marlux checks, as it received them.
struct model_inputs {
    int32_t units = 0;
    float aerosol_depth = 0.0f;
    float water_vapour = 0.0f;
    float asymmetry = 0.0f;
    float tilt = 0.0f;
    float aspect = 0.0f;
};

// The values the messages quote, as the caller gave them.
struct quoted_inputs {
    civil_time time{};  // the instant as written (its parts are quoted)
    float time_zone = 0.0f;
    float latitude = 0.0f;
    float longitude = 0.0f;
    float temperature = 0.0f;
    float pressure = 0.0f;
    model_inputs model;
    // Bits (1 << field) of the values not given, which the lines leave out.
    uint32_t not_given = 0;
    bool missing(input_field field) const { return (not_given >> static_cast<unsigned>(field)) & 1u; }
};

// The line of an element whose instant is missing (NaT, None): "time is
// missing (NaT): there is no instant to compute for".
std::string missing_time_line();

// The line of an element whose instant is a wall-clock time that its zone
// skips or repeats when its clocks change. `time_argument` names the instant
// ("time=2026-10-25T02:30"), `zone_name` the zone ("": "its time zone").
std::string unclear_time_line(const std::string& time_argument, const std::string& zone_name);

// The lines for a kestrum status (a mask of rejected inputs).
// `time_argument` says where the instant came from: for the commands the
// option with its text ("--time 2051-01-01T00:00"), for Python the keyword
// with its value ("time=2051-01-01T00:00:00").
std::vector<std::string> position_status_lines(int32_t status, const quoted_inputs& values, front_end who,
                                               const std::string& time_argument);

// Every rejected input of a marlux call at once: the model's own checks,
// which the library makes one at a time and before the position engine's,
// then the engine's mask, tilt and aspect last. Empty when all are accepted.
std::vector<std::string> spectral_verdict_lines(const spectral_verdict& verdict, const quoted_inputs& values,
                                                front_end who, const std::string& time_argument);

// The lines for a marlux status: -1..-4 from the model's checks (all of
// them, judged on the values), or the position engine's mask.
std::vector<std::string> spectral_status_lines(int32_t status, const quoted_inputs& values, front_end who,
                                               const std::string& time_argument);

}  // namespace products
