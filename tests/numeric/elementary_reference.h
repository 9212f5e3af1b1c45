// The elementary functions against MPFR: for each argument, the double that
// MPFR rounds the exact value to (to nearest, with double's exponent range and
// subnormals) is compared with the project's function, bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference_check {

enum class function { sin, cos, tan, asin, acos, atan2, exp, log, pow };

bool function_named(const std::string& name, function* f);
const char* name_of(function f);

struct mismatch {
    double x, y;       // the arguments (y for atan2 and pow)
    double expected;   // MPFR's
    double actual;     // the project's
};

struct result {
    uint64_t cases = 0;
    uint64_t differ = 0;
    std::vector<mismatch> first;  // the first few
};

// The double MPFR gives, and the project's.
double expected_value(function f, double x, double y);
double actual_value(function f, double x, double y);

// Every float in [lo, hi] (both finite floats) whose index, counted from lo,
// is a multiple of stride, widened, as the first argument.
result every_float(function f, float lo, float hi, uint64_t stride, int threads);

// count random doubles uniform in [lo, hi] (and, for two-argument functions,
// a second argument uniform in [lo2, hi2], or from the list ys when it is not
// empty), from seed.
result random_doubles(function f, double lo, double hi, double lo2, double hi2, const std::vector<double>& ys,
                      uint64_t count, uint64_t seed, int threads);

// The given pairs of arguments.
result listed(function f, const std::vector<double>& xs, const std::vector<double>& ys);

}  // namespace reference_check
