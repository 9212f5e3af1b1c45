// The defaults and bounds every front end shares, as data: what the model
// takes when an input is left out, the years the libraries compute, and the
// defaults of a single-axis tracker. The commands' help texts and reports,
// the Python package (through its native module) and the JavaScript package
// (through its module's tables) all read them from here.
#pragma once

#include "products/single_axis_tracker.h"
#include "products/worker_pool.h"

namespace products {

// The model's own values: a negative Angstrom exponent asks for the first,
// an asymmetry factor of exactly -1 for the second.
inline constexpr float default_angstrom_exponent = 1.14f;
inline constexpr float default_asymmetry = 0.65f;

// The years the libraries compute, both included.
inline constexpr int first_year = 1950;
inline constexpr int last_year = 2050;

// A tracker's settings where the caller gives none.
inline constexpr tracker_axis default_tracker_axis{};

}  // namespace products
