// asin, acos and atan2, correctly rounded to nearest.
//
// All three are atan of a quotient q in [0, 1] in double-double: with
// c = j/64 nearest to q from a table of atan c, atan q = atan c + atan t,
// t = (q - c) / (1 + q c), |t| <= 1/128, and the series of atan t to about
// 2^-100; the square root of 1 - x^2 of asin and acos, and the quotients, are
// double-double too. A fast evaluation (relative error below about 2^-62)
// comes first; the accurate one (about 2^-100) only when the rounding of the
// fast one is in doubt.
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

// atan q for 0 <= q <= 1, fast: t to about 2^-100, its series to t^9.
dd atan_unit_fast(dd q) {
    const double jd = (q.hi * 64.0 + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
    const int j = static_cast<int>(jd);
    const double c = jd * 0.015625;
    const dd numerator = two_sum(q.hi - c, q.lo);
    // 1 + q c: c has at most 7 significant bits, so with q.hi in a part of 46
    // bits and one of at most 7 both products are exact.
    uint64_t q_bits;
    std::memcpy(&q_bits, &q.hi, sizeof q_bits);
    q_bits &= ~uint64_t{0x7f};
    double q_head;
    std::memcpy(&q_head, &q_bits, sizeof q_head);
    const dd one_plus = fast_two_sum(1.0, q_head * c);
    const dd denominator = fast_two_sum(one_plus.hi, one_plus.lo + ((q.hi - q_head) * c + q.lo * c));
    const double t = numerator.hi / denominator.hi;
    const dd td = two_prod(t, denominator.hi);
    const double t_lo = (((numerator.hi - td.hi) - td.lo) + numerator.lo - t * denominator.lo) / denominator.hi;
    const double t2 = t * t;
    const double tail =
        t * t2 * (ATAN_SERIES[2] + t2 * (ATAN_SERIES[4] + t2 * (ATAN_SERIES[6] + t2 * ATAN_SERIES[8])));
    const dd s = two_sum(ATAN_TABLE[2 * j], t);
    return fast_two_sum(s.hi, s.lo + ATAN_TABLE[2 * j + 1] + t_lo + tail);
}

// n / d for double-doubles, to about 2^-104.
dd quotient_fast(dd n, dd d) {
    const double q = n.hi / d.hi;
    const dd p = two_prod(q, d.hi);
    return fast_two_sum(q, (((n.hi - p.hi) - p.lo) + n.lo - q * d.lo) / d.hi);
}

constexpr dd PI_OVER_2 = {PI_OVER_2_HI, PI_OVER_2_LO};
constexpr dd PI = {PI_HI, PI_LO};

// atan(n / d) for 0 <= n, 0 < d (or 0 <= d when n > 0), both double-double:
// in [0, pi/2].
dd atan_quotient(dd n, dd d, bool accurate) {
    if (accurate) {
        if (n.hi <= d.hi) return atan_unit(dd_div(n, d));
        return dd_add(PI_OVER_2, dd_neg(atan_unit(dd_div(d, n))));
    }
    if (n.hi <= d.hi) return atan_unit_fast(quotient_fast(n, d));
    const dd a = atan_unit_fast(quotient_fast(d, n));
    const dd s = two_sum(PI_OVER_2_HI, -a.hi);
    return fast_two_sum(s.hi, s.lo + PI_OVER_2_LO - a.lo);
}

// pi - a, for 0 <= a <= pi/2.
dd pi_minus(dd a) {
    const dd s = two_sum(PI_HI, -a.hi);
    return fast_two_sum(s.hi, s.lo + PI_LO - a.lo);
}

// The fast evaluation's error bound.
double fast_error(dd v) { return 0x1p-62 * magnitude(v.hi); }

// sqrt(1 - x^2) for |x| < 1.
dd complement_root(double x) {
    const dd p = two_prod(x, x);
    const dd d = two_sum(1.0, -p.hi);
    return dd_sqrt(fast_two_sum(d.hi, d.lo - p.lo));
}

double rounded(dd v) { return v.hi + v.lo; }

// The double nearest the fast evaluation of f, or of the accurate one when
// the rounding of the fast one is in doubt.
template <typename F>
double evaluated(F f) {
    bool ok;
    const dd v = f(false);
    const double r = round_checked(v, fast_error(v), &ok);
    if (ok) return r;
    return rounded(f(true));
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
    const dd root = complement_root(ax);
    const double v = evaluated([&](bool accurate) { return atan_quotient(dd{ax, 0.0}, root, accurate); });
    return (x < 0.0) ? -v : v;
}

double acos(double x) {
    if (x != x) return x + x;
    const double ax = magnitude(x);
    if (ax > 1.0) return quiet_nan();
    if (x == 1.0) return 0.0;
    if (x == -1.0) return rounded(PI);
    const dd root = complement_root(ax);
    return evaluated([&](bool accurate) {
        const dd a = atan_quotient(root, dd{ax, 0.0}, accurate);
        return (x < 0.0) ? pi_minus(a) : a;
    });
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
            const double v = evaluated([&](bool accurate) {
                const dd b = atan_quotient(dd{sy, 0.0}, dd{sx, 0.0}, accurate);
                return x_negative ? pi_minus(b) : b;
            });
            return std::signbit(y) ? -v : v;
        }
    }
    const double v = rounded(a);
    return std::signbit(y) ? -v : v;
}

}  // namespace elementary
