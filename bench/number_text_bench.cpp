// The shortest float text against std::to_chars of the same floats, in one
// run: the values a position series writes (angles up to 360 degrees, air
// masses from 1 to 40, a few small and large magnitudes for the scientific
// layout), each written once per pass into one buffer. Prints the ratio.
//
//   build/bin/number_text_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "median_reporter.h"
#include "products/number_text.h"

namespace {

std::vector<float> series_values() {
    std::mt19937 random(29);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_real_distribution<float> air_mass(1.0f, 40.0f);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    std::vector<float> values;
    for (int i = 0; i < 1 << 16; ++i) {
        values.push_back(i % 2 == 0 ? angle(random) : air_mass(random));
        if (i % 16 == 0) values.push_back(std::pow(10.0f, exponent(random)));
    }
    return values;
}

template <typename Write>
void write_all(benchmark::State& state, Write write) {
    const std::vector<float> values = series_values();
    std::vector<char> buffer(values.size() * products::max_number_chars);
    for (auto _ : state) {
        char* out = buffer.data();
        for (const float value : values) out = write(out, value);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void BM_shortest_text(benchmark::State& state) {
    write_all(state, [](char* out, float value) { return products::write_shortest(out, value); });
}
BENCHMARK(BM_shortest_text)->UseRealTime();

void BM_std_to_chars(benchmark::State& state) {
    write_all(state, [](char* out, float value) {
        return std::to_chars(out, out + products::max_number_chars, value).ptr;
    });
}
BENCHMARK(BM_std_to_chars)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double shortest = reporter.time("BM_shortest_text/real_time");
    const double standard = reporter.time("BM_std_to_chars/real_time");
    if (shortest > 0 && standard > 0) {
        std::fprintf(stderr, "shortest float text / std::to_chars of the same floats: %.3f\n", shortest / standard);
    }
    benchmark::Shutdown();
    return 0;
}
