// The inputs the two libraries check, as data: what each is, the range
// accepted, the words a message about it ends with, and the argument that
// sets it in each front end. The front ends' messages all come from here.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// Who the message is for: the commands name their options (--latitude), the
// Python package its keyword arguments (latitude).
enum class front_end { command, python };

// The value a message quotes for an input.
enum class input_field {
    none,  // not quoted: an input no front end sets
    year, month, day, hour, minute, second,
    time_zone, latitude, longitude, temperature, pressure, tilt, aspect,
    units, aerosol_depth, water_vapour, asymmetry,
};

struct input_limit {
    enum class source {
        engine,  // a bit of the position engine's mask (KESTRUM_BAD_*)
        model,   // one of the model's own checks (rejects_* of input_checks.h)
    };
    source checked_by = source::engine;
    uint32_t bit = 0;          // the mask bit or the rejects_* bit
    const char* what = "";     // "latitude"
    input_field field = input_field::none;
    double low = 0.0;          // the accepted range
    double high = 0.0;
    bool open = false;         // bounds excluded (strictly between)
    const char* unit = "";     // "degrees", "" for a plain number
    const char* verdict = "";  // the message's end: "is outside the accepted range -90..90 degrees"
    // The argument per front end: nullptr where the instant's argument sets
    // it (year, month, ...), "" where no front end sets it (the libraries'
    // defaults: day of the year, interval, shadowband).
    const char* option = "";   // "--latitude"
    const char* keyword = "";  // "latitude"
};

// In message order: the model's checks, the engine's bits but tilt and
// aspect in bit order, then tilt and aspect (the order the marlux command
// reports them in).
const std::vector<input_limit>& input_limits();

// The argument that sets `limit` in `who`.
const char* argument_name(const input_limit& limit, front_end who);

}  // namespace tools
