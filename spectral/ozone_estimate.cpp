// ozone_estimate: total column ozone from site and season,
//   sin^2(f_lat lat) (base + amplitude sin(0.9865 (day + shift))
//                     + 20 sin(f_lon (lon + lon shift))) / 1000 + 0.235,
// with angles in degrees and the constants of the hemisphere. At latitude 0
// it is 0.235 whatever the longitude and day.
#include <cmath>

#include "elementary_functions.h"
#include "precision.h"
#include "spectral.h"

namespace {

struct hemisphere_constants {
    float day_shift;
    float amplitude;
    float base;
    float longitude_factor;
    float latitude_factor;
};

constexpr hemisphere_constants northern = {-30.0f, 40.0f, 150.0f, 3.0f, 1.28f};
constexpr hemisphere_constants southern = {152.625f, 30.0f, 100.0f, 2.0f, 1.5f};

}  // namespace

float ozone_estimate(float latitude, float longitude, int32_t day_of_year) {
    const bool north = latitude >= 0.0f;
    const hemisphere_constants& c = north ? northern : southern;
    const float longitude_shift = north ? (longitude > 0.0f ? 20.0f : 0.0f) : -75.0f;
    const float day = static_cast<float>(day_of_year) + c.day_shift;
    const float s_day = single(elementary::sin(widen(day) * 0.9865 / widen(degree_factor())));
    const float s_lon =
        single(elementary::sin(widen(radians_by_single_division((longitude_shift + longitude) * c.longitude_factor))));
    const float s_lat = single(elementary::sin(widen(radians_by_single_division(c.latitude_factor * latitude))));

    const float seasonal = s_day * c.amplitude + c.base;
    return single(elementary::pow(widen(s_lat), 2.0) * (widen(seasonal) + 20.0 * widen(s_lon)) / 1000.0 + 0.235);
}
