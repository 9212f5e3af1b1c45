// Each of the project's own elementary functions against the mathematics
// library's, on arguments drawn from the ranges the engine and the model pass
// (a float widened where the call site takes a float), timed in one run:
// independent calls (throughput) and one dependency chain (latency). Prints
// the ratio own / library of each function from the medians.
//
//   build/bin/elementary_bench [--benchmark_repetitions=5] [--benchmark_filter=exp]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dependent_argument.h"
#include "elementary_functions.h"
#include "median_reporter.h"

namespace {

// Parallel arrays: element i of x and element i of y make up one call. One-argument functions
// leave y at 0.0, and their wrappers ignore it.
struct arguments {
    // First argument as the call takes it, so for atan2 this holds the ordinate.
    std::vector<double> x;
    std::vector<double> y;
};

// Also the number of calls in one benchmark iteration, which the items count in time_calls relies
// on.
constexpr int ARGUMENT_COUNT = 4096;

// Only the generator carries state between draws, so the order of the calls fixes the sequence.
double uniform(std::mt19937_64& g, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(g);
}
// 0.1 comes back as about 0.10000000149, a double with no more precision than a float.
double as_float(double v) { return static_cast<double>(static_cast<float>(v)); }

// The argument sets, by the call sites' ranges.
arguments make(const std::string& name) {
    // The fixed seed gives the same arguments each time a name is asked for, so the own, library
    // and chained runs of a function are compared on identical inputs.
    std::mt19937_64 g(12345);
    arguments a;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        double x = 0.0, y = 0.0;
        if (name == "sin" || name == "cos") x = as_float(uniform(g, -6.283, 6.283));
        else if (name == "tan") x = as_float(uniform(g, -0.157, 1.4835));
        else if (name == "asin") x = uniform(g, -0.398, 0.398);
        else if (name == "acos") x = as_float(uniform(g, -1.0, 1.0));
        else if (name == "atan2") x = as_float(uniform(g, -1.0, 1.0)), y = as_float(uniform(g, -1.0, 1.0));
        else if (name == "exp") x = -std::exp(uniform(g, -9.0, 2.5));  // the optical depths: mostly small
        else if (name == "log") x = uniform(g, 0.1, 3.0);
        else if (name == "pow") {
            // The model's: a base near 1 to a fixed fractional exponent, a
            // transmittance to 0.95 or 1.5, a wavelength ratio to -alpha.
            const int kind = i % 4;
            // The excess over 1 is spread evenly in its logarithm, from about 0.0003 to 2.7, so
            // half of these bases lie below about 1.03.
            if (kind == 0) x = 1.0 + std::exp(uniform(g, -8.0, 1.0)), y = 0.45;
            else if (kind == 1) x = as_float(uniform(g, 0.3, 1.0)), y = 0.95;
            else if (kind == 2) x = as_float(uniform(g, 0.3, 1.0)), y = 1.5;
            else x = as_float(uniform(g, 0.6, 8.0)), y = -as_float(uniform(g, 0.5, 2.5));
        }
        a.x.push_back(x);
        a.y.push_back(y);
    }
    return a;
}

// Chain is a template parameter, so the choice of mode costs nothing inside the timed loop. Main
// passes f as a function pointer for both sides, so both times include that call.
template <bool chain, typename F>
void time_calls(benchmark::State& state, const std::string& name, F f) {
    const arguments a = make(name);
    // Read once, outside the timed loop. The compiler cannot assume the value is 0, so it has to
    // keep the dependency that after() builds.
    const uint64_t zero = opaque_zero_source;
    for (auto _ : state) {
        // Each pass starts a new chain, so one call in 4096 waits for no earlier result.
        double previous = 0.0;
        for (size_t i = 0; i < a.x.size(); ++i) {
            // Only the first argument is chained; y is read directly, which is enough to make the
            // whole call wait.
            const double r = f(chain ? after(a.x[i], previous, zero) : a.x[i], a.y[i]);
            if (chain) previous = r;
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ARGUMENT_COUNT);
}

using binary = double (*)(double, double);

// The name selects the branch in make and completes the benchmark names. A name without a branch
// there would be timed on zeros.
struct entry {
    const char* name;
    binary own;
    binary library;
};

const entry ENTRIES[] = {
    {"sin", [](double x, double) { return elementary::sin(x); }, [](double x, double) { return std::sin(x); }},
    {"cos", [](double x, double) { return elementary::cos(x); }, [](double x, double) { return std::cos(x); }},
    {"tan", [](double x, double) { return elementary::tan(x); }, [](double x, double) { return std::tan(x); }},
    {"asin", [](double x, double) { return elementary::asin(x); }, [](double x, double) { return std::asin(x); }},
    {"acos", [](double x, double) { return elementary::acos(x); }, [](double x, double) { return std::acos(x); }},
    {"atan2", [](double x, double y) { return elementary::atan2(x, y); },
     [](double x, double y) { return std::atan2(x, y); }},
    {"exp", [](double x, double) { return elementary::exp(x); }, [](double x, double) { return std::exp(x); }},
    {"log", [](double x, double) { return elementary::log(x); }, [](double x, double) { return std::log(x); }},
    {"pow", [](double x, double y) { return elementary::pow(x, y); },
     [](double x, double y) { return std::pow(x, y); }},
};

}  // namespace

int main(int argc, char** argv) {
    for (const entry& e : ENTRIES) {
        const std::string n = e.name;
        const binary own = e.own, library = e.library;
        // The lambdas run after this loop has ended, so they capture the name and the function
        // pointer by value.
        benchmark::RegisterBenchmark(("own/" + n).c_str(),
                                     [=](benchmark::State& s) { time_calls<false>(s, n, own); });
        benchmark::RegisterBenchmark(("library/" + n).c_str(),
                                     [=](benchmark::State& s) { time_calls<false>(s, n, library); });
        benchmark::RegisterBenchmark(("own_chain/" + n).c_str(),
                                     [=](benchmark::State& s) { time_calls<true>(s, n, own); });
        benchmark::RegisterBenchmark(("library_chain/" + n).c_str(),
                                     [=](benchmark::State& s) { time_calls<true>(s, n, library); });
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nown / library (throughput, latency):\n");
    for (const entry& e : ENTRIES) {
        const std::string n = e.name;
        const double a = reporter.time("own/" + n), b = reporter.time("library/" + n);
        const double c = reporter.time("own_chain/" + n), d = reporter.time("library_chain/" + n);
        // A row needs all four times, so a filter that picks only some of a function's benchmarks
        // prints no ratio for it.
        if (a <= 0.0 || b <= 0.0 || c <= 0.0 || d <= 0.0) continue;
        // Below 1 the project's function is faster: 6 ns against 8 ns prints 0.750.
        std::printf("%-6s %.3f %.3f\n", e.name, a / b, c / d);
    }
    return 0;
}
