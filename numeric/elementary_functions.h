// The elementary functions of the engine and the model.
//
// With KESTRUM_OWN_ELEMENTARY_FUNCTIONS (the CMake option; on by default for
// Windows, whose runtime computes them with x87 instructions that are not
// specified to the bit) they come from the project's own sources: each the
// double nearest to the exact value (correctly rounded to nearest), computed
// with double additions and multiplications alone, in the same order on every
// target, so that its bits do not depend on a platform's mathematics library
// or on its processor. They follow the usual rules for the special values
// (NaN, infinities, signed zeros) and do not set errno.
//
// Without it they are the C library's double functions, called as the code
// always called them: on the platforms checked (glibc on x86-64 and aarch64,
// the WebAssembly build's library) the outputs are the same bits either way,
// and the exports are about 2.3 times faster on the C library. The test suite
// checks the own functions against an outside reference whichever is built in.
#pragma once

#if KESTRUM_OWN_ELEMENTARY

namespace elementary {

double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
double pow(double x, double y);

}  // namespace elementary

#else

#include <cmath>

// Under a name of their own, so that a program linking both kinds of code (a
// test beside the own functions) holds no two definitions of one function.
namespace elementary_system {

inline double sin(double x) { return std::sin(x); }
inline double cos(double x) { return std::cos(x); }
inline double tan(double x) { return std::tan(x); }
inline double asin(double x) { return std::asin(x); }
inline double acos(double x) { return std::acos(x); }
inline double atan2(double y, double x) { return std::atan2(y, x); }
inline double exp(double x) { return std::exp(x); }
inline double log(double x) { return std::log(x); }
inline double pow(double x, double y) { return std::pow(x, y); }

}  // namespace elementary_system

namespace elementary = elementary_system;

#endif
