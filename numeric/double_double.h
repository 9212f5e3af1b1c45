// Double-double arithmetic: a value held as the unevaluated sum hi + lo of two
// doubles, |lo| <= half an ulp of hi, for the elementary functions' accurate
// steps. Every operation is a fixed sequence of double additions and
// multiplications (no fused multiply-add: products are split by Dekker's
// method), so a result has the same bits on every target.
#pragma once

#include <cmath>

namespace elementary_detail {

struct dd {
    double hi;
    double lo;
};

// a + b exactly, when |a| >= |b| (or a == 0).
inline dd fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly, for any a and b.
inline dd two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The halves of a with 26 and 27 significant bits, for |a| < 2^995.
inline dd split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly (no overflow nor underflow in the parts).
inline dd two_prod(double a, double b) {
    const double p = a * b;
    const dd as = split(a);
    const dd bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

inline dd dd_add(dd x, dd y) {
    const dd s = two_sum(x.hi, y.hi);
    const dd t = two_sum(x.lo, y.lo);
    dd u = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(u.hi, u.lo + t.lo);
}

inline dd dd_add(dd x, double y) {
    const dd s = two_sum(x.hi, y);
    return fast_two_sum(s.hi, s.lo + x.lo);
}

inline dd dd_mul(dd x, dd y) {
    const dd p = two_prod(x.hi, y.hi);
    return fast_two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

inline dd dd_mul(dd x, double y) {
    const dd p = two_prod(x.hi, y);
    return fast_two_sum(p.hi, p.lo + x.lo * y);
}

inline dd dd_neg(dd x) { return {-x.hi, -x.lo}; }

// x / y, to about 2^-104 relative.
inline dd dd_div(dd x, dd y) {
    const double q1 = x.hi / y.hi;
    dd r = dd_add(x, dd_neg(dd_mul(y, q1)));
    const double q2 = r.hi / y.hi;
    r = dd_add(r, dd_neg(dd_mul(y, q2)));
    const double q3 = r.hi / y.hi;
    const dd q = fast_two_sum(q1, q2);
    return dd_add(q, q3);
}

// The square root of x > 0, to about 2^-104 relative (the square root of a
// double is the correctly rounded instruction on every target).
inline dd dd_sqrt(dd x) {
    const double s = std::sqrt(x.hi);
    const dd p = two_prod(s, s);
    const double r = ((x.hi - p.hi) - p.lo) + x.lo;  // x.hi - p.hi is exact: p.hi is within an ulp of x.hi
    return fast_two_sum(s, r / (2.0 * s));
}

// Horner's rule in double-double: c[0] + x (c[1] + x (... c[n-1])), the
// coefficients as (hi, lo) pairs.
inline dd dd_horner(const double* c, int n, dd x) {
    dd p = {c[2 * (n - 1)], c[2 * (n - 1) + 1]};
    for (int i = n - 2; i >= 0; --i) p = dd_add(dd_mul(p, x), dd{c[2 * i], c[2 * i + 1]});
    return p;
}

// The double nearest hi + lo when it does not depend on an error of at most
// err in the sum; sets *ok to false otherwise (the value is then still the
// nearest double to hi + lo).
inline double round_checked(dd v, double err, bool* ok) {
    const double up = v.hi + (v.lo + err);
    const double down = v.hi + (v.lo - err);
    *ok = (up == down);
    return v.hi + v.lo;
}

}  // namespace elementary_detail
