// The sun far below the horizon. The position engine holds the unrefracted
// elevation at -9 degrees whenever the sun is lower, by design: the zenith
// angle it returns is then that of 9 degrees below (refracted), and the
// azimuth follows from that held elevation, so neither is the sun's true
// position. The front ends keep the libraries' values and say so.
#pragma once

namespace products {

// The refracted zenith angle the libraries return for a sun held at 9
// degrees below the horizon, at this pressure (mbar) and temperature (C).
float capped_zenith(float pressure, float temperature);

// A zenith angle the libraries returned is the held one.
inline bool is_capped(float zenith, float capped) { return zenith == capped; }

// "The sun is more than 9 degrees below the horizon: ..."
extern const char* const capped_sun_sentence;

}  // namespace products
