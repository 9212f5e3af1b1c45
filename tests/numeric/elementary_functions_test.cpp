// The elementary functions against MPFR on a fixed subset of the arguments the
// engine and the model pass: every k-th float of each float-argument range,
// random doubles over each double-argument range, and the hard and special
// cases of hard_cases.txt. scripts/elementary_check.sh runs every float and
// 10^9 random doubles of the same ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "elementary_reference.h"

using namespace reference_check;

namespace {

constexpr int THREADS = 2;

void expect_none_differ(const result& r, const char* what) {
    EXPECT_GT(r.cases, 0u) << what;
    EXPECT_EQ(r.differ, 0u) << what;
    for (const mismatch& m : r.first)
        ADD_FAILURE() << what << ": x=" << std::hexfloat << m.x
                      << " y=" << m.y << ": MPFR " << m.expected << ", here " << m.actual;
}

struct float_range {
    function f;
    float lo, hi;
    uint64_t stride;
};

// The arguments of the float-argument sites (widened floats), with the
// inputs the exports reject that still reach them: angles in radians up to
// those of +-600 degrees for the sine (the ozone estimate's longitude term),
// +-360 for the cosine, +-90 for the tangent; the cosines of the two arc
// cosines; the quotients of atan2 come in pairs (below).
const float_range FLOAT_SITES[] = {
    {function::sin, -16.0f, 16.0f, 2003},  {function::cos, -8.0f, 8.0f, 2003},
    {function::tan, -1.6f, 1.6f, 2003},    {function::acos, -1.0f, 1.0f, 2003},
    {function::sin, 0.75f, 0.80f, 7},      {function::cos, 1.55f, 1.60f, 7},  // next to pi/4 and pi/2
    {function::tan, 1.45f, 1.4835f, 7},    {function::acos, 0.999f, 1.0f, 3},
};

TEST(ElementaryFunctions, RoundCorrectlyOnEveryKthFloatOfTheSites) {
    for (const float_range& s : FLOAT_SITES) {
        char what[96];
        std::snprintf(what, sizeof what, "%s over floats [%g, %g] every %llu", name_of(s.f), double(s.lo),
                      double(s.hi), static_cast<unsigned long long>(s.stride));
        expect_none_differ(every_float(s.f, s.lo, s.hi, s.stride, THREADS), what);
    }
}

struct double_range {
    function f;
    double lo, hi, lo2, hi2;
    std::vector<double> ys;
    uint64_t count;
};

TEST(ElementaryFunctions, RoundCorrectlyOnRandomDoublesOfTheSites) {
    const double_range sites[] = {
        {function::sin, 0.0, 12.6, 0, 0, {}, 200000},         // twice the mean anomaly; the ozone season
        {function::asin, -0.4, 0.4, 0, 0, {}, 100000},        // the declination
        {function::exp, -1390.0, 48.0, 0, 0, {}, 100000},     // transmittances, far beyond
        {function::exp, -20.0, 2.0, 0, 0, {}, 200000},
        {function::log, 0.0, 12.0, 0, 0, {}, 200000},         // the albedo's and the asymmetry's
        {function::pow, 0.0, 120.0, 0, 0, {0.45, 0.95, 1.5, 1.8, -1.6364}, 200000},
        {function::pow, 0.0, 4.0, -4.0, 0.0, {}, 100000},     // (2 wl)^-alpha
        {function::pow, 0.0, 60.0, 0, 0, {3.0, 4.0, 5.0}, 100000},
        {function::atan2, -1.0, 1.0, -1.0, 1.0, {}, 100000},  // the right ascension
    };
    for (const double_range& s : sites) {
        char what[96];
        std::snprintf(what, sizeof what, "%s over random doubles [%g, %g]", name_of(s.f), s.lo, s.hi);
        expect_none_differ(random_doubles(s.f, s.lo, s.hi, s.lo2, s.hi2, s.ys, s.count, 20270104, THREADS), what);
    }
}

TEST(ElementaryFunctions, RoundCorrectlyOnTheHardAndSpecialCases) {
    FILE* in = std::fopen(HARD_CASES_FILE, "r");
    ASSERT_NE(in, nullptr) << HARD_CASES_FILE;
    char line[256];
    int cases = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        char name[16], xs[64], ys[64] = "1";
        if (line[0] == '#' || std::sscanf(line, "%15s %63s %63s", name, xs, ys) < 2) continue;
        function f;
        ASSERT_TRUE(function_named(name, &f)) << line;
        const double x = std::strtod(xs, nullptr), y = std::strtod(ys, nullptr);
        const double e = expected_value(f, x, y), a = actual_value(f, x, y);
        ++cases;
        if (e != e) {
            EXPECT_NE(a, a) << line;
        } else {
            EXPECT_EQ(std::signbit(e), std::signbit(a)) << line;
            EXPECT_EQ(e, a) << std::hexfloat << line << "MPFR " << e << ", here " << a;
        }
    }
    std::fclose(in);
    EXPECT_GT(cases, 0);
}

}  // namespace
