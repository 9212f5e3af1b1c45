// The reference the Python package's batches are measured against: the same
// elements computed by calling the kestrum or marlux export in a plain C++
// loop, on one thread or split into contiguous ranges over several, with the
// results written into arrays as the package writes them.
//
//   python_reference_loop kestrum|marlux|kestrum-minutes ELEMENTS THREADS REPEATS [fresh|reuse]
//
// With "fresh" (the default) every run allocates its result arrays anew, as a
// batch that returns new arrays must, and pays for the first touch of that
// memory; with "reuse" the runs write into the same arrays.
//
// Prints the median wall time of REPEATS runs, in seconds, and the number of
// rejected elements. On several threads the elements are handed out in blocks
// from a shared counter, as the package hands them out. The elements are those bench/python_batch_bench.py builds:
// element i is at latitude -60 + i mod 121, longitude -180 + 7i mod 360,
// time zone 0, at hour 37i mod 8760 of 2026, 1012 mbar, 25 C; the spectra on
// a plane tilted 30 degrees to the south, aerosol depth 0.08, 2 cm of water,
// the library's other defaults. With kestrum-minutes, element i is minute
// i mod 525600 of 2026 at one site (43.61 N, 3.88 E, UTC+1): a year's series.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kestrum.h"
#include "marlux.h"

namespace {

struct elements {
    std::vector<float> latitude, longitude;
    float time_zone = 0.0f;
    std::vector<int32_t> date_time;  // six per element
};

// Hour h of 2026 as year, month, day, hour, minute, second.
void hour_of_2026(int64_t h, int32_t* parts) {
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int64_t day = h / 24;
    int month = 0;
    while (day >= month_days[month]) day -= month_days[month++];
    parts[0] = 2026;
    parts[1] = month + 1;
    parts[2] = static_cast<int32_t>(day + 1);
    parts[3] = static_cast<int32_t>(h % 24);
    parts[4] = 0;
    parts[5] = 0;
}

// Minute m of 2026 as year, month, day, hour, minute, second.
void minute_of_2026(int64_t m, int32_t* parts) {
    hour_of_2026(m / 60, parts);
    parts[4] = static_cast<int32_t>(m % 60);
}

elements year_of_minutes(int64_t n) {
    elements e;
    e.latitude.assign(n, 43.61f);
    e.longitude.assign(n, 3.88f);
    e.time_zone = 1.0f;
    e.date_time.resize(6 * n);
    for (int64_t i = 0; i < n; ++i) minute_of_2026(i % 525600, &e.date_time[6 * i]);
    return e;
}

elements make_elements(int64_t n) {
    elements e;
    e.latitude.resize(n);
    e.longitude.resize(n);
    e.date_time.resize(6 * n);
    for (int64_t i = 0; i < n; ++i) {
        e.latitude[i] = static_cast<float>(-60 + i % 121);
        e.longitude[i] = static_cast<float>(-180 + (7 * i) % 360);
        hour_of_2026((37 * i) % 8760, &e.date_time[6 * i]);
    }
    return e;
}

// Result arrays, allocated without being touched (as NumPy's empty arrays).
struct outputs {
    std::unique_ptr<float[]> spectra[5];
    std::unique_ptr<float[]> zenith, azimuth, air_mass, air_mass_pressure;
    std::unique_ptr<int32_t[]> day_of_year, status;

    void allocate(int64_t n, bool spectra_too) {
        for (auto& s : spectra) s.reset(spectra_too ? new float[n * MARLUX_BANDS] : nullptr);
        for (auto* v : {&zenith, &azimuth, &air_mass, &air_mass_pressure}) v->reset(new float[n]);
        day_of_year.reset(new int32_t[n]);
        status.reset(new int32_t[n]);
    }
};

void run_kestrum(const elements& e, outputs& o, int64_t begin, int64_t end) {
    const float weather[2] = {1012.0f, 25.0f};
    for (int64_t i = begin; i < end; ++i) {
        const float location[3] = {e.latitude[i], e.longitude[i], e.time_zone};
        float sun[2], air[2], surface[2], band[3];
        int32_t days[2];
        o.status[i] = kestrum(location, &e.date_time[6 * i], weather, sun, air, days, surface, band);
        o.zenith[i] = sun[0];
        o.azimuth[i] = sun[1];
        o.air_mass[i] = air[0];
        o.air_mass_pressure[i] = air[1];
        o.day_of_year[i] = days[0];
    }
}

void run_marlux(const elements& e, outputs& o, int64_t begin, int64_t end) {
    const float weather[2] = {1012.0f, 25.0f};
    const float atmosphere[5] = {-1.0f, -1.0f, -1.0f, 0.08f, 2.0f};
    const float ground[12] = {-1.0f};
    for (int64_t i = begin; i < end; ++i) {
        const float location[3] = {e.latitude[i], e.longitude[i], 0.0f};
        float surface[2] = {30.0f, 180.0f};
        float sun[2], air[2], band[3];
        int32_t days[2];
        const int64_t row = i * MARLUX_BANDS;
        o.status[i] = marlux(MARLUX_UNITS_ENERGY, location, &e.date_time[6 * i], weather, surface, atmosphere,
                             ground, &o.spectra[0][row], &o.spectra[1][row], &o.spectra[2][row],
                             &o.spectra[3][row], &o.spectra[4][row], sun, air, days, band);
        o.zenith[i] = sun[0];
        o.azimuth[i] = sun[1];
        o.air_mass[i] = air[0];
        o.air_mass_pressure[i] = air[1];
        o.day_of_year[i] = days[0];
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: python_reference_loop kestrum|marlux|kestrum-minutes ELEMENTS THREADS REPEATS "
                     "[fresh|reuse]\n");
        return 2;
    }
    const std::string which = argv[1];
    const int64_t n = std::atoll(argv[2]);
    const int threads = std::max(1, std::atoi(argv[3]));
    const int repeats = std::max(1, std::atoi(argv[4]));
    const bool fresh = argc == 5 || std::string(argv[5]) != "reuse";
    const bool spectra = which == "marlux";
    const elements e = which == "kestrum-minutes" ? year_of_minutes(n) : make_elements(n);
    outputs o;
    o.allocate(n, spectra);

    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (fresh && r > 0) o.allocate(n, spectra);
        const int64_t block = spectra ? 16 : 1024;
        std::atomic<int64_t> next{0};
        auto work = [&] {
            for (;;) {
                const int64_t begin = next.fetch_add(block);
                if (begin >= n) return;
                const int64_t end = std::min(n, begin + block);
                if (spectra) run_marlux(e, o, begin, end);
                else run_kestrum(e, o, begin, end);
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& th : pool) th.join();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    int64_t checksum = 0;
    for (int64_t i = 0; i < n; ++i) checksum += o.status[i] != 0;
    std::printf("%.9f %lld\n", times[times.size() / 2], static_cast<long long>(checksum));
    return 0;
}
