// A library that stands in for the mathematics functions in front of the
// marlux and kestrum libraries and records every call they make.
//
// Loaded with dlmopen into a namespace of its own, it comes first in the
// lookup order of the libraries it depends on (marlux, kestrum, libm), so
// their calls of exp, pow, sin, ... bind here; each records its arguments
// and calls the library's own function. The timed libraries of the benchmark
// live in the main namespace and are not affected.
#include <dlfcn.h>

#include "marlux.h"
#include "math_call_record.h"

namespace {

math_call* record_buffer = nullptr;
long record_capacity = 0;
long record_count = 0;

void record(math_function function, double x, double y = 0.0) {
    if (record_count < record_capacity) record_buffer[record_count] = {function, x, y};
    ++record_count;
}

template <typename F>
F next_definition(const char* name, const char* version) {
    return reinterpret_cast<F>(dlvsym(RTLD_NEXT, name, version));
}

using unary = double (*)(double);
using binary = double (*)(double, double);

}  // namespace

#define RECORDED_UNARY(name, id, version)                                         \
    extern "C" __attribute__((visibility("default"))) double name(double x) {     \
        static const unary real = next_definition<unary>(#name, version);         \
        record(id, x);                                                            \
        return real(x);                                                           \
    }
#define RECORDED_BINARY(name, id, version)                                                  \
    extern "C" __attribute__((visibility("default"))) double name(double x, double y) {     \
        static const binary real = next_definition<binary>(#name, version);                 \
        record(id, x, y);                                                                   \
        return real(x, y);                                                                  \
    }

RECORDED_UNARY(exp, MATH_EXP, "GLIBC_2.29")
RECORDED_UNARY(log, MATH_LOG, "GLIBC_2.29")
RECORDED_BINARY(pow, MATH_POW, "GLIBC_2.29")
RECORDED_UNARY(sin, MATH_SIN, "GLIBC_2.2.5")
RECORDED_UNARY(cos, MATH_COS, "GLIBC_2.2.5")
RECORDED_UNARY(tan, MATH_TAN, "GLIBC_2.2.5")
RECORDED_UNARY(asin, MATH_ASIN, "GLIBC_2.2.5")
RECORDED_UNARY(acos, MATH_ACOS, "GLIBC_2.2.5")
RECORDED_BINARY(atan2, MATH_ATAN2, "GLIBC_2.2.5")
RECORDED_UNARY(sqrt, MATH_SQRT, "GLIBC_2.2.5")
RECORDED_BINARY(fmod, MATH_FMOD, "GLIBC_2.2.5")

extern "C" __attribute__((visibility("default"))) void sincos(double x, double* s, double* c) {
    using sincos_function = void (*)(double, double*, double*);
    static const sincos_function real = next_definition<sincos_function>("sincos", "GLIBC_2.2.5");
    record(MATH_SINCOS, x);
    real(x, s, c);
}

extern "C" __attribute__((visibility("default"))) long marlux_call_record(
    int32_t units, const float* location, const int32_t* date_time, const float* weather, const float* surface,
    const float* atmosphere, const float* ground_reflectance, math_call* calls, long capacity) {
    float spectra[5][MARLUX_BANDS];
    float sun_angles[2], air_masses[2], shadowband[3];
    int32_t day_numbers[2];
    // A first call outside the record: whatever the library prepares once is
    // not part of a call. Each call gets the surface afresh (marlux overwrites it).
    float first_surface[2] = {surface[0], surface[1]};
    float recorded_surface[2] = {surface[0], surface[1]};
    marlux(units, location, date_time, weather, first_surface, atmosphere, ground_reflectance, spectra[0], spectra[1],
           spectra[2], spectra[3], spectra[4], sun_angles, air_masses, day_numbers, shadowband);
    record_buffer = calls;
    record_capacity = capacity;
    record_count = 0;
    marlux(units, location, date_time, weather, recorded_surface, atmosphere, ground_reflectance, spectra[0], spectra[1],
           spectra[2], spectra[3], spectra[4], sun_angles, air_masses, day_numbers, shadowband);
    record_capacity = 0;
    return record_count;
}
