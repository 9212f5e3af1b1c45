/*
 * Computes each elementary function twice, once through MPFR in double's format and once through
 * the project's own code, and counts the arguments where the two doubles differ. The sweeps over
 * floats and random doubles split their arguments among threads; each thread fills its own result
 * through check, and a collector merges the parts under a lock. The listed pairs run on the
 * caller's thread instead. MPFR numbers and the exponent range are set up per thread, so a
 * reference value has to be computed through numbers().
 */
#include "elementary_reference.h"

#include <mpfr.h>

#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "elementary_functions.h"

namespace reference_check {
namespace {

struct name_entry {
    const char* name;
    function f;
};
constexpr name_entry NAMES[] = {{"sin", function::sin},   {"cos", function::cos},     {"tan", function::tan},
                                {"asin", function::asin}, {"acos", function::acos},   {"atan2", function::atan2},
                                {"exp", function::exp},   {"log", function::log},     {"pow", function::pow}};

// One thread's MPFR numbers, in double's format: 53 bits, exponents of
// double (the subnormals made by mpfr_subnormalize).
struct mpfr_double {
    mpfr_t x, y, r;
    mpfr_double() {
        // MPFR keeps significands in [1/2, 1), so double's smallest subnormal, 2^-1074, is 0.5 *
        // 2^-1073, and its largest finite value lies just below 2^1024.
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        // The list is variadic and ends at a null pointer, which needs the cast to be passed as a
        // pointer of the right type.
        mpfr_inits2(53, x, y, r, static_cast<mpfr_ptr>(nullptr));
    }
    ~mpfr_double() {
        mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache();  // the thread's constants and pools
    }
    mpfr_double(const mpfr_double&) = delete;
    mpfr_double& operator=(const mpfr_double&) = delete;
    double evaluate(function f, double a, double b) {
        mpfr_set_d(x, a, MPFR_RNDN);
        mpfr_set_d(y, b, MPFR_RNDN);
        int t = 0;
        switch (f) {
            case function::sin: t = mpfr_sin(r, x, MPFR_RNDN); break;
            case function::cos: t = mpfr_cos(r, x, MPFR_RNDN); break;
            case function::tan: t = mpfr_tan(r, x, MPFR_RNDN); break;
            case function::asin: t = mpfr_asin(r, x, MPFR_RNDN); break;
            case function::acos: t = mpfr_acos(r, x, MPFR_RNDN); break;
            // The first argument is the numerator of the quotient, as in std::atan2.
            case function::atan2: t = mpfr_atan2(r, x, y, MPFR_RNDN); break;
            case function::exp: t = mpfr_exp(r, x, MPFR_RNDN); break;
            case function::log: t = mpfr_log(r, x, MPFR_RNDN); break;
            case function::pow: t = mpfr_pow(r, x, y, MPFR_RNDN); break;
        }
        // t tells on which side of the exact value r was rounded. Without it, rounding again to
        // the fewer bits of a subnormal could go the wrong way on a tie.
        t = mpfr_subnormalize(r, t, MPFR_RNDN);
        return mpfr_get_d(r, MPFR_RNDN);
    }
};

mpfr_double& numbers() {
    thread_local mpfr_double local;
    return local;
}

// Comparing bits tells -0 from +0, which == would not.
uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Equal bits, or two NaNs.
bool same(double a, double b) { return bits_of(a) == bits_of(b) || (a != a && b != b); }

struct collector {
    std::mutex lock;
    result total;
    void add(const result& part) {
        std::lock_guard<std::mutex> guard(lock);
        total.cases += part.cases;
        total.differ += part.differ;
        // The cap of 20 holds for the merged list too; which mismatches survive depends on the
        // order in which threads finish, while the counts do not.
        for (const mismatch& m : part.first)
            if (total.first.size() < 20) total.first.push_back(m);
    }
};

void check(function f, double x, double y, result* part) {
    ++part->cases;
    const double e = expected_value(f, x, y);
    const double a = actual_value(f, x, y);
    if (!same(e, a)) {
        ++part->differ;
        if (part->first.size() < 20) part->first.push_back({x, y, e, a});
    }
}

template <typename Body>
result in_threads(int threads, Body body) {
    collector c;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            result part;
            body(t, &part);
            c.add(part);
        });
    // The threads hold references to c and body, so all must be joined before total is read and
    // the locals go away.
    for (std::thread& th : pool) th.join();
    return c.total;
}

// Floats in order of value as integers: negative floats below positive ones.
int64_t ordinal(float v) {
    int32_t b;
    std::memcpy(&b, &v, sizeof b);
    // The sign bit makes b negative; -0 gives 0, and the smallest negative subnormal, 0x80000001,
    // gives -1.
    return (b < 0) ? -static_cast<int64_t>(b & 0x7fffffff) : static_cast<int64_t>(b);
}

float from_ordinal(int64_t o) {
    const int32_t b = (o < 0) ? static_cast<int32_t>((-o) | 0x80000000) : static_cast<int32_t>(o);
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

}  // namespace

// On an unknown name *f is left as it was.
bool function_named(const std::string& name, function* f) {
    for (const name_entry& e : NAMES)
        if (name == e.name) {
            *f = e.f;
            return true;
        }
    return false;
}

const char* name_of(function f) {
    for (const name_entry& e : NAMES)
        if (e.f == f) return e.name;
    return "?";
}

double expected_value(function f, double x, double y) { return numbers().evaluate(f, x, y); }

double actual_value(function f, double x, double y) {
    switch (f) {
        case function::sin: return elementary::sin(x);
        case function::cos: return elementary::cos(x);
        case function::tan: return elementary::tan(x);
        case function::asin: return elementary::asin(x);
        case function::acos: return elementary::acos(x);
        case function::atan2: return elementary::atan2(x, y);
        case function::exp: return elementary::exp(x);
        case function::log: return elementary::log(x);
        case function::pow: return elementary::pow(x, y);
    }
    return 0.0;
}

result every_float(function f, float lo, float hi, uint64_t stride, int threads) {
    const int64_t first = ordinal(lo);
    const int64_t last = ordinal(hi);
    // -0 and +0 are both ordinal 0: the negative zero is checked on its own.
    return in_threads(threads, [&](int t, result* part) {
        // Threads interleave: with stride 3 and 2 threads, thread 0 takes offsets 0, 6, 12 and
        // thread 1 takes 3, 9, 15. Ordinals are 64-bit, so stepping past hi does not overflow.
        for (int64_t o = first + static_cast<int64_t>(stride) * t; o <= last;
             o += static_cast<int64_t>(stride) * threads) {
            check(f, static_cast<double>(from_ordinal(o)), 1.0, part);
            if (o == 0) check(f, -0.0, 1.0, part);
        }
    });
}

result random_doubles(function f, double lo, double hi, double lo2, double hi2, const std::vector<double>& ys,
                      uint64_t count, uint64_t seed, int threads) {
    return in_threads(threads, [&](int t, result* part) {
        // Each thread has its own sequence, so the arguments drawn depend on the thread count as
        // well as on the seed.
        std::mt19937_64 engine(seed * 1000003u + static_cast<uint64_t>(t));
        std::uniform_real_distribution<double> first(lo, hi);
        std::uniform_real_distribution<double> second(lo2, hi2);
        // The remainder goes to the lowest threads: 10 cases on 3 threads are split 4, 3, 3.
        const uint64_t n = count / static_cast<uint64_t>(threads) +
                           ((static_cast<uint64_t>(t) < count % static_cast<uint64_t>(threads)) ? 1 : 0);
        for (uint64_t i = 0; i < n; ++i) {
            const double x = first(engine);
            // A listed ys is cycled through by each thread from its start; otherwise every case
            // draws a second number, even for one-argument functions.
            const double y = ys.empty() ? second(engine) : ys[i % ys.size()];
            check(f, x, y, part);
        }
    });
}

result listed(function f, const std::vector<double>& xs, const std::vector<double>& ys) {
    result r;
    // A non-empty ys must be at least as long as xs, since it is indexed in step with it.
    for (size_t i = 0; i < xs.size(); ++i) check(f, xs[i], ys.empty() ? 1.0 : ys[i], &r);
    return r;
}

}  // namespace reference_check
