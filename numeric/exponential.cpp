// exp, log and pow, correctly rounded to nearest.
//
// Each function evaluates its result as a double-double first with a relative
// error below about 2^-69 (exp, where the result is normal) or 2^-66 (log,
// and so about 2^-65 for pow), and returns the double nearest to it when no
// value within that error rounds otherwise; only when the rounding is in
// doubt (about one call in 8000 for exp, one in 4000 to 10000 for log and pow)
// does it evaluate again to about 2^-100 with longer series in double-double
// throughout. The fast evaluations are inline and short chains of dependent
// operations; the accurate ones, and the special cases, are out of line.
#include <cstdint>
#include <cstring>

#include "double_double.h"
#include "elementary_functions.h"
#include "elementary_tables.h"

namespace elementary_detail {
namespace {

constexpr double ROUND_TO_INTEGER = 0x1.8p52;  // adding and subtracting it rounds to an integer

uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double from_bits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 2^e, for -1022 <= e <= 1023.
double power_of_two(int e) { return from_bits(static_cast<uint64_t>(e + 1023) << 52); }

// e^z = m 2^e, m = 2^(j/N) e^r, from the reduction z = (N e + j) ln2/N + r,
// |r| <= ln2/(2N), for z.hi in [-746, 710].
struct scaled {
    dd m;
    int e;
};

// Fast: N = 256, so that |r| <= 2^-9.5; e^r - 1 - r to r^6 (the next term is
// below 2^-78), the product 2^(j/N) r exact, for v = hi + lo in [0.998, 2)
// with 2^e v = e^z and an absolute error of v below 2^-68.3, for |z.hi| <= 708
// (z.lo = 0 unless with_lo). Then 2^e v is a normal double.
struct exp_fast_parts {
    double hi;
    double lo;
    uint64_t scale;  // e as the bits of 2^e less those of 1 (e << 52, modulo 2^64)
};

// The bound of that error, with room for the rounding test's own roundings.
constexpr double EXP_FAST_ERROR = 0x1p-67;

// The table's 2^(j/N) split into a part of 26 significant bits and the rest
// (of 26 too), at compile time: the product of the first part with the
// 26-bit head of r is exact, as is its product with r's tail.
struct split_pairs {
    double v[512];
};

constexpr split_pairs split_exp_table() {
    split_pairs s{};
    for (int j = 0; j < 256; ++j) {
        const double t = EXP_FAST_TABLE[2 * j];
        const double c = 134217729.0 * t;  // 2^27 + 1
        const double head = c - (c - t);
        s.v[2 * j] = head;
        s.v[2 * j + 1] = t - head;
    }
    return s;
}

inline constexpr split_pairs EXP_FAST_SPLIT = split_exp_table();

template <bool with_lo>
inline exp_fast_parts exp_fast(double zh, double zl) {
    // k = round(zh N / ln2) from the low bits of the sum, which holds it as
    // an integer (|k| < 2^31).
    const double kt = zh * EXP_FAST_INV_L + ROUND_TO_INTEGER;
    const double kd = kt - ROUND_TO_INTEGER;
    const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(bits_of(kt)));
    const int32_t j = k & 255;
    const double r1 = zh - kd * EXP_FAST_L1;  // exact: kd EXP_FAST_L1 is exact and close to zh
    // r = r1 + zl - kd EXP_FAST_L2, the sum of the last two rounded (|zl| is
    // below 2^-42, |kd EXP_FAST_L2| below 2^-25).
    const dd r = two_sum(r1, with_lo ? zl - kd * EXP_FAST_L2 : -(kd * EXP_FAST_L2));
    const double x = r.hi;
    const double x2 = x * x;
    // The polynomial by powers of x2 (Estrin's scheme), for a short chain of
    // dependent operations.
    const double q = x2 * (INVERSE_FACTORIAL[4] + x * INVERSE_FACTORIAL[6]) +
                     (x2 * x2) * ((INVERSE_FACTORIAL[8] + x * INVERSE_FACTORIAL[10]) + x2 * INVERSE_FACTORIAL[12]);
    const double t = EXP_FAST_TABLE[2 * j], t_lo = EXP_FAST_TABLE[2 * j + 1];
    const double t_head = EXP_FAST_SPLIT.v[2 * j], t_tail = EXP_FAST_SPLIT.v[2 * j + 1];
    // t x = t_head x_head (exact, the larger) + t_head x_tail (exact) + t_tail
    // x, with x_head x cut to 26 significant bits.
    const double x_head = from_bits(bits_of(x) & ~uint64_t{0x7ffffff});
    const double x_tail = x - x_head;
    const dd s = fast_two_sum(t, t_head * x_head);
    return {s.hi, ((s.lo + (t_head * x_tail + t_tail * x)) + (t_lo + t_lo * x)) + t * (r.lo + q),
            static_cast<uint64_t>(static_cast<int64_t>(k - j)) << 44};
}

// The double nearest 2^e v when no value within err of v rounds otherwise
// (*ok false when one may).
inline double exp_fast_rounded(const exp_fast_parts& f, double err, bool* ok) {
    const double up = f.hi + (f.lo + err);
    const double down = f.hi + (f.lo - err);
    *ok = up == down;
    return from_bits(bits_of(up) + f.scale);  // 2^e up, exact: the result is normal
}

// Accurate: N = 64, e^r to r^12 in double-double, about 2^-100.
scaled exp_scaled_accurate(dd z) {
    const double kd = (z.hi * EXP_INV_L + ROUND_TO_INTEGER) - ROUND_TO_INTEGER;
    const int k = static_cast<int>(kd);
    const int j = k & 63;
    const dd t = {EXP_TABLE[2 * j], EXP_TABLE[2 * j + 1]};
    const double r1 = z.hi - kd * EXP_L1;  // exact, as above
    const dd p2 = two_prod(kd, EXP_L2);
    dd r = two_sum(r1, -p2.hi);
    r = dd_add(r, -p2.lo - kd * EXP_L3);
    r = dd_add(r, z.lo);
    const dd p = dd_horner(INVERSE_FACTORIAL, 13, r);
    return {dd_mul(t, p), (k - j) / 64};
}

// The double nearest m 2^e, when no value within the relative error eps of m
// rounds otherwise (*ok false when one may).
double scale_rounded(scaled s, double eps, bool* ok) {
    const int e = s.e;
    if (e >= -1021 || (e == -1022 && s.m.hi >= 1.0)) {
        const double v = round_checked(s.m, eps * s.m.hi, ok);
        if (e > 1023) return v * power_of_two(1023) * power_of_two(e - 1023);
        return v * power_of_two(e);
    }
    // A subnormal result, rounded on the subnormal grid: 1 + m 2^(e+1022) has
    // the ulp 2^-52 of that grid (scaled by 2^1022).
    const double f = power_of_two(e + 1022);
    const dd a = {s.m.hi * f, s.m.lo * f};
    const dd u = two_sum(1.0, a.hi);
    const dd v = fast_two_sum(u.hi, u.lo + a.lo);
    const double w = round_checked(v, eps * a.hi, ok);
    return (w - 1.0) * power_of_two(-1022);
}

// e^z for a double-double z, accurate: when the rounding does not depend on
// an error of at most z_error (absolute) in z; *ok false otherwise.
[[gnu::noinline]] double exp_accurate(dd z, double z_error, bool* ok) {
    *ok = true;
    if (z.hi > 710.0) return from_bits(0x7ff0000000000000u);
    if (z.hi < -746.0) return 0.0;
    return scale_rounded(exp_scaled_accurate(z), 0x1p-98 + z_error, ok);
}

// ln x = e ln2 - ln c + ln(1 + r), r = m c - 1 exactly, for x positive and
// finite: the table's cell of x, its exponent and its mantissa m.
struct log_cell {
    double m;
    double c;
    dd minus_log_c;
    double e;
};

inline log_cell log_cell_of(double x) {
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    const uint64_t b = bits_of(x);
    e += static_cast<int>(b >> 52) - 1023;
    double m = from_bits((b & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    const int i = static_cast<int>((b >> 45) & 127);
    if (i >= 53) {
        m *= 0.5;
        e += 1;
    }
    return {m, LOG_INVERSE[i], {LOG_TABLE[2 * i], LOG_TABLE[2 * i + 1]}, static_cast<double>(e)};
}

// The fast evaluation: a relative error below 2^-66 (at most about 2^-66.5,
// next to 1 + 2^-7, where the rounding of the x1^3 terms is largest against
// ln x).
inline dd log_fast(double x) {
    const log_cell l = log_cell_of(x);
    const double m = l.m, c = l.c, ed = l.e;
    // r = m c - 1 exactly: m in a part of 29 significant bits and one of at
    // most 24, each product with the 24-bit c exact, the first within 2^-7 of 1.
    const double m_hi = from_bits(bits_of(m) & ~uint64_t{0xffffff});
    const dd r = two_sum(m_hi * c - 1.0, (m - m_hi) * c);
    const double x1 = r.hi;
    const double x2 = x1 * x1;
    const double x4 = x2 * x2;
    // x1^3 (1/3 - x1/4 + ... - x1^7/10), by powers of x2 (Estrin's scheme).
    const double tail =
        (x1 * x2) * (((LOG1P_SERIES[4] + x1 * LOG1P_SERIES[6]) + x2 * (LOG1P_SERIES[8] + x1 * LOG1P_SERIES[10])) +
                     x4 * ((LOG1P_SERIES[12] + x1 * LOG1P_SERIES[14]) + x2 * (LOG1P_SERIES[16] + x1 * LOG1P_SERIES[18])));
    const dd halves = split(x1);
    const dd sq = {x2, ((halves.hi * halves.hi - x2) + 2.0 * halves.hi * halves.lo) + halves.lo * halves.lo};
    const double a = ed * LN2_1;  // exact: 42 bits times at most 11
    const dd s1 = two_sum(a, l.minus_log_c.hi);
    const dd s2 = two_sum(s1.hi, x1);
    const dd s3 = two_sum(s2.hi, -0.5 * sq.hi);
    const double low = ((s1.lo + (ed * LN2_2 + l.minus_log_c.lo)) + (s2.lo + s3.lo)) +
                       ((r.lo - x1 * r.lo) + (tail - 0.5 * sq.lo));
    return fast_two_sum(s3.hi, low);
}

// The accurate evaluation: a relative error below 2^-100.
[[gnu::noinline]] dd log_accurate(double x) {
    const log_cell l = log_cell_of(x);
    const double ed = l.e;
    const dd p = two_prod(l.m, l.c);
    const dd r = fast_two_sum(p.hi - 1.0, p.lo);  // exact: p.hi is within 2^-7 of 1
    const dd series = dd_mul(dd_horner(LOG1P_SERIES, 16, r), r);
    const dd a2 = two_prod(ed, LN2_2);
    dd n = fast_two_sum(ed * LN2_1, a2.hi);
    n = dd_add(n, a2.lo + ed * LN2_3);
    return dd_add(dd_add(n, l.minus_log_c), series);
}

double infinity() { return from_bits(0x7ff0000000000000u); }
double quiet_nan() { return from_bits(0x7ff8000000000000u); }

// Whether y is an integer, and whether an odd one.
bool is_integer(double y) {
    const double a = (y < 0.0) ? -y : y;
    if (a >= 0x1p52) return true;
    return ((a + 0x1p52) - 0x1p52) == a;
}
bool is_odd_integer(double y) {
    const double a = (y < 0.0) ? -y : y;
    if (a >= 0x1p53 || !is_integer(a)) return false;
    return (static_cast<uint64_t>(a) & 1u) != 0;
}

// x^n for x > 0 and 1 <= |n| <= 64 with |n log2 x| < 900, by repeated
// squaring in double-double: exact where x^n has at most 106 significant
// bits (every product of the squaring then is), so that a result on a
// midpoint of two doubles rounds to even; to about 2^-100 otherwise.
double integer_power(double x, int n) {
    const bool negative = n < 0;
    unsigned u = static_cast<unsigned>(negative ? -n : n);
    dd result = {1.0, 0.0};
    dd base = {x, 0.0};
    while (u != 0) {
        if (u & 1u) result = dd_mul(result, base);
        u >>= 1;
        if (u != 0) base = dd_mul(base, base);
    }
    if (negative) result = dd_div(dd{1.0, 0.0}, result);
    return result.hi + result.lo;
}

}  // namespace
}  // namespace elementary_detail

namespace elementary {

using namespace elementary_detail;

double exp(double x) {
    const double ax = (x < 0.0) ? -x : x;
    bool ok;
    if (ax <= 708.0) {  // false for a NaN
        const double v = exp_fast_rounded(exp_fast<false>(x, 0.0), EXP_FAST_ERROR, &ok);
        if (ok) return v;
    } else if (x != x) {
        return x + x;
    }
    return exp_accurate(dd{x, 0.0}, 0.0, &ok);
}

double log(double x) {
    if (x != x) return x + x;
    if (x < 0.0) return quiet_nan();
    if (x == 0.0) return -infinity();
    if (x == infinity()) return x;
    if (x == 1.0) return 0.0;
    bool ok;
    const dd f = log_fast(x);
    const double v = round_checked(f, 0x1p-66 * ((f.hi < 0.0) ? -f.hi : f.hi), &ok);
    if (ok) return v;
    const dd a = log_accurate(x);
    return round_checked(a, 0.0, &ok);
}

namespace {

// x^y where the rounding of the fast evaluation was in doubt, x > 0 finite
// and not 1, y finite and neither 0, 1 nor 2: a result that may be exactly a
// double or a midpoint of two exactly, the others to about 2^-100.
[[gnu::noinline]] double pow_slow(double ax, double y) {
    // Where x^y may be exactly a double or a midpoint of two: y = n / 2^k
    // (k <= 5) and x the 2^k-th power of a double s. x^y is then s^n, computed
    // exactly where it can be a midpoint. (Above 2^-960 the test of each
    // square root is exact: no part of its square underflows.)
    const double ay = (y < 0.0) ? -y : y;
    if (ay <= 64.0 && is_integer(y * 32.0) && ax >= 0x1p-960) {
        double s = ax;
        double n = y;
        bool exact = true;
        for (int k = 0; k <= 5 && !is_integer(n); ++k) {
            const double root = std::sqrt(s);
            const dd square = two_prod(root, root);
            exact = square.hi == s && square.lo == 0.0;
            if (!exact) break;
            s = root;
            n *= 2.0;
        }
        const double an = (n < 0.0) ? -n : n;
        if (exact && is_integer(n) && an <= 64.0) {
            const int ex = static_cast<int>(bits_of(s) >> 52) - 1023;
            const int e_times_n = ex * static_cast<int>(an);
            if (ex > -1022 && e_times_n < 900 && e_times_n > -900) return integer_power(s, static_cast<int>(n));
        }
    }
    bool ok;
    const dd z = dd_mul(log_accurate(ax), y);
    const double za = (z.hi < 0.0) ? -z.hi : z.hi;
    return exp_accurate(z, za * 0x1p-99, &ok);
}

}  // namespace

namespace {

// x^y for the special values of x and y, and for x < 0.
[[gnu::noinline]] double pow_special(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (x != x || y != y) return x + y;
    if (y == 1.0) return x;
    if (y == 2.0) return x * x;
    const double ay = (y < 0.0) ? -y : y;
    double sign = 1.0;
    double ax = x;
    if (x < 0.0 || (x == 0.0 && std::signbit(x))) {
        if (!is_integer(y) && x != 0.0 && x != -infinity()) return quiet_nan();
        if (is_odd_integer(y)) sign = -1.0;
        ax = -x;
    }
    if (ax == 0.0) return (y < 0.0) ? sign * infinity() : sign * 0.0;
    if (ay == infinity()) {
        if (ax == 1.0) return 1.0;
        return ((ax > 1.0) == (y > 0.0)) ? infinity() : 0.0;
    }
    if (ax == infinity()) return (y < 0.0) ? sign * 0.0 : sign * infinity();
    return sign * elementary::pow(ax, y);
}

}  // namespace

double pow(double x, double y) {
    const double ay = (y < 0.0) ? -y : y;
    // x positive and finite, y finite: every other case, and those with a
    // result known without evaluation (x = 1, y = 0, 1 or 2), apart.
    if (!(x > 0.0 && x < infinity() && ay < infinity()) || x == 1.0 || y == 0.0 || y == 1.0 || y == 2.0)
        return pow_special(x, y);

    // z = y ln x with an absolute error below |z| 2^-66 (the logarithm's,
    // and the product's rounding, below 2^-100); e^z by the fast evaluation
    // where the result is normal, its error in z doubled for one in v < 2. An exact result that is a double passes the rounding
    // test; one that is a midpoint of two cannot, and is found by pow_slow.
    // (z as p.hi + z_lo, not renormalized: |z_lo| < 2^-52 |z|.)
    const dd l = log_fast(x);
    const dd p = two_prod(l.hi, y);
    const double z_lo = p.lo + l.lo * y;
    const double za = (p.hi < 0.0) ? -p.hi : p.hi;
    if (za <= 708.0) {
        bool ok;
        const double v = exp_fast_rounded(exp_fast<true>(p.hi, z_lo), EXP_FAST_ERROR + za * 0x1p-65, &ok);
        if (ok) return v;
    }
    return pow_slow(x, y);
}


}  // namespace elementary
