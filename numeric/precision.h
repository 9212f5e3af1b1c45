// The engine's rounding and angle conventions, written once so that each
// formula reads term by term.
//
// Fields are single precision; formulas are evaluated in double precision from
// the stored values and rounded with single() where they are stored or where a
// partial result is rounded earlier; a value enters such a formula through
// widen(), so that no term is single or double precision by a variable's type
// alone. An angle in degrees enters a trigonometric function as the
// single-precision product with DEG_TO_RAD, except where a formula says otherwise.
#pragma once

#include <cmath>
#include <cstdint>

#include "elementary_functions.h"

// Single-precision values nearest to pi/180 and 180/pi.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;
static_assert(DEG_TO_RAD == static_cast<float>(3.14159265358979323846 / 180.0), "pi/180");
static_assert(RAD_TO_DEG == static_cast<float>(180.0 / 3.14159265358979323846), "180/pi");

// Rounds a double-precision result to single precision (to nearest).
inline float single(double value) { return static_cast<float>(value); }

// A single-precision value, or a 32-bit integer, entering a double-precision
// formula (exact).
inline double widen(float value) { return static_cast<double>(value); }
inline double widen(int32_t value) { return static_cast<double>(value); }

// Degrees to radians, in the two roundings the formulas use:
// the single-precision product with DEG_TO_RAD, rounded to single precision ...
inline float radians_single(float degrees) { return degrees * DEG_TO_RAD; }
// ... and the double-precision product with DEG_TO_RAD, not rounded.
inline double radians_double(double degrees) { return degrees * widen(DEG_TO_RAD); }

// The double-precision sine, cosine and tangent of an angle in degrees taken
// as radians_single(degrees); the results are not rounded.
inline double sin_of_single_radians(float degrees) { return elementary::sin(widen(radians_single(degrees))); }
inline double cos_of_single_radians(float degrees) { return elementary::cos(widen(radians_single(degrees))); }
inline double tan_of_single_radians(float degrees) { return elementary::tan(widen(radians_single(degrees))); }

// Radians from an inverse function as degrees: the double-precision product
// with RAD_TO_DEG, not rounded ...
inline double degrees_double(double radians) { return radians * widen(RAD_TO_DEG); }
// ... and rounded to single precision.
inline float degrees_rounded(double radians) { return single(degrees_double(radians)); }
