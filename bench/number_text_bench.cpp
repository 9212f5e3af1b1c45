// The shortest float text against std::to_chars of the same floats, in one
// run: the values a position series writes (angles up to 360 degrees, air
// masses from 1 to 40), alone and with a few small and large magnitudes for
// the scientific layout among them, each written once per pass into one
// buffer. Prints the ratios.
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

std::vector<float> series_values(bool scientific = true) {
    std::mt19937 random(29);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_real_distribution<float> air_mass(1.0f, 40.0f);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    std::vector<float> values;
    for (int i = 0; i < 1 << 16; ++i) {
        values.push_back(i % 2 == 0 ? angle(random) : air_mass(random));
        if (scientific && i % 16 == 0) values.push_back(std::pow(10.0f, exponent(random)));
    }
    return values;
}

template <typename Write>
void write_all(benchmark::State& state, Write write, bool scientific = true) {
    const std::vector<float> values = series_values(scientific);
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

// The angles and air masses alone: a series' columns.
void BM_shortest_text_columns(benchmark::State& state) {
    write_all(state, [](char* out, float value) { return products::write_shortest(out, value); }, false);
}
BENCHMARK(BM_shortest_text_columns)->UseRealTime();

void BM_std_to_chars_columns(benchmark::State& state) {
    write_all(
        state,
        [](char* out, float value) { return std::to_chars(out, out + products::max_number_chars, value).ptr; },
        false);
}
BENCHMARK(BM_std_to_chars_columns)->UseRealTime();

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
    const double columns = reporter.time("BM_shortest_text_columns/real_time");
    const double columns_standard = reporter.time("BM_std_to_chars_columns/real_time");
    if (columns > 0 && columns_standard > 0) {
        std::fprintf(stderr, "the same, angles and air masses alone: %.3f (%.2f ns a float)\n", columns / columns_standard,
                     columns / (1 << 16));
    }
    benchmark::Shutdown();
    return 0;
}
