// sin, cos and tan, correctly rounded to nearest.
//
// The argument is reduced to r = x - n pi/2, |r| <= pi/4, with pi/2 in four
// parts: for |x| < 2^20 the reduction is exact to about 2^-150 (absolute),
// which is far below the least |r| of any such double. Beyond 2^20 the same
// steps still give the same bits on every target, but no longer an accurate
// reduction (beyond 2^52 none at all: the result is then sin 0 or cos 0 of
// the quadrant found); no argument the engine passes is that large.
//
// Then r = a + t with a = j/64 from a table of sin a and cos a, |t| <= 1/128,
// and sin r = sin a cos t + cos a sin t, cos r = cos a cos t - sin a sin t: a
// fast evaluation with a relative error below about 2^-63, and, when the
// rounding is in doubt, an accurate one to about 2^-100.
#include <cstdint>
#include <cstring>

#include "double_double.h"
#include "elementary_functions.h"
#include "elementary_tables.h"

namespace elementary_detail {
namespace {

constexpr double ROUND_TO_INTEGER = 0x1.8p52;

struct reduced {
    dd r;
    int quadrant;  // n mod 4
};

// The reduction; fast drops the last part of pi/2 and rounds the product with
// the third, for an absolute error below 2^-100 (|x| < 2^20) in place of
// about 2^-150.
reduced reduce(double x, bool fast) {
    const double ax = (x < 0.0) ? -x : x;
    if (ax <= 0x1.921fb54442d18p-1) return {{x, 0.0}, 0};  // |x| <= pi/4 (the double below it)
    if (ax < 0x1p20) {
        const double kd = (x * TWO_OVER_PI + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
        const int quadrant = static_cast<int>(kd) & 3;
        const double y1 = x - kd * PIO2_1;  // exact
        const dd y2 = two_sum(y1, -(kd * PIO2_2));
        if (fast) return {fast_two_sum(y2.hi, y2.lo - kd * PIO2_3), quadrant};
        const dd p3 = two_prod(kd, PIO2_3);
        dd r = dd_add(y2, dd{-p3.hi, -p3.lo});
        r = dd_add(r, -(kd * PIO2_4));
        return {r, quadrant};
    }
    double kd;
    if (ax < 0x1p52)
        kd = (x * TWO_OVER_PI + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
    else
        kd = x * TWO_OVER_PI;
    // n mod 4, from kd (an integer): kd - 4 round(kd/4).
    const double quarter = kd * 0.25;
    const double aq = (quarter < 0.0) ? -quarter : quarter;
    const double q4 = (aq < 0x1p52) ? (quarter + ROUND_TO_INTEGER) - ROUND_TO_INTEGER : quarter;
    const int quadrant = static_cast<int>(kd - 4.0 * q4) & 3;
    const dd p1 = two_prod(kd, PIO2_1);
    const dd p2 = two_prod(kd, PIO2_2);
    const dd p3 = two_prod(kd, PIO2_3);
    dd r = dd_add(dd{x, 0.0}, dd_neg(p1));
    r = dd_add(r, dd_neg(p2));
    r = dd_add(r, dd_neg(p3));
    return {r, quadrant};
}

// sin r and cos r for |r| <= pi/4 (about).
struct sine_cosine {
    dd s;
    dd c;
};

// The accurate evaluation: the series of sin t and cos t in double-double.
sine_cosine sin_cos_reduced(dd r) {
    const bool negative = r.hi < 0.0;
    if (negative) r = dd_neg(r);
    if (!(r.hi < 0.8)) r = {0.0, 0.0};  // only from an argument beyond 2^52 (or not finite)
    const double jd = (r.hi * 64.0 + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
    const int j = static_cast<int>(jd);
    const dd t = two_sum(r.hi - jd * 0.015625, r.lo);  // the subtraction is exact
    const dd sa = {SIN_COS_TABLE[4 * j], SIN_COS_TABLE[4 * j + 1]};
    const dd ca = {SIN_COS_TABLE[4 * j + 2], SIN_COS_TABLE[4 * j + 3]};
    const dd t2 = dd_mul(t, t);
    const dd st = dd_mul(dd_horner(SIN_SERIES, 6, t2), t);
    const dd ct = dd_horner(COS_SERIES, 7, t2);
    sine_cosine out;
    out.s = dd_add(dd_mul(sa, ct), dd_mul(ca, st));
    out.c = dd_add(dd_mul(ca, ct), dd_neg(dd_mul(sa, st)));
    if (negative) out.s = dd_neg(out.s);
    return out;
}

double magnitude(double v) { return (v < 0.0) ? -v : v; }

// The table's sin a and cos a split into a part of 26 significant bits and
// the rest (of 26 too), at compile time: the product of the first part with
// the 26-bit head of t is exact, as is its product with t's tail.
struct split_sin_cos {
    double v[208];
};

constexpr split_sin_cos split_sin_cos_table() {
    split_sin_cos s{};
    for (int j = 0; j < 52; ++j) {
        for (int k = 0; k < 2; ++k) {
            const double a = SIN_COS_TABLE[4 * j + 2 * k];
            const double c = 134217729.0 * a;  // 2^27 + 1
            const double head = c - (c - a);
            s.v[4 * j + 2 * k] = head;
            s.v[4 * j + 2 * k + 1] = a - head;
        }
    }
    return s;
}

inline constexpr split_sin_cos SIN_COS_SPLIT = split_sin_cos_table();

// v cut to 26 significant bits.
inline double head_26(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    b &= ~uint64_t{0x7ffffff};
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// sin r (cosine false) or cos r, |r| <= pi/4, the fast evaluation alone:
// with t = |r.hi| - a exact, sin t - t and cos t - 1 as polynomials in double
// (to t^7 and t^6: the next terms are below 2^-80 and 2^-71), the products
// with the table's leading parts exact (from the split table and t cut in
// two), r.lo taken in to first order; the sums as trees, for short chains of
// dependent operations.
inline dd sin_or_cos_fast(dd r, bool cosine) {
    const bool negative = r.hi < 0.0;
    double ar = negative ? -r.hi : r.hi;
    double rl = negative ? -r.lo : r.lo;
    if (!(ar < 0.8)) ar = rl = 0.0;  // only from an argument beyond 2^52 (or not finite)
    const double jd = (ar * 64.0 + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
    const int j = static_cast<int>(jd);
    const double t = ar - jd * 0.015625;  // exact
    const double t2 = t * t;
    const double sm1 = (t * t2) * ((SIN_SERIES[2] + t2 * SIN_SERIES[4]) + (t2 * t2) * SIN_SERIES[6]);
    // cos(t + rl) - 1, to first order in rl.
    const double cm1 = t2 * ((COS_SERIES[2] + t2 * COS_SERIES[4]) + (t2 * t2) * COS_SERIES[6]) - t * rl;
    if (j == 0) {
        if (cosine) return fast_two_sum(1.0, cm1);
        const dd v = fast_two_sum(t, rl + sm1);
        return negative ? dd_neg(v) : v;
    }
    const double sa = SIN_COS_TABLE[4 * j], sa_lo = SIN_COS_TABLE[4 * j + 1];
    const double ca = SIN_COS_TABLE[4 * j + 2], ca_lo = SIN_COS_TABLE[4 * j + 3];
    const double t_head = head_26(t), t_tail = t - t_head;
    if (cosine) {
        // cos a - sin a t: |cos a| > 0.69 > |sin a t|
        const double sa_head = SIN_COS_SPLIT.v[4 * j], sa_tail = SIN_COS_SPLIT.v[4 * j + 1];
        const dd c = fast_two_sum(ca, -(sa_head * t_head));
        const double rest = sa_head * t_tail + sa_tail * t;
        return fast_two_sum(c.hi, ((c.lo - rest) + (ca_lo - sa_lo * t)) + ((ca * cm1 - sa * sm1) - sa * rl));
    }
    // sin a + cos a t: |sin a| >= sin(1/64) > 1/128 >= |cos a t|
    const double ca_head = SIN_COS_SPLIT.v[4 * j + 2], ca_tail = SIN_COS_SPLIT.v[4 * j + 3];
    const dd s = fast_two_sum(sa, ca_head * t_head);
    const double rest = ca_head * t_tail + ca_tail * t;
    const dd v = fast_two_sum(s.hi, ((s.lo + rest) + (sa_lo + ca_lo * t)) + ((sa * cm1 + ca * sm1) + ca * rl));
    return negative ? dd_neg(v) : v;
}

// The error bounds of the two evaluations: relative, plus an absolute part
// for the reduction.
double error_of(dd v, bool accurate) {
    return accurate ? 0x1p-98 * magnitude(v.hi) + 0x1p-145 : 0x1p-63 * magnitude(v.hi) + 0x1p-99;
}

// sin x (want_cosine false) or cos x, from the reduced argument: by the
// quadrant, +-sin r or +-cos r.
dd sin_or_cos(const reduced& red, bool want_cosine, bool accurate) {
    const int q = (red.quadrant + (want_cosine ? 1 : 0)) & 3;
    dd v;
    if (accurate) {
        const sine_cosine sc = sin_cos_reduced(red.r);
        v = (q & 1) ? sc.c : sc.s;
    } else {
        v = sin_or_cos_fast(red.r, (q & 1) != 0);
    }
    return (q & 2) ? dd_neg(v) : v;
}

double sin_or_cos_rounded(double x, bool want_cosine) {
    if (x - x != 0.0) return x - x;  // infinite or NaN: NaN
    const double ax = magnitude(x);
    if (!want_cosine && ax < 0x1p-26) return x;  // sin x = x - x^3/6 rounds to x
    if (want_cosine && ax < 0x1p-27) return 1.0;
    bool ok;
    const dd f = sin_or_cos(reduce(x, true), want_cosine, false);
    const double v = round_checked(f, error_of(f, false), &ok);
    if (ok) return v;
    const dd a = sin_or_cos(reduce(x, false), want_cosine, true);
    return round_checked(a, error_of(a, true), &ok);
}

// n / d for double-doubles, to about 2^-104 (one division and its remainder).
dd quotient(dd n, dd d) {
    const double q = n.hi / d.hi;
    const dd p = two_prod(q, d.hi);
    return fast_two_sum(q, (((n.hi - p.hi) - p.lo) + n.lo - q * d.lo) / d.hi);
}

// n / d for double-doubles, fast: to about 2^-103, with one division (the
// quotient from the reciprocal, corrected by its remainder).
inline dd quotient_fast(dd n, dd d) {
    const double inverse = 1.0 / d.hi;
    const double q = n.hi * inverse;
    const dd p = two_prod(q, d.hi);
    return fast_two_sum(q, ((((n.hi - p.hi) - p.lo) + n.lo) - q * d.lo) * inverse);  // n.hi - p.hi is exact
}

// tan x = sin r / cos r, or -cos r / sin r in the odd quadrants.
dd tan_of(const reduced& red, bool accurate) {
    if (accurate) {
        const sine_cosine sc = sin_cos_reduced(red.r);
        if ((red.quadrant & 1) == 0) return quotient(sc.s, sc.c);
        return dd_neg(quotient(sc.c, sc.s));
    }
    const dd s = sin_or_cos_fast(red.r, false);
    const dd c = sin_or_cos_fast(red.r, true);
    if ((red.quadrant & 1) == 0) return quotient_fast(s, c);
    return dd_neg(quotient_fast(c, s));
}

}  // namespace
}  // namespace elementary_detail

namespace elementary {

using namespace elementary_detail;

double sin(double x) { return sin_or_cos_rounded(x, false); }
double cos(double x) { return sin_or_cos_rounded(x, true); }

double tan(double x) {
    if (x - x != 0.0) return x - x;
    const double ax = magnitude(x);
    if (ax < 0x1p-27) return x;  // tan x = x + x^3/3 rounds to x
    bool ok;
    const dd f = tan_of(reduce(x, true), false);
    const double v = round_checked(f, 0x1p-61 * magnitude(f.hi) + 0x1p-98, &ok);
    if (ok) return v;
    const dd a = tan_of(reduce(x, false), true);
    return round_checked(a, 0.0, &ok);
}

}  // namespace elementary
