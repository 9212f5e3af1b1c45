// The mathematics library calls that one export call makes, in order, with
// their arguments, as recorded by the math_call_recorder library.
#pragma once

#include <cstdint>

enum math_function : uint8_t {
    MATH_EXP, MATH_LOG, MATH_POW, MATH_SIN, MATH_COS, MATH_SINCOS, MATH_TAN,
    MATH_ASIN, MATH_ACOS, MATH_ATAN2, MATH_SQRT, MATH_FMOD, MATH_FUNCTION_COUNT
};

struct math_call {
    math_function function;
    double x;
    double y;  // second argument of pow, atan2 and fmod
};

// Entry points of the recorder, looked up by name after loading it.
//   marlux_call_record: calls the marlux export with the arguments given and
//   stores up to capacity calls it made in calls; returns how many it made.
using marlux_recorder = long (*)(int32_t units, const float* location, const int32_t* date_time,
                                 const float* weather, const float* surface, const float* atmosphere,
                                 const float* ground_reflectance, math_call* calls, long capacity);
