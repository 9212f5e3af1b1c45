// What the two exports receive for one call, in the shapes of their argument
// arrays: the derived products take their inputs this way, so that a front
// end hands them exactly what it hands the libraries.
#pragma once

#include <cstdint>

namespace products {

// kestrum's inputs, and marlux's site, instant and weather.
struct position_inputs {
    float location[3] = {0.0f, 0.0f, 0.0f};  // latitude, longitude (degrees), time zone (hours east)
    int32_t date_time[6] = {0, 0, 0, 0, 0, 0};  // year, month, day, hour, minute, second (standard time)
    float weather[2] = {0.0f, 0.0f};         // pressure (mbar), temperature (degrees Celsius)
};

// marlux's inputs other than the reflectance, which it does not check.
struct spectral_inputs {
    int32_t units = 0;                       // MARLUX_UNITS_*
    position_inputs position;
    float surface[2] = {0.0f, 180.0f};       // tilt (negative: sun-following), aspect (degrees)
    // Angstrom exponent, asymmetry, ozone (atm-cm), aerosol optical depth,
    // precipitable water (cm), in the export's order.
    float atmosphere[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace products
