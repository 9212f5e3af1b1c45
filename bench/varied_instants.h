// The instants the library benchmarks call the exports with: sites on several
// continents across a year, day and night, as a caller with a time series
// would send them.
#pragma once

#include <cstdint>
#include <vector>

struct instant {
    float location[3];
    int32_t date_time[6];
    float weather[2];
};

inline std::vector<instant> varied_instants() {
    const float sites[][3] = {{47.37f, 8.54f, 1.0f},   {-33.92f, 18.42f, 2.0f}, {39.74f, -104.99f, -7.0f},
                              {1.35f, 103.82f, 8.0f},  {64.84f, -147.72f, -9.0f}, {-77.85f, 166.67f, 12.0f},
                              {23.59f, 58.41f, 4.0f},  {-22.91f, -43.17f, -3.0f}};
    std::vector<instant> instants;
    for (int i = 0; i < 256; ++i) {
        const float* site = sites[i % 8];
        instant x{{site[0], site[1], site[2]},
                  {2026, 1 + (i * 7) % 12, 1 + (i * 11) % 28, (i * 5) % 24, (i * 13) % 60, (i * 17) % 60},
                  {1013.0f - static_cast<float>(i % 40) * 5.0f, -10.0f + static_cast<float>(i % 45)}};
        instants.push_back(x);
    }
    return instants;
}
