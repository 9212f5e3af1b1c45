// The engine's rounding and angle conventions, written once so that each
// formula reads term by term.
//
// Fields are single precision; formulas are evaluated in double precision from
// the stored values and rounded with single() where they are stored or where a
// partial result is rounded earlier. An angle in degrees enters a
// trigonometric function as the single-precision product with DEG_TO_RAD.
#pragma once

#include <cmath>

// Single-precision values nearest to pi/180 and 180/pi.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;
static_assert(DEG_TO_RAD == static_cast<float>(3.14159265358979323846 / 180.0), "pi/180");
static_assert(RAD_TO_DEG == static_cast<float>(180.0 / 3.14159265358979323846), "180/pi");

// Rounds a double-precision result to single precision (to nearest).
inline float single(double value) { return static_cast<float>(value); }

// A single-precision value entering a double-precision formula (exact).
inline double widen(float value) { return static_cast<double>(value); }

// An angle in degrees as radians: the single-precision product.
inline float radians(float degrees) { return degrees * DEG_TO_RAD; }

// Double-precision functions of an angle in degrees, unrounded.
inline double sin_deg(float degrees) { return std::sin(static_cast<double>(radians(degrees))); }
inline double cos_deg(float degrees) { return std::cos(static_cast<double>(radians(degrees))); }
inline double tan_deg(float degrees) { return std::tan(static_cast<double>(radians(degrees))); }

// An angle in radians from an inverse function, in degrees, rounded.
inline float degrees_from(double radians_value) {
    return single(radians_value * static_cast<double>(RAD_TO_DEG));
}
