// asin, acos and atan2, correctly rounded to nearest.
//
// All three are atan of a quotient q = n/d in [0, 1] in double-double: with
// c = j/64 nearest to q from a table of atan c, atan q = atan c + atan t,
// t = (q - c) / (1 + q c) = (n - c d) / (d + c n), |t| <= 1/128, and the
// series of atan t; the square root of 1 - x^2 of asin and acos is
// double-double too. A fast evaluation (relative error below about 2^-66,
// one division on its chain of dependent operations besides the square
// root's) comes first; the accurate one (about 2^-100, the quotient and the
// series in double-double throughout) only when the rounding of the fast one
// is in doubt, about one call in 3000.
#include <cstdint>
#include <cstring>

#include "double_double.h"
#include "elementary_functions.h"
#include "elementary_tables.h"

namespace elementary_detail {
namespace {

constexpr double ROUND_TO_INTEGER = 0x1.8p52;

double magnitude(double v) { return (v < 0.0) ? -v : v; }

// atan q for 0 <= q <= 1.
dd atan_unit(dd q) {
    const double jd = (q.hi * 64.0 + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
    const int j = static_cast<int>(jd);
    const double c = jd * 0.015625;
    const dd numerator = two_sum(q.hi - c, q.lo);  // the subtraction is exact
    const dd denominator = dd_add(dd_mul(q, c), 1.0);
    const dd t = dd_div(numerator, denominator);
    const dd series = dd_mul(dd_horner(ATAN_SERIES, 8, dd_mul(t, t)), t);
    return dd_add(dd{ATAN_TABLE[2 * j], ATAN_TABLE[2 * j + 1]}, series);
}

// v with its last 7 significant bits cleared: its product with a multiple
// of 1/64 below 2 (at most 7 significant bits) is exact.
double head_46(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    b &= ~uint64_t{0x7f};
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// atan(n / d) for 0 <= n <= d, d > 0, fast, with one division on the chain
// of dependent operations: inv_d is 1/d.hi to a relative 2^-52 (a rounded
// division, taken where it is at hand), which picks c = j/64 next to n/d;
// then atan(n/d) = atan c + atan t, t = (n - c d) / (d + c n), |t| <= 1/128
// and a little, the numerator exact to 2^-106 d (n.hi - c d_head is exact by
// Sterbenz's lemma), the denominator's error relative 2^-104, and t as
// n.hi/d.hi times the one reciprocal, corrected by its remainder; its series
// to t^9.
inline dd atan_ratio_fast(dd n, dd d, double inv_d) {
    // (Less 2^-40, so that j = 1 only where n.hi >= c d_head / 2 beyond the
    // error of inv_d: the lemma's condition.)
    const double jd = ((n.hi * inv_d * 64.0 - 0x1p-40) + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
    const int j = static_cast<int>(jd);
    const double c = jd * 0.015625;
    const double d_head = head_46(d.hi), n_head = head_46(n.hi);
    const dd numerator = two_sum(n.hi - c * d_head, (n.lo - c * (d.hi - d_head)) - c * d.lo);
    const dd den_head = fast_two_sum(d.hi, c * n_head);
    const dd den = fast_two_sum(den_head.hi, den_head.lo + ((d.lo + c * (n.hi - n_head)) + c * n.lo));
    const double inv = 1.0 / den.hi;
    const double t = numerator.hi * inv;
    const dd td = two_prod(t, den.hi);
    const double t_lo = ((((numerator.hi - td.hi) - td.lo) + numerator.lo) - t * den.lo) * inv;
    const double t2 = t * t;
    const double tail =
        (t * t2) * ((ATAN_SERIES[2] + t2 * ATAN_SERIES[4]) + (t2 * t2) * (ATAN_SERIES[6] + t2 * ATAN_SERIES[8]));
    const dd s = two_sum(ATAN_TABLE[2 * j], t);
    return fast_two_sum(s.hi, s.lo + ((ATAN_TABLE[2 * j + 1] + (t_lo - t_lo * t2)) + tail));
}

constexpr dd PI_OVER_2 = {PI_OVER_2_HI, PI_OVER_2_LO};
constexpr dd PI = {PI_HI, PI_LO};

// atan(n / d) for 0 <= n, 0 < d (or 0 <= d when n > 0), both double-double,
// accurate: in [0, pi/2].
dd atan_quotient_accurate(dd n, dd d) {
    if (n.hi <= d.hi) return atan_unit(dd_div(n, d));
    return dd_add(PI_OVER_2, dd_neg(atan_unit(dd_div(d, n))));
}

// pi - a, for 0 <= a <= pi/2.
dd pi_minus(dd a) {
    const dd s = two_sum(PI_HI, -a.hi);
    return fast_two_sum(s.hi, s.lo + PI_LO - a.lo);
}

// The fast evaluation's error bound: about 2^-66.3 relative at most (the
// roundings of the series' t^3 terms against atan t in the cell next to 0),
// with room.
inline double fast_error(dd v) { return 0x1p-65 * magnitude(v.hi); }

// sqrt(1 - x^2) for |x| < 1.
dd complement_root(double x) {
    const dd p = two_prod(x, x);
    const dd d = two_sum(1.0, -p.hi);
    return dd_sqrt(fast_two_sum(d.hi, d.lo - p.lo));
}

double rounded(dd v) { return v.hi + v.lo; }

// pi/2 - a, for 0 <= a <= pi/2.
inline dd half_pi_minus(dd a) {
    const dd s = two_sum(PI_OVER_2_HI, -a.hi);
    return fast_two_sum(s.hi, s.lo + PI_OVER_2_LO - a.lo);
}

// sqrt(1 - x^2) for 0 <= x < 1, fast: the rounded root s of the leading
// part, its correction to about 2^-104 relative, and 1/s rounded.
struct complement_root_parts {
    dd root;
    double inverse;
};

inline complement_root_parts complement_root_fast(double x) {
    const dd p = two_prod(x, x);
    const dd d = two_sum(1.0, -p.hi);
    const dd u = fast_two_sum(d.hi, d.lo - p.lo);
    const double s = std::sqrt(u.hi);
    const double inverse = 1.0 / s;
    const dd sq = two_prod(s, s);
    const double correction = ((((u.hi - sq.hi) - sq.lo) + u.lo) * 0.5) * inverse;  // u.hi - sq.hi is exact
    return {{s, correction}, inverse};
}

// The accurate evaluations, for the calls whose fast rounding is in doubt.
[[gnu::noinline]] double asin_accurate(double ax) {
    return rounded(atan_quotient_accurate(dd{ax, 0.0}, complement_root(ax)));
}

[[gnu::noinline]] double acos_accurate(double x, double ax) {
    const dd a = atan_quotient_accurate(complement_root(ax), dd{ax, 0.0});
    return rounded((x < 0.0) ? pi_minus(a) : a);
}

[[gnu::noinline]] double atan2_accurate(double sy, double sx, bool x_negative) {
    const dd b = atan_quotient_accurate(dd{sy, 0.0}, dd{sx, 0.0});
    return rounded(x_negative ? pi_minus(b) : b);
}

double quiet_nan() { return 0.0 * __builtin_huge_val(); }

}  // namespace
}  // namespace elementary_detail

namespace elementary {

using namespace elementary_detail;

double asin(double x) {
    if (x != x) return x + x;
    const double ax = magnitude(x);
    if (ax > 1.0) return quiet_nan();
    if (ax < 0x1p-26) return x;  // asin x = x + x^3/6 rounds to x
    if (ax == 1.0) return (x < 0.0) ? -PI_OVER_2_HI : PI_OVER_2_HI;
    // atan(x / sqrt(1 - x^2)), or pi/2 less atan of the inverse ratio.
    const complement_root_parts c = complement_root_fast(ax);
    const dd a = (ax <= c.root.hi) ? atan_ratio_fast(dd{ax, 0.0}, c.root, c.inverse)
                                   : half_pi_minus(atan_ratio_fast(c.root, dd{ax, 0.0}, 1.0 / ax));
    bool ok;
    double v = round_checked(a, fast_error(a), &ok);
    if (!ok) v = asin_accurate(ax);
    return (x < 0.0) ? -v : v;
}

double acos(double x) {
    if (x != x) return x + x;
    const double ax = magnitude(x);
    if (ax > 1.0) return quiet_nan();
    if (x == 1.0) return 0.0;
    if (x == -1.0) return rounded(PI);
    // atan(sqrt(1 - x^2) / |x|), or pi/2 less atan of the inverse ratio; pi
    // less that for x < 0.
    const complement_root_parts c = complement_root_fast(ax);
    dd a = (ax <= c.root.hi) ? half_pi_minus(atan_ratio_fast(dd{ax, 0.0}, c.root, c.inverse))
                             : atan_ratio_fast(c.root, dd{ax, 0.0}, 1.0 / ax);
    if (x < 0.0) a = pi_minus(a);
    bool ok;
    const double v = round_checked(a, fast_error(a), &ok);
    if (ok) return v;
    return acos_accurate(x, ax);
}

double atan2(double y, double x) {
    if (x != x || y != y) return x + y;
    const double ay = magnitude(y);
    const double ax = magnitude(x);
    const bool x_negative = x < 0.0 || (x == 0.0 && std::signbit(x));
    dd a;
    if (ay == 0.0) {
        a = x_negative ? PI : dd{0.0, 0.0};
    } else if (ax == 0.0) {
        a = PI_OVER_2;
    } else if (ax == __builtin_huge_val() || ay == __builtin_huge_val()) {
        if (ax == ay)
            a = x_negative ? dd{0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54} : dd{0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
        else if (ay == __builtin_huge_val())
            a = PI_OVER_2;
        else
            a = x_negative ? PI : dd{0.0, 0.0};
    } else {
        // |y| / |x| as a double-double of its two parts, scaled so that
        // neither the quotient nor its remainder leaves the normal range.
        double sy = ay, sx = ax;
        if (sy > 0x1p900 || sx > 0x1p900) {
            sy *= 0x1p-200;
            sx *= 0x1p-200;
        }
        if (sy < 0x1p-900 || sx < 0x1p-900) {
            sy *= 0x1p200;
            sx *= 0x1p200;
        }
        if (sy <= sx * 0x1p-120) {
            // atan(y/x) = y/x (1 - (y/x)^2/3 ...) rounds to y/x
            a = dd_div(dd{sy, 0.0}, dd{sx, 0.0});
            if (x_negative) a = pi_minus(a);
        } else {
            // atan of the lesser over the greater, from pi/2 when y is the
            // greater; from pi for x < 0.
            const bool y_greater = sy > sx;
            const double n = y_greater ? sx : sy, d = y_greater ? sy : sx;
            dd b = atan_ratio_fast(dd{n, 0.0}, dd{d, 0.0}, 1.0 / d);
            if (y_greater) b = half_pi_minus(b);
            if (x_negative) b = pi_minus(b);
            bool ok;
            double v = round_checked(b, fast_error(b), &ok);
            if (!ok) v = atan2_accurate(sy, sx, x_negative);
            return std::signbit(y) ? -v : v;
        }
    }
    const double v = rounded(a);
    return std::signbit(y) ? -v : v;
}

}  // namespace elementary
