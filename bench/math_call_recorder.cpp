// A library that records every elementary function call of the marlux and
// kestrum exports.
//
// It carries its own copy of both exports, built from their sources and the
// engine's and the model's objects, with the elementary functions of
// numeric/elementary_functions.h defined here: each records its arguments and
// calls the project's function, compiled a second time into this library
// under the name elementary_exact. Loaded with dlmopen into a namespace of its
// own, its exports do not meet the ones the benchmark times. The one
// mathematics library function the libraries still call, fmod (exact), is
// recorded in front of the library's.
#include <dlfcn.h>

#include "elementary_functions.h"
#include "marlux.h"
#include "math_call_record.h"

namespace elementary_exact {
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
double pow(double x, double y);
}  // namespace elementary_exact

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

using binary = double (*)(double, double);

}  // namespace

namespace elementary {

double sin(double x) { return record(MATH_SIN, x), elementary_exact::sin(x); }
double cos(double x) { return record(MATH_COS, x), elementary_exact::cos(x); }
double tan(double x) { return record(MATH_TAN, x), elementary_exact::tan(x); }
double asin(double x) { return record(MATH_ASIN, x), elementary_exact::asin(x); }
double acos(double x) { return record(MATH_ACOS, x), elementary_exact::acos(x); }
double atan2(double y, double x) { return record(MATH_ATAN2, y, x), elementary_exact::atan2(y, x); }
double exp(double x) { return record(MATH_EXP, x), elementary_exact::exp(x); }
double log(double x) { return record(MATH_LOG, x), elementary_exact::log(x); }
double pow(double x, double y) { return record(MATH_POW, x, y), elementary_exact::pow(x, y); }

}  // namespace elementary

extern "C" __attribute__((visibility("default"))) double fmod(double x, double y) {
    static const binary real = next_definition<binary>("fmod", "GLIBC_2.2.5");
    record(MATH_FMOD, x, y);
    return real(x, y);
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
