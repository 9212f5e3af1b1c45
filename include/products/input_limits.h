// The inputs the two libraries check, as data: what each is, the range
// accepted and its unit, the words a message about it ends with, and the
// argument that sets it in each front end. The front ends' messages and the
// ranges their help texts give all come from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace products {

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
    const char* note = "";     // after the range: ", with 24 only as 24:00:00"
    // The message's end where it is not "is outside the accepted range
    // LOW..HIGH UNIT NOTE" (nullptr: it is).
    const char* verdict = nullptr;
    // The argument per front end: nullptr where the instant's argument sets
    // it (year, month, ...); "" where that front end has no argument taking
    // the value (the libraries' defaults: day of the year, interval,
    // shadowband; and the unit system, which the commands take by name).
    const char* option = "";   // "--latitude"
    const char* keyword = "";  // "latitude"
};

// In message order: the model's checks, the engine's bits but tilt and
// aspect in bit order, then tilt and aspect (the order the marlux command
// reports them in).
const std::vector<input_limit>& input_limits();

// The range accepted for the input a message quotes as `field`, as help
// texts give it: "-90..90". Empty for a field no limit has.
std::string accepted_range(input_field field);

// The end of a message about `limit`: "is outside the accepted range
// -90..90 degrees".
std::string verdict_text(const input_limit& limit);

// The argument that sets `limit` in `who`.
const char* argument_name(const input_limit& limit, front_end who);

// The field's own name, as the tables handed to the Python and JavaScript
// packages key it: "latitude", "water_vapour", "year"; "" for none.
const char* field_name(input_field field);

}  // namespace products
