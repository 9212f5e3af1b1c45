// The standard atmosphere's pressure at a site's elevation, for front ends
// that take an elevation instead of a pressure.
#pragma once

namespace products {

// The elevations accepted, m: below the deepest dry land to the top of the
// standard atmosphere's troposphere.
constexpr float lowest_elevation = -500.0f;
constexpr float highest_elevation = 11000.0f;

// Pressure of the standard atmosphere at `elevation` metres, mbar:
// 1013.25 (1 - 2.25577e-5 h)^5.25588.
float standard_pressure(float elevation);

}  // namespace products
